// The position record: FEN reading and writing, the hash key, attacks and
// check flags, copying, and the consistency checks.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "fixtures.h"
#include "board.h"
#include "commonboards.h"
#include "e2e.h"

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace {

// Every empty square as its own "1", and the two clocks as the loader leaves them.
std::string expandedFen(const std::string& fen) {
    std::string placement = fen.substr(0, fen.find(' ')), out;
    for (char c : placement) {
        // A digit becomes that many ones: "4P3" turns into "1111P111". Letters and slashes pass
        // through as they are.
        if (c >= '1' && c <= '8') out += std::string(c - '0', '1');
        else out += c;
    }
    std::string rest = fen.substr(fen.find(' ') + 1);
    // Each find starts one past the previous space, so this is the space after the en passant
    // field. In "w KQkq - 12 40" the spaces are at 1, 6 and 8, and substr(0, 8) keeps "w KQkq -".
    // With no clocks the search gives npos and the whole rest is kept.
    size_t third = rest.find(' ', rest.find(' ', rest.find(' ') + 1) + 1);
    return out + " " + rest.substr(0, third) + " 0 1";
}

}  // namespace

// Pins the square numbering that the other tests rely on: bit 0 is a8, bit 7 is h8 and bit 63 is
// h1, so an offset is 8 * (8 - rank) + file with file a as 0. White's pawns on rank 2 therefore
// fill bits 48 to 55, and Black's men sit in the low bits.
TEST(Board, InitialPosition) {
    std::unique_ptr<ChessBoard> b = loadBoard(START_POSITION);
    EXPECT_EQ(b->whitePawns, 0x00FF000000000000ULL);
    EXPECT_EQ(b->blackPawns, 0x000000000000FF00ULL);
    EXPECT_EQ(b->whiteKnights, squares({"b1", "g1"}));
    EXPECT_EQ(b->whiteBishops, squares({"c1", "f1"}));
    EXPECT_EQ(b->whiteRooks, squares({"a1", "h1"}));
    EXPECT_EQ(b->whiteQueens, squares({"d1"}));
    EXPECT_EQ(b->whiteKing, squares({"e1"}));
    EXPECT_EQ(b->blackKnights, squares({"b8", "g8"}));
    EXPECT_EQ(b->blackBishops, squares({"c8", "f8"}));
    EXPECT_EQ(b->blackRooks, squares({"a8", "h8"}));
    EXPECT_EQ(b->blackQueens, squares({"d8"}));
    EXPECT_EQ(b->blackKing, squares({"e8"}));
    EXPECT_EQ(b->whitePieces, 0xFFFF000000000000ULL);
    EXPECT_EQ(b->blackPieces, 0x000000000000FFFFULL);
    EXPECT_EQ(b->occupied, 0xFFFF00000000FFFFULL);
    // e1 is row 7 from the top, file 4: 7 * 8 + 4 = 60. e8 is row 0, which leaves 4.
    EXPECT_EQ(b->whiteKingOffset, 60);
    EXPECT_EQ(b->blackKingOffset, 4);
    EXPECT_FALSE(b->whiteInCheck);
    EXPECT_FALSE(b->blackInCheck);
    EXPECT_TRUE(b->whiteToMove);
    EXPECT_TRUE(b->whiteCanCastleKingside && b->whiteCanCastleQueenside);
    EXPECT_TRUE(b->blackCanCastleKingside && b->blackCanCastleQueenside);
    // -1 stands for no en passant square; 0 could not, since it is the offset of a8.
    EXPECT_EQ(b->enPassantOffset, -1);
    EXPECT_EQ(b->moveIndex, 0);
    EXPECT_EQ(b->gamePhase, 1);
    EXPECT_EQ(b->halfMoveClock, 0);
    EXPECT_EQ(b->fullMoveNumber, 1);
    // Loading also records the key in the first history slot, so the starting position itself is
    // part of the key history.
    EXPECT_EQ(b->zobristKeyHistory[0], b->zobristHashKey);
    EXPECT_EQ(b->zobristHashKey, keyFromScratch(b.get()));
    EXPECT_TRUE(internalConsistencyCheck(b.get(), nullptr));
}

// Writes each position and loads the result again, so an error in either direction shows up as a
// text difference or an unequal board. The same loop checks the redundant parts of the record,
// namely key, occupancies and check flags, against values worked out separately.
TEST(Board, FenRoundTripsAndKeyFromScratch) {
    std::vector<std::string> fens = perftFens();
    // Pins the size of the fixture list, so that a list that comes back short or empty fails here
    // instead of letting the loop below pass with little or nothing tested.
    ASSERT_EQ(fens.size(), 125u);
    // An empty board loads without complaint: the loader does not ask for kings. Whether a
    // position can be played is a separate question, put to unplayablePositionFault.
    fens.push_back("8/8/8/8/8/8/8/8 w - - 0 1");
    // One right for each side, and clocks that are not 0 and 1. The written text must still end in
    // "0 1", because the loader does not take over the counters.
    fens.push_back("r3k3/8/8/8/8/8/8/4K2R b Kq - 12 40");
    for (const std::string& fen : fens) {
        std::unique_ptr<ChessBoard> b = loadBoard(fen);
        std::string written = boardToFEN(b.get());
        EXPECT_EQ(written, expandedFen(fen)) << fen;
        // The written text has its empty squares as single ones, so this also shows that the
        // loader takes runs split into several digits.
        std::unique_ptr<ChessBoard> again = loadBoard(written);
        EXPECT_TRUE(boardsEqual(b.get(), again.get())) << fen;
        EXPECT_EQ(b->zobristHashKey, keyFromScratch(b.get())) << fen;
        EXPECT_EQ(b->zobristKeyHistory[0], b->zobristHashKey);
        EXPECT_TRUE(internalConsistencyCheck(b.get(), nullptr));
        // Derived views agree with the mailbox.
        u64 white = 0, black = 0;
        // The sign of a mailbox code gives the colour: positive is White, negative is Black and 0
        // is empty. Rebuilding both colours from the mailbox catches a bitboard that was not
        // updated along with it.
        for (int s = 0; s < 64; s++) {
            if (b->boardContents[s] > 0) white |= MASK[s];
            if (b->boardContents[s] < 0) black |= MASK[s];
        }
        EXPECT_EQ(b->whitePieces, white) << fen;
        EXPECT_EQ(b->blackPieces, black) << fen;
        EXPECT_EQ(b->occupied, white | black) << fen;
        // The stored flags are compared with a direct computation for both kings, not just for the
        // side to move, since a loaded position may have either one in check.
        EXPECT_EQ(b->whiteInCheck, isKingInCheckImpl(b.get(), WHITE_KING)) << fen;
        EXPECT_EQ(b->blackInCheck, isKingInCheckImpl(b.get(), BLACK_KING)) << fen;
    }
}

