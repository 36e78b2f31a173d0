/*
 * Tests the search from the single node up to the whole timed search: the order moves are served
 * in, killers, extensions, null move conditions, scores of finished games, quiescence, deepening
 * and the principal variation. Most tests load a board from a FEN, call one search function and
 * compare the score, the counters, the table entry or the lines written to the error stream. The
 * transposition table and the clock counter are globals shared by the tests, so the fixture resets
 * them around each of its tests. A search that times out throws, and the board must then be as it
 * was.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <sstream>
#include <vector>

#include "fixtures.h"
#include "eval.h"
#include "move.h"
#include "movegen.h"
#include "moveprocess.h"
#include "movechoice.h"
#include "search.h"
#include "transpositiontable.h"

namespace {

// The largest int. Its negative still fits, as the smallest int lies one lower, so either bound of
// a window from -INF to INF can be negated without overflow.
const int INF = 2147483647;
// White to move with level material and castling rights on both sides. The knight's capture on e5
// gives the ordering tests a capture to set against quiet moves.
const char* MIDDLEGAME = "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4";
// White is to move and already mated by the queen on h4.
const char* FOOLS_MATE = "rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3";
// Black is to move, is not in check and has no legal move.
const char* STALEMATE_POSITION = "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1";

// The moves in the order the generators write them: generateCaptures returns the end of its moves,
// and the quiet moves are written from there on. Moves that leave the king in check are not
// filtered out here. The picker tests rely on this order wherever priorities tie.
std::vector<Move> pseudoLegalMoves(ChessBoard* board) {
    Move moves[MAX_MOVES];
    bool white = board->whiteToMove;
    Move* end = generateNonCaptures(board, white, generateCaptures(board, white, moves));
    return std::vector<Move>(moves, end);
}

// Each text is looked up on the board as the moves before it left it, so the order counts. A
// failed ASSERT ends this helper but not the test that called it.
void play(ChessBoard* board, const std::vector<std::string>& moves) {
    for (const std::string& text : moves) ASSERT_TRUE(processMove(board, findMove(board, text))) << text;
}

// As with getline in general, a newline at the end adds no empty line, so back() is the last line
// that was really written.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Every test starts and ends with an empty table and leaves the clock
// counter as the search would find it.
class SearchTest : public testing::Test {
protected:
    // The limit is far beyond what a test takes, so tests about anything but time never run into
    // it. Tests that need a time-out shrink the limit and move the start time back.
    void SetUp() override {
        transpositionTable.clear();
        timeToNextCheck = 5000;
        options.timeLimit = 1e9f;
        getCurrentTime(&info.startTime);
        info.nullMoveInProgress = false;
    }
    void TearDown() override {
        transpositionTable.clear();
        timeToNextCheck = 5000;
    }
    // Calls the recursive search directly, without deepening or a book lookup. The score is from
    // the side to move's point of view: white gets -15000 when it is mated, and black to move with
    // an extra queen gets a positive score.
    int search(ChessBoard* board, int depth, int alpha = -INF, int beta = INF) {
        return alphaBetaSearch(board, (short)depth, (short)depth, 0, true, alpha, beta, &info, &stats, &options);
    }
    // Serves the node's moves at ply 0 the way the search's move loop does.
    std::vector<Move> serveAll(ChessBoard* board, bool quiescent) {
        std::vector<Move> served;
        // A row has to be put into this state before the first call, as the picker refuses to
        // serve from some other stages.
        board->nextMovePhase[0] = PICKER_START;
        board->nextMoveIndex[0] = -1;
        // There are two ways out. The picker marks the row exhausted together with its last move,
        // so that move is still kept, and an empty row gives NO_MOVE on the first call.
        while (board->nextMovePhase[0] != PICKER_EXHAUSTED) {
            Move move = getNextMove(board, board->whiteToMove, quiescent, 0);
            if (move == NO_MOVE) break;
            served.push_back(move);
        }
        return served;
    }

    // The search gets these by pointer. The counters in stats add up over several searches in one
    // test unless the test resets them.
    search_info info;
    search_statistics stats;
    search_options options;
};

}  // namespace

// ---- The move picker ----

TEST_F(SearchTest, PickerServesByPriorityKeepingGenerationOrderOnTies) {
    // The expected order is built without the picker: the generated moves, sorted stably by
    // priority. On equal priority the earlier generated move must therefore come first.
    auto board = loadBoard("r3k2r/ppp2ppp/2n1bn2/3pp3/2BPP1q1/2N2N2/PPP2PPP/R2QK2R w KQkq - 0 1");
    std::vector<Move> expected = pseudoLegalMoves(board.get());
    // The priority function is given no board here, so it has to work from the move word alone.
    std::stable_sort(expected.begin(), expected.end(), [](Move a, Move b) {
        return getPriorityForMove_MVVLVA(nullptr, a) > getPriorityForMove_MVVLVA(nullptr, b);
    });
    // No killers are stored and the table is empty, so at this depth too the order follows from
    // the captures' priorities alone.
    board->searchDepth = 3;
    std::vector<Move> served = serveAll(board.get(), false);
    EXPECT_EQ(served, expected);
    // With the last move the picker also closes the row: the index goes back to -1 and the end
    // pointer to the start of the row. The sorted priorities stay behind in the array, which the
    // loop below reads.
    EXPECT_EQ(board->nextMovePhase[0], PICKER_EXHAUSTED);
    EXPECT_EQ(board->nextMoveIndex[0], -1);
    EXPECT_EQ(board->nextMoveEnd[0], board->sortedMoves[0]);
    for (size_t i = 0; i < expected.size(); i++)
        EXPECT_EQ(board->sortedMovePriorities[0][i], getPriorityForMove_MVVLVA(nullptr, expected[i])) << i;
    // The ties are real: captures of several priorities and many quiet moves.
    EXPECT_GT(std::count_if(expected.begin(), expected.end(), [](Move m) { return moveCaptured(m) == 0; }), 20);
}

TEST_F(SearchTest, TableMoveThenKillersLeadTheRow) {
    auto board = loadBoard(MIDDLEGAME);
    const int depth = 3;
    // The killers are looked up in the row of this depth, so it has to be the row filled below.
    board->searchDepth = depth;
    Move tableMove = findMove(board.get(), "h2h3");
    Move killer = findMove(board.get(), "a2a3");
    Move secondKiller = findMove(board.get(), "b2b3");
    Move capture = findMove(board.get(), "f3e5");
    board->killerMoves1[depth] = killer;
    board->killerMoves2[depth] = secondKiller;
    transpositionTable.recordHash(board->zobristHashKey, tableMove, 1, 0, EXACT_SCORE, &stats);

    std::vector<Move> served = serveAll(board.get(), false);
    // The checks below read up to served[3].
    ASSERT_GE(served.size(), 4u);
    // The killers keep generation order between themselves.
    std::vector<Move> killersServed(served.begin() + 1, served.begin() + 3);
    // Both killers have the same priority, so their order comes from the generator and not from
    // which slot they sit in.
    std::vector<Move> killersGenerated;
    for (Move move : pseudoLegalMoves(board.get()))
        if (move == killer || move == secondKiller) killersGenerated.push_back(move);
    EXPECT_EQ(served[0], tableMove);
    EXPECT_EQ(killersServed, killersGenerated);
    EXPECT_EQ(served[3], capture);  // then the best capture

    // The scale from the top: the table move 90, either killer 89, this knight takes pawn 53, a
    // plain quiet move 40.
    EXPECT_EQ(getPriorityForMove(board.get(), tableMove), 90);
    EXPECT_EQ(getPriorityForMove(board.get(), killer), 89);
    EXPECT_EQ(getPriorityForMove(board.get(), secondKiller), 89);
    EXPECT_EQ(getPriorityForMove(board.get(), capture), 53);
    EXPECT_EQ(getPriorityForMove(board.get(), findMove(board.get(), "d2d3")), 40);

    // A table move that is also a killer, or a capture, gets 90 all the same.
    board->killerMoves1[depth] = tableMove;
    EXPECT_EQ(getPriorityForMove(board.get(), tableMove), 90);
    // The new entry is stored under the same key and replaces h2h3 as the table move, which lifts
    // the capture from 53 to 90.
    transpositionTable.recordHash(board->zobristHashKey, capture, 1, 0, EXACT_SCORE, &stats);
    EXPECT_EQ(getPriorityForMove(board.get(), capture), 90);
}

// With a searchDepth below zero both bonuses fall away. The quiet move gets 40 although it is in
// both killer slots, and the capture 53 although it is the table move.
TEST_F(SearchTest, QuiescenceIgnoresTableMoveAndKillers) {
    auto board = loadBoard(MIDDLEGAME);
    Move quiet = findMove(board.get(), "h2h3");
    Move capture = findMove(board.get(), "f3e5");
    board->killerMoves1[0] = quiet;
    board->killerMoves2[0] = quiet;
    transpositionTable.recordHash(board->zobristHashKey, capture, 1, 0, EXACT_SCORE, &stats);
    board->searchDepth = -1;
    EXPECT_EQ(getPriorityForMove(board.get(), quiet), 40);
    EXPECT_EQ(getPriorityForMove(board.get(), capture), 53);
}

TEST_F(SearchTest, PickerOnEmptyAndOneMoveRows) {
    // No capture and no check: the quiescent row is empty.
    auto bare = loadBoard("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
    bare->nextMovePhase[0] = PICKER_START;
    bare->nextMoveIndex[0] = -1;
    // The first true is for white to move, the second asks for the quiescent row. NO_MOVE and the
    // exhausted stage come from the same call.
    EXPECT_EQ(getNextMove(bare.get(), true, true, 0), NO_MOVE);
    EXPECT_EQ(bare->nextMovePhase[0], PICKER_EXHAUSTED);

    // The king's capture is the only quiescent move.
    auto single = loadBoard("4k3/8/8/8/8/8/3n4/4K3 w - - 0 1");
    single->nextMovePhase[0] = PICKER_START;
    single->nextMoveIndex[0] = -1;
    // The single move is handed out and the row is closed in one call, so a caller that checks the
    // stage needs no further call to learn that it is at the end.
    EXPECT_EQ(getNextMove(single.get(), true, true, 0), findMove(single.get(), "e1d2"));
    EXPECT_EQ(single->nextMovePhase[0], PICKER_EXHAUSTED);
    EXPECT_EQ(single->nextMoveIndex[0], -1);
    EXPECT_EQ(single->nextMoveEnd[0], single->sortedMoves[0]);
}

TEST_F(SearchTest, PickerRefusesStagesItDoesNotServe) {
    auto board = loadBoard(MIDDLEGAME);
    // Two stages before serving starts and the one after it ends. The picker must answer NO_MOVE,
    // report the stage and leave it unchanged. So a caller has to look at the stage before it asks
    // an exhausted row again.
    for (int stage : {PICKER_NODE_ENTERED, PICKER_BEFORE_NULL_MOVE, PICKER_EXHAUSTED}) {
        board->nextMovePhase[0] = stage;
        board->nextMoveIndex[0] = -1;
        testing::internal::CaptureStderr();
        Move move = getNextMove(board.get(), true, false, 0);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(move, NO_MOVE);
        EXPECT_EQ(err, "don't know what to do!!  phase is " + std::to_string(stage) + "\n");
        EXPECT_EQ(board->nextMovePhase[0], stage);
    }
}

// ---- Killer moves ----

TEST_F(SearchTest, AddKillerMoveKeepsTwoDistinctQuietMoves) {
    auto board = loadBoard(MIDDLEGAME);
    Move a = findMove(board.get(), "a2a3"), b = findMove(board.get(), "b2b3"), c = findMove(board.get(), "c2c3");
    Move capture = findMove(board.get(), "f3e5");
    struct Step {
        Move added;
        Move killer1, killer2;
    };
    // Each row gives the move added and both slots afterwards, and the steps build on each other.
    // A new move goes to the first slot and pushes the old one down. A move already in either slot
    // changes nothing, so adding a to (b, a) does not swap them. A capture is ignored, and c then
    // drops a.
    const Step steps[] = {
        {a, a, 0}, {b, b, a}, {b, b, a}, {a, b, a}, {capture, b, a}, {c, c, b},
    };
    for (const Step& step : steps) {
        addKillerMove(board.get(), step.added, 5);
        EXPECT_EQ(board->killerMoves1[5], step.killer1) << MoveToString(step.added);
        EXPECT_EQ(board->killerMoves2[5], step.killer2) << MoveToString(step.added);
    }
    // The neighbouring depths must stay empty.
    EXPECT_EQ(board->killerMoves1[4], 0);
    EXPECT_EQ(board->killerMoves1[6], 0);
}

// In the first position white has no capture, so the move that causes the cutoff is quiet. In the
// second, rook and king can both take the knight on d1, and a capture is served before the quiet
// moves.
TEST_F(SearchTest, QuietCutoffMoveBecomesKillerButCaptureDoesNot) {
    struct Case {
        const char* fen;
        bool quiet;
    };
    const Case cases[] = {
        {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", true},
        {"4k3/8/8/8/8/8/8/R2nK3 w - - 0 1", false},  // a capture of the knight is served first
    };
    for (const Case& c : cases) {
        auto board = loadBoard(c.fen);
        transpositionTable.clear();
        // A null move could cause the cutoff itself before a real move was served, and then there
        // would be no move to store as a killer.
        info.nullMoveInProgress = true;  // no null move at the root
        // The counters would otherwise still hold the cutoff of the first case.
        stats = search_statistics();
        // Beta lies below any score these positions can have, so the first move searched fails
        // high. The result is beta itself and not the better score.
        EXPECT_EQ(search(board.get(), 2, -INF, -20000), -20000) << c.fen;
        EXPECT_EQ(stats.cutoffs, 1u) << c.fen;
        std::optional<HashEntry> entry = transpositionTable.getKey(board->zobristHashKey);
        ASSERT_TRUE(entry);
        // After a cutoff the true score may be higher than the one stored, so the entry is only a
        // lower bound.
        EXPECT_EQ(entry->flag, LOWER_BOUND);
        EXPECT_EQ(entry->score, -20000);
        EXPECT_EQ(entry->depth, 2);
        EXPECT_EQ(moveCaptured(entry->move) == 0, c.quiet) << c.fen;
        // The killer goes into the row of the node's depth, here 2, and must be the same move that
        // the table entry holds.
        EXPECT_EQ(board->killerMoves1[2], c.quiet ? entry->move : 0) << c.fen;
        EXPECT_EQ(board->killerMoves2[2], 0) << c.fen;
    }
}

// ---- Extensions and null move conditions ----

TEST_F(SearchTest, ChecksAndAdvancedPawnsAreSearchedUndiminished) {
    struct Case {
        const char* fen;
        const char* move;
        int childDepth;
    };
    const Case cases[] = {
        {"4k3/8/4P3/8/8/8/8/R3K3 w - - 0 1", "e6e7", 3},   // white pawn to the 7th rank
        {"3k4/3r4/4P3/8/8/8/8/4K3 w - - 0 1", "e6d7", 3},  // capturing onto the 7th rank
        {"4k3/8/8/4P3/8/8/8/R3K3 w - - 0 1", "e5e6", 3},   // white pawn to the 6th rank
        {"4k3/8/3r4/4P3/8/8/8/4K3 w - - 0 1", "e5d6", 3},
        {"4k3/8/8/8/4P3/8/8/R3K3 w - - 0 1", "e4e5", 2},   // 5th rank: no extension
        {"4k3/8/8/8/8/4p3/8/R3K2R b - - 0 1", "e3e2", 3},  // black pawn to the 2nd rank
        {"4k3/8/8/8/4p3/8/8/R6K b - - 0 1", "e4e3", 3},    // black pawn to the 3rd rank
        {"4k3/8/8/4p3/8/8/8/R6K b - - 0 1", "e5e4", 2},
        {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", "a1a8", 3},  // check
        {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", "a1a7", 2},  // a rook on the 7th rank is no pawn
        {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", "e1d2", 2},
    };
    for (const Case& c : cases) {
        auto board = loadBoard(c.fen);
        Move move = findMove(board.get(), c.move);
        // The depth is asked for with the move already on the board, where the opponent is to move
        // and may be in check.
        ASSERT_TRUE(processMove(board.get(), move));
        short depth = 3;
        ChessBoard* b = board.get();
        EXPECT_EQ(getSearchDepthWithExtensions(depth, b, move), c.childDepth) << c.fen << " " << c.move;
        unprocessMove(board.get(), move);
    }
}

TEST_F(SearchTest, NullMoveOnlyOutsideCheckAfterRealMovesAndBeforeTheEndgame) {
    struct Case {
        const char* name;
        const char* fen;
        short phase;
        bool belowNullMove;
        bool expected;
    };
    const Case cases[] = {
        {"quiet middlegame", MIDDLEGAME, 2, false, true},
        {"opening", MIDDLEGAME, 1, false, true},
        {"white in check", FOOLS_MATE, 2, false, false},
        {"black to move, not in check", "4k3/8/8/8/8/8/8/R3K2R b - - 0 1", 2, false, true},
        {"black in check", "R3k3/8/8/8/8/8/8/4K2R b - - 0 1", 2, false, false},
        {"right below a null move", MIDDLEGAME, 2, true, false},
        {"endgame", MIDDLEGAME, 3, false, false},
    };
    for (const Case& c : cases) {
        auto board = loadBoard(c.fen);
        // The phase is set by hand, so one FEN can stand for the opening (1), the middlegame (2)
        // and the endgame (3), and the rows differ in that value alone. The rows with black to
        // move show that check is judged for the side to move.
        board->gamePhase = c.phase;
        info.nullMoveInProgress = c.belowNullMove;
        EXPECT_EQ(shouldDoNullMove(board.get(), &info), c.expected) << c.name;
    }
}

// The null move's search runs below the node and changes the depth kept on the board, down into
// quiescence, where the table move counts for nothing. The node has to set its own depth again
// before it orders its moves, or h2h3 would be ranked as a plain quiet move.
TEST_F(SearchTest, NodeOrdersItsMovesWithItsOwnDepthAfterTheNullMove) {
    auto board = loadBoard(MIDDLEGAME);
    // Phase 2 without check allows the null move that this test is about.
    board->gamePhase = 2;
    Move tableMove = findMove(board.get(), "h2h3");
    // Too shallow to answer the node, but still its table move.
    transpositionTable.recordHash(board->zobristHashKey, tableMove, 0, 0, EXACT_SCORE, &stats);
    options.printRootMoves = true;
    testing::internal::CaptureStderr();
    // The null move's reduced search ends in the quiescence search.
    search(board.get(), 2);
    std::vector<std::string> lines = linesOf(testing::internal::GetCapturedStderr());
    ASSERT_FALSE(lines.empty());
    // The line has to begin with this text: rfind with position 0 can match only at the start.
    EXPECT_EQ(lines[0].rfind("\t h3 ", 0), 0u) << lines[0];
    // The board must end with the root's own depth and not that of the last child.
    EXPECT_EQ(board->searchDepth, 2);
}

// ---- Scores of finished games ----

TEST_F(SearchTest, MatedSideToMoveScoresMinusMateAndStoresIt) {
    auto board = loadBoard(FOOLS_MATE);
    // Minus 15000 is a mate at the root itself. Mates further down are closer to zero by one for
    // each ply, as the mate tests below show.
    EXPECT_EQ(search(board.get(), 2), -15000);
    std::optional<HashEntry> entry = transpositionTable.getKey(board->zobristHashKey);
    ASSERT_TRUE(entry);
    // With no legal move the score is final, so it is stored as exact and without a move.
    EXPECT_EQ(entry->flag, EXACT_SCORE);
    EXPECT_EQ(entry->move, 0);
    EXPECT_EQ(entry->score, -15000);
    EXPECT_EQ(entry->depth, 2);
}

TEST_F(SearchTest, StalemateScoresZero) {
    auto board = loadBoard(STALEMATE_POSITION);
    // Without a legal move only the check tells mate from stalemate: the same search gives -15000
    // when the king is attacked and 0 here.
    EXPECT_EQ(search(board.get(), 3), 0);
    std::optional<HashEntry> entry = transpositionTable.getKey(board->zobristHashKey);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->flag, EXACT_SCORE);
    EXPECT_EQ(entry->score, 0);
}

// Both kinds of finished game are answered before the first iteration, so no node is counted
// although the depth allowed is 5.
TEST_F(SearchTest, RootWithoutLegalMoveAnswersNoMoveAtOnce) {
    for (const char* fen : {FOOLS_MATE, STALEMATE_POSITION}) {
        auto board = loadBoard(fen);
        search_options depthBound = fixedDepthSearchOptions(5);
        search_statistics counters;
        EXPECT_EQ(searchWithStatistics(board.get(), &depthBound, &counters), 0) << fen;
        EXPECT_EQ(counters.nodes, 0u) << fen;
    }
}

TEST_F(SearchTest, ThirdRepetitionScoresZeroWhateverTheMaterial) {
    // Black is a queen up.
    const char* fen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNB1KBNR w KQkq - 0 1";
    auto board = loadBoard(fen);
    // The moves are played out because a FEN says nothing about earlier positions. The start
    // position has stood twice by now: at the beginning and after the fourth move in this list.
    play(board.get(), {"g1f3", "g8f6", "f3g1", "f6g8", "g1f3", "g8f6", "f3g1"});
    // Ng8 now brings the start position back for the third time.
    EXPECT_EQ(search(board.get(), 2), 0);

    // The same material without a game before it. Black's extra queen now shows in the score, so
    // the 0 above cannot come from the evaluation.
    auto fresh = loadBoard("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNB1KBNR b KQkq - 7 4");
    // A score left by the first search must not answer this one.
    transpositionTable.clear();
    EXPECT_GT(search(fresh.get(), 2), 500);
}

TEST_F(SearchTest, FindsAMateInTwo) {
    auto board = loadBoard("7k/8/8/8/8/8/R7/1R4K1 w - - 0 1");
    // The depth is only an upper limit, as the search is expected to end earlier on the mate
    // score.
    search_options depthBound = fixedDepthSearchOptions(8);
    depthBound.printStatistics = true;
    search_statistics counters;
    testing::internal::CaptureStderr();
    Move move = searchWithStatistics(board.get(), &depthBound, &counters);
    std::vector<std::string> lines = linesOf(testing::internal::GetCapturedStderr());
    ASSERT_FALSE(lines.empty());
    // The deepening stops at the first mate score.
    for (size_t i = 0; i < lines.size(); i++) {
        std::istringstream in(lines[i]);
        int depth, score;
        in >> depth >> score;
        // The mate falls three plies from the root, which gives 15000 - 3 = 14997. Lines before
        // the last must stay at or below 14950, or the deepening would have gone on after finding
        // a mate.
        if (i + 1 < lines.size()) EXPECT_LE(score, 14950) << lines[i];
        else EXPECT_EQ(score, 14997) << lines[i];
    }

    // The move leaves black mated in one whatever it does.
    ASSERT_TRUE(isLegalMove(board.get(), move)) << MoveToString(move);
    ASSERT_TRUE(processMove(board.get(), move));
    evaluateBoard<false>(board.get());
    // Black is to move now and is mated two plies later, so its score is 2 - 15000 = -14998.
    EXPECT_EQ(search(board.get(), 2), 2 - 15000) << MoveToString(move);
}

// ---- Quiescence ----

TEST_F(SearchTest, QuiescenceStandsPatAboveBetaWithoutGeneratingMoves) {
    auto board = loadBoard(MIDDLEGAME);
    board->nextMoveIndex[3] = 17;  // reset at entry
    // Beta is far below the value of a level position, so the position is good enough as it
    // stands, and beta comes back at once.
    EXPECT_EQ(quiescentSearch(board.get(), -INF, -5000, 3, &info, &stats, &options), -5000);
    EXPECT_EQ(stats.nodes, 1u);
    EXPECT_EQ(stats.maxQuiescentPly, 3);
    // The stage is still the one set on entry, so the picker was never started and no moves were
    // generated.
    EXPECT_EQ(board->nextMovePhase[3], PICKER_NODE_ENTERED);
    EXPECT_EQ(board->nextMoveIndex[3], -1);
    std::optional<HashEntry> entry = transpositionTable.getKey(board->zobristHashKey);
    ASSERT_TRUE(entry);
    // Like any cutoff this gives a lower bound. No move was tried, so none is stored, and the
    // depth is 0.
    EXPECT_EQ(entry->flag, LOWER_BOUND);
    EXPECT_EQ(entry->score, -5000);
    EXPECT_EQ(entry->depth, 0);
    EXPECT_EQ(entry->move, 0);
}

// ---- Iterative deepening ----

TEST(IterativeDeepening, FindsTheQueenMateAndStopsOnTheMateScore) {
    auto board = loadBoard("r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 0 1");
    search_options options = fixedDepthSearchOptions(6);
    options.printStatistics = true;
    // The lookup writes the board to the error stream before the search starts, so this text has
    // to be stripped before the search's own lines can be read.
    std::string bookLookup = board_to_string(board.get()) + "\n";
    testing::internal::CaptureStderr();
    Move move = getMove(board.get(), &options);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(MoveToString(move), "Qxf7") << err;
    // The book lookup shows the board, then the search reports its first iteration.
    ASSERT_EQ(err.rfind(bookLookup, 0), 0u) << err;
    // The first iteration has depth 2, and 14999 is 15000 less one ply: the queen mates with the
    // first move.
    EXPECT_EQ(err.substr(bookLookup.size()).rfind("2 14999 ", 0), 0u) << err;
}

TEST_F(SearchTest, TimeOutLeavesTheBoardAsItWas) {
    auto reference = loadBoard(MIDDLEGAME);
    // Phase 2 allows null moves, so the time-out can also strike below one. The reference needs
    // the same value to compare equal.
    reference->gamePhase = 2;
    // Time is already up; the check comes after a varying number of calls,
    // so the exception starts in frames of every kind.
    options.timeLimit = 0.0001f;
    // One second has then already passed against a limit of 0.0001, so the first clock check
    // throws.
    info.startTime.tv_sec -= 1;
    for (int calls : {1, 2, 3, 7, 40, 333, 1500, 4000}) {
        auto board = loadBoard(MIDDLEGAME);
        board->gamePhase = 2;
        transpositionTable.clear();
        // The clock is read only when this counter runs out. A small value stops the search near
        // the root and a larger one deeper or later in the tree.
        timeToNextCheck = calls;
        bool timedOut = false;
        try {
            search(board.get(), 7);
        } catch (TimeoutException&) {
            timedOut = true;
        }
        // Without this a search that simply finished would pass the comparisons below and prove
        // nothing about the way out.
        ASSERT_TRUE(timedOut) << calls;
        // The exception passes through the open frames of the search, and each has to take back
        // its move. The hash key and the move index are compared separately as well.
        EXPECT_TRUE(boardsEqual(board.get(), reference.get())) << calls;
        EXPECT_EQ(board->zobristHashKey, reference->zobristHashKey) << calls;
        EXPECT_EQ(board->moveIndex, reference->moveIndex) << calls;
    }
}

// A capture-and-check sequence below the horizon reads the clock too, and a
// time-out from deep inside it unmakes every move on its way out.
TEST_F(SearchTest, QuiescenceTimeOutLeavesTheBoardAsItWas) {
    // Digits side by side add up, so "11" is two empty squares and this first rank still has
    // eight.
    const char* fen = "11kr1b1r/pp1n1ppp/11p1p1b1/q11pP1N1/111P1Bn1/11N11111/PPPQ1PPP/1K1R1B1R w - - 0 11";
    auto reference = loadBoard(fen);
    options.timeLimit = 0.0001f;
    info.startTime.tv_sec -= 1;
    for (int calls : {1, 2, 5, 30, 200}) {
        auto board = loadBoard(fen);
        transpositionTable.clear();
        timeToNextCheck = calls;
        // The full window keeps the search from standing pat at the root, since no score reaches
        // INF. It has to follow captures and checks, which is where the time-out should strike.
        EXPECT_THROW(quiescentSearch(board.get(), -INF, INF, 0, &info, &stats, &options), TimeoutException) << calls;
        EXPECT_TRUE(boardsEqual(board.get(), reference.get())) << calls;
        EXPECT_EQ(board->zobristHashKey, reference->zobristHashKey) << calls;
        EXPECT_EQ(board->moveIndex, reference->moveIndex) << calls;
    }
}

TEST_F(SearchTest, FixedDepthSearchIsDeterministic) {
    struct Outcome {
        Move move;
        search_statistics counters;
        std::vector<std::string> scoreLines;  // without the time column
    };
    // Each run has its own board and counters, and the captured lines belong to that run alone.
    auto run = [] {
        auto board = loadBoard(MIDDLEGAME);
        search_options depthBound = fixedDepthSearchOptions(5);
        depthBound.printStatistics = true;
        Outcome outcome;
        testing::internal::CaptureStderr();
        outcome.move = searchWithStatistics(board.get(), &depthBound, &outcome.counters);
        // The third column is time and differs from run to run. "5 35 123 900  e4 e5" is kept as
        // "5 35 900  e4 e5", so depth, score, nodes and moves are still compared.
        for (const std::string& line : linesOf(testing::internal::GetCapturedStderr())) {
            std::istringstream in(line);
            std::string depth, score, centiseconds;
            in >> depth >> score >> centiseconds;
            std::string rest;
            std::getline(in, rest);
            outcome.scoreLines.push_back(depth + " " + score + rest);
        }
        return outcome;
    };
    Outcome first = run(), second = run();
    EXPECT_NE(first.move, 0);
    EXPECT_EQ(first.move, second.move);
    EXPECT_EQ(first.scoreLines, second.scoreLines);
    // The iterations begin at depth 2, so depths 2 to 5 give a line each at least.
    EXPECT_GE(first.scoreLines.size(), 4u);
    EXPECT_GT(first.counters.nodes, 0u);
    // Equal moves could hide a different tree. The counters agree only if both runs visited, cut
    // and stored the same amounts.
    EXPECT_EQ(first.counters.nodes, second.counters.nodes);
    EXPECT_EQ(first.counters.cutoffs, second.counters.cutoffs);
    EXPECT_EQ(first.counters.hashHits, second.counters.hashHits);
    EXPECT_EQ(first.counters.hashWrites, second.counters.hashWrites);
    EXPECT_EQ(first.counters.maxQuiescentPly, second.counters.maxQuiescentPly);
}

TEST_F(SearchTest, TimedSearchReportsEachIterationThenTimesOut) {
    auto board = loadBoard(MIDDLEGAME);
    auto reference = loadBoard(MIDDLEGAME);
    search_options timed;
    timed.printStatistics = true;
    timed.timeLimit = 1.0f;
    std::string bookLookup = board_to_string(board.get()) + "\n";
    testing::internal::CaptureStderr();
    Move move = getMove(board.get(), &timed);
    std::string err = testing::internal::GetCapturedStderr();
    ASSERT_EQ(err.rfind(bookLookup, 0), 0u) << err;
    std::vector<std::string> lines = linesOf(err.substr(bookLookup.size()));
    ASSERT_GE(lines.size(), 2u) << err;
    // The search is ended by its time limit, so this notice comes after the last statistics line.
    EXPECT_EQ(lines.back(), "\ttimed out");
    // Depth, score, hundredths of a second and nodes, then two spaces and at least one move.
    const std::regex statistics(R"((\d+) -?\d+ \d+ \d+  \S+( \S+)*)");
    int previousDepth = 1;
    for (size_t i = 0; i + 1 < lines.size(); i++) {
        std::smatch match;
        ASSERT_TRUE(std::regex_match(lines[i], match, statistics)) << lines[i];
        int depth = std::stoi(match[1]);
        // A depth may be reported more than once, but none may be skipped and none may come back
        // later.
        EXPECT_TRUE(depth == previousDepth || depth == previousDepth + 1) << err;
        previousDepth = depth;
    }
    EXPECT_EQ(lines.front().rfind("2 ", 0), 0u) << err;
    EXPECT_TRUE(isLegalMove(board.get(), move)) << MoveToString(move);
    // The search may set the game phase on the board. That is not a move left behind, so it is
    // evened out before the comparison.
    reference->gamePhase = board->gamePhase;
    EXPECT_TRUE(boardsEqual(board.get(), reference.get()));
    // The table is emptied at the end of every search.
    EXPECT_FALSE(transpositionTable.getKey(board->zobristHashKey));
}

// Past its soft limit a timed search plays the move of the iteration it has
// completed instead of starting another; the hard limit still ends a running one.
TEST_F(SearchTest, TimedSearchStartsNoIterationPastItsSoftLimit) {
    // The soft limit is half of the hard one: 4 seconds give 2.
    search_options timed = timedSearchOptions(4.0f);
    EXPECT_FLOAT_EQ(timed.timeLimit, 4.0f);
    EXPECT_FLOAT_EQ(timed.softTimeLimit, 2.0f);

    auto board = loadBoard(MIDDLEGAME);
    search_options depthTwo = fixedDepthSearchOptions(2);
    // A plain search to depth 2 gives the move to expect, as the timed search should complete that
    // depth and no more.
    Move expected = searchWithStatistics(board.get(), &depthTwo, &stats);
    timed.softTimeLimit = 1e-9f;  // already spent when depth 2 completes
    testing::internal::CaptureStderr();
    search_statistics timedStats;
    Move move = searchWithStatistics(board.get(), &timed, &timedStats);
    std::vector<std::string> lines = linesOf(testing::internal::GetCapturedStderr());
    EXPECT_EQ(move, expected);
    // One line for depth 2 and no time-out notice: the search stopped by itself between iterations
    // and was not interrupted.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("2 ", 0), 0u) << lines[0];
}

TEST_F(SearchTest, RootMoveLines) {
    auto board = loadBoard(MIDDLEGAME);
    options.printRootMoves = true;
    testing::internal::CaptureStderr();
    search(board.get(), 2);
    std::vector<std::string> lines = linesOf(testing::internal::GetCapturedStderr());
    ASSERT_FALSE(lines.empty());
    // The move, its score and a number, then both killers, after a tab and a space.
    const std::regex rootMove("\t \\S+ -?\\d+ \\d+  K1: \\S+ K2: \\S+");
    for (const std::string& line : lines) EXPECT_TRUE(std::regex_match(line, rootMove)) << line;
}

TEST_F(SearchTest, AnalysisReportsEveryImprovementOfTheRootScore) {
    auto board = loadBoard(MIDDLEGAME);
    options.analysisMode = true;
    options.printStatistics = true;
    // No clock check: an analysis check would poll this process's standard
    // input, which is not an interface here.
    timeToNextCheck = 1 << 30;
    testing::internal::CaptureStderr();
    int score = search(board.get(), 3);
    std::vector<std::string> lines = linesOf(testing::internal::GetCapturedStderr());
    ASSERT_FALSE(lines.empty());
    const std::regex improvement(R"(3 (-?\d+) \d+ \d+  \S+( \S+)*)");
    // Starts below any score, so the first report counts as an improvement.
    int previous = -INF;
    for (const std::string& line : lines) {
        std::smatch match;
        ASSERT_TRUE(std::regex_match(line, match, improvement)) << line;
        int reported = std::stoi(match[1]);
        EXPECT_GT(reported, previous) << line;
        previous = reported;
    }
    // The last improvement reported must be the score the search returns, so no better move went
    // unreported.
    EXPECT_EQ(previous, score);
}

// ---- Principal variation and the statistics line ----

TEST_F(SearchTest, StatisticsLineLayout) {
    auto board = loadBoard(START_POSITION);
    MoveLinkedList line;
    // Squares count from a8 = 0 along the ranks, so 52 to 36 is e2 to e4 and 12 to 28 is e7 to e5.
    // The second move is black's and still carries WHITE_PAWN, as the piece in a move word does
    // not tell the colour.
    line.add(makeMoveWord(WHITE_PAWN, 52, 36));
    line.add(makeMoveWord(WHITE_PAWN, 12, 28));
    search_statistics counters;
    counters.nodes = 900;
    search_options printing;
    printing.printStatistics = true;
    testing::internal::CaptureStderr();
    // The time is given in seconds and printed in whole hundredths: 1.234 becomes 123.
    outputStats(board.get(), counters, 5, 35, line, 1.234, &printing);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "5 35 123 900  e4 e5\n");

    search_options silent;
    testing::internal::CaptureStderr();
    outputStats(board.get(), counters, 5, 35, line, 1.234, &silent);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(SearchTest, PrincipalVariationIsCutWhereItCycles) {
    auto board = loadBoard(START_POSITION);
    auto reference = loadBoard(START_POSITION);
    MoveLinkedList empty;
    // With nothing stored for the position there is no first move, and the line stays empty.
    extractPV(board.get(), empty);
    EXPECT_EQ(empty.size(), 0);

    // Knights out and back: the stored moves lead round in a circle.
    std::vector<Move> made;
    // Each move is stored under the key of the position it is played from, so it has to be
    // recorded before it is made.
    for (const char* text : {"g1f3", "g8f6", "f3g1", "f6g8"}) {
        Move move = findMove(board.get(), text);
        transpositionTable.recordHash(board->zobristHashKey, move, 1, 0, EXACT_SCORE, &stats);
        ASSERT_TRUE(processMove(board.get(), move));
        made.push_back(move);
    }
    // Moves have to be taken back last to first, as each one can only be undone from the position
    // it led to.
    for (auto m = made.rbegin(); m != made.rend(); ++m) unprocessMove(board.get(), *m);

    MoveLinkedList line;
    extractPV(board.get(), line);
    // After four moves the start position is back and its entry gives Nf3 again. The line takes
    // that one move more, then the mark shows where it was cut, as following the table would never
    // end.
    EXPECT_EQ(line.toMoveString(), " Nf3 Nf6 Ng1 Ng8 Nf3 <HT>");
    EXPECT_TRUE(boardsEqual(board.get(), reference.get()));
}

TEST_F(SearchTest, PrincipalVariationSkipsMovesThatDoNotFitThePosition) {
    // No castling rights and no rook: a castling word from another position
    // finds the king and an empty square, but must not be played.
    auto board = loadBoard("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
    auto reference = loadBoard("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
    // The king from e1 to g1, which is how castling is written, and a knight from g1, where no
    // piece stands.
    const Move unplayable[] = {makeMoveWord(WHITE_KING, 60, 62), makeMoveWord(WHITE_KNIGHT, 62, 45)};
    for (Move move : unplayable) {
        // The entry of the word before must not remain, so that each word is tried alone.
        transpositionTable.clear();
        transpositionTable.recordHash(board->zobristHashKey, move, 1, 0, EXACT_SCORE, &stats);
        MoveLinkedList line;
        extractPV(board.get(), line);
        EXPECT_EQ(line.size(), 0) << MoveToString(move);
        // Rejecting the move must not leave a trace on the board either.
        EXPECT_TRUE(boardsEqual(board.get(), reference.get()));
    }
}
