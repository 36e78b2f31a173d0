// Polyglot books: the key of a position, the move field, the records, and
// books read by the engine and written by zorv-book.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "book_fixture.h"
#include "bookbuilder.h"
#include "e2e.h"
#include "fixtures.h"
#include "move.h"
#include "moveprocess.h"
#include "openbook.h"
#include "polyglot.h"
#include "san.h"
#include "xboard.h"

namespace {

// An outside program, used only where it is installed; the tests compare with its stored output
// first.
const char* const POLYGLOT_PROGRAM = "/usr/games/polyglot";
const char* const GNUCHESS_BOOK = "/usr/share/games/gnuchess/book.bin";
// Made with `polyglot make-book -min-game 1` from book_castles.pgn: two
// lines in which both sides castle, short in one and long in the other.
const char* const CASTLES_BOOK = "book_castles.bin";
// The input for both zorv-book and polyglot, so that their books can be compared record by record.
const char* const GAMES = "book_games50.pgn";
// Made with `polyglot make-book -min-game 1 -uniform` from the 50 games.
const char* const GAMES_BOOK = "book_games50_polyglot.bin";

// The position after 1.e4 e5 2.Nf3 Nc6 3.Bc4 Bc5, with White ready to castle short. It is also the
// seventh ply of the first line in CASTLES_BOOK, so that book has a move for it.
const char* const ITALIAN = "r1bqk1nr/pppp1ppp/2n5/2b1p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4";
// The position after 1.d4 d5 2.Nc3 Nc6 3.Bf4 Bf5 4.Qd2 Qd7, where the second line of CASTLES_BOOK
// castles long.
const char* const BOTH_CASTLE_LONG = "r3kbnr/pppqpppp/2n5/3p1b2/3P1B2/2N5/PPPQPPPP/R3KBNR w KQkq - 6 5";

// Reads whole records until a read comes up short, so leftover bytes at the end are dropped and a
// missing file gives an empty list. Callers that need records have to check for that themselves.
std::vector<PolyglotEntry> readRecords(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<PolyglotEntry> records;
    unsigned char bytes[POLYGLOT_RECORD_BYTES];
    while (in.read(reinterpret_cast<char*>(bytes), POLYGLOT_RECORD_BYTES)) records.push_back(readPolyglotEntry(bytes));
    return records;
}

// Writes the records in the order given, without sorting or checking them, which lets the tests
// make damaged books on purpose.
void writeRecords(const std::string& path, const std::vector<PolyglotEntry>& records) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    unsigned char bytes[POLYGLOT_RECORD_BYTES];
    for (const PolyglotEntry& record : records) {
        writePolyglotEntry(record, bytes);
        out.write(reinterpret_cast<const char*>(bytes), POLYGLOT_RECORD_BYTES);
    }
}

// Key and move of every record.
std::set<std::pair<u64, uint16_t>> keysAndMoves(const std::vector<PolyglotEntry>& records) {
    // The set merges duplicates and leaves out weight and learn, so two books compare equal when
    // they hold the same moves, however they are weighted.
    std::set<std::pair<u64, uint16_t>> result;
    for (const PolyglotEntry& record : records) result.insert({record.key, record.move});
    return result;
}

// The move field from square names, castling written as the king takes its rook.
uint16_t field(const char* from, const char* to, int promotion = 0) {
    // Squares count from a1 = 0 along the ranks to h8 = 63: "e2" is 1 * 8 + 4 = 12 and "e4" is 28.
    auto square = [](const char* name) { return (name[1] - '1') * 8 + (name[0] - 'a'); };
    // Target square in the low six bits, origin in the next six, promotion from bit 12 up. e2e4 is
    // 12 << 6 | 28 = 0x031c, the same two bytes that the record test below spells out.
    return (uint16_t)(promotion << 12 | square(from) << 6 | square(to));
}