// Shows which fields take part in the key of a freshly loaded board. The side to move does; the en
// passant square and the castling rights do not.
TEST(Board, SideAndCastlingTermsOfTheKey) {
    std::unique_ptr<ChessBoard> white = loadBoard("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 1");
    std::unique_ptr<ChessBoard> black = loadBoard("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");
    EXPECT_FALSE(black->whiteToMove);
    EXPECT_EQ(black->enPassantOffset, 44);
    // The boards differ in the side to move and in the en passant square, 44 against none. The
    // keys differ by the side term alone, so the en passant square adds nothing to the key.
    EXPECT_EQ(white->zobristHashKey ^ black->zobristHashKey, zobristWhiteToMove);

    std::unique_ptr<ChessBoard> none = loadBoard("r3k2r/8/8/8/8/8/8/R3K2R w - - 0 1");
    std::unique_ptr<ChessBoard> all = loadBoard("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
    // One right for each side, on opposite wings, so that flags swapped between sides or wings
    // would fail the checks below.
    std::unique_ptr<ChessBoard> some = loadBoard("r3k2r/8/8/8/8/8/8/R3K2R w Qk - 0 1");
    // Three different sets of rights load with the same key. The castling terms come in only
    // through the setters, which the next test covers.
    EXPECT_EQ(none->zobristHashKey, all->zobristHashKey);
    EXPECT_EQ(none->zobristHashKey, some->zobristHashKey);
    EXPECT_FALSE(none->whiteCanCastleKingside || none->whiteCanCastleQueenside || none->blackCanCastleKingside ||
                 none->blackCanCastleQueenside);
    EXPECT_TRUE(all->whiteCanCastleKingside && all->whiteCanCastleQueenside && all->blackCanCastleKingside &&
                all->blackCanCastleQueenside);
    EXPECT_TRUE(!some->whiteCanCastleKingside && some->whiteCanCastleQueenside && some->blackCanCastleKingside &&
                !some->blackCanCastleQueenside);
}

// The key is changed by XOR, so applying a term twice cancels it. A setter must therefore compare
// the new value with the old one first; toggling on every call would leave a wrong key after a
// call that changes nothing.
TEST(Board, CastlingSettersToggleTheirKeyOnlyOnChange) {
    std::unique_ptr<ChessBoard> b = loadBoard(START_POSITION);
    const u64 start = b->zobristHashKey;
    // Each row ties a setter to the flag it must write and to its key term. The term is held by
    // address and read only when it is compared.
    const struct {
        void (*set)(ChessBoard*, bool);
        bool ChessBoard::*flag;
        u64* key;
    } setters[] = {{setWhiteCanCastleKingside, &ChessBoard::whiteCanCastleKingside, &zobristWhiteCanCastleKingside},
                   {setWhiteCanCastleQueenside, &ChessBoard::whiteCanCastleQueenside, &zobristWhiteCanCastleQueenside},
                   {setBlackCanCastleKingside, &ChessBoard::blackCanCastleKingside, &zobristBlackCanCastleKingside},
                   {setBlackCanCastleQueenside, &ChessBoard::blackCanCastleQueenside, &zobristBlackCanCastleQueenside}};
    for (const auto& s : setters) {
        s.set(b.get(), true);  // already set: nothing changes
        EXPECT_EQ(b->zobristHashKey, start);
        s.set(b.get(), false);
        EXPECT_FALSE(b.get()->*s.flag);
        EXPECT_EQ(b->zobristHashKey, start ^ *s.key);
        // A repeated false must leave the term as it is. A second toggle would bring the key back
        // to start although the right is gone.
        s.set(b.get(), false);
        EXPECT_EQ(b->zobristHashKey, start ^ *s.key);
        // Giving the right back restores the starting key exactly, which also leaves the board as
        // the next row expects it.
        s.set(b.get(), true);
        EXPECT_TRUE(b.get()->*s.flag);
        EXPECT_EQ(b->zobristHashKey, start);
    }
}

// Follows one empty square through placing, replacing and clearing a man. The key must change by
// the terms of the men that leave and arrive, with nothing left over at the end.
TEST(Board, SetBoardContentsKeepsTheKey) {
    std::unique_ptr<ChessBoard> b = loadBoard(START_POSITION);
    u64 start = b->zobristHashKey;
    set_board_contents(b.get(), sq("e4"), WHITE_QUEEN);
    // zobristArray is indexed by piece row and then by square. Row 4 is the white queen, as the
    // codes table below shows: its entry 4 is code 7.
    EXPECT_EQ(b->zobristHashKey, start ^ zobristArray[4][sq("e4")]);
    set_board_contents(b.get(), sq("e4"), BLACK_KNIGHT);  // replaces the queen
    // The queen's term must have gone as well as the knight's come in. Were the old man not taken
    // out first, the key would still hold row 4 along with row 7.
    EXPECT_EQ(b->zobristHashKey, start ^ zobristArray[7][sq("e4")]);
    set_board_contents(b.get(), sq("e4"), EMPTY);
    EXPECT_EQ(b->zobristHashKey, start);
    EXPECT_EQ(b->boardContents[sq("e4")], EMPTY);
    // Listed in row order: the six white codes fill rows 0 to 5 and their negatives rows 6 to 11.
    // The codes are not consecutive, so a row cannot be had from a code by simple arithmetic.
    const short codes[] = {1, 2, 5, 6, 7, 3, -1, -2, -5, -6, -7, -3};
    for (int row = 0; row < 12; row++) EXPECT_EQ(getZobristOffsetForContents(codes[row]), row);
    // Codes that belong to no man give -1, the empty square included. Since -1 is no valid row, a
    // caller has to rule it out before indexing zobristArray.
    for (short code : {0, 4, -4, 8}) EXPECT_EQ(getZobristOffsetForContents(code), -1);
}

TEST(Board, TextForms) {
    std::unique_ptr<ChessBoard> b = loadBoard("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 12 40");
    // The text says 12 and 40, yet the board starts at 0 and 1: the loader reads past the counters
    // without storing them.
    EXPECT_EQ(b->halfMoveClock, 0);
    EXPECT_EQ(b->fullMoveNumber, 1);
    // The dump is eight ranks from the eighth down with dots for empty squares, a blank line, the
    // FEN, and then the key and phase with no newline at the end.
    EXPECT_EQ(board_to_string(b.get()),
              "rnbqkbnr\npppppppp\n........\n........\n........\n........\nPPPPPPPP\nRNBQKBNR\n\n"
              "rnbqkbnr/pppppppp/11111111/11111111/11111111/11111111/PPPPPPPP/RNBQKBNR w KQkq - 0 1\n"
              "hash key: " +
                  std::to_string(b->zobristHashKey) + " phase: 1");

    std::unique_ptr<ChessBoard> ep = loadBoard("4k3/8/8/3Pp3/8/8/8/4K3 w - e6 0 1");
    std::string fen = boardToFEN(ep.get());
    // Everything from the first space on, so only the fields after the placement are compared; the
    // en passant offset must be turned back into the name e6.
    EXPECT_EQ(fen.substr(fen.find(' ')), " w - e6 0 1");
}

// A rejected text must return false and print exactly one message. Comparing the whole captured
// text also proves that the loader stops at the first error rather than adding further ones.
TEST(Board, LoaderErrorsAreReportedOnStandardError) {
    // Where several faults meet, the expected message fixes which one is reported. After "7p" the
    // rank is full, so "7p9" is too wide, while a 9 at the start of a rank is no count. Ranks are
    // named as on the board: the second group of the placement is rank 7.
    const struct {
        const char* fen;
        const char* message;
    } cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNx w KQkq - 0 1",
         "error in FEN notation!  couldn't figure out piece for x\n"},
        {"rnbqkbnrr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "error in FEN notation!  column too wide -- 8\n"},
        {"8/8/8/8/8/8/8/7pp w - - 0 1", "error in FEN notation!  column too wide -- 16\n"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq - 0 1", "error in FEN -- couldn't determine whose turn\n"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR wKQkq - 0 1", "error in FEN -- no whitespace after whose turn\n"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b- - 0 1", "error in FEN -- no whitespace after whose turn\n"},
        // Texts that end too early or describe more than the board.
        {"", "error in FEN -- the text ends before its en passant field\n"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR", "error in FEN -- the text ends before its en passant field\n"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR ", "error in FEN -- the text ends before its en passant field\n"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w",
         "error in FEN -- the text ends before its en passant field\n"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq",
         "error in FEN -- the text ends before its en passant field\n"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq ",
         "error in FEN -- the text ends before its en passant field\n"},
        {"8/8/8/8/8/8/8/8/8 w - - 0 1", "error in FEN notation!  more than eight ranks\n"},
        {"8/8/8/8/8/8/8/8/ w - - 0 1", "error in FEN notation!  more than eight ranks\n"},
        {"8/8/8/8/8/8/8/8/8/8/8/8/8/8/8/8/8/8/8/8/8/8/8/8/8/8/8/8/8/8/8/8/8/8/8/8/8/8/8/8/8/8/8/8/8/8/8/8/8/8/8/8 w - "
         "- 0 1",
         "error in FEN notation!  more than eight ranks\n"},
        {"8/8/8/8/8/8/8/9 w - - 0 1", "error in FEN notation!  9 is no count of empty squares\n"},
        {"8/8/8/8/8/8/8/p8 w - - 0 1", "error in FEN notation!  more than eight squares in the last rank\n"},
        {"8/8/8/8/8/8/8/7p9 w - - 0 1", "error in FEN notation!  column too wide -- 16\n"},
        // Exactly eight ranks of exactly eight squares, runs written 1 to 8.
        {"4k3/8/8/8/8/8/4K3 w - - 0 1", "error in FEN notation!  fewer than eight ranks\n"},
        {"4k3/8/8/8/8/8/8/4K2 w - - 0 1", "error in FEN notation!  rank 1 has fewer than eight squares\n"},
        {"4k3/7/8/8/8/8/8/4K3 w - - 0 1", "error in FEN notation!  rank 7 has fewer than eight squares\n"},
        {"4k3/43/8/8/8/8/8/4K3 w - - 0 1", "error in FEN notation!  rank 7 has fewer than eight squares\n"},
        {"4k3/9/8/8/8/8/8/4K3 w - - 0 1", "error in FEN notation!  9 is no count of empty squares\n"},
        {"4k3/08/8/8/8/8/8/4K3 w - - 0 1", "error in FEN notation!  0 is no count of empty squares\n"},
        {"4k3/8/45/8/8/8/8/4K3 w - - 0 1", "error in FEN notation!  column too wide -- 7\n"},
        {"4k3/8/8/8/8/8/8/4K2R w Kx - 0 1", "error in FEN -- castling field Kx is not - or letters of KQkq\n"},
        {"4k3/8/8/8/8/8/8/4K2R w KK - 0 1", "error in FEN -- castling field KK is not - or letters of KQkq\n"},
        {"4k3/8/8/8/8/8/8/4K2R w -K - 0 1", "error in FEN -- castling field -K is not - or letters of KQkq\n"},
        {"4k3/8/8/8/8/8/8/4K3 w - - -1 1", "error in FEN -- half-move clock -1 is not a non-negative number\n"},
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 x", "error in FEN -- move number x is not a non-negative number\n"},
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1 2", "error in FEN -- unexpected text after the move number: 2\n"},
    };
    for (const auto& c : cases) {
        // Each row gets a new board, so whatever a failed load leaves behind cannot affect the
        // next one.
        std::unique_ptr<ChessBoard> b = newChessBoard();
        // The test framework allows one capture of standard error at a time, so each capture has
        // to be fetched before the next begins.
        CaptureStderr();
        bool ok = loadBoardFromFEN(b.get(), c.fen);
        std::string err = GetCapturedStderr();
        EXPECT_FALSE(ok) << c.fen;
        EXPECT_EQ(err, c.message) << c.fen;
    }
}

// An en passant square is kept only where a pawn of the side not to move can
// just have passed it; anything else is dropped with one notice.
TEST(Board, EnPassantFieldIsKeptOnlyWhereAPawnCanBeTaken) {
    // For White to move on e6 (20), a black pawn must stand on e5 (28), and both e6 and e7 (12)
    // must be empty. For Black on e3 (44) it is a white pawn on e4 (36) with e2 (52) empty. No
    // capturing pawn is needed: the first row keeps e3 although no black pawn is near it.
    const struct {
        const char* fen;
        short expected;  // -1: dropped with a notice
    } cases[] = {
        {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", 44},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq e3 0 1", -1},  // no pawn in front
        {"4k3/8/8/3Pp3/8/8/8/4K3 w - e6 0 1", 20},
        {"8/8/8/2k5/2pP4/8/B7/4K3 b - d3 0 3", 43},
        {"4k3/8/8/8/8/8/8/4K3 w - e6 0 1", -1},
        {"4k3/4p3/8/4p3/8/8/8/4K3 w - e6 0 1", -1},                         // the square the pawn came from is taken
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq e3 0 1", -1},  // wrong rank for the side
        {"4k3/8/8/3Pp3/8/8/8/4K3 b - e6 0 1", -1},
        {"4k3/8/4n3/3Pp3/8/8/8/4K3 w - e6 0 1", -1},  // square occupied
        {"4k3/8/8/3PP3/8/8/8/4K3 w - e6 0 1", -1},    // own pawn beyond
        {"4k3/8/8/3Pn3/8/8/8/4K3 w - e6 0 1", -1},    // a knight beyond
        {"4k3/8/8/8/4P3/8/8/4K3 b - e3 0 1", 44},
        {"4k3/8/8/8/4p3/8/8/4K3 b - e3 0 1", -1},
        {"4k3/8/8/8/8/8/8/4K3 w - z6 0 1", -1},
        {"4k3/8/8/8/8/8/8/4K3 w - e 0 1", -1},
        {"4k3/8/8/8/8/8/8/4K3 w - e", -1},
        {"4k3/8/8/8/8/8/8/4K3 w - e9 0 1", -1},
        {"4k3/8/8/8/8/8/8/4K3 w - e66 0 1", -1},
    };
    for (const auto& c : cases) {
        std::unique_ptr<ChessBoard> b = newChessBoard();
        CaptureStderr();
        bool ok = loadBoardFromFEN(b.get(), c.fen);
        std::string err = GetCapturedStderr();
        // A bad en passant field is not an error. The rest of the position loads and only the
        // square is lost.
        EXPECT_TRUE(ok) << c.fen;
        EXPECT_EQ(b->enPassantOffset, c.expected) << c.fen;
        // Every row that expects -1 names some square, since the notice is then required. A row
        // with a plain "-" would not fit this branch.
        if (c.expected == -1) {
            std::istringstream fields(c.fen);
            std::string field;
            // Reads placement, side, castling and then en passant, so the notice must quote the
            // field just as written, "e66" and "z6" included. It also works for the row that ends
            // right after the field.
            for (int k = 0; k < 4; k++) fields >> field;
            EXPECT_EQ(err, "FEN en passant field " + field + " names no square a pawn can be taken on; ignored\n")
                << c.fen;
        } else {
            EXPECT_EQ(err, "") << c.fen;
        }
    }
}

// Counters are optional; a castling right is kept only with the king at home
// and the rook in its corner.
TEST(Board, CastlingRightsNeedKingAndRookAtHome) {
    // kept is the castling field as boardToFEN writes it, which is in KQkq order whatever the
    // input order: "qkQK" without its k comes back as "KQq". Each dropped right has its own
    // notice, and these too follow the fixed order.
    const struct {
        const char* fen;
        const char* kept;
        const char* notices;
    } cases[] = {
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "KQkq", ""},
        {"4k3/8/8/8/8/8/8/3K3R w K - 0 1", "-",
         "FEN castling right K needs the king on e1 and the rook on h1; dropped\n"},
        {"rk5r/4q2b/8/7N/8/6B1/3B3Q/2K5 b kq - 0 1", "-",
         "FEN castling right k needs the king on e8 and the rook on h8; dropped\n"
         "FEN castling right q needs the king on e8 and the rook on a8; dropped\n"},
        {"r3k1r1/8/8/8/8/8/8/R3K2R w qkQK - 0 1", "KQq",
         "FEN castling right k needs the king on e8 and the rook on h8; dropped\n"},
    };
    for (const auto& c : cases) {
        std::unique_ptr<ChessBoard> b = newChessBoard();
        CaptureStderr();
        bool ok = loadBoardFromFEN(b.get(), c.fen);
        std::string err = GetCapturedStderr();
        ASSERT_TRUE(ok) << c.fen;
        std::istringstream fields(boardToFEN(b.get()));
        std::string field;
        // The third field of the written text is the castling field.
        for (int k = 0; k < 3; k++) fields >> field;
        EXPECT_EQ(field, c.kept) << c.fen;
        EXPECT_EQ(err, c.notices) << c.fen;
    }
}

