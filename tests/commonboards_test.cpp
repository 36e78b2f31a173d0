// The tables computed at start: leapers, pawns, rays, directions, the rotated
// sliding lookups, pawn-structure masks, square colours and the hash keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "board.h"
#include "commonboards.h"
#include "fixtures.h"

namespace {

// Squares reached from `s` stepping (dr, dc) until the edge or the first occupied square (included).
u64 walk(int s, int dr, int dc, u64 occupancy) {
    u64 result = 0;
    int r = s / 8 + dr, c = s % 8 + dc;
    // The limits are tested on row and column and not on the square number: a step to the right
    // from h4 (39) would otherwise land on a3 (40).
    while (r >= 0 && r < 8 && c >= 0 && c < 8) {
        result |= MASK[r * 8 + c];
        if (occupancy & MASK[r * 8 + c]) break;
        r += dr;
        c += dc;
    }
    return result;
}

// Writes the four occupancy words directly and places no pieces. Each rotated word holds the same
// squares as the plain one, moved to the bits that its rotation table names, so the four must be
// set together.
void setOccupancy(ChessBoard* board, u64 occupancy) {
    board->occupied = occupancy;
    // Bits are only added below, and the same board is used for one occupancy after another, so
    // the old ones have to go first.
    board->occupied90R = board->occupied45R = board->occupied45L = 0;
    for (int s = 0; s < 64; s++) {
        if (!(occupancy & MASK[s])) continue;
        board->occupied90R |= MASK[rotate90R[s]];
        board->occupied45R |= MASK[rotate45R[s]];
        board->occupied45L |= MASK[rotate45L[s]];
    }
}

}  // namespace

TEST(CommonBoards, LeaperAndPawnTables) {
    EXPECT_EQ(knightMoves[string_to_offset("a8")], squares({"c7", "b6"}));
    EXPECT_EQ(knightMoves[string_to_offset("e4")], squares({"d6", "f6", "c5", "g5", "c3", "g3", "d2", "f2"}));
    EXPECT_EQ(kingMoves[string_to_offset("h1")], squares({"g2", "h2", "g1"}));
    EXPECT_EQ(kingMoves[string_to_offset("e4")], squares({"d5", "e5", "f5", "d4", "f4", "d3", "e3", "f3"}));
    EXPECT_EQ(pawnAttacksWhite[string_to_offset("a2")], squares({"b3"}));
    // The tables cover the first rank too, although no white pawn stands there. The entry is still
    // useful read backwards: it names the squares from which a black pawn attacks e1.
    EXPECT_EQ(pawnAttacksWhite[string_to_offset("e1")], squares({"d2", "f2"}));
    EXPECT_EQ(pawnAttacksBlack[string_to_offset("h7")], squares({"g6"}));
    EXPECT_EQ(pawnAttacksBlack[string_to_offset("e5")], squares({"d4", "f4"}));
    int knightTotal = 0, kingTotal = 0;
    for (int s = 0; s < 64; s++) {
        knightTotal += NumOnes(knightMoves[s]);
        kingTotal += NumOnes(kingMoves[s]);
        // Squares 0 to 7 are the eighth rank, where a white pawn has no row left in front of it;
        // 56 to 63 are the same for Black.
        if (s < 8) {
            EXPECT_EQ(pawnAttacksWhite[s], 0u) << s;
        }
        if (s >= 56) {
            EXPECT_EQ(pawnAttacksBlack[s], 0u) << s;
        }
        // A black pawn's attacks from s are the squares from which a white pawn attacks s.
        for (int t = 0; t < 64; t++)
            EXPECT_EQ(bool(pawnAttacksBlack[s] & MASK[t]), bool(pawnAttacksWhite[t] & MASK[s])) << s << " " << t;
    }
    // The sums catch a wrong entry that the examples miss. Knights: 4 * 2 + 8 * 3 + 20 * 4 + 16 *
    // 6 + 16 * 8 = 336. Kings: 4 corners with 3, 24 edge squares with 5 and 36 inner squares with
    // 8 give 420.
    EXPECT_EQ(knightTotal, 336);
    EXPECT_EQ(kingTotal, 420);
}

