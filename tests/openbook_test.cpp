/*
 * Checks the way from a book text file to a chosen move: records are parsed into openingBook under
 * the hash key of their position, one entry is drawn by weight, and the drawn move is returned if
 * it is legal on the board. Tests either load a file or insert entries into openingBook.text
 * directly, then read them back with entriesOf or lookup. The logged text is compared as well,
 * because a faulty record is reported there and does not stop the loading. The draw uses rand, so
 * tests that predict it call srand first.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sys/stat.h>
#include <thread>

#include "book_fixture.h"
#include "fixtures.h"
#include "board.h"
#include "e2e.h"
#include "move.h"
#include "openbook.h"

namespace {

const char* const AFTER_E4 = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1";
const char* const AFTER_E4_E5 = "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6 0 2";

u64 keyOf(const std::string& fen) { return loadBoard(fen)->zobristHashKey; }

// A book entry reduced to what the tests compare. Equality needs both the move and the weight, so
// the same move with another weight counts as a different entry.
struct Entry {
    Move move;
    int weight;
    bool operator==(const Entry& o) const { return move == o.move && weight == o.weight; }
};

// GoogleTest finds this operator through the type's namespace and prints entries in readable form
// when a comparison fails.
std::ostream& operator<<(std::ostream& out, const Entry& e) {
    return out << MoveToString(e.move) << "{" << e.weight << "}";
}

// Keeps the order in which the book returns the entries, so comparing the result also checks that
// order. The weighted draw depends on it.
std::vector<Entry> entriesOf(const std::string& fen) {
    std::vector<Entry> result;
    for (const Coord& c : getBookEntries(keyOf(fen))) result.push_back({c.move, c.weight});
    return result;
}

class OpeningBook : public BookTest {};

TEST_F(OpeningBook, LoadsRecordsInFileOrderUpToTheEndMarker) {
    std::string path = testDataPath("book_records.dat");
    std::string err = load(path);

    // Repeated FENs add up under one key, first record first; repeated moves stay separate.
    EXPECT_EQ(
        entriesOf(START_POSITION),
        (std::vector<Entry>{
            {word(1, "e2", "e4"), 1}, {word(1, "d2", "d4"), 3}, {word(2, "g1", "f3"), 2}, {word(1, "e2", "e4"), 5}}));
    // An entry of weight 0 is kept in the book; it merely cannot win a draw. The total checked
    // below is 4 entries for the start position, 2 here and 1 after e4 e5, which makes 7.
    EXPECT_EQ(entriesOf(AFTER_E4), (std::vector<Entry>{{word(1, "e7", "e5"), 10}, {word(1, "c7", "c5"), 0}}));
    // The moves line of the invalid FEN is skipped even though it reads as a FEN.
    EXPECT_EQ(entriesOf(AFTER_E4_E5), (std::vector<Entry>{{word(2, "g1", "f3"), 4}}));
    // Nothing after "#END#" (a2a3{9}) is read.
    EXPECT_EQ(openingBook.size(), 7u);

    // Searching backwards from position 0 can match only at the very start, so this tests for a
    // prefix.
    EXPECT_EQ(err.rfind("loading opening book " + path + "...\n", 0), 0u) << err;
    size_t badToken = err.find("ERROR: opening book contains invalid move entry: c2c4\n");
    size_t badFen = err.find("ERROR: opening book contains invalid FEN: this is no position\n");
    EXPECT_NE(badToken, std::string::npos) << err;
    EXPECT_NE(badFen, std::string::npos) << err;
    // Errors are reported in the order of the file, and a bad move entry does not keep later
    // records from being read.
    EXPECT_LT(badToken, badFen);
    std::string last = "finished loading opening book " + path + "\n";
    // Compares the end of the log. The minimum keeps the subtraction from wrapping around when the
    // log is shorter than the expected text.
    EXPECT_EQ(err.substr(err.size() - std::min(err.size(), last.size())), last) << err;
    EXPECT_EQ(err.find("ERROR", badFen + 1), std::string::npos) << err;
}

// A record is a FEN line followed by a moves line. A bad FEN uses up the next line whatever it
// says, so an end marker there does not end the reading.
TEST_F(OpeningBook, EndMarkerAfterAnInvalidFenIsTakenAsItsMovesLine) {
    std::string err = load(testDataPath("book_invalid_fen_before_end.dat"));
    EXPECT_NE(err.find("ERROR: opening book contains invalid FEN: no fen here\n"), std::string::npos) << err;
    EXPECT_EQ(entriesOf(START_POSITION), (std::vector<Entry>{{word(1, "c2", "c4"), 7}}));
    EXPECT_EQ(openingBook.size(), 1u);
}

TEST_F(OpeningBook, FileWithOnlyTheEndMarkerGivesNoMoves) {
    std::string path = testDataPath("book_end_only.dat");
    EXPECT_EQ(load(path), "loading opening book " + path + "...\nfinished loading opening book " + path + "\n");
    EXPECT_TRUE(openingBook.empty());

    auto board = loadBoard(START_POSITION);
    std::string err;
    EXPECT_EQ(lookup(board.get(), err), NO_MOVE);
    // The board is logged on every lookup, even when the book has nothing to offer.
    EXPECT_EQ(err, board_to_string(board.get()) + "\n");
}

TEST_F(OpeningBook, UnreadableFileIsReportedAndLeavesTheBookEmpty) {
    std::string dir = makeTempDir();
    // The second path is a directory. On Linux it can be opened for reading although no data can
    // be read from it, so a successful open is not enough to accept a book.
    for (const std::string& path : {dir + "/missing.dat", dir}) {
        EXPECT_EQ(load(path, false),
                  "loading opening book " + path + "...\ncould not load opening book " + path + "\n");
        EXPECT_TRUE(openingBook.empty());
    }
}

TEST_F(OpeningBook, AcceptsDosLineEnds) {
    std::string path = makeTempDir() + "/dos.dat";
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // it is loaded. If the carriage return stayed on the end marker, the marker would be taken for
    // a bad FEN and logged as an error.
    std::ofstream(path) << START_POSITION << "\r\ne2e4{2} d2d4{1}\r\n#END#\r\nnot read\r\n";
    std::string err = load(path);
    EXPECT_EQ(err.find("ERROR"), std::string::npos) << err;
    EXPECT_EQ(entriesOf(START_POSITION), (std::vector<Entry>{{word(1, "e2", "e4"), 2}, {word(1, "d2", "d4"), 1}}));
}

TEST_F(OpeningBook, BookFromAPipeIsReadAsText) {
    std::string path = makeTempDir() + "/pipe";
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    // Opening a pipe for writing waits until someone opens it for reading, so the writer needs its
    // own thread. A pipe has no size and cannot be rewound, which means the book has to be read
    // straight through.
    std::thread writer([&] { std::ofstream(path) << readFile(testDataPath("book_records.dat")); });
    std::string err = load(path);
    writer.join();
    EXPECT_EQ(openingBook.size(), 7u) << err;
}

// The chosen entry is the first whose running sum is greater than r. With weights 1 and 3 the sums
// are 1 and 4, so r = 0 gives the first entry and r = 1 to 3 the second. In the last case the
// total is 3, which is not greater than r = 3, so no entry is chosen.
TEST(BookChoice, FirstEntryWhoseRunningSumPassesTheDraw) {
    Move a = word(1, "e2", "e4"), b = word(1, "d2", "d4"), c = word(2, "g1", "f3"), d = word(1, "c2", "c4");
    struct Case {
        std::vector<Coord> entries;
        long long r;
        Move expected;
    };
    const std::vector<Case> cases = {
        {{{a, 1}, {b, 3}}, 0, a},
        {{{a, 1}, {b, 3}}, 1, b},
        {{{a, 1}, {b, 3}}, 2, b},
        {{{a, 1}, {b, 3}}, 3, b},
        // Entries of weight 0 are passed over.
        {{{a, 0}, {b, 2}, {c, 0}, {d, 1}}, 0, b},
        {{{a, 0}, {b, 2}, {c, 0}, {d, 1}}, 1, b},
        {{{a, 0}, {b, 2}, {c, 0}, {d, 1}}, 2, d},
        {{{a, 0}, {b, 2}, {c, 0}, {d, 1}}, 3, NO_MOVE},
    };
    for (const Case& t : cases) EXPECT_EQ(chooseBookEntry(t.entries, t.r), t.expected) << "r = " << t.r;
}

TEST_F(OpeningBook, WeightedChoiceFollowsTheRandomGenerator) {
    load(testDataPath("book_records.dat"));
    auto board = loadBoard(START_POSITION);
    // Weights in file order: e2e4 1, d2d4 3, g1f3 2, e2e4 5 (total 11).
    std::set<Move> seen;
    for (unsigned seed = 1; seed <= 60; seed++) {
        srand(seed);
        int r = rand() % 11;
        // The limits are the running sums 1, 1 + 3 = 4 and 4 + 2 = 6; the rest up to 11 belongs to
        // the second e2e4 entry.
        Move expected = r < 1   ? word(1, "e2", "e4")
                        : r < 4 ? word(1, "d2", "d4")
                        : r < 6 ? word(2, "g1", "f3")
                                : word(1, "e2", "e4");
        // Seeding again makes lookup draw the same number as the line above. This holds as long as
        // lookup takes its draw from the first rand call.
        srand(seed);
        std::string err;
        EXPECT_EQ(lookup(board.get(), err), expected) << "seed " << seed;
        EXPECT_EQ(err, board_to_string(board.get()) + "\n");
        seen.insert(expected);
    }
    // There are four entries but three different moves, since e2e4 occurs twice.
    EXPECT_EQ(seen.size(), 3u);
}

TEST_F(OpeningBook, LoneEntryIsChosenWhateverItsWeight) {
    auto board = loadBoard(START_POSITION);
    for (int weight : {0, -4, 7}) {
        // Without this the entries would pile up under one key, and from the second round on the
        // lone entry rule would no longer apply.
        openingBook.clear();
        openingBook.text.insert({board->zobristHashKey, Coord{word(2, "b1", "c3"), weight}});
        std::string err;
        EXPECT_EQ(lookup(board.get(), err), word(2, "b1", "c3")) << "weight " << weight;
    }
}

TEST_F(OpeningBook, SeveralEntriesWithoutPositiveTotalGiveNoMoveAndDrawNothing) {
    auto board = loadBoard(START_POSITION);
    openingBook.text.insert({board->zobristHashKey, Coord{word(1, "e2", "e4"), 0}});
    openingBook.text.insert({board->zobristHashKey, Coord{word(1, "d2", "d4"), 0}});
    srand(99);
    // Remembers the first number for this seed. If lookup had drawn one, the rand call at the end
    // would return the second number instead. With a total of 0 there is also no valid remainder
    // to take.
    int firstDraw = rand();
    srand(99);
    std::string err;
    EXPECT_EQ(lookup(board.get(), err), NO_MOVE);
    EXPECT_EQ(err, board_to_string(board.get()) + "\n");
    EXPECT_EQ(rand(), firstDraw);
}

TEST_F(OpeningBook, OnlyMovesLegalInThePositionAreReturned) {
    // White: king e1 with castling short, rook h1, knight d1 pinned by the rook
    // on a1, pawn e7 about to promote, pawn d5 that may take c5 en passant.
    const std::string fen = "8/4P3/7k/2pP4/8/8/8/r2NK2R w K c6 0 1";
    struct Case {
        const char* what;
        Move move;
        bool legal;
    };
    // The whole move word has to match a legal move, including the piece, the captured man and the
    // promotion. That is why e7e8 is accepted with a promotion code and refused without one.
    const std::vector<Case> cases = {
        {"pawn push", word(1, "d5", "d6"), true},
        {"castling", word(3, "e1", "g1"), true},
        {"queen promotion", word(1, "e7", "e8", 0, 7), true},
        {"knight promotion", word(1, "e7", "e8", 0, 2), true},
        {"pawn onto the last rank without promotion", word(1, "e7", "e8"), false},
        {"promotion letter on a rook move", word(6, "h1", "h2", 0, 7), false},
        {"no man on the from-square", word(0, "e3", "e4"), false},
        {"en passant capture", word(1, "d5", "c6", 1), true},
        {"pinned knight", word(2, "d1", "c3"), false},
        {"rook move across the board", word(6, "h1", "a8"), false},
        {"move of another position", word(1, "e2", "e4"), false},
        {"text that named no squares", NO_MOVE, false},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.what);
        auto board = loadBoard(fen);
        std::string before = board_to_string(board.get());
        openingBook.clear();
        // As the lone entry it is picked without a draw, so the outcome depends on the legality
        // check alone.
        openingBook.text.insert({board->zobristHashKey, Coord{t.move, 1}});
        std::string err;
        Move move = lookup(board.get(), err);
        std::string expectedErr = before + "\n";
        if (t.legal) {
            EXPECT_EQ(move, t.move);
        } else {
            EXPECT_EQ(move, NO_MOVE);
            expectedErr += "move from opening book: " + MoveToString(t.move) + " is not legal!\n";
        }
        EXPECT_EQ(err, expectedErr);
        // Whatever lookup does to test legality, it must hand back the board unchanged and with no
        // move in the history.
        EXPECT_EQ(board_to_string(board.get()), before);
        EXPECT_EQ(board->moveIndex, 0);
    }
}

TEST_F(OpeningBook, BookMovesReadFromTheFileArePlayable) {
    load(testDataPath("book_records.dat"));
    auto board = loadBoard(AFTER_E4_E5);
    std::string err;
    EXPECT_EQ(lookup(board.get(), err), word(2, "g1", "f3"));
    // c7c5 has weight 0 but e7e5 always wins the draw.
    board = loadBoard(AFTER_E4);
    // The weights are 10 and 0, so the draw lies between 0 and 9 and is below the first running
    // sum of 10 for every seed.
    for (unsigned seed : {3u, 4u, 5u}) {
        srand(seed);
        EXPECT_EQ(lookup(board.get(), err), word(1, "e7", "e5"));
    }
}

TEST(OpeningBookRun, MissingBookDoesNotStopTheEngine) {
    // The log is searched and not compared as a whole, since the engine may write other lines
    // around these two.
    EngineRun run = runEngine({"--random", "3", "--book", "nowhere.dat"}, "quit\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.err.find("loading opening book nowhere.dat...\ncould not load opening book nowhere.dat\n"),
              std::string::npos)
        << run.err;
}

}  // namespace