// Every row loads; it is unplayablePositionFault that tells a position fit for play from one that
// merely fits the board. It gives null for a playable position and otherwise a single reason.
TEST(Board, PlayablePositionsOnly) {
    // Men beyond one queen and two each of rooks, bishops and knights count as promoted, summed
    // over the kinds. With seven pawns one is allowed: NNN has one extra and passes, while NNN
    // with three bishops has two and fails. Nine queens pass because White has no pawns left, so
    // eight are missing.
    const struct {
        const char* fen;
        const char* fault;  // null: playable
    } cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", nullptr},
        {"R6R/3Q4/1Q4Q1/4Q3/2Q4Q/Q4Q2/pp1Q4/kBNN1KB1 w - - 0 1", nullptr},  // nine queens, 218 moves
        {"r3k3/8/8/8/8/8/8/8 w - - 0 1", "White has not exactly one king"},
        {"4k3/8/8/8/8/8/8/3KK3 w - - 0 1", "White has not exactly one king"},
        {"8/8/8/8/8/8/8/4K3 w - - 0 1", "Black has not exactly one king"},
        {"4k3/8/8/8/1b6/8/8/4K2R b K - 0 1", "the side not to move is in check"},
        {"QQQQQK1k/Q4QRB/Q6Q/Q6Q/Q6Q/Q6Q/Q6Q/BQQQQQQQ w - - 0 1", "White has more than 16 men"},
        {"4k3/pppppppp/p7/8/8/8/8/4K3 w - - 0 1", "Black has more than 8 pawns"},
        {"4k3/8/8/8/8/8/PPPPPPP1/QQQ1K3 w - - 0 1", "White has more promoted men than missing pawns"},
        {"4k3/8/8/8/8/8/PPPPPPP1/NNN1K3 w - - 0 1", nullptr},
        {"4k3/8/8/8/8/8/PPPPPPP1/NNNBKBB1 w - - 0 1", "White has more promoted men than missing pawns"},
        {"4kP2/8/8/8/8/8/8/4K3 b - - 0 1", "a pawn stands on the first or last rank"},
        {"4k3/8/8/8/8/8/8/p3K3 w - - 0 1", "a pawn stands on the first or last rank"},
    };
    for (const auto& c : cases) {
        std::unique_ptr<ChessBoard> b = newChessBoard();
        CaptureStderr();
        bool loaded = loadBoardFromFEN(b.get(), c.fen);
        // Fetched only to end the capture and keep any loader notices out of the test output; the
        // text itself is not checked here.
        GetCapturedStderr();
        ASSERT_TRUE(loaded) << c.fen;
        const char* fault = unplayablePositionFault(b.get());
        // A null fault is shown as "playable", since a std::string must not be built from null.
        // Turning both sides into strings compares the text rather than the pointers.
        EXPECT_EQ(std::string(fault ? fault : "playable"), std::string(c.fault ? c.fault : "playable")) << c.fen;
    }
}