TEST(CommonBoards, RaysAndDirections) {
    // Indexed by origin, then target. The value is the step to add to the origin until the target
    // is reached, or 0 if no line joins them: e1 is 60 and e8 is 4, seven steps of -8.
    auto dir = [](const char* from, const char* to) { return direction[string_to_offset(from)][string_to_offset(to)]; };
    EXPECT_EQ(dir("e1", "e8"), -8);
    EXPECT_EQ(dir("a8", "b7"), 9);
    EXPECT_EQ(dir("a8", "h1"), 9);
    EXPECT_EQ(dir("h1", "a8"), -9);
    EXPECT_EQ(dir("a1", "h8"), -7);
    EXPECT_EQ(dir("h8", "a1"), 7);
    EXPECT_EQ(dir("a8", "h8"), 1);
    EXPECT_EQ(dir("h8", "a8"), -1);
    EXPECT_EQ(dir("a8", "c7"), 0);
    EXPECT_EQ(dir("e4", "e4"), 0);
    EXPECT_EQ(dir("h4", "a3"), 0);  // neighbouring squares in numbering, not on one line

    EXPECT_EQ(plus1[string_to_offset("f3")], squares({"g3", "h3"}));
    EXPECT_EQ(minus9[string_to_offset("c3")], squares({"b4", "a5"}));
    EXPECT_EQ(plus7[string_to_offset("c3")], squares({"b2", "a1"}));
    EXPECT_EQ(minus8[string_to_offset("a8")], 0u);

    // Ties each table to its row and column step. The number in the table's name is 8 * dr + dc,
    // so one row down and one column left is 8 - 1 = 7.
    const struct {
        const u64* table;
        int dr, dc, step;
    } rays[] = {{plus1, 0, 1, 1},    {plus7, 1, -1, 7},   {plus8, 1, 0, 8},    {plus9, 1, 1, 9},
                {minus1, 0, -1, -1}, {minus7, -1, 1, -7}, {minus8, -1, 0, -8}, {minus9, -1, -1, -9}};
    for (int s = 0; s < 64; s++) {
        u64 all = 0;
        for (const auto& ray : rays) {
            ASSERT_EQ(ray.table[s], walk(s, ray.dr, ray.dc, 0)) << s << " step " << ray.step;
            for (int t = 0; t < 64; t++)
                if (ray.table[s] & MASK[t]) {
                    ASSERT_EQ(direction[s][t], ray.step) << s << "->" << t;
                }
            // The eight rays of a square must not overlap. Their union then names the squares on a
            // line with s, and the loop below demands 0 for the rest, s itself included.
            EXPECT_EQ(all & ray.table[s], 0u);
            all |= ray.table[s];
        }
        for (int t = 0; t < 64; t++)
            if (!(all & MASK[t])) {
                ASSERT_EQ(direction[s][t], 0) << s << "->" << t;
            }
    }
}

TEST(CommonBoards, RankTableExamples) {
    // Pattern bit n stands for column n + 1, so column 0 has no bit: a man on the edge hides
    // nothing behind it. An empty pattern from a8 therefore reaches the whole rank.
    EXPECT_EQ(rankAttacks[0][0], squares({"b8", "c8", "d8", "e8", "f8", "g8", "h8"}));
    // e4 with c4 and g4 occupied: pattern bits 1 and 5 stand for columns 2 and 6.
    EXPECT_EQ(rankAttacks[string_to_offset("e4")][(1 << 1) | (1 << 5)], squares({"c4", "d4", "f4", "g4"}));
}