// Every position of the games in which a move is played, with that move:
// the keys and moves a polyglot book of the games holds.
std::set<std::pair<u64, uint16_t>> positionsOfGames(const std::string& pgn) {
    std::set<std::pair<u64, uint16_t>> result;
    std::ifstream in(pgn);
    std::string line;
    std::unique_ptr<ChessBoard> board;
    while (std::getline(in, line)) {
        // Each game starts with its Event tag, which sets up a fresh board. This has to come
        // before the next line, which skips all tags. A move ahead of the first Event tag would
        // meet a null board.
        if (line.rfind("[Event ", 0) == 0) board = loadBoard(START_POSITION);
        if (line.empty() || line[0] == '[') continue;
        std::istringstream words(line);
        std::string word;
        while (words >> word) {
            if (word.find('.') != std::string::npos || word == "*" || word.find('-') != std::string::npos) continue;
            Move move = readSanMove(board.get(), word).move;
            EXPECT_NE(move, NO_MOVE) << word << " in " << boardToFEN(board.get());
            // The moves that follow make no sense once one is missing, so the walk ends here. The
            // failure is already recorded and the result stays incomplete.
            if (move == NO_MOVE) return result;
            // Taken before the move is played, since a book record pairs a position with the move
            // made from it. After processMove the key would be that of the next position.
            result.insert({polyglotKey(board.get()), moveToPolyglotField(move)});
            processMove(board.get(), move);
        }
    }
    return result;
}

}  // namespace

TEST(PolyglotKey, TableHoldsThePublishedNumbers) {
    std::ifstream in(testDataPath("polyglot-random64.txt"));
    std::string line;
    int index = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        // Checked before the table is read, so a file with too many numbers stops the test instead
        // of indexing past the end.
        ASSERT_LT(index, POLYGLOT_RANDOM_COUNT);
        EXPECT_EQ(polyglotRandom[index], std::stoull(line, nullptr, 16)) << "number " << index;
        index++;
    }
    // The other direction: a file with too few numbers would pass every comparison above.
    EXPECT_EQ(index, POLYGLOT_RANDOM_COUNT);
}

// The nine positions follow from the start: 1.e4 d5 2.e5 f5 3.Ke2 Kf7, and
// 1.a4 b5 2.h4 b4 3.c4 bxc3 4.Ra3. Their keys must come out the same from
// the FEN and from the moves played, which leave an en passant square behind
// after every double step, whether a pawn can take there or not.
TEST(PolyglotKey, PublishedKeysFromTheFenAndFromThePlayedMoves) {
    std::vector<std::pair<std::string, u64>> published;
    std::ifstream in(testDataPath("polyglot-keys.txt"));
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        // Each line is a FEN, a bar and the key in hexadecimal.
        size_t bar = line.find('|');
        published.push_back({line.substr(0, bar), std::stoull(line.substr(bar + 1), nullptr, 16)});
    }
    ASSERT_EQ(published.size(), 9u);
    // The temporary board lives until the end of the full expression, so the pointer from get() is
    // still valid while the key is computed.
    for (const auto& position : published)
        EXPECT_EQ(polyglotKey(loadBoard(position.first).get()), position.second) << position.first;

    const std::vector<std::vector<std::string>> lines = {{"e2e4", "d7d5", "e4e5", "f7f5", "e1e2", "e8f7"},
                                                         {"a2a4", "b7b5", "h2h4", "b5b4", "c2c4", "b4c3", "a1a3"}};
    std::vector<u64> played;
    for (const auto& moves : lines) {
        auto board = loadBoard(START_POSITION);
        // Both lines begin at the start position, and its key is listed once. So played ends up
        // with 1 + 6 + 7 = 14 keys.
        if (played.empty()) played.push_back(polyglotKey(board.get()));
        for (const std::string& move : moves) {
            processMove(board.get(), findMove(board.get(), move));
            played.push_back(polyglotKey(board.get()));
        }
    }
    // Of the second line, only the keys after 3.c4 and 4.Ra3 are published.
    std::vector<u64> expected;
    for (const auto& position : published) expected.push_back(position.second);
    // The first seven keys are the start and the six plies of the first line. Of the seven plies
    // of the second line, the third from the end follows c2c4 and the last follows a1a3; b4c3
    // between them is left out. That makes nine, in the order of the file.
    std::vector<u64> comparable(played.begin(), played.begin() + 7);
    comparable.push_back(played[played.size() - 3]);
    comparable.push_back(played.back());
    EXPECT_EQ(comparable, expected);
}