TEST(Board, AttackSetsOnAnEmptyBoard) {
    std::unique_ptr<ChessBoard> b = newChessBoard();  // all occupancies 0
    // File a joined with rank 1, less a1 itself (bit 56): 14 squares. A man's own square is not
    // part of its attack set.
    EXPECT_EQ(get_rook_attack_board(b.get(), sq("a1")), (0x0101010101010101ULL | 0xFF00000000000000ULL) & ~MASK[56]);
    // From d4 the diagonals run 4 squares to h8 and 3 each to a7, g1 and a1, 13 in all.
    EXPECT_EQ(NumOnes(get_bishop_attack_board(b.get(), sq("d4"))), 13);
    // In the corner a queen has the rook's 14 squares and one diagonal of 7.
    EXPECT_EQ(NumOnes(get_queen_attack_board(b.get(), sq("a8"))), 21);
}

// The square of the first man in the way belongs to the attack set whether he is friend or foe,
// and nothing behind him does. A move generator must therefore take out its own side's men
// separately.
TEST(Board, AttacksStopAtTheFirstManOfEitherColour) {
    for (const char* fen : {"8/8/8/8/p7/8/8/R1n5 w - - 0 1", "8/8/8/8/P7/8/8/R1N5 w - - 0 1"}) {
        std::unique_ptr<ChessBoard> b = loadBoard(fen);
        EXPECT_EQ(get_rook_attack_board(b.get(), sq("a1")), squares({"a2", "a3", "a4", "b1", "c1"})) << fen;
    }
}