TEST(CommonBoards, RotationAndShiftTablesFollowTheirRules) {
    // The first bit of each diagonal, indexed by row + column. The gaps are the diagonal lengths,
    // which grow from 1 to 8 and shrink again: the long one begins at 28 and the next at 28 + 8 =
    // 36.
    const int diagonalStart[15] = {0, 1, 3, 6, 10, 15, 21, 28, 36, 43, 49, 54, 58, 61, 63};
    bool used90[64] = {}, used45R[64] = {}, used45L[64] = {};
    for (int s = 0; s < 64; s++) {
        int row = s / 8, column = s % 8, d = row + column;
        // The quarter turn makes a file lie in one byte: a8 (0) goes to bit 56 and a1 (56) to bit
        // 63.
        EXPECT_EQ(rotate90R[s], 8 * (7 - column) + row) << s;
        // The other diagonals need no rule of their own: s ^ 56 mirrors the row, which turns one
        // kind of diagonal into the other.
        EXPECT_EQ(rotate45L[s], rotate45R[s ^ 56]) << s;
        // Along a diagonal of constant row + column the bits rise with the column.
        int firstColumn = d <= 7 ? 0 : d - 7;
        // For e4, row and column add up to 8, a diagonal that begins at bit 36 with column 1, so
        // its bit is 36 + 4 - 1 = 39.
        EXPECT_EQ(rotate45R[s], diagonalStart[d] + column - firstColumn) << s;
        EXPECT_EQ(shiftRank[s], 8 * row + 1);
        EXPECT_EQ(shiftFile[s], 8 * (7 - column) + 1);
        // The shift brings the square of column 1 down to bit 0, as on a rank. Diagonals up to 7
        // begin at column 0, so one bit is passed over. The one through e4 begins at column 1
        // already, so its shift is 36 + 8 - 8 = 36.
        EXPECT_EQ(shift45R[s], d <= 7 ? diagonalStart[d] + 1 : diagonalStart[d] + 8 - d) << s;
        EXPECT_EQ(shift45L[s], shift45R[s ^ 56]) << s;
        used90[rotate90R[s]] = used45R[rotate45R[s]] = used45L[rotate45L[s]] = true;
    }
    // 64 squares filling all 64 bits means that no two share one, so each rotation loses nothing.
    for (int b = 0; b < 64; b++) EXPECT_TRUE(used90[b] && used45R[b] && used45L[b]) << b;
    EXPECT_EQ(rotate45R[string_to_offset("h8")], 35);
    EXPECT_EQ(rotate45R[string_to_offset("a1")], 28);
    EXPECT_EQ(shift45R[string_to_offset("e4")], 36);
}

// The four rotated lookups of a board must together be exactly a queen's rays,
// the first man met in each direction included, for any occupancy.
TEST(CommonBoards, RotatedLookupsMatchARayWalkForEverySquare) {
    std::unique_ptr<ChessBoard> board = newChessBoard();
    std::mt19937_64 rng(4711);
    // Fixed cases come before the random ones: the empty board, the full board, the two outer
    // ranks, and both long diagonals.
    std::vector<u64> occupancies = {0, ~(u64)0, 0xFF000000000000FFULL, 0x8142241818244281ULL};
    for (int i = 0; i < 3000; i++) {
        u64 r = rng();
        // Varies the density: about 32 men from one draw, 16 and 8 when draws are and-ed, 48 when
        // they are or-ed. Long open rays and close blockers both occur this way.
        switch (i % 4) {
            case 0: occupancies.push_back(r); break;
            case 1: occupancies.push_back(r & rng()); break;
            case 2: occupancies.push_back(r & rng() & rng()); break;
            default: occupancies.push_back(r | rng()); break;
        }
    }
    for (u64 occupancy : occupancies) {
        setOccupancy(board.get(), occupancy);
        for (short s = 0; s < 64; s++) {
            u64 rank = walk(s, 0, 1, occupancy) | walk(s, 0, -1, occupancy);
            u64 file = walk(s, 1, 0, occupancy) | walk(s, -1, 0, occupancy);
            // One row down and one column left keeps row + column constant, which is the kind of
            // diagonal that occupied45R lays out in a run of neighbouring bits.
            u64 diag7 = walk(s, 1, -1, occupancy) | walk(s, -1, 1, occupancy);
            u64 diag9 = walk(s, 1, 1, occupancy) | walk(s, -1, -1, occupancy);
            ASSERT_EQ(get_rank_attacks(board.get(), s), rank)
                << "square " << s << " occupancy " << std::hex << occupancy;
            ASSERT_EQ(get_file_attacks(board.get(), s), file)
                << "square " << s << " occupancy " << std::hex << occupancy;
            ASSERT_EQ(get_diag45R_attacks(board.get(), s), diag7)
                << "square " << s << " occupancy " << std::hex << occupancy;
            ASSERT_EQ(get_diag45L_attacks(board.get(), s), diag9)
                << "square " << s << " occupancy " << std::hex << occupancy;
            // The queen's board has to be the plain union of the four lines, with neither a
            // blocker nor an open square lost.
            ASSERT_EQ(get_queen_attack_board(board.get(), s), rank | file | diag7 | diag9);
        }
    }
}