// The board keeps the right of a rook taken in its corner; the key does not.
TEST(PolyglotKey, RightOfARookTakenInItsCornerIsGone) {
    auto board = loadBoard("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
    processMove(board.get(), findMove(board.get(), "a1a8"));
    // White loses the long side because the rook left a1, Black because the rook on a8 was taken.
    // The expected position therefore has only K and k, with Black to move.
    EXPECT_EQ(polyglotKey(board.get()), polyglotKey(loadBoard("R3k2r/8/8/8/8/8/8/4K2R b Kk - 0 1").get()));
}

TEST(PolyglotMove, FieldsBecomeTheEnginesMoves) {
    // A position, a move field as a book would hold it, and the engine's move for it, or NO_MOVE
    // when the field must be turned down.
    struct Case {
        const char* fen;
        uint16_t field;
        Move expected;
    };
    // The pawn on a7 can promote by stepping to a8 or by taking the knight on b8, so promotions
    // with and without a capture come from one position.
    const char* const promotions = "1n5k/P7/8/8/8/8/8/K7 w - - 0 1";
    // Castling is where the two notations differ: the field sends the king from e1 to h1, the
    // engine's move from e1 to g1. Promotion codes 1 to 4 give moves, 5 and 7 do not. In the last
    // case a1a2 would be a normal king move, and the top bit alone makes it invalid.
    const std::vector<Case> cases = {
        {ITALIAN, field("e1", "h1"), word(3, "e1", "g1")},
        {BOTH_CASTLE_LONG, field("e1", "a1"), word(3, "e1", "c1")},
        {"r3k2r/8/8/8/8/8/8/4K3 b kq - 0 1", field("e8", "h8"), word(3, "e8", "g8")},
        {"r3k2r/8/8/8/8/8/8/4K3 b kq - 0 1", field("e8", "a8"), word(3, "e8", "c8")},
        {ITALIAN, field("b1", "c3"), word(2, "b1", "c3")},
        {ITALIAN, field("c4", "f7"), word(5, "c4", "f7", 1)},
        {promotions, field("a7", "a8", 1), word(1, "a7", "a8", 0, 2)},
        {promotions, field("a7", "b8", 2), word(1, "a7", "b8", 2, 5)},
        {promotions, field("a7", "a8", 3), word(1, "a7", "a8", 0, 6)},
        {promotions, field("a7", "b8", 4), word(1, "a7", "b8", 2, 7)},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 2", field("e5", "d6"), word(1, "e5", "d6", 1)},
        // Fields that name no move.
        {promotions, field("a7", "a8", 5), NO_MOVE},
        {promotions, field("a7", "a8", 7), NO_MOVE},
        {promotions, (uint16_t)(0x8000 | field("a1", "a2")), NO_MOVE},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(std::string(t.fen) + " field " + std::to_string(t.field));
        auto board = loadBoard(t.fen);
        Move move = polyglotFieldToMove(board.get(), t.field);
        EXPECT_EQ(move, t.expected) << MoveToString(move);
        // The way back is tested for real moves only, since NO_MOVE stands for several different
        // fields here.
        if (t.expected != NO_MOVE) {
            EXPECT_EQ(moveToPolyglotField(move), t.field);
        }
    }
}

TEST(PolyglotRecord, FieldsAreBigEndian) {
    // Eight bytes of key, two of move, two of weight and four of learn. No two bytes within a
    // field are alike, so a reversed or shifted read cannot go unnoticed.
    const unsigned char bytes[POLYGLOT_RECORD_BYTES] = {0x46, 0x3b, 0x96, 0x18, 0x16, 0x91, 0xfc, 0x9c,
                                                        0x03, 0x1c, 0x12, 0x34, 0xde, 0xad, 0xbe, 0xef};
    PolyglotEntry entry = readPolyglotEntry(bytes);
    EXPECT_EQ(entry.key, 0x463b96181691fc9cULL);
    EXPECT_EQ(entry.move, field("e2", "e4"));
    EXPECT_EQ(entry.weight, 0x1234);
    EXPECT_EQ(entry.learn, 0xdeadbeefu);
    unsigned char written[POLYGLOT_RECORD_BYTES];
    // Writing must give back the very bytes that were read, which ties the two functions to the
    // same layout.
    writePolyglotEntry(entry, written);
    EXPECT_EQ(std::vector<unsigned char>(written, written + POLYGLOT_RECORD_BYTES),
              std::vector<unsigned char>(bytes, bytes + POLYGLOT_RECORD_BYTES));
}

// Adds lookups by FEN to the book fixture. The using declaration is needed because the overloads
// declared here would otherwise hide the inherited lookup, which they call with a board and a
// message string.
class PolyglotBook : public BookTest {
protected:
    using BookTest::lookup;

    // The temporary board stays alive until the inherited lookup has returned.
    Move lookup(const std::string& fen, std::string& err) { return lookup(loadBoard(fen).get(), err); }

    // For tests that care about the move alone; the messages are thrown away.
    Move lookup(const std::string& fen) {
        std::string err;
        return lookup(fen, err);
    }

    // A book of the given records for one position, loaded.
    void loadRecordsOf(const std::string& fen, const std::vector<std::pair<uint16_t, uint16_t>>& movesAndWeights) {
        std::vector<PolyglotEntry> records;
        u64 key = polyglotKey(loadBoard(fen).get());
        // All records share the key of the one position, so the check that keys do not decrease
        // passes whatever the order of the moves.
        for (const auto& record : movesAndWeights) records.push_back({key, record.first, record.second, 0});
        std::string path = makeTempDir() + "/book.bin";
        writeRecords(path, records);
        load(path);
    }
};

TEST_F(PolyglotBook, PlaysTheLinesOfTheBookAndCastlesWithTheKing) {
    std::string path = testDataPath(CASTLES_BOOK);
    // Two lines of ten plies share the start position but no move, which makes 20 records.
    EXPECT_EQ(load(path), "loading opening book " + path + "...\nfinished loading opening book " + path +
                              " (polyglot, 20 entries)\n");
    const std::vector<std::vector<std::string>> lines = {
        {"e2e4", "e7e5", "g1f3", "b8c6", "f1c4", "f8c5", "e1g1", "g8f6", "d2d3", "e8g8"},
        {"d2d4", "d7d5", "b1c3", "b8c6", "c1f4", "c8f5", "d1d2", "d8d7", "e1c1", "e8c8"}};
    for (const auto& moves : lines) {
        auto board = loadBoard(START_POSITION);
        // Starts after the first move, because the start position has two book moves and the
        // answer there depends on the random numbers. Each later position has a single move, so
        // the reply is certain.
        for (size_t ply = 1; ply < moves.size(); ply++) {
            processMove(board.get(), findMove(board.get(), moves[ply - 1]));
            std::string err;
            Move move = lookup(boardToFEN(board.get()), err);
            EXPECT_EQ(XboardModule::MoveToXboardString(move), moves[ply]) << err;
            EXPECT_EQ(err.find("not legal"), std::string::npos) << err;
        }
        // Past the book's last move.
        processMove(board.get(), findMove(board.get(), moves.back()));
        EXPECT_EQ(lookup(boardToFEN(board.get())), NO_MOVE);
    }
    // The book stores these as e1h1 and e1a1; the lookup must return the king's real target
    // square.
    EXPECT_EQ(lookup(ITALIAN), word(3, "e1", "g1"));
    EXPECT_EQ(lookup(BOTH_CASTLE_LONG), word(3, "e1", "c1"));
    // Both first moves have weight 1.
    std::set<Move> firstMoves;
    // With equal weights either move may come up. Seeding anew for each lookup makes the series
    // repeatable, and twenty draws are enough to expect both.
    for (unsigned seed = 1; seed <= 20; seed++) {
        srand(seed);
        firstMoves.insert(lookup(START_POSITION));
    }
    EXPECT_EQ(firstMoves, (std::set<Move>{word(1, "e2", "e4"), word(1, "d2", "d4")}));
}

TEST_F(PolyglotBook, DamagedOrOversizedFilesAreRefusedAndTheBookKept) {
    std::string dir = makeTempDir();
    std::vector<PolyglotEntry> records = readRecords(testDataPath(CASTLES_BOOK));
    std::vector<PolyglotEntry> unsorted = records;
    // Indexes 3 and 4 are records 4 and 5 when counted from one. After the swap the fifth has the
    // lower key, which is what the expected message names.
    std::swap(unsorted[3], unsorted[4]);
    writeRecords(dir + "/unsorted.bin", unsorted);
    {
        std::ofstream out(dir + "/random.bin", std::ios::binary);
        // 1000 bytes are 62 records and 8 bytes over, so the size alone gives the file away.
        for (int i = 0; i < 1000; i++) out.put((char)(i * 7 % 256));
    }
    writeRecords(dir + "/truncated.bin", records);
    // 16 * 19 + 9 = 313: nineteen whole records and nine bytes of the twentieth.
    std::filesystem::resize_file(dir + "/truncated.bin", 16 * 19 + 9);
    // Sparse: the size is checked before anything is read.
    writeRecords(dir + "/oversized.bin", records);
    // One whole record over the limit: 268435456 + 16 = 268435472. The size is still a multiple of
    // 16, so the limit is the only reason to refuse it.
    std::filesystem::resize_file(dir + "/oversized.bin", MAX_POLYGLOT_BOOK_BYTES + 16);
    struct Case {
        std::string name, reason;
    };
    const std::vector<Case> cases = {
        {"random.bin", "not a polyglot book (size 1000 is not a multiple of 16)"},
        {"truncated.bin", "not a polyglot book (size 313 is not a multiple of 16)"},
        {"unsorted.bin", "not a polyglot book (record 5 is out of order: its key is lower than the one before)"},
        {"oversized.bin", "polyglot book too large (size 268435472, at most 268435456 bytes are read)"},
    };
    // A good book has to be in place first, or the check that it survives each refused load would
    // mean nothing.
    load(testDataPath(CASTLES_BOOK));
    for (const Case& t : cases) {
        std::string path = dir + "/" + t.name;
        EXPECT_EQ(load(path, false),
                  "loading opening book " + path + "...\nopening book " + path + ": " + t.reason + "\n");
        EXPECT_EQ(lookup(ITALIAN), word(3, "e1", "g1")) << "the book loaded before is kept";
    }
}

TEST_F(PolyglotBook, MovesThatDoNotFitThePositionAreNeverPlayed) {
    struct Case {
        const char* what;
        uint16_t field;
    };
    // Each record carries the start position's key, so the lookup does find it and must reject the
    // move itself. Each field is wrong in its own way: the pawn on a2 blocks a1a3, e8h8 is Black's
    // castling with White to move, and e2e4 is spoiled only by the promotion code or the top bit.
    // Field 0 reads as a1 to a1.
    const std::vector<Case> cases = {
        {"from an empty square", field("e3", "e4")},
        {"a man of the other side", field("e7", "e5")},
        {"through a man", field("a1", "a3")},
        {"the other side's king", field("e8", "h8")},
        {"promotion code 6", field("e2", "e4", 6)},
        {"the unused top bit", (uint16_t)(0x8000 | field("e2", "e4"))},
        {"no move at all", 0},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.what);
        loadRecordsOf(START_POSITION, {{t.field, 1}});
        std::string err;
        EXPECT_EQ(lookup(START_POSITION, err), NO_MOVE);
        // A rejected record must leave a message, which sets it apart from a position that is
        // simply not in the book, as checked below.
        EXPECT_NE(err.find(" is not legal!\n"), std::string::npos) << err;
    }
    // A key the book does not hold gives no move and no message.
    std::string err;
    EXPECT_EQ(lookup(ITALIAN, err), NO_MOVE);
    EXPECT_EQ(err.find("not legal"), std::string::npos) << err;
}

