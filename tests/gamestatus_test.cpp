// Game result, insufficient material, game phase and threefold repetition.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "fixtures.h"
#include "board.h"
#include "commonboards.h"
#include "eval.h"
#include "moveprocess.h"

namespace {

// Plays a move given as from and to squares ("g1f3"); "null" passes the turn.
void play(ChessBoard* board, const std::string& text) {
    // Passing takes a ply of its own, so in the sequences below "null" counts like any other move
    // when plies are numbered.
    if (text == "null") {
        processNullMove(board);
        return;
    }
    // Only the first four characters are read, so this helper has no way to name a promotion
    // piece.
    short from = string_to_offset(text.substr(0, 2)), to = string_to_offset(text.substr(2, 2));
    // The word must be built before the move is made, because the moving man and the captured man
    // are read from the board as it stands. Colour is the sign of a piece code, so the absolute
    // value leaves the kind of man.
    Move move = makeMoveWord(std::abs(board->boardContents[from]), from, to, std::abs(board->boardContents[to]));
    // A fatal assertion in a helper returns from the helper alone: a refused move marks the test
    // as failed, but playAll still goes on to the next move.
    ASSERT_TRUE(processMove(board, move)) << text;
}

void playAll(ChessBoard* board, const std::vector<std::string>& moves) {
    for (const std::string& move : moves) play(board, move);
}

// Both sides bring a knight out and home again, so after these four plies the same position stands
// with the same side to move. No pawn, king or rook moves, so castling rights stay as they were.
const std::vector<std::string> SHUFFLE = {"g1f3", "g8f6", "f3g1", "f6g8"};

// Since the starting position counts as well, n rounds make it occur n + 1 times: shuffles(1)
// gives plies 0 and 4, shuffles(2) gives plies 0, 4 and 8.
std::vector<std::string> shuffles(int times) {
    std::vector<std::string> moves;
    for (int i = 0; i < times; i++) moves.insert(moves.end(), SHUFFLE.begin(), SHUFFLE.end());
    return moves;
}

}  // namespace

// The rule depends on the men left, not on whether mate can be forced. Bare kings, a single minor
// piece, or one bishop each on squares of one colour are insufficient. Two minor pieces on one
// side count as enough, even two knights or two bishops of the same colour.
TEST(InsufficientMaterial, DecidesWhoCanStillMate) {
    struct Case {
        const char* name;
        const char* fen;
        bool insufficient;
    } cases[] = {
        {"kings only", "4k3/8/8/8/8/8/8/4K3 w - - 0 1", true},
        {"knight against bare king", "4k3/8/8/8/8/8/8/1N2K3 w - - 0 1", true},
        {"black knight against bare king", "1n2k3/8/8/8/8/8/8/4K3 b - - 0 1", true},
        {"bishop against bare king", "4k3/8/8/8/8/8/8/2B1K3 w - - 0 1", true},
        {"two knights against bare king", "4k3/8/8/8/8/8/8/1N2KN2 w - - 0 1", false},
        {"knight against knight", "1n2k3/8/8/8/8/8/8/1N2K3 w - - 0 1", false},
        {"knight against bishop", "2b1k3/8/8/8/8/8/8/1N2K3 w - - 0 1", false},
        {"bishops on light squares (f1, c8)", "2b1k3/8/8/8/8/8/8/4KB2 w - - 0 1", true},
        {"bishops on dark squares (c1, f8)", "4kb2/8/8/8/8/8/8/2B1K3 w - - 0 1", true},
        {"bishops on squares of different colours", "3bk3/8/8/8/8/8/8/4KB2 w - - 0 1", false},
        {"two light-squared bishops against bare king", "4k3/8/8/8/8/8/8/3BKB2 w - - 0 1", false},
        {"pawn", "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", false},
        {"black rook", "r3k3/8/8/8/8/8/8/4K3 w - - 0 1", false},
        {"queen", "4k3/8/8/8/8/8/8/3QK3 w - - 0 1", false},
    };
    for (const Case& c : cases) {
        std::unique_ptr<ChessBoard> board = loadBoard(c.fen);
        EXPECT_EQ(checkForInsufficientMatingMaterial(board.get()), c.insufficient) << c.name;
        // Result 3 is the draw by lack of material. A position added with false must also be
        // neither mate nor stalemate, since 0 is expected for it.
        EXPECT_EQ(getGameResult(board.get()), c.insufficient ? 3 : 0) << c.name;
    }
}