TEST(CommonBoards, PawnStructureMasks) {
    short e2 = string_to_offset("e2");
    u64 passed = 0, doubled = 0;
    // In front of e2 lie ranks 3 to 8. The passed mask takes the pawn's own file and both
    // neighbours, 3 * 6 = 18 squares, and the doubled mask takes the own file alone.
    for (int rank = 3; rank <= 8; rank++) {
        for (char f : {'d', 'e', 'f'}) passed |= MASK[string_to_offset(std::string(1, f) + char('0' + rank))];
        doubled |= MASK[string_to_offset("e" + std::string(1, char('0' + rank)))];
    }
    EXPECT_EQ(whitePassedPawnMask[e2], passed);
    EXPECT_EQ(whiteDoubledPawnMask[e2], doubled);
    EXPECT_EQ(NumOnes(passed), 18);
    // On the a-file there is one neighbour, so 12 squares remain; a mask that wrapped around the
    // edge would add the h-file.
    EXPECT_EQ(blackPassedPawnMask[string_to_offset("a7")],
              squares({"a6", "b6", "a5", "b5", "a4", "b4", "a3", "b3", "a2", "b2", "a1", "b1"}));
    EXPECT_EQ(blackDoubledPawnMask[string_to_offset("h3")], squares({"h2", "h1"}));
    // These squares lie on the first and last rows, where no pawn can stand. The masks are empty
    // there even where ranks lie ahead, as for White on e1.
    for (int s : {0, 7, 4, 56, 60, 63}) {
        EXPECT_EQ(whitePassedPawnMask[s], 0u) << s;
        EXPECT_EQ(blackPassedPawnMask[s], 0u) << s;
        EXPECT_EQ(whiteDoubledPawnMask[s], 0u) << s;
        EXPECT_EQ(blackDoubledPawnMask[s], 0u) << s;
    }
}

TEST(CommonBoards, SquareColoursAndCentre) {
    EXPECT_TRUE(lightSquares & MASK[string_to_offset("a8")]);
    EXPECT_TRUE(lightSquares & MASK[string_to_offset("h1")]);
    EXPECT_TRUE(darkSquares & MASK[string_to_offset("a1")]);
    EXPECT_TRUE(darkSquares & MASK[string_to_offset("h8")]);
    // With 32 light squares, a full union and no overlap, the two masks are exact complements.
    EXPECT_EQ(NumOnes(lightSquares), 32);
    EXPECT_EQ(lightSquares | darkSquares, ~(u64)0);
    EXPECT_EQ(lightSquares & darkSquares, 0u);
    // The centre is two files wide and four ranks high: d and e, from rank 3 to rank 6.
    EXPECT_EQ(centerSquares, squares({"d3", "e3", "d4", "e4", "d5", "e5", "d6", "e6"}));
}