TEST_F(PolyglotBook, WeightsDecideTheChoiceAndZeroIsNeverChosenUnlessAllAre) {
    // Looks up the start position with 60 seeds. The multiset keeps repeats, so count() tells how
    // often a move was chosen.
    auto firstMoves = [this]() {
        std::multiset<Move> seen;
        for (unsigned seed = 1; seed <= 60; seed++) {
            srand(seed);
            seen.insert(lookup(START_POSITION));
        }
        return seen;
    };
    Move e4 = word(1, "e2", "e4"), d4 = word(1, "d2", "d4"), c4 = word(1, "c2", "c4");
    // The weights add up to 5, all of it on d2d4, so every one of the 60 draws must give that
    // move.
    loadRecordsOf(START_POSITION, {{field("e2", "e4"), 0}, {field("d2", "d4"), 5}, {field("c2", "c4"), 0}});
    EXPECT_EQ(firstMoves().count(d4), 60u);
    loadRecordsOf(START_POSITION, {{field("e2", "e4"), 0}, {field("d2", "d4"), 0}, {field("c2", "c4"), 0}});
    // With all weights zero the three moves share the choice, about 20 draws each. More than 5 is
    // a loose bound that still fails if one move is left out.
    std::multiset<Move> even = firstMoves();
    for (Move move : {e4, d4, c4}) EXPECT_GT(even.count(move), 5u) << MoveToString(move);
    loadRecordsOf(START_POSITION, {{field("e2", "e4"), 60000}, {field("d2", "d4"), 1}});
    std::multiset<Move> heavy = firstMoves();
    // d2d4 has one chance in 60001 per draw, so at most one of the 60 draws may go to it.
    EXPECT_GE(heavy.count(e4), 59u);
    // The same seed gives the same choice.
    srand(7);
    Move first = lookup(START_POSITION);
    srand(7);
    EXPECT_EQ(lookup(START_POSITION), first);
}