TEST(Board, AttackersOfASquare) {
    std::unique_ptr<ChessBoard> b = loadBoard(START_POSITION);
    // Pawns e2 and g2 and the knight on g1 reach f3. The queen on d1 looks along the same diagonal
    // but is blocked by the pawn on e2.
    EXPECT_EQ(get_white_attacksto_bitboard(b.get(), sq("f3")), squares({"e2", "g2", "g1"}));
    EXPECT_EQ(get_black_attacksto_bitboard(b.get(), sq("f3")), 0u);
    EXPECT_EQ(get_attacksto_bitboard(b.get(), sq("e4")), 0u);
    EXPECT_EQ(get_attacksto_bitboard(b.get(), sq("e5")), 0u);
    EXPECT_EQ(get_black_attacksto_bitboard(b.get(), sq("f6")), squares({"e7", "g7", "g8"}));

    // A pawn attacks diagonally forward and never straight ahead, and the direction depends on its
    // colour: e4 attacks d5 and f5, e5 attacks d4 and f4.
    std::unique_ptr<ChessBoard> p = loadBoard("4k3/8/8/4p3/4P3/8/8/4K3 w - - 0 1");
    EXPECT_TRUE(get_white_attacksto_bitboard(p.get(), sq("d5")) & MASK[sq("e4")]);
    EXPECT_TRUE(get_white_attacksto_bitboard(p.get(), sq("f5")) & MASK[sq("e4")]);
    EXPECT_FALSE(get_white_attacksto_bitboard(p.get(), sq("e5")) & MASK[sq("e4")]);
    EXPECT_TRUE(get_black_attacksto_bitboard(p.get(), sq("d4")) & MASK[sq("e5")]);
    EXPECT_TRUE(get_black_attacksto_bitboard(p.get(), sq("f4")) & MASK[sq("e5")]);

    // Every kind of attacker at once, of both colours; the man on the square itself is not included.
    std::unique_ptr<ChessBoard> m = loadBoard("k2r4/1bn5/4p3/2Kp3Q/4PN2/8/B7/3R4 w - - 0 1");
    // White has one attacker of each of the six kinds. The king on c5 counts too, though a black
    // knight and pawn guard d5: the sets show reach, not whether a capture would be legal.
    u64 white = squares({"e4", "f4", "a2", "d1", "h5", "c5"}), black = squares({"d8", "b7", "c7", "e6"});
    EXPECT_EQ(get_white_attacksto_bitboard(m.get(), sq("d5")), white);
    EXPECT_EQ(get_black_attacksto_bitboard(m.get(), sq("d5")), black);
    EXPECT_EQ(get_attacksto_bitboard(m.get(), sq("d5")), white | black);
    // Only the rook and the knight reach d3.
    EXPECT_EQ(get_white_attacksto_bitboard(m.get(), sq("d3")), squares({"d1", "f4"}));
}

