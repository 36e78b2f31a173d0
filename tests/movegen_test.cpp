// Pseudo-legal move generation: the fixed order, promotions, en passant,
// castling conditions and the checking moves of quiescence.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "fixtures.h"
#include "board.h"
#include "commonboards.h"
#include "e2e.h"
#include "movegen.h"
#include "moveprocess.h"

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace {

// Squares and a promotion letter; an "x" marks a recorded capture.
std::string text(Move m) {
    // Indexed by piece type, so promotion type 2 gives n, 5 gives b, 6 gives r and 7 gives q. The
    // other entries are zero because no man promotes to those types.
    static const char letters[8] = {0, 0, 'n', 0, 0, 'b', 'r', 'q'};
    std::string t =
        offset_to_string((short)moveFrom(m)) + (moveCaptured(m) ? "x" : "") + offset_to_string((short)moveTo(m));
    if (movePromotion(m)) t += letters[movePromotion(m)];
    return t;
}

// The shared shape of the generators: they write from the given pointer onward and return the
// position just past the last move written. That lets one call continue where another stopped, and
// makes the count a pointer difference.
typedef Move* (*Generator)(ChessBoard*, bool, Move*);

// Keeps the moves in the order they were generated, so comparing the result with a list checks
// order as well as content.
std::vector<std::string> run(Generator generate, ChessBoard* b, bool white) {
    Move moves[MAX_MOVES];
    Move* end = generate(b, white, moves);
    std::vector<std::string> out;
    for (Move* m = moves; m < end; m++) out.push_back(text(*m));
    return out;
}

// Cuts at spaces and drops empty pieces, so an empty string gives an empty list, which is how the
// tables say that no move is expected.
std::vector<std::string> split(const std::string& s) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start < s.size()) {
        size_t end = s.find(' ', start);
        // The last word has no space after it, so its end is the end of the string. For "e1g1
        // e1c1" the first cut is at 4 and the second at 9, after which start is 10 and the loop
        // stops.
        if (end == std::string::npos) end = s.size();
        if (end > start) out.push_back(s.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

std::vector<std::string> castles(ChessBoard* b, bool white) {
    Move moves[MAX_MOVES];
    Move* end = generateNonCaptures(b, white, moves);
    std::vector<std::string> out;
    // Squares count from a8 as 0 to h1 as 63, so castling from e1 goes from 60 to 62 or 58.
    // One-step king moves change the number by 1, 7, 8 or 9, so a difference of 2 picks out
    // castling alone.
    for (Move* m = moves; m < end; m++)
        if (movePiece(*m) == 3 && std::abs(moveFrom(*m) - moveTo(*m)) == 2) out.push_back(text(*m));
    return out;
}

}  // namespace

TEST(MoveGen, StartPositionOrderForBothColours) {
    std::unique_ptr<ChessBoard> b = loadBoard(START_POSITION);
    Move moves[MAX_MOVES];
    // Getting back the pointer that was passed in means that nothing was written.
    EXPECT_EQ(generateCaptures(b.get(), true, moves), moves);
    EXPECT_EQ(generateCaptures(b.get(), false, moves), moves);
    EXPECT_EQ(run(generateNonCaptures, b.get(), true),
              split("b1a3 b1c3 g1f3 g1h3 a2a4 b2b4 c2c4 d2d4 e2e4 f2f4 g2g4 h2h4 "
                    "a2a3 b2b3 c2c3 d2d3 e2e3 f2f3 g2g3 h2h3"));
    EXPECT_EQ(run(generateNonCaptures, b.get(), false),
              split("b8a6 b8c6 g8f6 g8h6 a7a5 b7b5 c7c5 d7d5 e7e5 f7f5 g7g5 h7h5 "
                    "a7a6 b7b6 c7c6 d7d6 e7e6 f7f6 g7g6 h7h6"));
    // Move words are built field by field.
    Move words[MAX_MOVES];
    // Index 8 is e2e4 because four knight moves fill 0 to 3 and the double steps of the a to d
    // pawns fill 4 to 7.
    generateNonCaptures(b.get(), true, words);
    EXPECT_EQ(words[8], makeMoveWord(1, 52, 36));
    EXPECT_EQ(words[0], makeMoveWord(2, 57, 40));
}

TEST(MoveGen, PieceGroupsComeInAFixedOrder) {
    // Knights, bishops, rooks, queens, pawns, king; each by source square, then target square.
    std::unique_ptr<ChessBoard> b = loadBoard("4k3/8/2p1p3/3Q4/1pRB4/2PN2P1/8/6K1 w - - 0 1");
    EXPECT_EQ(run(generateCaptures, b.get(), true), split("d3xb4 c4xc6 c4xb4 d5xc6 d5xe6 c3xb4"));
    Move moves[MAX_MOVES];
    Move* end = generateNonCaptures(b.get(), true, moves);
    // The checks below read the first move and the last five, so a shorter list must stop the test
    // here.
    ASSERT_GE(end - moves, 6);
    EXPECT_EQ(text(moves[0]), "d3c5");
    // Targets rise by square number, not by rank as a player counts it: f2, g2 and h2 are 53 to
    // 55, ahead of f1 and h1 at 61 and 63.
    EXPECT_EQ(std::vector<std::string>({text(end[-5]), text(end[-4]), text(end[-3]), text(end[-2]), text(end[-1])}),
              split("g1f2 g1g2 g1h2 g1f1 g1h1"));
    // Turns a piece type into its place in the order: 2 gives 0, 5 gives 1, 6 gives 2, 7 gives 3,
    // 1 gives 4 and 3 gives 5. The places may then repeat or rise along the list but not fall.
    const int group[8] = {0, 4, 0, 5, 0, 1, 2, 3};  // by piece type: N B R Q P K
    for (Move* m = moves + 1; m < end; m++) {
        int previous = group[movePiece(m[-1])], current = group[movePiece(*m)];
        EXPECT_LE(previous, current) << text(m[-1]) << " before " << text(*m);
        // Pawns are left out because their double steps come before their single steps, so their
        // source squares can start over within the group.
        if (previous == current && movePiece(*m) != 1) {
            EXPECT_LE(moveFrom(m[-1]), moveFrom(*m));
        }
        if (previous == current && moveFrom(m[-1]) == moveFrom(*m)) {
            EXPECT_LT(moveTo(m[-1]), moveTo(*m));
        }
    }
}

// Queen promotions that capture belong to the capture list, while quiet promotions and all
// under-promotions belong to the other one. The order is pinned exactly, and it differs by colour:
// White's under-promotion captures run r, b, n and Black's run r, n, b.
TEST(MoveGen, PromotionOrderForBothColours) {
    std::unique_ptr<ChessBoard> w = loadBoard("n1n1k3/1P6/8/8/8/8/8/4K3 w - - 0 1");
    EXPECT_EQ(run(generateCaptures, w.get(), true), split("b7xa8q b7xc8q"));
    std::vector<std::string> quiet = run(generateNonCaptures, w.get(), true);
    // Four quiet promotions plus three under-promotions for each of two captures make ten, and the
    // king's moves after them are cut off. A list that is too short would be padded with empty
    // strings and still fail the comparison.
    quiet.resize(10);
    EXPECT_EQ(quiet, split("b7b8q b7b8r b7b8n b7b8b b7xa8r b7xa8b b7xa8n b7xc8r b7xc8b b7xc8n"));

    std::unique_ptr<ChessBoard> bl = loadBoard("4k3/8/8/8/8/8/1p6/N1N1K3 b - - 0 1");
    EXPECT_EQ(run(generateCaptures, bl.get(), false), split("b2xa1q b2xc1q"));
    quiet = run(generateNonCaptures, bl.get(), false);
    quiet.resize(10);
    EXPECT_EQ(quiet, split("b2b1q b2b1r b2b1n b2b1b b2xa1r b2xa1n b2xa1b b2xc1r b2xc1n b2xc1b"));

    // The captured type is the man taken.
    Move moves[MAX_MOVES];
    generateCaptures(w.get(), true, moves);
    EXPECT_EQ(moves[0], makeMoveWord(1, sq("b7"), sq("a8"), 2, 7));
}

TEST(MoveGen, EnPassantCapturesSitInThePawnGroup) {
    std::unique_ptr<ChessBoard> b = loadBoard("4k3/8/5n2/8/3p1p2/8/4P3/4K3 w - - 0 1");
    Move e4 = makeMoveWord(1, sq("e2"), sq("e4"));
    // The position is loaded without an en passant square, so the right to capture on e3 must come
    // from playing the double step itself.
    processMove(b.get(), e4);
    EXPECT_EQ(run(generateCaptures, b.get(), false), split("f6xe4 d4xe3 f4xe3"));
    Move moves[MAX_MOVES];
    generateCaptures(b.get(), false, moves);
    // Index 1 follows the knight's capture on e4. The target e3 is empty, yet the word records a
    // pawn as taken.
    EXPECT_EQ(moves[1], makeMoveWord(1, sq("d4"), sq("e3"), 1));
    // Once the chance has passed, the captures are gone.
    processMove(b.get(), makeMoveWord(3, sq("e8"), sq("d8")));
    // After a king move by each side it is Black's turn again with the same pawns in place, so the
    // missing pawn captures come from the lapsed right and not from a changed pawn structure.
    processMove(b.get(), makeMoveWord(3, sq("e1"), sq("d1")));
    EXPECT_EQ(run(generateCaptures, b.get(), false), split("f6xe4"));

    std::unique_ptr<ChessBoard> w = loadBoard("4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1");
    EXPECT_EQ(run(generateCaptures, w.get(), true), split("e5xd6"));
}

// Castling needs the right, the king's own rook in the corner, empty squares between them, and no
// attack on the king's start, passing or landing square. Attacks on b1 or on the rook do not
// matter, but a man on b1 blocks the long side. The short side is listed first.
TEST(MoveGen, CastlingConditions) {
    const struct {
        const char* fen;  // White to move; the black cases are the same boards mirrored
        const char* expected;
    } cases[] = {
        {"4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", "e1g1 e1c1"},
        {"4k3/8/8/8/4r3/8/8/R3K2R w KQ - 0 1", ""},           // king attacked
        {"4k3/8/8/8/5r2/8/8/R3K2R w KQ - 0 1", "e1c1"},       // f1 attacked
        {"4k3/8/8/8/6r1/8/8/R3K2R w KQ - 0 1", "e1c1"},       // g1 attacked
        {"4k3/8/8/8/3r4/8/8/R3K2R w KQ - 0 1", "e1g1"},       // d1 attacked
        {"4k3/8/8/8/2r5/8/8/R3K2R w KQ - 0 1", "e1g1"},       // c1 attacked
        {"4k3/8/8/8/1r6/8/8/R3K2R w KQ - 0 1", "e1g1 e1c1"},  // only b1 attacked
        {"4k3/8/8/8/7r/8/8/R3K2R w KQ - 0 1", "e1g1 e1c1"},   // the rook itself attacked
        {"4k3/8/8/8/8/8/8/R3K3 w KQ - 0 1", "e1c1"},          // rook gone, right still set
        {"4k3/8/8/8/8/8/8/R3K2N w KQ - 0 1", "e1c1"},         // another man in the corner
        {"4k3/8/8/8/8/8/8/RN2K2R w KQ - 0 1", "e1g1"},        // b1 occupied
        {"4k3/8/8/8/8/8/8/R3KB1R w KQ - 0 1", "e1c1"},        // f1 occupied
        {"4k3/8/8/8/8/8/8/R3K2R w K - 0 1", "e1g1"},
        {"4k3/8/8/8/8/8/8/R3K2R w Q - 0 1", "e1c1"},
        {"4k3/8/8/8/8/8/8/R3K2R w - - 0 1", ""},
        {"4k3/8/8/8/8/8/7n/R3K2R w KQ - 0 1", "e1c1"},   // knight on h2 hits f1
        {"4k3/8/8/8/8/8/3p4/R3K2R w KQ - 0 1", ""},      // pawn d2 hits e1 (and c1)
        {"4k3/8/8/8/8/8/6p1/R3K2R w KQ - 0 1", "e1c1"},  // pawn g2 hits f1
    };
    for (const auto& c : cases) {
        std::unique_ptr<ChessBoard> w = loadBoard(c.fen);
        EXPECT_EQ(castles(w.get(), true), split(c.expected)) << c.fen;

        // Mirror: ranks reversed, colours swapped, Black to move.
        std::string fen = c.fen, placement = fen.substr(0, fen.find(' ')), rights = split(fen)[2];
        // The placement is cut at its slashes so that the ranks can be joined again in reverse
        // order.
        std::vector<std::string> ranks;
        size_t start = 0;
        for (size_t slash; (slash = placement.find('/', start)) != std::string::npos; start = slash + 1)
            ranks.push_back(placement.substr(start, slash - start));
        // No slash follows the last rank, so the loop leaves it over.
        ranks.push_back(placement.substr(start));
        std::string mirrored;
        for (int r = 7; r >= 0; r--) {
            for (char ch : ranks[r])
                mirrored += std::isalpha(ch) ? (char)(std::isupper(ch) ? std::tolower(ch) : std::toupper(ch)) : ch;
            if (r) mirrored += "/";
        }
        std::string mirroredRights;
        for (char ch : rights) mirroredRights += ch == '-' ? '-' : (char)std::tolower(ch);
        std::unique_ptr<ChessBoard> bl = loadBoard(mirrored + " b " + mirroredRights + " - 0 1");
        std::string expected = c.expected;
        // The mirror swaps ranks but keeps files, so turning each 1 into an 8 is enough: "e1g1
        // e1c1" becomes "e8g8 e8c8", still with the short side first.
        for (char& ch : expected)
            if (ch == '1') ch = '8';
        EXPECT_EQ(castles(bl.get(), false), split(expected)) << mirrored;
    }
}

// Generation is pseudo-legal, so a king left in attack appears as an ordinary capture with type 3
// recorded as the man taken.
TEST(MoveGen, AnAttackedKingIsCapturedLikeAnyMan) {
    std::unique_ptr<ChessBoard> b = loadBoard("4k3/8/8/8/8/8/8/4K2r b - - 0 1");
    Move moves[MAX_MOVES];
    Move* end = generateCaptures(b.get(), false, moves);
    ASSERT_EQ(end - moves, 1);
    EXPECT_EQ(moves[0], makeMoveWord(6, sq("h1"), sq("e1"), 3));
}

// The list holds quiet moves that attack the enemy king directly, plus under-promotion captures
// whether they check or not. Order within a piece again follows the target number: the bishop's h5
// is 31 and comes before a4 at 32.
TEST(MoveGen, CheckingMoves) {
    const struct {
        const char* fen;
        const char* expected;
    } cases[] = {
        {"4k3/8/8/8/4N3/8/8/4K3 w - - 0 1", "e4d6 e4f6"},
        {"4k3/8/8/4n3/8/8/8/4K3 b - - 0 1", "e5d3 e5f3"},
        {"8/8/8/4k3/8/5P2/3P4/4K3 w - - 0 1", "d2d4 f3f4"},  // double steps come first
        {"4k3/8/8/8/8/3p4/8/4K3 b - - 0 1", "d3d2"},
        {"4k3/3p4/8/8/4K3/8/8/8 b - - 0 1", "d7d5"},
        {"4k3/8/8/8/8/8/5p2/4K3 b - - 0 1", "f2xe1r f2xe1n f2xe1b"},  // the king itself is a man to take
        {"4k3/8/8/8/4N3/8/8/4R1K1 w - - 0 1", "e4d6 e4f6"},           // no discovered checks
        {"4k3/8/8/8/8/8/8/3BK3 w - - 0 1", "d1h5 d1a4"},
        {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", "a1a8"},
        {"4k3/8/8/8/8/8/8/4KQ2 w - - 0 1", "f1f8 f1f7 f1b5 f1e2"},
        {"r3k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7xa8r b7xa8b b7xa8n"},  // under-promotion captures, check or not
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", ""},
    };
    for (const auto& c : cases) {
        std::unique_ptr<ChessBoard> b = loadBoard(c.fen);
        // The side to move comes from the position text, so one table serves both colours.
        EXPECT_EQ(run(generateChecks, b.get(), b->whiteToMove), split(c.expected)) << c.fen;
    }

    // No enemy king on the board: nothing.
    std::unique_ptr<ChessBoard> b = loadBoard("4k2R/8/8/8/4N3/8/8/4K3 w - - 0 1");
    processMove(b.get(), makeMoveWord(6, sq("h8"), sq("e8"), 3));
    // Without this the next check could mislead: with a king still on e8 the knight on e4 would
    // have checks on d6 and f6.
    ASSERT_EQ(b->blackKingOffset, -1);
    Move moves[MAX_MOVES];
    EXPECT_EQ(generateChecks(b.get(), true, moves), moves);
}

// Out of check, the captures come first and the checking moves after them. In check, the full
// pseudo-legal list is needed, because a quiet king step or a block may be the way out.
TEST(MoveGen, QuiescentMovesDependOnCheck) {
    std::unique_ptr<ChessBoard> quiet = loadBoard("4k3/8/8/2p5/4N3/8/8/4K3 w - - 0 1");
    EXPECT_EQ(run(getQuiescentMoves, quiet.get(), true), split("e4xc5 e4d6 e4f6"));

    // The rook on a1 attacks the king along the empty first rank, which switches the generator to
    // the full list.
    std::unique_ptr<ChessBoard> inCheck = loadBoard("4k3/8/8/3p4/4N3/8/8/r3K3 w - - 0 1");
    std::vector<std::string> expected = run(generateCaptures, inCheck.get(), true);
    std::vector<std::string> rest = run(generateNonCaptures, inCheck.get(), true);
    expected.insert(expected.end(), rest.begin(), rest.end());
    EXPECT_EQ(run(getQuiescentMoves, inCheck.get(), true), expected);
}

// Over many positions: every move word fits the board, the two lists never
// share a move, and neither lists one twice.
TEST(MoveGen, CapturesAndNonCapturesSplitThePseudoLegalMoves) {
    std::ifstream in(testDataPath("perft.epd"));
    std::string line;
    int positions = 0;
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        // The position text ends at the first " ;" of the line; a line without one is taken whole.
        std::string fen = line.substr(0, line.find(" ;"));
        std::unique_ptr<ChessBoard> b = loadBoard(fen);
        positions++;
        // Both colours are generated from the same board, whichever side is to move.
        for (bool white : {true, false}) {
            Move captures[MAX_MOVES], quiet[MAX_MOVES];
            Move* capturesEnd = generateCaptures(b.get(), white, captures);
            Move* quietEnd = generateNonCaptures(b.get(), white, quiet);
            // One set covers both lists of a colour, so a failed insert reveals a repeat within a
            // list as well as a move shared between them.
            std::set<Move> seen;
            short sign = white ? 1 : -1;
            for (Move* m = captures; m < capturesEnd; m++) {
                EXPECT_TRUE(seen.insert(*m).second) << fen << " " << text(*m);
                EXPECT_NE(moveCaptured(*m), 0) << fen << " " << text(*m);
                EXPECT_EQ(b->boardContents[moveFrom(*m)], sign * movePiece(*m)) << fen << " " << text(*m);
                // An en passant target is empty although a pawn is recorded as taken, so comparing
                // the to-square with the captured type would fail for it.
                bool enPassant = moveTo(*m) == b->enPassantOffset && movePiece(*m) == 1;
                if (!enPassant) {
                    EXPECT_EQ(b->boardContents[moveTo(*m)], -sign * moveCaptured(*m)) << fen;
                }
                if (movePromotion(*m)) {
                    EXPECT_EQ(movePromotion(*m), 7);
                }
            }
            for (Move* m = quiet; m < quietEnd; m++) {
                EXPECT_TRUE(seen.insert(*m).second) << fen << " " << text(*m);
                EXPECT_EQ(b->boardContents[moveFrom(*m)], sign * movePiece(*m)) << fen << " " << text(*m);
                // With nothing captured the right side is 0, so this also proves that the target
                // of a quiet move is empty.
                EXPECT_EQ(b->boardContents[moveTo(*m)], -sign * moveCaptured(*m)) << fen << " " << text(*m);
                if (moveCaptured(*m)) {
                    // Captures reach this list solely as under-promotions, to a rook, bishop or
                    // knight.
                    int p = movePromotion(*m);
                    EXPECT_TRUE(p == 6 || p == 5 || p == 2) << fen << " " << text(*m);
                }
                EXPECT_EQ(*m & ~0x3FFFFF & ~(1 << 18), 0);
            }
        }
    }
    // If the data file could not be opened, the loop would run zero times and report no failure;
    // the count catches that and a shortened file too.
    EXPECT_EQ(positions, 125);
}