// Counts over 16 bits are scaled in proportion; a counted move keeps weight 1.
TEST(PolyglotBookBuilder, WeightsAreTheCountsScaledIntoSixteenBits) {
    BookCounts counts;
    // Positions are keyed by the first four FEN fields, without the move clocks. The largest
    // count, 200000, becomes 65535. 100000 becomes 32767.5, rounded to 32768. 1 would round to 0
    // and is held at 1. The counts 7 and 3 fit and stay as they are, which shows that each
    // position is scaled on its own.
    counts.moves["rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -"] = {
        {"e2e4", 200000}, {"d2d4", 100000}, {"g1f3", 1}};
    counts.moves["rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq -"] = {{"c7c5", 7}, {"e7e5", 3}};
    std::ostringstream out;
    WriteSummary summary = writePolyglotBook(counts, 1, out);
    EXPECT_EQ(summary.positions, 2);
    EXPECT_EQ(summary.moves, 5);
    std::string bytes = out.str();
    // The loop below reads full records from this string, so its size must be settled first.
    ASSERT_EQ(bytes.size(), 5 * POLYGLOT_RECORD_BYTES);
    std::map<uint16_t, uint16_t> weights;
    for (size_t at = 0; at < bytes.size(); at += POLYGLOT_RECORD_BYTES) {
        PolyglotEntry record = readPolyglotEntry(reinterpret_cast<const unsigned char*>(&bytes[at]));
        // Indexing by move alone works because the five moves of the two positions all differ.
        weights[record.move] = record.weight;
    }
    EXPECT_EQ(weights, (std::map<uint16_t, uint16_t>{{field("e2", "e4"), 65535},
                                                     {field("d2", "d4"), 32768},
                                                     {field("g1", "f3"), 1},
                                                     {field("c7", "c5"), 7},
                                                     {field("e7", "e5"), 3}}));
}