TEST(Board, CheckFlags) {
    std::unique_ptr<ChessBoard> b = loadBoard("4k3/8/8/8/8/8/8/r3K3 w - - 0 1");
    EXPECT_TRUE(isKingInCheck(b.get(), WHITE_KING));
    EXPECT_TRUE(sideToMoveIsInCheck(b.get()));
    EXPECT_FALSE(isKingInCheck(b.get(), BLACK_KING));
    // The second argument is a piece code. Anything but a king's code gives false, even here where
    // White's king really is in check.
    EXPECT_FALSE(isKingInCheck(b.get(), 1));
    EXPECT_FALSE(isKingInCheck(b.get(), 0));
    // The load fills slot 0 of the check histories, just as it does for the key history.
    EXPECT_TRUE(b->whiteCheckHistory[0]);
    EXPECT_FALSE(b->blackCheckHistory[0]);

    // Kings on neighbouring squares attack each other, so both flags are set. No legal game gets
    // there, but the loader accepts it and the flags must still be right.
    std::unique_ptr<ChessBoard> kings = loadBoard("8/8/8/3kK3/8/8/8/8 b - - 0 1");
    EXPECT_TRUE(kings->whiteInCheck);
    EXPECT_TRUE(kings->blackInCheck);
    EXPECT_TRUE(sideToMoveIsInCheck(kings.get()));

    // Knight and pawn checks, and a check blocked by a man in between.
    EXPECT_TRUE(loadBoard("4k3/8/3N4/8/8/8/8/4K3 b - - 0 1")->blackInCheck);
    EXPECT_TRUE(loadBoard("4k3/8/8/8/8/8/3p4/4K3 w - - 0 1")->whiteInCheck);
    // The pawn on e2 stands straight in front of the king and gives no check; the one on d2 above
    // attacks e1 diagonally.
    EXPECT_FALSE(loadBoard("4k3/8/8/8/8/8/4p3/4K3 w - - 0 1")->whiteInCheck);
    EXPECT_FALSE(loadBoard("4k3/4p3/8/8/8/8/8/4R1K1 b - - 0 1")->blackInCheck);
    EXPECT_TRUE(loadBoard("4k3/8/8/8/B7/8/8/6K1 b - - 0 1")->blackInCheck);
}

// The arguments are piece code, from, to and, where given, the code of the captured man. Pawn
// moves and captures are not quiet, whichever man captures; castling, a king move of two squares,
// is.
TEST(Board, QuietPieceMoves) {
    EXPECT_FALSE(isNotPawnMoveOrCapture(makeMoveWord(1, sq("e2"), sq("e4"))));
    EXPECT_FALSE(isNotPawnMoveOrCapture(makeMoveWord(2, sq("f3"), sq("e5"), 1)));
    EXPECT_FALSE(isNotPawnMoveOrCapture(makeMoveWord(1, sq("e4"), sq("d5"), 7)));
    EXPECT_TRUE(isNotPawnMoveOrCapture(makeMoveWord(2, sq("g1"), sq("f3"))));
    EXPECT_TRUE(isNotPawnMoveOrCapture(makeMoveWord(3, sq("e1"), sq("g1"))));
}

