// The data generator: well-formed lines of quiet positions with their game's
// result, the same file for the same command whatever the threads, and a
// clear refusal of a command line it cannot run.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "datagen.h"
#include "e2e.h"
#include "fixtures.h"
#include "moderntable.h"
#include "trainingdata.h"

namespace {

// The smallest budget: the search looks at its node count only every few
// thousand nodes, so the games are still real ones.
const char* const TEST_NODES = "1";
const std::string DEFAULT_BOOK = ZORV_DEFAULT_BOOK;

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The FEN and the result of a line, after checking its form.
void splitLine(const std::string& line, std::string& fen, std::string& result) {
    static const std::regex form(R"(([^ ]+ [wb] [KQkq-]+ [a-h1-8-]+ \d+ \d+) (\[1\.0\]|\[0\.5\]|\[0\.0\]))");
    std::smatch match;
    ASSERT_TRUE(std::regex_match(line, match, form)) << line;
    fen = match[1];
    result = match[2];
}

// The arguments of a small run writing `file`, with the default book when
// the build has one.
std::vector<std::string> datagenArgs(const std::string& file, const std::string& games, const std::string& threads,
                                     const std::string& seed = "7") {
    std::vector<std::string> args = {"--datagen", file, "--games",         games,     "--threads", threads,
                                     "--random",  seed, "--datagen-nodes", TEST_NODES};
    if (fileExists(DEFAULT_BOOK)) args.insert(args.end(), {"--book", DEFAULT_BOOK});
    return args;
}

std::vector<std::string> binaryArgs(const std::string& file, const std::string& games, const std::string& threads,
                                    const std::string& seed = "7") {
    std::vector<std::string> args = datagenArgs(file, games, threads, seed);
    args.insert(args.end(), {"--datagen-format", "binary"});
    return args;
}

std::vector<TrainingRecord> recordsOf(const std::string& bytes) {
    std::vector<TrainingRecord> records(bytes.size() / TRAINING_RECORD_BYTES);
    for (size_t i = 0; i < records.size(); i++)
        std::copy_n(bytes.data() + i * TRAINING_RECORD_BYTES, TRAINING_RECORD_BYTES, records[i].begin());
    return records;
}

}  // namespace

TEST(Datagen, AGameGivesFewQuietPositionsWithOneResult) {
    ModernTable table;
    ASSERT_TRUE(table.resize(DATAGEN_TABLE_MEGABYTES));
    for (int index : {0, 1}) {
        DatagenGame game = playDatagenGame(11, index, 1, table);
        std::vector<std::string> lines = linesOf(game.output);
        EXPECT_EQ((int)lines.size(), game.positions);
        EXPECT_LE(game.positions, MAX_POSITIONS_PER_GAME);
        std::set<std::string> results;
        for (const std::string& line : lines) {
            std::string fen, result;
            splitLine(line, fen, result);
            std::unique_ptr<ChessBoard> board = loadBoard(fen);
            EXPECT_FALSE(sideToMoveIsInCheck(board.get())) << fen;
            results.insert(result);
        }
        EXPECT_LE(results.size(), 1u) << game.output;
        // The same game again, on a table that the first one filled.
        EXPECT_EQ(playDatagenGame(11, index, 1, table).output, game.output);
    }
    EXPECT_NE(playDatagenGame(11, 0, 1, table).output, playDatagenGame(12, 0, 1, table).output);
}

// Chess960 openings: the positions are read under Chess960 rules, the games
// are the seed's own, and their arrays are not the standard one.
TEST(Datagen, Chess960OpeningsStartFromShuffledArrays) {
    ModernTable table;
    ASSERT_TRUE(table.resize(DATAGEN_TABLE_MEGABYTES));
    for (DatagenOpenings openings : {DatagenOpenings::Chess960, DatagenOpenings::DoubleChess960}) {
        int shuffled = 0;
        for (int index : {0, 1, 2}) {
            DatagenGame game = playDatagenGame(11, index, 1, table, DatagenFormat::Text, nullptr, openings);
            EXPECT_EQ(playDatagenGame(11, index, 1, table, DatagenFormat::Text, nullptr, openings).output, game.output);
            for (const std::string& line : linesOf(game.output)) {
                std::string fen, result;
                splitLine(line, fen, result);
                std::unique_ptr<ChessBoard> board = newChessBoard();
                EXPECT_TRUE(loadBoardFromFEN(board.get(), fen, true)) << fen;
                shuffled += board->whiteKingOffset != 60 || board->blackKingOffset != 4;
            }
        }
        EXPECT_GT(shuffled, 0);
    }
}

TEST(Datagen, TheSameCommandWritesTheSameFileWithAnyThreads) {
    std::string dir = makeTempDir();
    std::string file = dir + "/games.txt";
    std::ofstream(file) << "a line of an older run\n";  // replaced, not appended to
    EngineRun first = runEngine(datagenArgs(file, "3", "2"));
    ASSERT_EQ(first.status, 0) << first.err;
    std::string written = readFile(file);
    std::vector<std::string> lines = linesOf(written);
    ASSERT_FALSE(lines.empty());
    EXPECT_LE(lines.size(), 3u * MAX_POSITIONS_PER_GAME);
    for (const std::string& line : lines) {
        std::string fen, result;
        splitLine(line, fen, result);
    }
    EXPECT_EQ(first.out.find("3 games, " + std::to_string(lines.size()) + " positions in "), 0u) << first.out;

    EngineRun again = runEngine(datagenArgs(file, "3", "2"));
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(readFile(file), written);
    EngineRun alone = runEngine(datagenArgs(file, "3", "1"));
    ASSERT_EQ(alone.status, 0) << alone.err;
    EXPECT_EQ(readFile(file), written);
}