// Debian's polyglot and zorv-book build a book of the same 50 games: the same
// keys and moves, and those of every position of the games as the engine
// plays them out.
TEST(PolyglotBookBuilder, WritesTheKeysAndMovesPolyglotWrites) {
    std::string dir = makeTempDir();
    std::string written = dir + "/games.bin";
    // The ply limit has to exceed the longest game, because the comparisons take in the moves of
    // whole games. No --format is given here, so the .bin name selects the polyglot format.
    EngineRun run = runProgram(ZORV_BOOK_BUILDER, {testDataPath(GAMES), "--max-ply", "1000", "-o", written});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("read 50 games and lines, skipped 0"), std::string::npos) << run.err;
    std::vector<PolyglotEntry> ours = readRecords(written);
    std::vector<PolyglotEntry> theirs = readRecords(testDataPath(GAMES_BOOK));
    // Without this, two empty sets could compare equal and the test would pass on nothing.
    ASSERT_FALSE(theirs.empty());
    EXPECT_TRUE(keysAndMoves(ours) == keysAndMoves(theirs));
    // A second check that does not rely on zorv-book: the games are replayed through the engine's
    // own move reader and key.
    EXPECT_TRUE(positionsOfGames(testDataPath(GAMES)) == keysAndMoves(theirs));
    // Sorted by key, then move; the weights are the counts: all 50 games start
    // with a book move of the start position.
    EXPECT_TRUE(std::is_sorted(ours.begin(), ours.end(), [](const PolyglotEntry& a, const PolyglotEntry& b) {
        return a.key != b.key ? a.key < b.key : a.move < b.move;
    }));
    long long fromStart = 0;
    for (const PolyglotEntry& record : ours)
        if (record.key == polyglotKey(loadBoard(START_POSITION).get())) fromStart += record.weight;
    EXPECT_EQ(fromStart, 50);
    // The text format is kept for other names, and chosen by --format.
    EngineRun text = runProgram(ZORV_BOOK_BUILDER, {testDataPath(GAMES), "--format", "text", "-o", dir + "/t.bin"});
    // The name ends in .bin again, so the text trailer shows that --format wins over the file
    // name.
    std::string textBook = readFile(dir + "/t.bin");
    EXPECT_EQ(textBook.substr(textBook.size() - 6), "#END#\n");
    EngineRun bad = runProgram(ZORV_BOOK_BUILDER, {testDataPath(GAMES), "--format", "ctg"});
    EXPECT_EQ(bad.status, 2);
    EXPECT_EQ(bad.err, "zorv-book: --format must be text or polyglot, not ctg (see --help)\n");

    // The skip leaves the test here, after the comparisons that need just the stored book have
    // already run.
    if (!fileExists(POLYGLOT_PROGRAM)) GTEST_SKIP() << "polyglot is not installed; compared with its stored book only";
    std::string made = dir + "/made.bin";
    EngineRun make =
        runProgram(POLYGLOT_PROGRAM,
                   {"make-book", "-pgn", testDataPath(GAMES), "-bin", made, "-min-game", "1", "-uniform"}, "", dir);
    ASSERT_EQ(make.status, 0) << make.out << make.err;
    // Only keys and moves are compared, since -uniform gives weights that do not follow the
    // counts.
    EXPECT_TRUE(keysAndMoves(ours) == keysAndMoves(readRecords(made)));
    // The reverse check: polyglot itself must be able to open and walk the book written by
    // zorv-book.
    EngineRun info = runProgram(POLYGLOT_PROGRAM, {"info-book", "-bin", written}, "", dir);
    EXPECT_NE(info.out.find("Lines for white"), std::string::npos) << info.out << info.err;
    EngineRun dump = runProgram(POLYGLOT_PROGRAM,
                                {"dump-book", "-bin", written, "-color", "white", "-out", dir + "/white.txt"}, "", dir);
    EXPECT_EQ(dump.status, 0) << dump.out << dump.err;
    EXPECT_NE(readFile(dir + "/white.txt").find("1: 1. "), std::string::npos);
}

