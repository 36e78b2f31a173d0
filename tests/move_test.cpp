// Report notation of move words and the quick fit test of a stored move.
#include <gtest/gtest.h>

#include "fixtures.h"
#include "board.h"
#include "move.h"

namespace {}  // namespace

// Each row feeds one move word to MoveToString. A king step of two files becomes castling text,
// with the g-file giving O-O and the c-file O-O-O, while e1 to f1 stays Kf1. Code 4 also prints as
// castling: the two rows ending on the h-file give O-O and the one ending on the a-file gives
// O-O-O.
TEST(Move, ReportNotation) {
    const struct {
        Move move;
        const char* text;
    } cases[] = {
        {NO_MOVE, "<HT>"},
        {makeMoveWord(3, sq("e1"), sq("g1")), "O-O"},
        {makeMoveWord(3, sq("e8"), sq("c8")), "O-O-O"},
        {makeMoveWord(3, sq("e8"), sq("g8")), "O-O"},
        {makeMoveWord(3, sq("e1"), sq("f2"), 1), "Kxf2"},
        {makeMoveWord(3, sq("e1"), sq("f1")), "Kf1"},
        {makeMoveWord(1, sq("g7"), sq("h8"), 6, 2), "gxh8=N"},
        {makeMoveWord(1, sq("e7"), sq("e8"), 0, 7), "e8=Q"},
        {makeMoveWord(1, sq("b2"), sq("a1"), 6, 5), "bxa1=B"},
        {makeMoveWord(1, sq("a7"), sq("a8"), 0, 6), "a8=R"},
        {makeMoveWord(2, sq("g1"), sq("f3")), "Nf3"},
        {makeMoveWord(1, sq("e4"), sq("d5"), 1), "exd5"},
        {makeMoveWord(1, sq("e5"), sq("d6"), 1), "exd6"},  // en passant looks like any pawn capture
        {makeMoveWord(1, sq("e2"), sq("e4")), "e4"},
        {makeMoveWord(2, sq("f3"), sq("e5"), 1), "Nxe5"},
        {makeMoveWord(5, sq("c1"), sq("h6"), 7), "Bxh6"},
        {makeMoveWord(6, sq("a1"), sq("a8"), 6), "Rxa8"},
        {makeMoveWord(7, sq("d1"), sq("h5")), "Qh5"},
        {makeMoveWord(4, sq("b1"), sq("h1")), "O-O"},
        {makeMoveWord(4, sq("g8"), sq("h8")), "O-O"},
        {makeMoveWord(4, sq("b8"), sq("a8")), "O-O-O"},
        {makeMoveWord(0, sq("a8"), sq("a8")), "?a8"},
    };
    for (const auto& c : cases) EXPECT_EQ(MoveToString(c.move), c.text) << c.text;
}

// The sign of the piece code is ignored, so 2 and -2 both give N. A pawn has no letter unless the
// last argument is true, and then it gives the file of the square, so h2 yields h. A knight keeps
// its N either way. Code 4 gives a question mark here, so its castling text in whole moves does
// not come from this letter.
TEST(Move, PieceLetters) {
    const struct {
        short piece;
        const char* letter;
    } cases[] = {{2, "N"},  {-2, "N"}, {5, "B"},  {-5, "B"}, {6, "R"}, {-6, "R"}, {7, "Q"},
                 {-7, "Q"}, {3, "K"},  {-3, "K"}, {0, "?"},  {4, "?"}, {-4, "?"}, {8, "?"}};
    for (const auto& c : cases) EXPECT_EQ(piece_to_notation_string(c.piece, 0, false), c.letter) << c.piece;
    EXPECT_EQ(piece_to_notation_string(1, sq("e4"), false), "");
    EXPECT_EQ(piece_to_notation_string(-1, sq("e4"), true), "e");
    EXPECT_EQ(piece_to_notation_string(1, sq("h2"), true), "h");
    EXPECT_EQ(piece_to_notation_string(2, sq("h2"), true), "N");
}

// MoveIsLegal compares the word with the men on the board and the side to move. The types in a
// word carry no colour, so the side to move decides which sign is expected: code 1 on e5 fits
// White's pawn here, and the same code on d5 fails because that pawn is Black's.
TEST(Move, FitTest) {
    std::unique_ptr<ChessBoard> w = loadBoard("4k3/8/8/3pP3/8/8/8/4K2R w K d6 0 1");
    EXPECT_TRUE(MoveIsLegal(w.get(), makeMoveWord(1, sq("e5"), sq("e6"))));
    EXPECT_TRUE(MoveIsLegal(w.get(), makeMoveWord(6, sq("h1"), sq("h8"))));      // geometry is not checked
    EXPECT_FALSE(MoveIsLegal(w.get(), makeMoveWord(1, sq("e4"), sq("e5"))));     // from-square empty
    EXPECT_TRUE(MoveIsLegal(w.get(), makeMoveWord(1, sq("e5"), sq("d6"), 1)));   // en passant onto the empty square
    EXPECT_FALSE(MoveIsLegal(w.get(), makeMoveWord(1, sq("e5"), sq("f6"), 1)));  // no pawn to take there
    EXPECT_FALSE(MoveIsLegal(w.get(), makeMoveWord(2, sq("e5"), sq("e6"))));     // another man on the square
    EXPECT_TRUE(MoveIsLegal(w.get(), makeMoveWord(0, sq("a3"), sq("b3"))));      // nothing recorded, nothing there
    EXPECT_FALSE(MoveIsLegal(w.get(), makeMoveWord(1, sq("d5"), sq("d4"))));     // the other side's man

    // The same men with Black to move and no en passant square turn the expected signs round.
    std::unique_ptr<ChessBoard> b = loadBoard("4k3/8/8/3pP3/8/8/8/4K2R b K - 0 1");
    EXPECT_TRUE(MoveIsLegal(b.get(), makeMoveWord(1, sq("d5"), sq("d4"))));
    EXPECT_TRUE(MoveIsLegal(b.get(), makeMoveWord(3, sq("e8"), sq("e7"))));
    EXPECT_FALSE(MoveIsLegal(b.get(), makeMoveWord(1, sq("e5"), sq("e4"))));
    EXPECT_FALSE(MoveIsLegal(b.get(), makeMoveWord(3, sq("e8"), sq("e5"), 0)));  // square not empty
    EXPECT_FALSE(MoveIsLegal(b.get(), makeMoveWord(3, sq("e8"), sq("e5"), 3)));  // wrong man recorded
    // The king could not reach e5 from e8 in one step, yet the word passes because the king is on
    // e8 and a pawn, type 1, is on e5.
    EXPECT_TRUE(MoveIsLegal(b.get(), makeMoveWord(3, sq("e8"), sq("e5"), 1)));
}

// A target counts as a capture if it is occupied, whatever the colours, or if a pawn goes to the
// en passant square. The knight on d6 fails because that square is empty and only pawns take en
// passant.
TEST(Move, CaptureTest) {
    std::unique_ptr<ChessBoard> w = loadBoard("4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1");
    EXPECT_TRUE(isCapture(w.get(), WHITE_KNIGHT, sq("d5")));
    EXPECT_TRUE(isCapture(w.get(), WHITE_KNIGHT, sq("e5")));  // any man on the square
    EXPECT_TRUE(isCapture(w.get(), WHITE_PAWN, sq("d6")));
    EXPECT_TRUE(isCapture(w.get(), BLACK_PAWN, sq("d6")));
    EXPECT_FALSE(isCapture(w.get(), WHITE_KNIGHT, sq("d6")));
    EXPECT_FALSE(isCapture(w.get(), WHITE_PAWN, sq("e6")));
}
