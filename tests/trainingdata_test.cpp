// The training records: a position and its score, result, side, castling
// rooks, en passant square and clock come back as they went in; damaged records
// are refused with their fault.
#include <gtest/gtest.h>

#include <sstream>

#include "board.h"
#include "fixtures.h"
#include "trainingdata.h"

// Every case makes the whole round trip: FEN to board, board to record, record back to a position.
// Between them the cases cover full, partial and absent castling rights, en passant squares for
// either side to move, and scores of 32767 either way.
TEST(TrainingData, PositionsComeBackAsTheyWentIn) {
    struct Case {
        const char* fen;
        int score;
        GameResult result;
    };
    const Case cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 25, GameResult::Draw},
        {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R b Kq - 3 17", -1234, GameResult::BlackWins},
        {"rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3", 32767, GameResult::WhiteWins},
        {"8/8/8/8/3pP3/8/8/k6K b - e3 0 40", -32767, GameResult::Draw},
        {"4k3/8/8/8/8/8/8/4K3 w - - 99 300", 0, GameResult::Draw},
    };
    for (const Case& c : cases) {
        std::unique_ptr<ChessBoard> board = loadBoard(c.fen);
        std::string fen = c.fen;
        // The clock is packed from its own argument, so it is cut from the FEN here: the inner
        // rfind finds the space before the move number, the outer one the space before the clock.
        // In "b Kq - 3 17" the substring is "3 17", and stoi stops at the space with 3.
        int clock = std::stoi(fen.substr(fen.rfind(' ', fen.rfind(' ') - 1) + 1));
        TrainingRecord record = packTrainingRecord(board.get(), clock, c.score, c.result);
        EXPECT_FALSE(isGameMark(record));
        TrainingPosition position;
        std::string fault;
        ASSERT_TRUE(unpackTrainingRecord(record, position, fault)) << fault;
        // The board counts moves from 1 whatever its FEN says.
        EXPECT_EQ(position.fen, fen.substr(0, fen.rfind(' ')) + " 1");
        EXPECT_EQ(position.whiteScore, c.score);
        EXPECT_EQ(position.result, c.result);
    }
}

TEST(TrainingData, DamagedRecordsAreNamedAndPassedOver) {
    std::unique_ptr<ChessBoard> board = loadBoard(START_POSITION);
    TrainingRecord good = packTrainingRecord(board.get(), 0, 10, GameResult::WhiteWins);
    // Each copy gets one changed byte, so it can be refused for one reason only.
    TrainingRecord badMan = good, badResult = good, badSquare = good;
    badMan[8] = 0x77;
    badResult[26] = 3;
    badSquare[27] = 20;  // e3 with White to move
    std::string bytes;
    for (const TrainingRecord& record : {good, badMan, badResult, badSquare, packGameMark(1, 0, 1)})
        bytes.append(reinterpret_cast<const char*>(record.data()), TRAINING_RECORD_BYTES);
    // Four bytes are too few for a record and are counted apart from the damaged ones.
    bytes += "tail";
    std::istringstream in(bytes);
    std::ostringstream out, errors;
    TrainingFileSummary summary = convertTrainingRecords(in, out, errors);
    EXPECT_EQ(out.str(), std::string(START_POSITION) + " | 10 | 1.0\n");
    // Of the five records one is a position, one a game mark and three are damaged. Messages count
    // from 1, so badMan is record 2.
    EXPECT_EQ(summary.positions, 1);
    EXPECT_EQ(summary.games, 1);
    EXPECT_EQ(summary.damaged, 3);
    EXPECT_EQ(summary.trailingBytes, 4);
    EXPECT_NE(errors.str().find("record 2: a man code that is none"), std::string::npos) << errors.str();
    EXPECT_NE(errors.str().find("record 3: a result that is none (3)"), std::string::npos);
    EXPECT_NE(errors.str().find("record 4: an en passant square that is none (20)"), std::string::npos);
}
