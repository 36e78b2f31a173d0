// Static evaluation: the terms, the verbose breakdown, colour symmetry and the
// evaluation run mode.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "fixtures.h"
#include "board.h"
#include "commonboards.h"
#include "e2e.h"
#include "eval.h"
#include "moveprocess.h"

namespace {

// The phase is set after the load and decides which terms apply: 2 is reported as middlegame and 3
// as endgame. A rejected FEN fails the test, but the board is still returned, since a function
// with a result cannot use ASSERT.
std::unique_ptr<ChessBoard> boardFrom(const std::string& fen, short phase = 1) {
    std::unique_ptr<ChessBoard> board = newChessBoard();
    EXPECT_TRUE(loadBoardFromFEN(board.get(), fen)) << fen;
    board->gamePhase = phase;
    return board;
}

// A FEN with the given men ("e1" -> 'K'), the given side to move and no
// castling rights.
std::string fenWith(const std::map<std::string, char>& men, char side = 'w') {
    // Each empty square is written as its own digit 1, which avoids counting runs. Offsets run
    // from a8 = 0 along the ranks to h1 = 63, so the king on e1 lands at 60 and the last rank
    // reads "1111K111".
    std::string grid(64, '1');
    for (const auto& man : men) grid[string_to_offset(man.first)] = man.second;
    std::string fen;
    for (int row = 0; row < 8; row++) fen += grid.substr(row * 8, 8) + (row < 7 ? "/" : "");
    return fen + " " + side + " - - 0 1";
}

// The same position seen from the other side: ranks flipped, colours swapped,
// the other side to move, castling rights and en passant square mirrored.
std::string mirrorFen(const std::string& fen) {
    std::istringstream in(fen);
    std::string placement, side, castling, enPassant;
    in >> placement >> side >> castling >> enPassant;
    std::vector<std::string> ranks;
    std::stringstream rankStream(placement);
    for (std::string rank; std::getline(rankStream, rank, '/');) ranks.push_back(rank);
    // Only the order of the ranks is turned round; files stay as they are, so kings and queens
    // keep their columns.
    std::reverse(ranks.begin(), ranks.end());
    std::string mirrored;
    for (size_t i = 0; i < ranks.size(); i++) mirrored += (i ? "/" : "") + ranks[i];
    auto swapCase = [](std::string text) {
        for (char& c : text) c = std::isupper((unsigned char)c) ? std::tolower(c) : std::toupper(c);
        return text;
    };
    // A target square such as e3, behind a white pawn's double step, becomes e6 behind a black
    // one. The move counters are not carried over.
    if (enPassant != "-") enPassant[1] = enPassant[1] == '3' ? '6' : '3';
    return swapCase(mirrored) + (side == "w" ? " b " : " w ") + (castling == "-" ? "-" : swapCase(castling)) + " " +
           enPassant + " 0 1";
}

}  // namespace

