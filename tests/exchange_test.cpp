/*
 * Pins the numbers behind capture ordering: a priority read from the move word alone, the choice
 * of the cheapest attacker, the balance of a chain of captures on one square, and the priority
 * made from that balance. The attacker and exchange tests load positions from FEN, while the first
 * two tests pass no board. Expected values sit in tables whose case names appear in the failure
 * message.
 */
#include <gtest/gtest.h>

#include "fixtures.h"
#include "board.h"
#include "movegen.h"

TEST(CapturePriority, TableByMoverAndVictim) {
    const int movers[] = {WHITE_PAWN, WHITE_KNIGHT, WHITE_BISHOP, WHITE_ROOK, WHITE_QUEEN, WHITE_KING};
    const int victims[] = {WHITE_PAWN, WHITE_KNIGHT, WHITE_BISHOP, WHITE_ROOK, WHITE_QUEEN, WHITE_KING};
    // Rows are movers and columns victims, in the order of the two arrays above. For a pawn,
    // knight, bishop or king, each step from pawn to queen as victim adds 6, and the mover shifts
    // the row: pawn takes rook is 72, knight 71, king 70, bishop 68.
    const int expected[6][6] = {
        {54, 60, 66, 72, 78, 49},  // pawn
        {53, 59, 65, 71, 77, 49},  // knight
        {50, 56, 62, 68, 74, 49},  // bishop
        {49, 49, 49, 49, 49, 49},  // rook
        {49, 49, 49, 49, 49, 49},  // queen
        {52, 58, 64, 70, 76, 49},  // king
    };
    for (int m = 0; m < 6; m++)
        for (int v = 0; v < 6; v++)
            EXPECT_EQ(getPriorityForMove_MVVLVA(nullptr, makeMoveWord(movers[m], 36, 27, victims[v])), expected[m][v])
                << "mover " << movers[m] << " victim " << victims[v];
}

TEST(CapturePriority, NonCapturesAndSpecialMoves) {
    struct Case {
        const char* name;
        Move move;
        int priority;
    };
    // A capturing promotion scores like the plain capture: 72 is pawn takes rook in the table
    // above, the new queen adding nothing. En passant scores as pawn takes pawn, 54.
    const Case cases[] = {
        {"quiet move", word(WHITE_KNIGHT, "g1", "f3"), 40},
        {"quiet promotion", word(WHITE_PAWN, "a7", "a8", 0, WHITE_QUEEN), 40},
        {"castling", word(WHITE_KING, "e1", "g1"), 40},
        {"capturing promotion", word(WHITE_PAWN, "a7", "b8", WHITE_ROOK, WHITE_QUEEN), 72},
        {"en passant", word(WHITE_PAWN, "e5", "d6", WHITE_PAWN), 54},
    };
    for (const Case& c : cases) EXPECT_EQ(getPriorityForMove_MVVLVA(nullptr, c.move), c.priority) << c.name;
}

TEST(SmallestAttacker, PicksTheCheapestManOfTheSideLowestSquareFirst) {
    auto board = loadBoard(START_POSITION);
    ChessBoard* b = board.get();
    u64 knights = MASK[sq("b1")] | MASK[sq("g1")];
    u64 minor = MASK[sq("c1")] | MASK[sq("g1")];
    EXPECT_EQ(getSmallestAttacker(b, b->whitePieces, 0, true), sq("e1"));  // the king counts 0
    EXPECT_EQ(getSmallestAttacker(b, b->whitePieces & ~b->whiteKing, 0, true), sq("a2"));
    EXPECT_EQ(getSmallestAttacker(b, knights, 0, true), sq("b1"));
    EXPECT_EQ(getSmallestAttacker(b, minor, 0, true), sq("c1"));  // bishop and knight are worth the same
    // The rook wins although d1 comes first: value decides, and square order only breaks ties.
    EXPECT_EQ(getSmallestAttacker(b, MASK[sq("d1")] | MASK[sq("h1")], 0, true), sq("h1"));
    EXPECT_EQ(getSmallestAttacker(b, b->whitePieces, 0, false), -1);  // none of them is black
    EXPECT_EQ(getSmallestAttacker(b, b->blackPieces & ~b->blackKing, 0, false), sq("a7"));
    EXPECT_EQ(getSmallestAttacker(b, 0, 0, true), -1);
}