TEST(Datagen, RefusesACommandLineItCannotRun) {
    std::string dir = makeTempDir();
    std::string file = dir + "/games.txt";
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string message;
    };
    const std::vector<Case> cases = {
        {{"--datagen", file}, 2, "the option '--datagen' needs '--games'"},
        {{"--datagen", file, "--games", "0"}, 2, "'--games' must be at least 1"},
        {{"--datagen", file, "--games", "x"}, 2, "'--games' is invalid"},
        {{"--datagen", file, "--games", "1", "--threads", "0"}, 2, "'--threads' must be from 1"},
        {{"--datagen", file, "--games", "1", "--datagen-nodes", "0"}, 2, "'--datagen-nodes' must be from 1"},
        {{"--datagen", dir + "/missing/games.txt", "--games", "1"}, 1, "cannot write " + dir + "/missing/games.txt"},
        {{"--datagen", dir, "--games", "1"}, 1, "cannot write " + dir},
        {{"--games", "5"}, 2, "the option '--games' needs '--datagen'"},
        {{"--datagen-nodes", "100"}, 2, "the option '--datagen-nodes' needs '--datagen'"},
    };
    for (const Case& c : cases) {
        EngineRun run = runEngine(c.args);
        EXPECT_EQ(run.status, c.status) << c.args.back();
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
    }
    EXPECT_FALSE(fileExists(file));
}

// The binary form: every game's positions, quiet and past the opening, with
// one result, then the game's mark; the text converter reads them all.
TEST(Datagen, BinaryRecordsCarryScoresAndEndEachGameWithItsMark) {
    std::string file = makeTempDir() + "/games.bin";
    EngineRun run = runEngine(binaryArgs(file, "3", "2"));
    ASSERT_EQ(run.status, 0) << run.err;
    std::string bytes = readFile(file);
    ASSERT_EQ(bytes.size() % TRAINING_RECORD_BYTES, 0u);
    std::vector<TrainingRecord> records = recordsOf(bytes);
    std::set<GameResult> results;
    std::set<int> scores;
    uint32_t games = 0, positions = 0;
    for (const TrainingRecord& record : records) {
        if (isGameMark(record)) {
            GameMark mark = readGameMark(record);
            EXPECT_EQ(mark.seed, 7u);
            EXPECT_EQ(mark.index, games++);
            EXPECT_EQ(mark.positions, positions);
            EXPECT_LE(results.size(), 1u);
            positions = 0;
            results.clear();
            continue;
        }
        TrainingPosition position;
        std::string fault;
        ASSERT_TRUE(unpackTrainingRecord(record, position, fault)) << fault;
        std::unique_ptr<ChessBoard> board = loadBoard(position.fen);
        EXPECT_FALSE(sideToMoveIsInCheck(board.get())) << position.fen;
        EXPECT_GE(std::stoi(position.fen.substr(position.fen.rfind(' '))), 1 + MIN_BINARY_PLY / 2) << position.fen;
        results.insert(position.result);
        scores.insert(position.whiteScore);
        positions++;
    }
    EXPECT_EQ(games, 3u);
    EXPECT_GT(scores.size(), 3u);
    EngineRun text = runEngine({"--datagen-text", file});
    EXPECT_EQ(text.status, 0) << text.err;
    EXPECT_EQ(linesOf(text.out).size(), records.size() - 3);
    EXPECT_NE(text.err.find(std::to_string(records.size() - 3) + " positions of 3 games"), std::string::npos);
}

// A run stopped within a game leaves a file that reads to its last whole
// record; the same command then finishes it as one run would have, and a
// run of another seed appends its own games.
TEST(Datagen, BinaryRunsResumeAfterTheirLastWholeGameAndJoin) {
    std::string dir = makeTempDir();
    std::string whole = dir + "/whole.bin", cut = dir + "/cut.bin";
    ASSERT_EQ(runEngine(binaryArgs(whole, "3", "1")).status, 0);
    std::string bytes = readFile(whole);
    std::vector<TrainingRecord> records = recordsOf(bytes);
    size_t secondMark = 0;
    for (size_t i = 0, marks = 0; i < records.size() && marks < 2; i++)
        if (isGameMark(records[i]) && ++marks == 2) secondMark = i;
    ASSERT_GT(secondMark, 0u);
    // Two games and part of a record of the third.
    std::ofstream(cut, std::ios::binary) << bytes.substr(0, (secondMark + 1) * TRAINING_RECORD_BYTES + 45);
    EngineRun text = runEngine({"--datagen-text", cut});
    EXPECT_NE(text.err.find("13 bytes of an unfinished record"), std::string::npos) << text.err;
    EngineRun resumed = runEngine(binaryArgs(cut, "3", "2"));
    ASSERT_EQ(resumed.status, 0) << resumed.err;
    EXPECT_NE(resumed.err.find("seed 7 goes on at game 2"), std::string::npos) << resumed.err;
    EXPECT_EQ(readFile(cut), bytes);
    ASSERT_EQ(runEngine(binaryArgs(cut, "3", "2")).status, 0);  // nothing left to play
    EXPECT_EQ(readFile(cut), bytes);

    std::string other = dir + "/other.bin";
    ASSERT_EQ(runEngine(binaryArgs(other, "2", "1", "8")).status, 0);
    ASSERT_EQ(runEngine(binaryArgs(cut, "2", "2", "8")).status, 0);
    EXPECT_EQ(readFile(cut), bytes + readFile(other));
}