// Results are given from White's side, whoever is to move: 1 when Black is mated, -1 when White is
// mated, 2 for stalemate, 3 for lack of material and 0 while play goes on.
TEST(GameResult, MateStalemateAndPlay) {
    struct Case {
        const char* name;
        const char* fen;
        int result;
    } cases[] = {
        {"initial position", START_POSITION, 0},
        {"white mated (fool's mate)", "rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3", -1},
        {"black mated (scholar's mate)", "r1bqkb1r/pppp1Qpp/2n2n2/4p3/2B1P3/8/PPPP1PPP/RNB1K1NR b KQkq - 0 4", 1},
        {"black stalemated", "k1K5/2Q5/8/8/8/8/8/8 b - - 0 1", 2},
        {"white stalemated", "8/8/8/8/8/1q6/8/K1k5 w - - 0 1", 2},
        {"in check with an escape", "4k3/8/8/8/8/8/8/r3K3 w - - 0 1", 0},
        {"only legal move is a capture", "7k/8/8/8/8/8/6q1/7K w - - 0 1", 0},
        // Stalemated, but lack of material is judged first.
        {"stalemate with knight against king", "k7/2K5/2N5/8/8/8/8/8 b - - 0 1", 3},
        // The knight's only moves leave the line of the bishop that pins it.
        {"stalemate with a pinned knight", "k1N5/1n1N4/8/8/4B3/8/8/7K b - - 0 1", 2},
        // The pawn stands on no line through its king, but taking en passant
        // would open the bishop's diagonal by removing the pawn on e5.
        {"stalemate when en passant would bare the king", "1r5b/8/3p3k/3Pp3/8/8/8/K1n5 w - e6 0 1", 2},
        {"one unpinned move among pinned ones", "k1N5/1n1N4/8/8/4B3/8/6p1/7K b - - 0 1", 0},
        // Only the pinned knight could block the rook's check.
        {"mate when the only block is by a pinned man", "k7/1n1N4/8/8/4B3/8/8/R6K b - - 0 1", 1},
        {"check blocked by a free rook", "k7/1n1N4/8/7r/4B3/8/8/R6K b - - 0 1", 0},
        {"check blocked by a free bishop", "k7/1n1N4/8/8/4B3/8/8/R1b4K b - - 0 1", 0},
        // a3 lies behind the king on the rook's line: no escape.
        {"mate along a file with the square behind the king", "rr5k/8/8/8/K7/8/8/8 w - - 0 1", -1},
        {"king steps out of a file check", "r1r4k/8/8/8/K7/8/8/8 w - - 0 1", 0},
        {"knight's check answered only by taking it", "k7/1nN4r/NP6/8/4B3/8/8/6K1 b - - 0 1", 0},
        // 218 pseudo-legal moves: the whole list must fit.
        {"crowded position", "R6R/3Q4/1Q4Q1/4Q3/2Q4Q/Q4Q2/pp1Q4/kBNN1KB1 w - - 0 1", 0},
    };
    for (const Case& c : cases) {
        std::unique_ptr<ChessBoard> board = loadBoard(c.fen);
        // Kept for the check below that asking for the result leaves the board as it was. The key
        // is compared separately because the FEN text does not show it.
        u64 key = board->zobristHashKey;
        EXPECT_EQ(getGameResult(board.get()), c.result) << c.name;
        // Compared with a freshly loaded board rather than with c.fen itself, so that only a
        // change to the position matters and not how the FEN was spelled.
        EXPECT_EQ(boardToFEN(board.get()), boardToFEN(loadBoard(c.fen).get())) << c.name;
        EXPECT_EQ(board->zobristHashKey, key) << c.name;
        EXPECT_EQ(board->moveIndex, 0) << c.name;
    }
}