TEST(StaticExchange, BalanceForTheSideToMove) {
    struct Case {
        const char* name;
        const char* fen;
        const char* target;
        int balance;
    };
    // The balances follow from pawn 100, knight 325, rook 500 and queen 900. The queen case is 100
    // - 900 = -800, so the first capture counts even when it loses. In "cheapest attacker first"
    // the captures give 325 - 100 + 100 = 325; opening with the knight would give 325 - 325 + 100
    // = 100. The 31 captures are 100, then fifteen pairs of -500 and +500; one fewer would leave
    // -400.
    const Case cases[] = {
        {"pawn takes an undefended rook", "4k3/8/8/3r4/4P3/8/8/4K3 w - - 0 1", "d5", 500},
        {"the rook defended by a pawn", "4k3/8/2p5/3r4/4P3/8/8/4K3 w - - 0 1", "d5", 400},
        {"black to move takes a rook", "4k3/8/8/4p3/3R4/8/8/4K3 b - - 0 1", "d4", 500},
        {"queen takes a defended pawn", "7k/8/4p3/3p4/8/8/8/3Q3K w - - 0 1", "d5", -800},
        {"no attacker of the side to move", "4k3/8/2p5/3r4/8/8/8/4K3 w - - 0 1", "d5", 500},
        {"empty target", "4k3/8/8/8/4P3/8/8/4K3 w - - 0 1", "d5", 0},
        {"pawn for pawn", "4k3/8/2p5/3p4/4P3/8/8/4K3 w - - 0 1", "d5", 0},
        // The pawn takes first although the knight attacks too.
        {"cheapest attacker first", "4k3/8/4p3/3n4/4PN2/8/8/4K3 w - - 0 1", "d5", 325},
        // The bishop behind the pawn joins once the pawn has taken.
        {"x-ray behind a pawn", "4k3/8/2p5/3p4/4P3/5B2/8/4K3 w - - 0 1", "d5", 100},
        {"x-ray on the other diagonal", "4k3/8/4p3/3p4/2P5/1B6/8/4K3 w - - 0 1", "d5", 100},
        {"x-ray along the rank", "3r3k/8/8/RR1n4/8/8/8/7K w - - 0 1", "d5", 325},
        {"rook takes a knight defended by a pawn", "7k/8/4p3/3n4/8/8/8/3R3K w - - 0 1", "d5", -175},
        // Doubled rooks find each other again and again by x-ray; the list
        // stops after 31 captures, white making the last one.
        {"x-ray cycle ends at 31 captures", "3r2k1/3r4/8/3p4/8/8/3R4/3R2K1 w - - 0 1", "d5", 100},
    };
    for (const Case& c : cases) {
        auto board = loadBoard(c.fen);
        EXPECT_EQ(getStaticExchangeEvaluation(board.get(), sq(c.target)), c.balance) << c.name;
    }
}

// Compares with a second board from the same FEN, since the evaluated board cannot serve as its
// own reference.
TEST(StaticExchange, LeavesTheBoardAlone) {
    const char* fen = "3r2k1/3r4/8/3p4/8/8/3R4/3R2K1 w - - 0 1";
    auto board = loadBoard(fen);
    auto reference = loadBoard(fen);
    getStaticExchangeEvaluation(board.get(), sq("d5"));
    EXPECT_TRUE(boardsEqual(board.get(), reference.get()));
}

TEST(StaticExchange, PriorityFromTheBalance) {
    struct Case {
        const char* name;
        const char* fen;
        Move move;
        int priority;
    };
    // In these cases a nonzero balance gives 50 plus its whole hundreds: 500 becomes 55, -800
    // becomes 42. A zero balance gives 49, not 50. En passant lands there too, because its target
    // square d6 is empty.
    const Case cases[] = {
        {"quiet move", "4k3/8/8/3r4/4P3/8/8/4K3 w - - 0 1", word(WHITE_PAWN, "e4", "e5"), 40},
        {"winning a rook", "4k3/8/8/3r4/4P3/8/8/4K3 w - - 0 1", word(WHITE_PAWN, "e4", "d5", WHITE_ROOK), 55},
        {"rook for a pawn", "4k3/8/2p5/3r4/4P3/8/8/4K3 w - - 0 1", word(WHITE_PAWN, "e4", "d5", WHITE_ROOK), 54},
        {"losing the queen", "7k/8/4p3/3p4/8/8/8/3Q3K w - - 0 1", word(WHITE_QUEEN, "d1", "d5", WHITE_PAWN), 42},
        {"balanced", "4k3/8/2p5/3p4/4P3/8/8/4K3 w - - 0 1", word(WHITE_PAWN, "e4", "d5", WHITE_PAWN), 49},
        // -175 / 100 truncates to -1.
        {"small loss", "7k/8/4p3/3n4/8/8/8/3R3K w - - 0 1", word(WHITE_ROOK, "d1", "d5", WHITE_KNIGHT), 49},
        {"en passant", "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 2", word(WHITE_PAWN, "e5", "d6", WHITE_PAWN), 49},
    };
    for (const Case& c : cases) {
        auto board = loadBoard(c.fen);
        EXPECT_EQ(getPriorityForMove_SEE(board.get(), c.move, true), c.priority) << c.name;
    }
}