// Copies over a board that already holds another position, so a field that copy_board skipped
// would keep its old value and be noticed.
TEST(Board, CopyBoardCopiesThePositionPart) {
    std::unique_ptr<ChessBoard> source = loadBoard("r3k2r/8/8/3pP3/8/8/8/R3K2R w Kq d6 0 1");
    // Set by hand, as is the move number below, because the loader leaves the number at 1 and a
    // copy could then match by chance.
    source->whiteHasCastled = true;
    source->fullMoveNumber = 17;
    std::unique_ptr<ChessBoard> copy = loadBoard(START_POSITION);
    EXPECT_TRUE(copy_board(copy.get(), source.get()));
    EXPECT_TRUE(boardsEqual(copy.get(), source.get()));
    EXPECT_EQ(copy->fullMoveNumber, 17);
    EXPECT_EQ(copy->enPassantOffset, sq("d6"));
    // This flag is not carried over, and boardsEqual does not look at it, so it needs its own
    // check.
    EXPECT_FALSE(copy->whiteHasCastled);
}

// Each row changes one field of the starting position and leaves everything derived from it alone,
// so only the comparison of that very field can notice. The rows fix which differences are
// reported, which are found silently and which are ignored.
TEST(Board, BoardsEqualReportsTheFirstDifference) {
    // An empty message with equal false means that the difference is found but nothing is printed,
    // so callers have to use the return value and not the output.
    const struct {
        std::function<void(ChessBoard*)> change;
        const char* message;
        bool equal;
    } cases[] = {
        {[](ChessBoard* b) { b->blackBishops ^= 1; }, "Black bishops not equal\n", false},
        {[](ChessBoard* b) { b->blackCanCastleKingside = false; }, "different black can castle kingside values\n",
         false},
        {[](ChessBoard* b) { b->blackCanCastleQueenside = false; }, "different black can castle queenside values\n",
         false},
        {[](ChessBoard* b) { b->blackKing = 0; }, "Black kings not equal\n", false},
        {[](ChessBoard* b) { b->blackKnights = 0; }, "black knights not equal\n", false},
        {[](ChessBoard* b) { b->blackPieces = 0; }, "black pieces not equal\n", false},
        {[](ChessBoard* b) { b->blackQueens = 0; }, "black queens not equal\n", false},
        {[](ChessBoard* b) { b->blackRooks = 0; }, "black rooks not equal\n", false},
        {[](ChessBoard* b) { b->boardContents[36] = WHITE_QUEEN; }, "board contents not equal at e4\n7 vs 0\n", false},
        {[](ChessBoard* b) { b->enPassantOffset = 44; }, "different en passant values\n", false},
        {[](ChessBoard* b) { b->fullMoveNumber = 2; }, "", false},
        {[](ChessBoard* b) { b->halfMoveClock = 3; }, "", false},
        {[](ChessBoard* b) { b->occupied = 0; }, "", false},
        {[](ChessBoard* b) { b->occupied45L = 0; }, "", false},
        {[](ChessBoard* b) { b->occupied45R = 0; }, "", false},
        {[](ChessBoard* b) { b->occupied90R = 0; }, "", false},
        {[](ChessBoard* b) { b->whiteBishops = 0; }, "", false},
        {[](ChessBoard* b) { b->whiteCanCastleKingside = false; }, "different white can castle kingside values\n",
         false},
        {[](ChessBoard* b) { b->whiteCanCastleQueenside = false; }, "different white can castle queenside values\n",
         false},
        {[](ChessBoard* b) { b->gamePhase = 2; }, "different game phases\n", false},
        {[](ChessBoard* b) { b->whiteKing = 0; }, "", false},
        {[](ChessBoard* b) { b->whiteKnights = 0; }, "", false},
        {[](ChessBoard* b) { b->whitePawns = 0; }, "white pawns not equal\n", false},
        {[](ChessBoard* b) { b->whitePieces = 0; }, "white pieces not equal\n", false},
        {[](ChessBoard* b) { b->whiteQueens = 0; }, "white queens not equal\n", false},
        {[](ChessBoard* b) { b->whiteRooks = 0; }, "white rooks not equal\n", false},
        {[](ChessBoard* b) { b->whiteToMove = false; }, "different white to move values\n", false},
        {[](ChessBoard* b) { b->whiteKingOffset = 0; }, "diff white king offsets\n", false},
        {[](ChessBoard* b) { b->blackKingOffset = 0; }, "diff black king offsets\n", false},
        {[](ChessBoard* b) { b->whiteInCheck = true; }, "diff white in check\n", false},
        {[](ChessBoard* b) { b->blackInCheck = true; }, "diff black in check\n", false},
        {[](ChessBoard* b) { b->zobristHashKey ^= 1; }, "different zobrist hash key\n", false},
        {[](ChessBoard* b) { b->whiteCheckHistory[5] = true; }, "white check history not equal\n", false},
        {[](ChessBoard* b) { b->blackCheckHistory[7] = true; }, "black check history not equal at 7\n", false},
        {[](ChessBoard* b) { b->moveIndex = 1; }, "different move index\n", false},
        // Not compared.
        {[](ChessBoard* b) { b->whiteHasCastled = true; }, "", true},
        {[](ChessBoard* b) { b->moveHistory[0] = 99; }, "", true},
        {[](ChessBoard* b) { b->zobristKeyHistory[3] = 99; }, "", true},
        {[](ChessBoard* b) { b->miscInfoHistory[0].enPassantOffset = 5; }, "", true},
        // The first difference in the order wins.
        {[](ChessBoard* b) {
             // Both rook boards differ, and Black's are compared before White's, so only the black
             // message may appear.
             b->whiteRooks = 0;
             b->blackRooks = 0;
         },
         "black rooks not equal\n", false},
    };
    std::unique_ptr<ChessBoard> reference = loadBoard(START_POSITION);
    EXPECT_TRUE(boardsEqual(reference.get(), reference.get()));
    for (const auto& c : cases) {
        std::unique_ptr<ChessBoard> b = loadBoard(START_POSITION);
        c.change(b.get());
        CaptureStderr();
        // The changed board comes first: in "7 vs 0" the 7 is its queen on e4 and the 0 is the
        // reference's empty square.
        bool equal = boardsEqual(b.get(), reference.get());
        std::string err = GetCapturedStderr();
        EXPECT_EQ(equal, c.equal) << c.message;
        EXPECT_EQ(err, c.message);
    }
    // Kept out of the table because the expected text contains both bitboards and has to be built
    // from the boards themselves. The change removes the pawn on a7, bit 8.
    std::unique_ptr<ChessBoard> b = loadBoard(START_POSITION);
    b->blackPawns ^= MASK[8];
    CaptureStderr();
    EXPECT_FALSE(boardsEqual(b.get(), reference.get()));
    EXPECT_EQ(GetCapturedStderr(), "black pawns not equal\n" + bitboard_to_string(b->blackPawns) + "\nvs\n" +
                                       bitboard_to_string(reference->blackPawns) + "\n");
}