TEST(Evaluation, StartPositionIsLevelForEitherSide) {
    for (const char* fen : {START_POSITION, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1"}) {
        for (short phase : {1, 2}) {
            std::unique_ptr<ChessBoard> board = boardFrom(fen, phase);
            EXPECT_EQ(evaluateBoard<false>(board.get()), 0) << fen << " phase " << phase;
            EXPECT_EQ(board->gamePhase, phase);
            for (bool white : {true, false}) {
                // Development charges 10 for a knight, 8 for a bishop and 2 for a rook still at
                // home: 2 x (10 + 8 + 2) = 40. The king pays 15 for standing on e1 or e8, and its
                // three pawns give full cover.
                EXPECT_EQ(getDevelopmentScore(board.get(), white), -40);
                EXPECT_EQ(getKingPlacementScore(board.get(), white), -15);
                EXPECT_EQ(getPassedPawnScore(board.get(), white), 0);
                EXPECT_EQ(getDoubledPawnPenalty(board.get(), white), 0);
            }
            EXPECT_EQ(getCenterControlScore(board.get(), true), 0);
        }
    }
}

// A man's value is its material plus a bonus for its square as seen from its own side: a white
// knight on f6 gets 50, a black one on the same square only 20.
TEST(Evaluation, MaterialOfOneManIncludesItsSquare) {
    // Each man is added to two bare kings; the difference is its value.
    struct Case {
        const char* square;
        char man;
        int value;
    } cases[] = {
        {"f6", 'N', 325 + 50}, {"f6", 'n', 325 + 20}, {"h2", 'P', 100},      {"g2", 'P', 100 - 5},
        {"g7", 'p', 100 - 5},  {"e4", 'P', 100 + 30}, {"e5", 'p', 100 + 30}, {"d7", 'P', 100 + 60},
        {"a7", 'R', 500 + 50}, {"a2", 'r', 500 + 50}, {"h1", 'R', 500 - 5},  {"c1", 'B', 325 - 10},
        {"c8", 'b', 325 - 10}, {"b2", 'B', 325 + 10}, {"d2", 'Q', 900 + 15}, {"d7", 'q', 900 + 15},
        {"a1", 'Q', 900 - 5},  {"a8", 'q', 900 - 5},
    };
    std::unique_ptr<ChessBoard> bare = boardFrom(fenWith({{"e1", 'K'}, {"e8", 'k'}}));
    // The return value is not wanted here. The call comes before the material getters are read,
    // and the other material checks keep that order too.
    evaluateBoard<false>(bare.get());
    int whiteBase = getWhiteMaterialScore(bare.get()), blackBase = getBlackMaterialScore(bare.get());
    // A king has no material value of its own, so -20 is purely the square bonus of e1 or e8.
    EXPECT_EQ(whiteBase, -20);
    EXPECT_EQ(blackBase, -20);
    for (const Case& c : cases) {
        std::unique_ptr<ChessBoard> board = boardFrom(fenWith({{"e1", 'K'}, {"e8", 'k'}, {c.square, c.man}}));
        evaluateBoard<false>(board.get());
        bool white = std::isupper((unsigned char)c.man);
        EXPECT_EQ(getWhiteMaterialScore(board.get()) - whiteBase, white ? c.value : 0) << c.man << c.square;
        EXPECT_EQ(getBlackMaterialScore(board.get()) - blackBase, white ? 0 : c.value) << c.man << c.square;
        // The combined score is White's minus Black's and the two kings cancel out, so a black
        // pawn on e5 gives -130.
        int sign = white ? 1 : -1;
        EXPECT_EQ(getMaterialScore(board.get()), sign * c.value) << c.man << c.square;
    }
}

// The king's square counts twice: once as a bonus within the material score and once as a scale
// times 15 within the placement. On g1 in the middlegame that is 20 for material and 2 x 15 - 60 =
// -30 for placement.
TEST(Evaluation, KingTablesByPhase) {
    struct Case {
        const char* whiteKing;
        const char* blackKing;
        short phase;
        int whiteMaterial, blackMaterial, whitePlacement, blackPlacement;
    } cases[] = {
        // Middlegame: square value, corner scale x 15, no pawn cover (-60).
        {"g1", "g8", 1, 20, 20, 30 - 60, 30 - 60},
        {"e1", "e8", 1, -20, -20, -15 - 60, -15 - 60},
        {"a8", "h1", 1, -50, -50, 15 - 60, 15 - 60},
        {"b1", "c7", 1, 20, -10, 30 - 60, -15 - 60},
        // Endgame: square value and centralisation scale x 15 only.
        {"e4", "e5", 3, 30, 30, 45, 45},
        {"a1", "h8", 3, -50, -50, -15, -15},
        {"c6", "c3", 3, 0, 0, 30, 30},
        {"b6", "g2", 3, -10, -20, 0, 0},
    };
    for (const Case& c : cases) {
        std::unique_ptr<ChessBoard> board = boardFrom(fenWith({{c.whiteKing, 'K'}, {c.blackKing, 'k'}}), c.phase);
        // The FEN holds no castling rights, so without these flags the middlegame rows would also
        // carry the penalty of 50 for a king that can no longer castle.
        board->whiteHasCastled = board->blackHasCastled = true;
        // The draw is scored 0, yet the material getters below still give the square values of
        // both kings.
        EXPECT_EQ(evaluateBoard<false>(board.get()), 0);  // bare kings
        std::string name = std::string(c.whiteKing) + "/" + c.blackKing;
        EXPECT_EQ(getWhiteMaterialScore(board.get()), c.whiteMaterial) << name;
        EXPECT_EQ(getBlackMaterialScore(board.get()), c.blackMaterial) << name;
        EXPECT_EQ(getKingPlacementScore(board.get(), true), c.whitePlacement) << name;
        EXPECT_EQ(getKingPlacementScore(board.get(), false), c.blackPlacement) << name;
    }
}

// The middlegame values here are a quarter of the endgame ones, rounded down: 150 gives 37 and 50
// gives 12. For Black the ranks count the other way, so a pawn on e3 is worth as much as a white
// one on e6.
TEST(Evaluation, PassedPawns) {
    struct Case {
        const char* name;
        std::map<std::string, char> pawns;
        bool white;
        int middlegame, endgame;
    } cases[] = {
        {"white e6", {{"e6", 'P'}}, true, 37, 150},
        {"white e7", {{"e7", 'P'}}, true, 100, 400},
        {"white e3", {{"e3", 'P'}}, true, 12, 50},
        {"white e5", {{"e5", 'P'}}, true, 25, 100},
        {"black e3", {{"e3", 'p'}}, false, 37, 150},
        {"black e2", {{"e2", 'p'}}, false, 100, 400},
        {"only the front pawn of a file", {{"e2", 'P'}, {"e3", 'P'}}, true, 12, 50},
        {"enemy pawn ahead on a neighbouring file", {{"e5", 'P'}, {"d7", 'p'}}, true, 0, 0},
        {"enemy pawn ahead on its file", {{"e5", 'P'}, {"e7", 'p'}}, true, 0, 0},
        {"enemy pawn behind", {{"e5", 'P'}, {"d4", 'p'}}, true, 25, 100},
        {"two passed pawns", {{"a6", 'P'}, {"h7", 'P'}}, true, 37 + 100, 150 + 400},
        {"black blocked by e2", {{"d3", 'p'}, {"e2", 'P'}}, false, 0, 0},
    };
    for (const Case& c : cases) {
        std::map<std::string, char> men = c.pawns;
        men["a1"] = 'K';
        men["h8"] = 'k';
        std::unique_ptr<ChessBoard> board = boardFrom(fenWith(men), 2);
        EXPECT_EQ(getPassedPawnScore(board.get(), c.white), c.middlegame) << c.name;
        // The same board is scored again after changing only its phase, so the getter has to read
        // the phase at the time of the call.
        board->gamePhase = 3;
        EXPECT_EQ(getPassedPawnScore(board.get(), c.white), c.endgame) << c.name;
    }
}

// Two pawns on a file cost 30 and three cost 90, which is 30 for each pair. They need not be
// adjacent, as e2 and e6 show, and an enemy pawn on the file does not count. The penalty is
// returned as a positive number; the verbose output puts the minus sign in front.
TEST(Evaluation, DoubledPawns) {
    struct Case {
        std::map<std::string, char> pawns;
        int white, black;
    } cases[] = {
        {{{"e2", 'P'}, {"e3", 'P'}}, 30, 0},
        {{{"e2", 'P'}, {"e3", 'P'}, {"e4", 'P'}}, 90, 0},
        {{{"e2", 'P'}, {"e6", 'P'}, {"e7", 'p'}}, 30, 0},
        {{{"c7", 'p'}, {"c5", 'p'}, {"d6", 'p'}}, 0, 30},
        {{{"a2", 'P'}, {"b3", 'P'}, {"c2", 'P'}, {"a7", 'p'}, {"b6", 'p'}}, 0, 0},
    };
    for (const Case& c : cases) {
        std::map<std::string, char> men = c.pawns;
        men["h1"] = 'K';
        men["h8"] = 'k';
        std::unique_ptr<ChessBoard> board = boardFrom(fenWith(men));
        EXPECT_EQ(getDoubledPawnPenalty(board.get(), true), c.white) << fenWith(men);
        EXPECT_EQ(getDoubledPawnPenalty(board.get(), false), c.black) << fenWith(men);
    }
}

TEST(Evaluation, PawnCoverAndCastlingRights) {
    // Pawn cover of a king on g1: 0, 1, 2 and 3 pawns next to it.
    struct Cover {
        std::vector<const char*> pawns;
        int score;
    } covers[] = {{{}, -60},
                  {{"f2"}, -40},
                  {{"f2", "g2"}, -20},
                  {{"f2", "g2", "h2"}, 0},
                  {{"f2", "g2", "h3"}, -20},
                  {{"f1", "h1", "g2", "h2"}, 0}};
    // Cover starts at -60 and gains 20 for a pawn on a square touching the king, up to 0. A pawn
    // on h3 is too far away, while f1 and h1 beside the king count; the row with four pawns still
    // gives 0.
    for (const Cover& c : covers) {
        std::map<std::string, char> men = {{"g1", 'K'}, {"g8", 'k'}};
        for (const char* square : c.pawns) men[square] = 'P';
        std::unique_ptr<ChessBoard> board = boardFrom(fenWith(men), 2);
        EXPECT_EQ(getKingPawnPlacementScore(board.get(), true), c.score) << fenWith(men);
        // Marking White as castled removes the penalty of 50 that the missing rights would bring,
        // leaving 2 x 15 for g1 plus the cover.
        board->whiteHasCastled = true;
        EXPECT_EQ(getKingPlacementScore(board.get(), true), 30 + c.score) << fenWith(men);
        board->gamePhase = 3;
        EXPECT_EQ(getKingPlacementScore(board.get(), true), -15) << "no cover in the endgame";
    }

    // Kings on e1 and e8 without pawns: -15 corner scale, -60 cover, -50 when
    // the side has not castled and has no right left.
    struct Rights {
        const char* castling;
        bool whiteCastled, blackCastled;
        int white, black;
    } rights[] = {
        {"KQkq", false, false, -75, -75}, {"KQ", false, false, -75, -125}, {"k", false, false, -125, -75},
        {"Q", false, false, -75, -125},   {"-", true, false, -75, -125},   {"-", false, true, -125, -75},
    };
    // One remaining right is enough to avoid the penalty, and so is having castled. With "KQ"
    // White scores -15 - 60 = -75, while Black, with neither, scores -75 - 50 = -125.
    for (const Rights& r : rights) {
        std::string fen = std::string("r3k2r/8/8/8/8/8/8/R3K2R w ") + r.castling + " - 0 1";
        std::unique_ptr<ChessBoard> board = boardFrom(fen, 2);
        board->whiteHasCastled = r.whiteCastled;
        board->blackHasCastled = r.blackCastled;
        EXPECT_EQ(getKingPlacementScore(board.get(), true), r.white) << fen;
        EXPECT_EQ(getKingPlacementScore(board.get(), false), r.black) << fen;
        board->gamePhase = 3;
        EXPECT_EQ(getKingPlacementScore(board.get(), false), -15) << "no castling penalty in the endgame";
    }
}

// The costs are 10 for a knight, 8 for a bishop and 2 for a rook. In the first row White pays 10 +
// 8 + 2 = 20 and Black, with a rook on a8 and a knight on g8, pays 2 + 10 = 12.
TEST(Evaluation, DevelopmentCountsMenOnTheirOwnStartingSquares) {
    struct Case {
        std::map<std::string, char> men;
        int white, black;
    } cases[] = {
        // Knight b1, bishop f1, rook h1 count; the white knight on b8 does not.
        {{{"b1", 'N'}, {"f1", 'B'}, {"h1", 'R'}, {"b8", 'N'}, {"a8", 'r'}, {"g8", 'n'}}, -20, -12},
        // Men of the wrong kind on the squares do not count.
        {{{"b1", 'B'}, {"c1", 'N'}, {"a1", 'Q'}, {"c8", 'r'}, {"b8", 'b'}}, 0, 0},
        {{{"c1", 'B'}, {"f1", 'B'}, {"c8", 'b'}, {"f8", 'b'}, {"a8", 'r'}, {"h8", 'r'}}, -16, -20},
    };
    for (const Case& c : cases) {
        std::map<std::string, char> men = c.men;
        men["e1"] = 'K';
        men["e8"] = 'k';
        std::unique_ptr<ChessBoard> board = boardFrom(fenWith(men));
        EXPECT_EQ(getDevelopmentScore(board.get(), true), c.white) << fenWith(men);
        EXPECT_EQ(getDevelopmentScore(board.get(), false), c.black) << fenWith(men);
    }
}

TEST(Evaluation, CenterControl) {
    struct Case {
        const char* fen;
        int whiteView;
    } cases[] = {
        // e4 pawn: occupies e4 (2 x 2) and attacks d5 (3).
        {"4k3/8/8/8/4P3/8/8/4K3 w - - 0 1", 7},
        // Black knight f6 attacks e4 (3) and d5 (2).
        {"4k3/8/5n2/8/4P3/8/8/4K3 w - - 0 1", 2},
        // Rook d1 sees d3, d4, d5, d6 (1 + 2 + 3 + 4); the black pawn on d5
        // stops it and is counted for black (2 x 2) and attacks e4 (3).
        {"4k3/8/8/8/8/8/8/3RK3 w - - 0 1", 10},
        {"4k3/8/8/3p4/8/8/8/3RK3 w - - 0 1", 1 + 2 + 3 - 4 - 3},
        // Men off the centre squares' lines add nothing.
        {"r3k3/8/8/8/8/8/8/R3K3 w - - 0 1", 0},
    };
    // A man standing on a centre square weighs as much as two attackers of it, and each colour has
    // its own scale per square. Black's view must be the exact negative of White's.
    for (const Case& c : cases) {
        std::unique_ptr<ChessBoard> board = boardFrom(c.fen);
        EXPECT_EQ(getCenterControlScore(board.get(), true), c.whiteView) << c.fen;
        EXPECT_EQ(getCenterControlScore(board.get(), false), -c.whiteView) << c.fen;
    }
}

namespace {

// Centre control as a sum over the centre squares: the attackers of each, two
// more for a man standing on it, at each colour's scale.
int centerControlBySquare(ChessBoard* board, bool whiteView) {
    int whiteTotal = 0, blackTotal = 0;
    // Clearing the lowest set bit on each pass visits every centre square once.
    for (u64 squares = centerSquares; squares; squares &= squares - 1) {
        short square = FirstOne(squares);
        u64 attackers = get_attacksto_bitboard(board, square);
        // The attackers of both colours come in one bitboard and are split by the piece masks. The
        // sign of boardContents tells the colour of the occupant, and an empty square adds to
        // neither side.
        int w = NumOnes(attackers & board->whitePieces) + (board->boardContents[square] > 0 ? 2 : 0);
        int b = NumOnes(attackers & board->blackPieces) + (board->boardContents[square] < 0 ? 2 : 0);
        whiteTotal += w * EvalParameters::whiteCenterControlScale[square];
        blackTotal += b * EvalParameters::blackCenterControlScale[square];
    }
    return whiteView ? whiteTotal - blackTotal : blackTotal - whiteTotal;
}

// Only the presence of the variable matters, not its value. One ply less shrinks the trees walked
// by the two tests below.
int treeDepth() { return getenv("ZORV_SANITIZED") ? 2 : 3; }

}  // namespace

// The engine's centre term is compared with the plain square by square sum above, from both views.
// ASSERT leaves only the lambda, so the walk itself goes on after a mismatch.
TEST(Evaluation, CenterControlIsTheSumOverTheCenterSquaresInEveryTreePosition) {
    for (const std::string& fen : variedTreeFens()) {
        std::unique_ptr<ChessBoard> board = loadBoard(fen);
        int positions = 0;
        forEachPositionInTree(board.get(), treeDepth(), [&](ChessBoard* b) {
            positions++;
            for (bool whiteView : {true, false})
                ASSERT_EQ(getCenterControlScore(b, whiteView), centerControlBySquare(b, whiteView)) << boardToFEN(b);
        });
        // Guards against a walk that visits next to nothing and so passes without having compared
        // much.
        EXPECT_GT(positions, 100) << fen;
    }
}

TEST(Evaluation, PawnCacheGivesThePawnTermsOfEveryTreePosition) {
    for (const std::string& fen : variedTreeFens()) {
        std::unique_ptr<ChessBoard> board = loadBoard(fen);
        forEachPositionInTree(board.get(), treeDepth(), [&](ChessBoard* b) {
            const PawnStructureEntry& terms = pawnStructureTerms(b);
            // The entry carries the pawn bitboards it was computed for. Comparing them with the
            // board shows that the slot holds this structure and not another that shares its
            // index.
            ASSERT_EQ(terms.whitePawns, b->whitePawns);
            ASSERT_EQ(terms.blackPawns, b->blackPawns);
            short phase = b->gamePhase;
            for (bool white : {true, false}) {
                // An entry holds the passed pawn terms of both phases, while the getter gives only
                // that of the board's current phase, so the phase is switched for each comparison.
                // The term arrays are indexed by colour, with true for White.
                b->gamePhase = MIDDLEGAME_PHASE;
                ASSERT_EQ(terms.passedMiddlegame[white], getPassedPawnScore(b, white)) << boardToFEN(b);
                b->gamePhase = ENDGAME_PHASE;
                ASSERT_EQ(terms.passedEndgame[white], getPassedPawnScore(b, white)) << boardToFEN(b);
                ASSERT_EQ(terms.doubledPenalty[white], getDoubledPawnPenalty(b, white)) << boardToFEN(b);
            }
            // The tree walk goes on with this same board, so its phase has to be put back.
            b->gamePhase = phase;
        });
    }
}

TEST(Evaluation, PawnStructuresSharingACacheSlotKeepTheirOwnTerms) {
    // Two structures of one white and one black pawn that fall on the same
    // slot: there are more such structures than slots.
    std::map<int, std::pair<short, short>> seen;
    // A negative square means that no collision has been found yet; setting `first` ends both
    // loops.
    std::pair<short, short> first{-1, -1}, second{-1, -1};
    // Offsets 8 to 55 are the second to seventh ranks, where pawns can stand. Leaving out equal
    // squares gives 48 x 47 = 2256 structures to try.
    for (short w = 8; w < 56 && first.first < 0; w++) {
        for (short b = 8; b < 56 && first.first < 0; b++) {
            if (w == b) continue;
            int index = pawnCacheIndex(MASK[w], MASK[b]);
            auto found = seen.find(index);
            if (found == seen.end()) seen[index] = {w, b};
            else first = found->second, second = {w, b};
        }
    }
    ASSERT_GE(first.first, 0);
    auto fenOf = [](std::pair<short, short> pawns) {
        std::string a = offset_to_string(pawns.first), b = offset_to_string(pawns.second);
        return fenWith({{"a1", 'K'}, {"h8", 'k'}, {a, 'P'}, {b, 'p'}});
    };
    // The kings stand off every square the pawns were chosen from.
    std::unique_ptr<ChessBoard> board = boardFrom(fenOf(first));
    // The order is first, second, first, second. In the second round the first structure comes
    // back after the other has used the slot, so the replacement is tested in both directions.
    for (int round = 0; round < 2; round++) {
        for (std::pair<short, short> pawns : {first, second}) {
            ASSERT_TRUE(loadBoardFromFEN(board.get(), fenOf(pawns)));
            const PawnStructureEntry& terms = pawnStructureTerms(board.get());
            EXPECT_EQ(terms.whitePawns, MASK[pawns.first]);
            EXPECT_EQ(terms.blackPawns, MASK[pawns.second]);
            for (bool white : {true, false}) {
                EXPECT_EQ(terms.passedMiddlegame[white], getPassedPawnScore(board.get(), white)) << fenOf(pawns);
                EXPECT_EQ(terms.doubledPenalty[white], getDoubledPawnPenalty(board.get(), white)) << fenOf(pawns);
            }
        }
    }
}

// The score is from the view of the side to move, so being mated is -15000 for either colour.
// Stalemate and positions without mating material are 0, even with a queen on the board.
TEST(Evaluation, GameOverScores) {
    struct Case {
        const char* name;
        const char* fen;
        int score;
    } cases[] = {
        {"white mated, white to move", "rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3", -15000},
        {"black mated, black to move", "r1bqkb1r/pppp1Qpp/2n2n2/4p3/2B1P3/8/PPPP1PPP/RNB1K1NR b KQkq - 0 4", -15000},
        {"stalemate with a queen up", "k1K5/2Q5/8/8/8/8/8/8 b - - 0 1", 0},
        {"bare kings", "8/8/3k4/8/8/3K4/8/8 w - - 0 1", 0},
        {"bishops of one colour", "2b1k3/8/8/8/8/8/8/4KB2 b - - 0 1", 0},
    };
    for (const Case& c : cases) {
        std::unique_ptr<ChessBoard> board = boardFrom(c.fen);
        std::ostringstream out;
        EXPECT_EQ(evaluateBoard<true>(board.get(), &out), c.score) << c.name;
        EXPECT_EQ(evaluateBoard<false>(board.get()), c.score) << c.name;
        // A finished game still prints its terms and the position score, but no total, since the
        // result replaces the sum.
        EXPECT_EQ(out.str().find("total board score"), std::string::npos) << c.name;
        EXPECT_NE(out.str().find("\nposition score: "), std::string::npos) << c.name;
    }
}

TEST(Evaluation, LittleMaterialInTheMiddlegameIsScoredAsEndgame) {
    // A rook each and a white pawn on e6: king e1 and e8 in the endgame, passed
    // pawn at full bonus.
    std::unique_ptr<ChessBoard> board = boardFrom("r3k3/8/4P3/8/8/8/8/R3K3 w - - 0 1", 2);
    std::ostringstream out;
    int score = evaluateBoard<true>(board.get(), &out);
    // The evaluation writes the changed phase back to the board. The pawn on e6 shows the effect:
    // it earns 150 instead of the 37 it would get in the middlegame.
    EXPECT_EQ(board->gamePhase, 3);
    EXPECT_NE(out.str().find("\tgame phase: endgame\n"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("\tpassed pawns (white): 150\n"), std::string::npos) << out.str();
    // This call starts from phase 3 where the first started from phase 2, and must reach the same
    // score.
    EXPECT_EQ(evaluateBoard<false>(board.get()), score);
}

// Centre control is one line for both sides, while the other terms are listed per colour and
// cancel out here. Doubled pawns show as "-0" because the minus sign is part of the text.
TEST(Evaluation, VerboseBreakdownOfTheStartPosition) {
    std::unique_ptr<ChessBoard> board = boardFrom(START_POSITION, 2);
    std::ostringstream out;
    EXPECT_EQ(evaluateBoard<true>(board.get(), &out), 0);
    EXPECT_EQ(out.str(),
              "material score: 0\n"
              "\tgame phase: middlegame\n"
              "\tcenter control: 0\n"
              "\tpassed pawns (white): 0\n"
              "\tking placement (white): -15\n"
              "\tdevelopment (white): -40\n"
              "\tdoubled pawns (white): -0\n"
              "\tpassed pawns (black): 0\n"
              "\tking placement (black): -15\n"
              "\tdevelopment (black): -40\n"
              "\tdoubled pawns (black): -0\n"
              "position score: 0\n"
              "total board score: 0\n");
}

TEST(Evaluation, MirroredPositionsScoreTheSame) {
    std::vector<std::string> fens;
    std::ifstream epd(testDataPath("perft.epd"));
    std::string line;
    for (int n = 0; std::getline(epd, line); n++)
        if (n % 7 == 0) fens.push_back(line.substr(0, line.find(" ;")));
    // Taking one line in seven, starting with the first, the file needs at least 99 lines to give
    // fifteen positions.
    ASSERT_GE(fens.size(), 15u);
    for (const char* endgame : {"8/8/4k3/8/2p5/8/B2P4/4K3 w - - 0 1", "8/5pk1/6p1/8/3P4/1P6/5KP1/8 b - - 0 1",
                                "8/8/1P6/8/8/5k2/3r4/1K6 w - - 0 1", "4k3/3pp3/8/8/8/8/2N1P3/4K3 w - - 0 1",
                                "r3k2r/8/8/8/8/8/8/R3K2R b Kq - 0 1"})
        fens.push_back(endgame);
    for (const std::string& fen : fens) {
        std::string mirror = mirrorFen(fen);
        ASSERT_NE(mirror, fen);
        for (short phase : {1, 2}) {
            std::unique_ptr<ChessBoard> board = boardFrom(fen, phase), mirrored = boardFrom(mirror, phase);
            // The scores are equal and not opposite because each is from the view of the side to
            // move, which the mirror swaps along with the colours.
            EXPECT_EQ(evaluateBoard<false>(board.get()), evaluateBoard<false>(mirrored.get()))
                << fen << " / " << mirror << " phase " << phase;
            EXPECT_EQ(board->gamePhase, mirrored->gamePhase) << fen;
        }
    }
}

TEST(Evaluation, EveryManIsCounted) {
    // Sixteen white queens: more men of one kind than a game can have.
    std::unique_ptr<ChessBoard> board = boardFrom("QQQQQQQQ/QQQQQQQQ/8/8/8/8/8/k6K w - - 0 1");
    evaluateBoard<false>(board.get());
    // Sixteen queens make 14400. Their squares add 8 x 10 and 8 x 20 and the king on h1 adds 10,
    // which gives 14650.
    EXPECT_EQ(getWhiteMaterialScore(board.get()), 16 * 900 + 8 * 10 + 8 * 20 + 10);
    // The totals kept in evalInfo leave out the square bonuses, so they stay at 14400.
    EXPECT_EQ(board->evalInfo.whitePieceMaterial, 16 * 900);
    EXPECT_EQ(board->evalInfo.whiteMaterial, 16 * 900);
}

TEST(Evaluation, MissingKingAddsNothing) {
    // The queen takes the king, as a search of a hand-made position may do.
    std::unique_ptr<ChessBoard> board = boardFrom("4k3/4Q3/8/8/8/8/8/K7 w - - 0 1");
    // The queen goes from e7 (12) to e8 (4). The captured man is named by the white constant
    // although the king taken is black.
    ASSERT_TRUE(processMove(board.get(), makeMoveWord(WHITE_QUEEN, 12, 4, WHITE_KING)));
    // An offset of -1 stands for a missing king. The terms that look up the king's square must
    // give 0 for it, because the number is no index into their tables.
    ASSERT_EQ(board->blackKingOffset, -1);
    evaluateBoard<false>(board.get());
    EXPECT_EQ(getBlackMaterialScore(board.get()), 0);
    EXPECT_EQ(getKingPlacementScore(board.get(), false), 0);
    EXPECT_EQ(getKingPawnPlacementScore(board.get(), false), 0);
    // Taking the move back needs the same move word, captured king included, and must restore the
    // king's square.
    unprocessMove(board.get(), makeMoveWord(WHITE_QUEEN, 12, 4, WHITE_KING));
    EXPECT_EQ(board->blackKingOffset, 4);
}

// Scores are signed by colour, and the king counts 0 because it is not material. The bare numbers
// in the last rows must give 0 as well. The same result on three squares shows that no square
// bonus is mixed in.
TEST(Evaluation, ElementScores) {
    struct Case {
        short piece;
        int score;
    } cases[] = {{WHITE_PAWN, 100},
                 {WHITE_KNIGHT, 325},
                 {WHITE_BISHOP, 325},
                 {WHITE_ROOK, 500},
                 {WHITE_QUEEN, 900},
                 {WHITE_KING, 0},
                 {BLACK_PAWN, -100},
                 {BLACK_KNIGHT, -325},
                 {BLACK_BISHOP, -325},
                 {BLACK_ROOK, -500},
                 {BLACK_QUEEN, -900},
                 {BLACK_KING, 0},
                 {EMPTY, 0},
                 {4, 0},
                 {-4, 0},
                 {8, 0}};
    for (const Case& c : cases)
        for (short square : {0, 27, 63}) EXPECT_EQ(getElementScore(c.piece, square), c.score) << c.piece;
}

// s ^ 56 flips the rank and keeps the file, so 4 (e8) pairs with 60 (e1). The centre and passed
// pawn tables exist once per colour and must mirror each other, or equal positions would score
// differently for White and Black.
TEST(Evaluation, TableShapes) {
    using namespace EvalParameters;
    for (int s = 0; s < 64; s++) {
        // Read at the king's own square for both colours, so top and bottom agree.
        EXPECT_EQ(middlegameKingPositionalBonusScale[s], middlegameKingPositionalBonusScale[s ^ 56]) << s;
        EXPECT_EQ(endgameKingPositionalBonusScale[s], endgameKingPositionalBonusScale[s ^ 56]) << s;
        EXPECT_EQ(whiteCenterControlScale[s], blackCenterControlScale[s ^ 56]) << s;
    }
    for (int r = 0; r < 8; r++) EXPECT_EQ(whitePassedPawnRankScale[r], blackPassedPawnRankScale[7 - r]) << r;
}

TEST(EvalMode, MiddlegameBreakdown) {
    // White: Kg1, Ra1, Rf1, Nc3, Nf3, pawns a2 b2 d5 f2 g2 h2.
    // Black: Kg8, Ra8, Rf8, Nc6, Bd6, pawns a7 b7 f7 f6 g7 h7.
    // Material 2330 - 2280. Centre, white 21: e3 f2 (1), d4 Nf3 (2), e4 Nc3 (2),
    // d5 pawn + Nc3 (3 x 3), e5 Nf3 (3), e6 d5 (4); black 12: d4 Nc6 (3),
    // e5 Nc6 Bd6 f6 (3 x 2), d6 bishop (2), e6 f7 (1). Passed d5 on rank 5: 25.
    // Kings on g1/g8 with full cover: 2 x 15. Rooks on a1/a8: -2. f-pawns: 30.
    EngineRun run =
        runEngine({"--eval", "--fen", "r4rk1/pp3ppp/2nb1p2/3P4/8/2N2N2/PP3PPP/R4RK1 w - - 0 1", "--random", "5"});
    EXPECT_EQ(run.status, 0);
    // The position score is the centre plus White's terms minus Black's: 9 + (25 + 30 - 2) - (30 -
    // 2 - 30) = 9 + 53 + 2 = 64. Adding the material of 50 gives the total of 114.
    EXPECT_EQ(run.out,
              "material score: 50\n"
              "\tgame phase: opening\n"
              "\tcenter control: 9\n"
              "\tpassed pawns (white): 25\n"
              "\tking placement (white): 30\n"
              "\tdevelopment (white): -2\n"
              "\tdoubled pawns (white): -0\n"
              "\tpassed pawns (black): 0\n"
              "\tking placement (black): 30\n"
              "\tdevelopment (black): -2\n"
              "\tdoubled pawns (black): -30\n"
              "position score: 64\n"
              "total board score: 114\n");
    // The seed is fixed on the command line so that the error output can be compared word for
    // word.
    EXPECT_EQ(run.err, "seed: 5\n");
    // The log is written to the directory the engine runs in, which here is the run's own
    // temporary one.
    EXPECT_TRUE(fileExists(run.workDir + "/zorv.eval.log"));
}

TEST(EvalMode, MatedPositionHasNoTotal) {
    // Fool's mate; every term worked out from the tables. Castling rights are
    // held, but the run mode never charges the castling penalty anyway.
    EngineRun run = runEngine(
        {"--eval", "--fen", "rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3", "--random", "9"});
    EXPECT_EQ(run.status, 0);
    // No man has been taken, so -35 comes from square bonuses alone. Each king has lost one of its
    // three covering pawns: -15 - 20 = -35. The terms of the two sides cancel, and the position
    // score is the centre's -6.
    EXPECT_EQ(run.out,
              "material score: -35\n"
              "\tgame phase: opening\n"
              "\tcenter control: -6\n"
              "\tpassed pawns (white): 0\n"
              "\tking placement (white): -35\n"
              "\tdevelopment (white): -40\n"
              "\tdoubled pawns (white): -0\n"
              "\tpassed pawns (black): 0\n"
              "\tking placement (black): -35\n"
              "\tdevelopment (black): -40\n"
              "\tdoubled pawns (black): -0\n"
              "position score: -6\n");
    EXPECT_EQ(run.err, "seed: 9\n");
}

TEST(EvalMode, NoCastlingPenaltyAndBadFen) {
    // Kings on e1/e8, no rights, no pawns: -15 and -60 but never -50.
    EngineRun run = runEngine({"--eval", "--fen", "r3k2r/8/8/8/8/8/8/R3K2R w - - 0 1", "--random", "1"});
    EXPECT_EQ(run.status, 0);
    // The same position with phase 2 and no castling flags set would give -125 through the getter;
    // the run mode leaves the 50 out.
    EXPECT_NE(run.out.find("\tking placement (white): -75\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\tking placement (black): -75\n"), std::string::npos) << run.out;

    EngineRun bad =
        runEngine({"--eval", "--fen", "rnbqkbnr/ppxppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "--random", "1"});
    // The seed line comes first, so it is printed even when the FEN is refused. The message names
    // the character that is no piece, and standard output stays empty.
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.out, "");
    EXPECT_EQ(bad.err, "seed: 1\nerror in FEN notation!  couldn't figure out piece for x\n");
}