// The result from the list of legal moves: without one, the side to move is
// mated when in check and stalemated otherwise.
TEST(GameResult, AgreesWithTheLegalMovesInEveryTreePosition) {
    // The variable only has to exist, even with an empty value, to take a ply off the walk, which
    // shrinks the number of positions several times over.
    const int depth = getenv("ZORV_SANITIZED") ? 2 : 3;
    std::vector<std::string> fens = variedTreeFens();
    // The last of these must stay last, because the check at the end of the loop relies on it.
    // There White decides the game at once: Qg7 mates, while Qf7 leaves Black stalemated.
    for (const char* fen : {"k1N5/1n1N4/8/8/4B3/8/6p1/7K b - - 0 1", "1r5b/8/3p3k/3Pp3/8/8/8/K1n5 w - e6 0 1",
                            "6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1", "7k/8/5QK1/8/8/8/8/8 w - - 0 1"})
        fens.push_back(fen);
    for (const std::string& fen : fens) {
        std::unique_ptr<ChessBoard> board = loadBoard(fen);
        int decided = 0;
        forEachPositionInTree(board.get(), depth, [&](ChessBoard* b) {
            int expected = GAME_GOES_ON;
            // Material is judged before the move list, the same precedence getGameResult has to
            // follow: a stalemate with knight against king is expected as lack of material. When
            // there are no legal moves, the side to move is the loser if in check.
            if (checkForInsufficientMatingMaterial(b)) expected = INSUFFICIENT_MATERIAL;
            else if (legalMoves(b).empty())
                expected = !sideToMoveIsInCheck(b) ? STALEMATE : b->whiteToMove ? BLACK_MATES : WHITE_MATES;
            if (expected != GAME_GOES_ON) decided++;
            ASSERT_EQ(getGameResult(b), expected) << boardToFEN(b);
        });
        // The other trees may hold no finished game, so only the final one has to prove that the
        // comparison met something besides GAME_GOES_ON. A position appended after it takes over
        // this duty.
        if (fen == fens.back()) {
            EXPECT_GT(decided, 0);
        }
    }
}

// Reaches fool's mate by playing it, so the result and the check flag rest on state updated move
// by move instead of state set up by loading a FEN.
TEST(GameResult, AfterMovesPlayed) {
    std::unique_ptr<ChessBoard> board = loadBoard(START_POSITION);
    playAll(board.get(), {"f2f3", "e7e5", "g2g4"});
    EXPECT_EQ(getGameResult(board.get()), 0);
    play(board.get(), "d8h4");
    EXPECT_EQ(getGameResult(board.get()), -1);
    EXPECT_EQ(board->moveIndex, 4);
    EXPECT_TRUE(board->whiteInCheck);
}