TEST(CommonBoards, DefaultStartingBoardIsTheInitialPosition) {
    // boardToFEN writes each empty square as its own "1" and does not add them up to "8", so the
    // text differs from the usual spelling of this position.
    EXPECT_EQ(boardToFEN(&defaultStartingBoard),
              "rnbqkbnr/pppppppp/11111111/11111111/11111111/11111111/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    EXPECT_EQ(defaultStartingBoard.whiteKingOffset, 60);
}

namespace {
// A copy of the global keys. The next setup overwrites the globals, so two draws can be compared
// only through copies.
struct Keys {
    u64 pieces[12][64];
    u64 side, wk, wq, bk, bq;
    int firstRand;
};

// The seed has to be set before initialize_common_boards, which draws the keys from it and writes
// it to standard error. The globals keep the new keys afterwards, so the caller must put the usual
// ones back.
Keys drawKeys(int seed, std::string* err) {
    randomSeed = seed;
    testing::internal::CaptureStderr();
    initialize_common_boards();
    *err = testing::internal::GetCapturedStderr();
    Keys k;
    memcpy(k.pieces, zobristArray, sizeof(zobristArray));
    k.side = zobristWhiteToMove;
    k.wk = zobristWhiteCanCastleKingside;
    k.wq = zobristWhiteCanCastleQueenside;
    k.bk = zobristBlackCanCastleKingside;
    k.bq = zobristBlackCanCastleQueenside;
    // Taken right after the setup, before other code can draw, so that it shows the state in which
    // the setup leaves the generator for rand.
    k.firstRand = rand();
    return k;
}
}  // namespace

TEST(CommonBoards, SameSeedDrawsTheSameKeys) {
    std::string err;
    Keys a = drawKeys(7, &err);
    EXPECT_EQ(err, "seed: 7\n");
    Keys b = drawKeys(7, &err);
    Keys c = drawKeys(8, &err);
    EXPECT_EQ(err, "seed: 8\n");
    // A negative seed is written as given, so it can be passed back.
    drawKeys(-5, &err);
    EXPECT_EQ(err, "seed: -5\n");
    // Put the tables back as every other test expects them.
    drawKeys(12345, &err);

    EXPECT_EQ(memcmp(a.pieces, b.pieces, sizeof(a.pieces)), 0);
    EXPECT_EQ(a.side, b.side);
    EXPECT_EQ(a.wk, b.wk);
    EXPECT_EQ(a.wq, b.wq);
    EXPECT_EQ(a.bk, b.bk);
    EXPECT_EQ(a.bq, b.bq);
    EXPECT_EQ(a.firstRand, b.firstRand);  // the book's choices repeat as well
    EXPECT_NE(memcmp(a.pieces, c.pieces, sizeof(a.pieces)), 0);
    EXPECT_NE(a.side, c.side);

    // Keys are drawn in order: 768 piece keys, then side and the four rights.
    srandom(7);
    // The expected keys are drawn again by hand after the same seed, so the setup must draw
    // nothing ahead of the first piece key. An extra draw or a new order would change the keys of
    // each seed.
    EXPECT_EQ(a.pieces[0][0], random_int64());
    // Draws and drops the other 767 piece keys, so the next word is the side key.
    for (int i = 1; i < 768; i++) random_int64();
    EXPECT_EQ(a.side, random_int64());
    EXPECT_EQ(a.wk, random_int64());
    EXPECT_EQ(a.wq, random_int64());
    EXPECT_EQ(a.bk, random_int64());
    EXPECT_EQ(a.bq, random_int64());

    // All 773 keys differ from one another.
    std::vector<u64> all(&a.pieces[0][0], &a.pieces[0][0] + 768);
    all.insert(all.end(), {a.side, a.wk, a.wq, a.bk, a.bq});
    // Sorting brings equal keys next to each other, so one pass over the neighbours replaces
    // comparing each pair. Two equal keys would let different changes to a position look the same
    // in its hash.
    std::sort(all.begin(), all.end());
    EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());
    // Confirms that the usual seed is back in place for the tests that follow.
    EXPECT_EQ(randomSeed, 12345);
}