// On a mismatch the check ends the process instead of returning false, so every row runs in a
// child process. The DeathTest ending of the suite name makes the framework run it before the
// ordinary suites.
TEST(BoardDeathTest, ConsistencyCheckStopsOnTheFirstMismatch) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");  // the logging library may have started threads
    // Each row breaks one field and leaves the others intact. The rotated maps keep square s at
    // bit rotate45L[s] and so on, and are tested both ways: 52 clears the bit of the man on e2,
    // and 36 sets one for the empty e4. The pattern for the black king stands for a bitboard of
    // eight rows of zeros, followed by the expected square.
    const struct {
        std::function<void(ChessBoard*)> change;
        const char* message;  // a regular expression
    } cases[] = {
        {[](ChessBoard* b) { b->whitePawns ^= MASK[52]; }, "error with white pawns"},
        {[](ChessBoard* b) { b->whiteKnights ^= MASK[57]; }, "error with white knights"},
        {[](ChessBoard* b) { b->whiteBishops ^= MASK[58]; }, "error with white bishops"},
        {[](ChessBoard* b) { b->whiteRooks ^= MASK[56]; }, "error with white rook"},
        {[](ChessBoard* b) { b->whiteQueens ^= MASK[59]; }, "error with white queens"},
        {[](ChessBoard* b) { b->whiteKing = 0; }, "error with white kings"},
        {[](ChessBoard* b) { b->whiteKingOffset = 61; }, "error with white kings"},
        {[](ChessBoard* b) { b->blackPawns ^= MASK[12]; }, "error with black pawns"},
        {[](ChessBoard* b) { b->blackKnights ^= MASK[1]; }, "error with black knights"},
        {[](ChessBoard* b) { b->blackBishops ^= MASK[2]; }, "error with black bishops"},
        {[](ChessBoard* b) { b->blackRooks ^= MASK[7]; }, "error with black rooks"},
        {[](ChessBoard* b) { b->blackQueens ^= MASK[3]; }, "error with black queens"},
        {[](ChessBoard* b) { b->blackKing = 0; }, "error with black kings -- \n0{8}\n(0{8}\n){7}\ne8"},
        {[](ChessBoard* b) { b->blackKingOffset = 5; }, "error with black king offset"},
        {[](ChessBoard* b) { b->occupied ^= MASK[52]; },
         "error with occupied -- e2 has 1, but is empty in the occupied map\nrnbqkbnr\n"},
        {[](ChessBoard* b) { b->boardContents[0] = EMPTY; }, "error with occupied at a8"},
        {[](ChessBoard* b) { b->occupied45L ^= MASK[rotate45L[52]]; }, "error with occupied45L"},
        {[](ChessBoard* b) { b->occupied45R ^= MASK[rotate45R[52]]; }, "error with occupied45R"},
        {[](ChessBoard* b) { b->occupied90R ^= MASK[rotate90R[52]]; }, "error with occupied90R"},
        {[](ChessBoard* b) { b->occupied45L ^= MASK[rotate45L[36]]; }, "error with occupied45L"},
        {[](ChessBoard* b) { b->occupied45R ^= MASK[rotate45R[36]]; }, "error with occupied45R"},
        {[](ChessBoard* b) { b->occupied90R ^= MASK[rotate90R[36]]; }, "error with occupied90R"},
    };
    for (const auto& c : cases) {
        std::unique_ptr<ChessBoard> b = loadBoard(START_POSITION);
        c.change(b.get());
        // The message need only occur somewhere in what the child writes to standard error. The
        // second board is optional, and null is allowed.
        EXPECT_DEATH(internalConsistencyCheck(b.get(), nullptr), c.message);
    }
    // The occupancy report also prints the second board when one is given.
    std::unique_ptr<ChessBoard> b = loadBoard(START_POSITION);
    std::unique_ptr<ChessBoard> other = loadBoard("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
    b->occupied ^= MASK[52];
    // The pattern matches the placement of the bare-kings board, so the text can only have come
    // from the second board; the first has "RNBQKBNR" as its last rank. This relies on the
    // occupancy branch, the one that prints boards.
    EXPECT_DEATH(internalConsistencyCheck(b.get(), other.get()), "/1111K111 w - - 0 1\nhash key: ");
}