TEST(Repetition, PlayedSequences) {
    // There are no castling rights here, so a rook that leaves its corner and returns restores
    // exactly the same position.
    const char* ROOKS = "r3k3/8/8/8/8/8/8/R3K3 w - - 0 1";
    struct Case {
        const char* name;
        std::vector<std::string> moves;
        bool repeated;
        // Comes last with a default so that a case may leave it out and begin from the initial
        // position.
        const char* fen = START_POSITION;
    } cases[] = {
        {"nothing played", {}, false},
        {"start position twice", shuffles(1), false},
        {"start position three times", shuffles(2), true},
        {"repeated position need not be the present one",
         [] {
             // The start position stands at plies 0, 4 and 8, then b1c3 leads to a new one at ply
             // 9. The answer must still be true, so the search cannot look for the present
             // position alone.
             std::vector<std::string> m = shuffles(2);
             m.push_back("b1c3");
             return m;
         }(),
         true},
        {"repetitions after pawn moves",
         [] {
             // The position after e7e5 occurs at plies 2, 6 and 10, and no other occurs three
             // times. The one straight after the double step must therefore count as equal to its
             // later returns, as no white pawn can take en passant.
             std::vector<std::string> m = {"e2e4", "e7e5"};
             std::vector<std::string> s = shuffles(2);
             m.insert(m.end(), s.begin(), s.end());
             return m;
         }(),
         true},
        {"pawn move between the shuffles",
         [] {
             // The start position occurs at plies 0 and 4, the one after e7e5 at plies 6 and 10:
             // twice each, never three times.
             std::vector<std::string> m = shuffles(1);
             m.push_back("e2e4");
             m.push_back("e7e5");
             std::vector<std::string> s = shuffles(1);
             m.insert(m.end(), s.begin(), s.end());
             return m;
         }(),
         false},
        {"capture between the shuffles",
         [] {
             // Likewise two pairs: plies 2 and 6 before the exchange on d5, plies 8 and 12 after
             // it.
             std::vector<std::string> m = {"e2e4", "d7d5"};
             std::vector<std::string> s = shuffles(1);
             m.insert(m.end(), s.begin(), s.end());
             m.push_back("e4d5");
             m.push_back("d8d5");
             m.insert(m.end(), s.begin(), s.end());
             return m;
         }(),
         false},
        // Rooks on the a-file: the position occurs at plies 0, 4 and 10, with
        // a null move and black's three-move rook triangle in between.
        {"null move counts as reversible",
         {"a1a2", "a8a7", "a2a1", "a7a8", "null", "a8a6", "a1a2", "a6a7", "a2a1", "a7a8"},
         true,
         ROOKS},
        // Occurs at plies 0, 6 (right after the null move) and 10.
        {"position right after a null move",
         {"a1a3", "a8a7", "a3a2", "a7a8", "a2a1", "null", "a1a2", "a8a7", "a2a1", "a7a8"},
         true,
         ROOKS},
        // Three null moves among quiet moves, every position different.
        {"null moves alone are no repetition", {"null", "b8c6", "null", "c6e5", "null", "g8f6"}, false},
    };
    for (const Case& c : cases) {
        std::unique_ptr<ChessBoard> board = loadBoard(c.fen);
        playAll(board.get(), c.moves);
        EXPECT_EQ(checkForRepetition(board.get()), c.repeated) << c.name;
    }
}

// The history is written by hand and no move is played, so the same keys can be tried with
// different kinds of move between them.
TEST(Repetition, StopsAtTheLastIrreversibleMove) {
    // Keys A B A B A: A occurs three times unless the window is cut by a pawn
    // move or a capture.
    const u64 A = 0x1111, B = 0x2222;
    Move knight = makeMoveWord(WHITE_KNIGHT, 62, 45);
    Move pawn = makeMoveWord(WHITE_PAWN, 52, 44);
    // The fourth argument is the captured man, as in play. The other two words leave it out, and
    // this is what makes a knight move irreversible.
    Move capture = makeMoveWord(WHITE_KNIGHT, 45, 28, 1);
    struct Case {
        const char* name;
        Move second;
        bool repeated;
    } cases[] = {
        {"all reversible", knight, true},
        {"pawn move after the first occurrence", pawn, false},
        {"capture after the first occurrence", capture, false},
    };
    for (const Case& c : cases) {
        std::unique_ptr<ChessBoard> board = newChessBoard();
        // keys[i] stands before moves[i], and keys[4] is the present position. An irreversible
        // second move leads from keys[1] to keys[2], so only keys[2] to keys[4] remain comparable:
        // A B A, with A just twice.
        u64 keys[] = {A, B, A, B, A};
        Move moves[] = {knight, c.second, knight, knight};
        for (int i = 0; i < 5; i++) board->zobristKeyHistory[i] = keys[i];
        for (int i = 0; i < 4; i++) board->moveHistory[i] = moves[i];
        board->moveIndex = 4;
        // The present key is held both here and as the last history entry, so the two have to
        // agree.
        board->zobristHashKey = A;
        EXPECT_EQ(checkForRepetition(board.get()), c.repeated) << c.name;
    }
}