// The engine plays its book moves in both protocols, castling included: in
// the Italian game from the small book, in the Spanish from Debian's.
TEST(PolyglotBookRun, BookMovesInXboardAndUci) {
    struct Case {
        std::string book, moves;
    };
    // Both lines have an even number of plies, so White is to move and the expected answer is
    // castling short.
    const std::vector<Case> cases = {{testDataPath(CASTLES_BOOK), "e2e4 e7e5 g1f3 b8c6 f1c4 f8c5"},
                                     {GNUCHESS_BOOK, "e2e4 e7e5 g1f3 b8c6 f1b5 a7a6 b5a4 g8f6"}};
    for (const Case& t : cases) {
        SCOPED_TRACE(t.book);
        // GTEST_SKIP leaves the whole test, not just this round. The case that uses the project's
        // own data stands first so that it runs in any event.
        if (!fileExists(t.book)) GTEST_SKIP() << t.book << " is missing (Debian package gnuchess-book)";
        std::string moveLines = t.moves;
        // xboard takes one move per line, while the UCI position command takes them all on one
        // line.
        std::replace(moveLines.begin(), moveLines.end(), ' ', '\n');
        // force keeps the engine from answering while the moves are entered; go then lets it play
        // the side to move.
        EngineRun xboard = runEngine({"--random", "1", "--book", t.book},
                                     "xboard\nprotover 2\nnew\nforce\n" + moveLines + "\ngo\nquit\n");
        EXPECT_NE(xboard.out.find("move e1g1\n"), std::string::npos) << xboard.out;
        EngineRun uci = runEngine({"--random", "1", "--book", t.book},
                                  "uci\nposition startpos moves " + t.moves + "\ngo wtime 60000 btime 60000\nquit\n");
        // The ponder move is optional, and its four dots match any plain move such as a7a6.
        EXPECT_TRUE(std::regex_search(uci.out, std::regex("\nbestmove e1g1( ponder ....)?\n"))) << uci.out;
    }
}