// Phases are 1 for the opening, 2 for the middlegame and 3 for the endgame, and only the step from
// 2 to 3 is made here. It comes when both sides have little left (650 each is enough, 825 against
// a rook is not) or when one side has only king and pawns, however strong the other is.
TEST(GamePhase, MovesFromMiddlegameToEndgameOnly) {
    struct Case {
        const char* name;
        const char* fen;
        short before;
        short after;
    } cases[] = {
        {"opening stays with bare kings", "4k3/8/8/8/8/8/8/4K3 w - - 0 1", 1, 1},
        {"endgame stays with full material", START_POSITION, 3, 3},
        {"full material stays middlegame", START_POSITION, 2, 2},
        {"a rook each", "r3k3/8/8/8/8/8/8/R3K3 w - - 0 1", 2, 3},
        {"two minor pieces each (650)", "2bnk3/8/8/8/8/8/8/2BNK3 w - - 0 1", 2, 3},
        {"rook and bishop (825) against rook", "r3k3/8/8/8/8/8/8/R1B1K3 w - - 0 1", 2, 2},
        {"queen against rook", "r3k3/8/8/8/8/8/8/Q3K3 w - - 0 1", 2, 2},
        {"queen against king and pawns", "4k3/pppp4/8/8/8/8/8/Q3K3 w - - 0 1", 2, 3},
        {"king and pawns against two rooks", "r3k2r/8/8/8/8/8/PPP5/4K3 w - - 0 1", 2, 3},
    };
    for (const Case& c : cases) {
        std::unique_ptr<ChessBoard> board = loadBoard(c.fen);
        // Set after loading, since the outcome depends on the phase before: bare kings stay at 1
        // when the board was in the opening.
        board->gamePhase = c.before;
        setGamePhase(board.get());
        EXPECT_EQ(board->gamePhase, c.after) << c.name;
    }
}

TEST(GamePhase, NullMoveJudgesThePresentMen) {
    // A rook each: the null move ends the middlegame, and taking it back restores it.
    std::unique_ptr<ChessBoard> small = loadBoard("r3k3/pp6/8/8/8/8/PP6/R3K3 w - - 0 1");
    small->gamePhase = 2;
    processNullMove(small.get());
    EXPECT_EQ(small->gamePhase, 3);
    unprocessNullMove(small.get());
    EXPECT_EQ(small->gamePhase, 2);

    // Full material after the evaluation of a bare position: the null move
    // must not judge on what that evaluation counted.
    std::unique_ptr<ChessBoard> bare = loadBoard("r3k3/8/8/8/8/8/8/R3K3 w - - 0 1");
    bare->gamePhase = 2;
    // Run for its side effects; the score is dropped. The phase turning to 3 shows that the
    // evaluation counted these few men.
    evaluateBoard<false>(bare.get());
    EXPECT_EQ(bare->gamePhase, 3);
    // A separate board, so only counts kept outside the boards could carry over from the
    // evaluation above. Judged on a rook each, the null move would wrongly turn this phase to 3.
    std::unique_ptr<ChessBoard> full = loadBoard(START_POSITION);
    full->gamePhase = 2;
    processNullMove(full.get());
    EXPECT_EQ(full->gamePhase, 2);
    unprocessNullMove(full.get());
    EXPECT_EQ(full->gamePhase, 2);
}

// The plies a repetition may span end at the last pawn move, capture or null
// move; the fifty-move count adds the loaded position's clock only when the
// whole history is reversible.
TEST(Repetition, ReversiblePliesStopAtPawnMovesCapturesAndNullMoves) {
    struct Case {
        std::vector<std::string> moves;
        int historyPlies, fiftyMovePlies;
    } cases[] = {
        {{}, 0, 7},
        {{"g1f3", "g8f6"}, 2, 9},
        {{"g1f3", "e7e5", "f3e5", "b8c6"}, 1, 1},
        {{"g1f3", "e7e5", "b1c3"}, 1, 1},
        {{"g1f3", "null", "f3g1"}, 1, 1},
    };
    for (const Case& c : cases) {
        std::unique_ptr<ChessBoard> board = newChessBoard();
        loadBoardFromFEN(board.get(), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
        board->halfMoveClock = 7;
        playAll(board.get(), c.moves);
        EXPECT_EQ(reversibleHistoryPlies(board.get()), c.historyPlies) << c.moves.size();
        EXPECT_EQ(fiftyMoveRulePlies(board.get()), c.fiftyMovePlies) << c.moves.size();
    }
}
