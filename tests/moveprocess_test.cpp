// Making and unmaking moves and null moves: every view of the position, the
// hash key and the histories, and the checks that guard them.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "fixtures.h"
#include "board.h"
#include "commonboards.h"
#include "e2e.h"
#include "move.h"
#include "movegen.h"
#include "moveprocess.h"

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace {

// A byte copy keeps the histories and saved positions along with the men, so a test can compare
// the whole record after an unmake. The caller owns the copy, and later moves on the source do not
// change its bytes.
std::unique_ptr<ChessBoard> snapshot(ChessBoard* board) {
    std::unique_ptr<ChessBoard> copy = newChessBoard();
    memcpy(static_cast<void*>(copy.get()), board, sizeof(ChessBoard));
    return copy;
}

// Everything the position record promises to bring back on unmake.
void expectRestored(ChessBoard* before, ChessBoard* after, const std::string& context) {
    // boardsEqual does not stand alone here: the castled flags and the histories are compared
    // separately below.
    EXPECT_TRUE(boardsEqual(before, after)) << context;  // the difference itself is on standard error
    EXPECT_EQ(before->whiteHasCastled, after->whiteHasCastled) << context;
    EXPECT_EQ(before->blackHasCastled, after->blackHasCastled) << context;
    // Only the entries below moveIndex belong to the game so far. Slots above it may hold
    // leftovers from moves that were made and taken back, so they are not compared.
    for (int k = 0; k < before->moveIndex; k++) {
        EXPECT_EQ(before->moveHistory[k], after->moveHistory[k]) << context;
        EXPECT_EQ(memcmp(&before->miscInfoHistory[k], &after->miscInfoHistory[k], sizeof(MiscBoardInfo)), 0) << context;
    }
    // There is one more key than there are moves, because slot 0 belongs to the loaded position.
    // After three moves the move slots are 0 to 2 and the key slots 0 to 3, hence the inclusive
    // bound.
    for (int k = 0; k <= before->moveIndex; k++)
        EXPECT_EQ(before->zobristKeyHistory[k], after->zobristKeyHistory[k]) << context;
}

// The derived views agree with the mailbox, the flags with the men, the key with its parts.
void expectConsistent(ChessBoard* b, CastlingRights loaded, const std::string& context) {
    // Callers read the castling rights before the moves under test and pass them as loaded. By the
    // time of this check the board may have lost some of them, so the present rights cannot stand
    // in for that argument.
    EXPECT_TRUE(internalConsistencyCheck(b, nullptr));
    u64 white = 0, black = 0;
    // The colour masks are rebuilt from the mailbox alone, where positive codes are White's men
    // and negative ones Black's, so the bitboards are measured against an independent source.
    for (int s = 0; s < 64; s++) {
        if (b->boardContents[s] > 0) white |= MASK[s];
        if (b->boardContents[s] < 0) black |= MASK[s];
    }
    EXPECT_EQ(b->whitePieces, white) << context;
    EXPECT_EQ(b->blackPieces, black) << context;
    EXPECT_EQ(b->whitePieces,
              b->whitePawns | b->whiteKnights | b->whiteBishops | b->whiteRooks | b->whiteQueens | b->whiteKing)
        << context;
    EXPECT_EQ(b->blackPieces,
              b->blackPawns | b->blackKnights | b->blackBishops | b->blackRooks | b->blackQueens | b->blackKing)
        << context;
    EXPECT_EQ(b->occupied, white | black) << context;
    // The cached check flags must equal a fresh computation, since a move can give check or end it
    // for either king.
    EXPECT_EQ(b->whiteInCheck, isKingInCheckImpl(b, WHITE_KING)) << context;
    EXPECT_EQ(b->blackInCheck, isKingInCheckImpl(b, BLACK_KING)) << context;
    EXPECT_EQ(b->zobristHashKey, keyFromScratch(b, loaded)) << context;
    // The slot at moveIndex describes the position on the board now. A null move stores 0 there
    // instead of the key, so this helper suits positions reached by real moves only.
    EXPECT_EQ(b->zobristKeyHistory[b->moveIndex], b->zobristHashKey) << context;
    EXPECT_EQ(b->whiteCheckHistory[b->moveIndex], b->whiteInCheck) << context;
    EXPECT_EQ(b->blackCheckHistory[b->moveIndex], b->blackInCheck) << context;
}

}  // namespace

// Random games from many positions, taken back move by move: every step must
// leave a consistent record, and every unmake the record exactly as it was.
TEST(MoveProcess, RandomGamesUnwindToTheExactEarlierRecords) {
    // With the environment variable set, the work per position falls from at most 3 × 40 = 120
    // moves to at most 16.
    const bool sanitized = getenv("ZORV_SANITIZED") != nullptr;
    const int walks = sanitized ? 1 : 3, length = sanitized ? 16 : 40;
    // A fixed seed makes a failing game come up again on the next run, provided the positions and
    // the order of the generated moves stay the same.
    std::mt19937 rng(2718);
    std::vector<std::string> fens = perftFens();
    // This position brings the rare moves close together: pawns of both colours one step from
    // promotion, some able to take a rook on its corner, full castling rights, and an en passant
    // capture on the first move.
    fens.push_back("r3k2r/1P4P1/8/3pP3/8/8/1p4p1/R3K2R w KQkq d6 0 1");
    int movesMade = 0;
    // One saved record per ply, reused from walk to walk.
    std::vector<std::unique_ptr<ChessBoard>> saved;
    for (int ply = 0; ply < length; ply++) saved.push_back(newChessBoard());
    // For each position the walk plays forward while saving a record before every move, then
    // undoes the moves in reverse and compares with those records.
    for (const std::string& fen : fens) {
        for (int walk = 0; walk < walks; walk++) {
            std::unique_ptr<ChessBoard> b = loadBoard(fen);
            CastlingRights loaded = castlingRightsOf(b.get());
            // These are plain pointers into saved, which keeps ownership. They stay valid because
            // saved is not resized after this point, and its records are overwritten only once the
            // previous walk has been unwound.
            std::vector<ChessBoard*> before;
            std::vector<Move> played;
            for (int ply = 0; ply < length; ply++) {
                std::vector<Move> legal = legalMoves(b.get());
                // Mate or stalemate ends the game early; the moves played so far are still
                // unwound.
                if (legal.empty()) break;
                Move m = legal[rng() % legal.size()];
                // The copy has to be taken before processMove, as it is what the matching unmake
                // is compared with.
                memcpy(static_cast<void*>(saved[ply].get()), b.get(), sizeof(ChessBoard));
                before.push_back(saved[ply].get());
                // This stops the process if the word does not fit the board, so a bad word from
                // the generator is caught before it can damage the position.
                sanityCheckMove(b.get(), m);
                ASSERT_TRUE(processMove(b.get(), m));
                played.push_back(m);
                movesMade++;
                std::string context = fen + " after " + MoveToString(m) + " at ply " + std::to_string(ply);
                // A loaded board starts at moveIndex 0, so after the move at ply 0 the index is 1
                // and the move itself sits in slot 0.
                EXPECT_EQ(b->moveIndex, ply + 1) << context;
                EXPECT_EQ(b->moveHistory[ply], m) << context;
                EXPECT_EQ(b->whiteToMove, !before.back()->whiteToMove) << context;
                expectConsistent(b.get(), loaded, context);
                // One broken record would make later plies fail too, so the test ends at the first
                // failing context.
                if (HasFailure()) return;
            }
            // Moves must come off in the reverse of the order they were played, because each
            // unmake expects the position its own move produced.
            while (!played.empty()) {
                unprocessMove(b.get(), played.back());
                expectRestored(before.back(), b.get(), fen + " undoing " + MoveToString(played.back()));
                played.pop_back();
                before.pop_back();
                if (HasFailure()) return;
            }
        }
    }
    // This guards against a run that passes by doing almost nothing. Full-length games reach the
    // mark with 9 positions at 120 moves each (1080), or with 63 at 16 moves each (1008) in the
    // shortened run.
    EXPECT_GT(movesMade, 1000);
}

// The stored square is the one the pawn skipped: e2 to e4 is 52 to 36, which gives 44, and e7 to
// e5 is 12 to 28, which gives 20. It is set even when no enemy pawn stands ready to take, and -1
// means there is none.
TEST(MoveProcess, DoubleStepsSetTheEnPassantSquareAndOtherMovesClearIt) {
    std::unique_ptr<ChessBoard> b = loadBoard(START_POSITION);
    Move e4 = findMove(b.get(), "e2", "e4");
    processMove(b.get(), e4);
    EXPECT_EQ(b->enPassantOffset, 44);
    Move e5 = findMove(b.get(), "e7", "e5");
    processMove(b.get(), e5);
    EXPECT_EQ(b->enPassantOffset, 20);
    Move nf3 = findMove(b.get(), "g1", "f3");
    processMove(b.get(), nf3);
    EXPECT_EQ(b->enPassantOffset, -1);
    // Unmaking has to bring back the earlier square, as it cannot be worked out from the move
    // being undone: Nf3 returns 20, e5 returns 44 and e4 returns -1.
    unprocessMove(b.get(), nf3);
    EXPECT_EQ(b->enPassantOffset, 20);
    unprocessMove(b.get(), e5);
    EXPECT_EQ(b->enPassantOffset, 44);
    unprocessMove(b.get(), e4);
    EXPECT_EQ(b->enPassantOffset, -1);
    // A single step clears it too.
    processMove(b.get(), e4);
    Move e6 = findMove(b.get(), "e7", "e6");
    processMove(b.get(), e6);
    EXPECT_EQ(b->enPassantOffset, -1);
}

// The double step is played rather than loaded, so the capture relies on the square that
// processMove itself recorded: d7 to d5 is 11 to 27, which leaves 19.
TEST(MoveProcess, EnPassantCaptureAndItsUnmake) {
    std::unique_ptr<ChessBoard> b = loadBoard("4k3/3p4/8/4P3/8/8/8/4K3 b - - 0 1");
    CastlingRights loaded = castlingRightsOf(b.get());
    processMove(b.get(), findMove(b.get(), "d7", "d5"));
    ASSERT_EQ(b->enPassantOffset, 19);
    std::unique_ptr<ChessBoard> before = snapshot(b.get());
    Move exd6 = findMove(b.get(), "e5", "d6");
    EXPECT_EQ(exd6, makeMoveWord(1, 28, 19, 1));
    processMove(b.get(), exd6);
    // The pawn taken stood on d5, square 27, not on the target square 19. Clearing only the target
    // would leave it on the board.
    EXPECT_EQ(b->boardContents[27], EMPTY);
    EXPECT_EQ(b->boardContents[19], WHITE_PAWN);
    EXPECT_EQ(b->blackPawns, 0u);
    // Both the captured pawn's square and the capturing pawn's old square must be empty in the
    // plain occupancy and in its three rotated copies. Each rotated copy has its own square
    // numbering, so the index goes through the matching table first.
    for (short s : {27, 28}) {
        EXPECT_FALSE(b->occupied & MASK[s]);
        EXPECT_FALSE(b->occupied90R & MASK[rotate90R[s]]);
        EXPECT_FALSE(b->occupied45R & MASK[rotate45R[s]]);
        EXPECT_FALSE(b->occupied45L & MASK[rotate45L[s]]);
    }
    EXPECT_TRUE(b->occupied & MASK[19]);
    EXPECT_TRUE(b->occupied90R & MASK[rotate90R[19]]);
    EXPECT_TRUE(b->occupied45R & MASK[rotate45R[19]]);
    EXPECT_TRUE(b->occupied45L & MASK[rotate45L[19]]);
    expectConsistent(b.get(), loaded, "after exd6");
    unprocessMove(b.get(), exd6);
    // The pawn must return to d5 and not to the square where the capture landed.
    EXPECT_EQ(b->boardContents[27], BLACK_PAWN);
    EXPECT_EQ(b->enPassantOffset, 19);
    expectRestored(before.get(), b.get(), "undoing exd6");

    // The same for Black taking White's pawn.
    std::unique_ptr<ChessBoard> w = loadBoard("4k3/8/8/8/3p4/8/4P3/4K3 w - - 0 1");
    processMove(w.get(), findMove(w.get(), "e2", "e4"));
    std::unique_ptr<ChessBoard> beforeBlack = snapshot(w.get());
    Move dxe3 = findMove(w.get(), "d4", "e3");
    EXPECT_EQ(moveCaptured(dxe3), 1);
    processMove(w.get(), dxe3);
    EXPECT_EQ(w->boardContents[sq("e4")], EMPTY);
    EXPECT_EQ(w->whitePawns, 0u);
    // Neither side has castling rights in this position, so reading them from the later snapshot
    // gives the same value as reading them at load.
    expectConsistent(w.get(), castlingRightsOf(beforeBlack.get()), "after dxe3");
    unprocessMove(w.get(), dxe3);
    expectRestored(beforeBlack.get(), w.get(), "undoing dxe3");
}

// Castling is one king move that also shifts a rook, so the rook's squares are listed beside the
// king's. The checks cover the mailbox, the cached king square, the castled flags, the rights and
// the key, and then the unmake.
TEST(MoveProcess, CastlingMovesTheRookAndClearsTheRights) {
    const struct {
        const char* fen;
        const char *from, *to, *rookFrom, *rookTo;
        bool white;
    } cases[] = {
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1", "g1", "h1", "f1", true},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1", "c1", "a1", "d1", true},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8", "g8", "h8", "f8", false},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8", "c8", "a8", "d8", false},
        {"r3k2r/8/8/8/8/8/8/R3K2R w Kq - 0 1", "e1", "g1", "h1", "f1", true},  // one right left to lose
    };
    for (const auto& c : cases) {
        std::unique_ptr<ChessBoard> b = loadBoard(c.fen);
        CastlingRights loaded = castlingRightsOf(b.get());
        std::unique_ptr<ChessBoard> before = snapshot(b.get());
        Move castle = findMove(b.get(), c.from, c.to);
        // The king's target file settles the expected text: g for the short side, c for the long
        // one.
        EXPECT_EQ(MoveToString(castle), std::string(c.to)[0] == 'g' ? "O-O" : "O-O-O");
        processMove(b.get(), castle);
        short rook = c.white ? WHITE_ROOK : BLACK_ROOK;
        EXPECT_EQ(b->boardContents[sq(c.rookTo)], rook) << c.fen << c.to;
        EXPECT_EQ(b->boardContents[sq(c.rookFrom)], EMPTY) << c.fen << c.to;
        EXPECT_EQ(b->boardContents[sq(c.to)], c.white ? WHITE_KING : BLACK_KING);
        EXPECT_EQ(c.white ? b->whiteKingOffset : b->blackKingOffset, sq(c.to));
        EXPECT_TRUE(c.white ? b->whiteHasCastled : b->blackHasCastled);
        EXPECT_FALSE(c.white ? b->blackHasCastled : b->whiteHasCastled);
        // Castling on one wing ends the right on the other wing too, since the king has moved.
        if (c.white) {
            EXPECT_FALSE(b->whiteCanCastleKingside || b->whiteCanCastleQueenside);
            EXPECT_EQ(b->blackCanCastleQueenside, loaded.bq);  // the other side keeps its rights
        } else {
            EXPECT_FALSE(b->blackCanCastleKingside || b->blackCanCastleQueenside);
            EXPECT_EQ(b->whiteCanCastleKingside, loaded.wk);
        }
        // The key loses exactly the terms of the rights that were still set.
        u64 expected = before->zobristHashKey ^ zobristWhiteToMove;
        // The expected key is built by hand from the key before the move. XOR removes a man from
        // its old square and adds it on the new one with the same kind of term, so king and rook
        // need two terms each, on top of the change of side.
        short king = c.white ? WHITE_KING : BLACK_KING;
        expected ^= zobristArray[getZobristOffsetForContents(king)][sq(c.from)] ^
                    zobristArray[getZobristOffsetForContents(king)][sq(c.to)] ^
                    zobristArray[getZobristOffsetForContents(rook)][sq(c.rookFrom)] ^
                    zobristArray[getZobristOffsetForContents(rook)][sq(c.rookTo)];
        // A right that was already gone must not be XORed, because that would put its term into
        // the key instead of removing it. The row with rights Kq covers this: White castles
        // holding only the kingside right, so one term drops out.
        if (c.white && loaded.wk) expected ^= zobristWhiteCanCastleKingside;
        if (c.white && loaded.wq) expected ^= zobristWhiteCanCastleQueenside;
        if (!c.white && loaded.bk) expected ^= zobristBlackCanCastleKingside;
        if (!c.white && loaded.bq) expected ^= zobristBlackCanCastleQueenside;
        EXPECT_EQ(b->zobristHashKey, expected) << c.fen << c.to;
        expectConsistent(b.get(), loaded, std::string(c.fen) + c.to);
        unprocessMove(b.get(), castle);
        EXPECT_FALSE(b->whiteHasCastled || b->blackHasCastled);
        expectRestored(before.get(), b.get(), std::string(c.fen) + " undoing " + c.to);
    }
}

// The expected rights are listed as White kingside, White queenside, Black kingside, Black
// queenside. A rook taking a rook from corner to corner can cost both sides one: a1 takes a8
// leaves true, false, true, false.
TEST(MoveProcess, RightsFollowRookAndKingMovesAndRooksTakenOnTheirCorners) {
    const struct {
        const char* fen;
        const char *from, *to;
        CastlingRights after;
    } cases[] = {
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "a1", "a5", {true, false, true, true}},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "h1", "h5", {false, true, true, true}},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1", "e2", {false, false, true, true}},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "a8", "a5", {true, true, true, false}},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "h8", "h5", {true, true, false, true}},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8", "d8", {true, true, false, false}},
        // A rook taken on its corner takes that corner's right with it.
        {"r3k2r/8/8/8/8/8/1B6/R3K2R w KQkq - 0 1", "b2", "h8", {true, true, false, true}},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "a1", "a8", {true, false, true, false}},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "h8", "h1", {false, true, false, true}},
        {"r3k2r/6b1/8/8/8/8/8/R3K2R b KQkq - 0 1", "g7", "a1", {true, false, true, true}},
        {"r3k2r/8/8/8/7R/8/8/4K3 w kq - 0 1", "h4", "h8", {false, false, false, true}},
        // A rook taken off its corner leaves the rights alone.
        {"r3k2r/8/8/8/3r4/8/8/R2QK2R w KQkq - 0 1", "d1", "d4", {true, true, true, true}},
    };
    for (const auto& c : cases) {
        std::unique_ptr<ChessBoard> b = loadBoard(c.fen);
        CastlingRights loaded = castlingRightsOf(b.get());
        std::unique_ptr<ChessBoard> before = snapshot(b.get());
        Move m = findMove(b.get(), c.from, c.to);
        processMove(b.get(), m);
        CastlingRights r = castlingRightsOf(b.get());
        EXPECT_EQ(r.wk, c.after.wk) << c.from << c.to;
        EXPECT_EQ(r.wq, c.after.wq) << c.from << c.to;
        EXPECT_EQ(r.bk, c.after.bk) << c.from << c.to;
        EXPECT_EQ(r.bq, c.after.bq) << c.from << c.to;
        // The key is checked here as well, so a right that is cleared in the flags but left in the
        // key would show up.
        expectConsistent(b.get(), loaded, std::string(c.from) + c.to);
        unprocessMove(b.get(), m);
        expectRestored(before.get(), b.get(), std::string(c.from) + c.to);
    }
}

// Four cases, with and without a capture for each colour, are run with the four promotion codes: 7
// for a queen, 6 for a rook, 5 for a bishop and 2 for a knight.
TEST(MoveProcess, PromotionsToEveryPieceForBothColours) {
    const struct {
        const char* fen;
        const char *from, *to;
        short capturedCode;
    } cases[] = {
        {"r3k3/1P6/8/8/8/8/8/4K3 w q - 0 1", "b7", "a8", BLACK_ROOK},
        {"r3k3/1P6/8/8/8/8/8/4K3 w q - 0 1", "b7", "b8", EMPTY},
        {"4k3/8/8/8/8/8/6p1/4K2R b K - 0 1", "g2", "h1", WHITE_ROOK},
        {"4k3/8/8/8/8/8/6p1/4K2R b K - 0 1", "g2", "g1", EMPTY},
    };
    for (const auto& c : cases) {
        for (int promotion : {7, 6, 5, 2}) {
            std::unique_ptr<ChessBoard> b = loadBoard(c.fen);
            CastlingRights loaded = castlingRightsOf(b.get());
            std::unique_ptr<ChessBoard> before = snapshot(b.get());
            bool white = b->whiteToMove;
            Move m = findMove(b.get(), c.from, c.to, promotion);
            // The table holds signed board codes while the move word records a type without
            // colour, so the sign is dropped before comparing.
            EXPECT_EQ(moveCaptured(m), std::abs(c.capturedCode));
            processMove(b.get(), m);
            short piece = (short)(white ? promotion : -promotion);
            std::string context = std::string(c.from) + c.to + "=" + std::to_string(promotion);
            EXPECT_EQ(b->boardContents[sq(c.to)], piece) << context;
            EXPECT_EQ(b->boardContents[sq(c.from)], EMPTY) << context;
            // The promoting side starts with just a king and one pawn, so the new piece's bitboard
            // must hold the target square and nothing else, and the pawn bitboard must be empty.
            EXPECT_EQ(*pieceBitboard(b.get(), piece), MASK[sq(c.to)]) << context;
            EXPECT_EQ(white ? b->whitePawns : b->blackPawns, 0u) << context;
            if (c.capturedCode) {
                // The captured rook was the only one of its colour, so its bitboard must now be
                // zero.
                EXPECT_EQ(*pieceBitboard(b.get(), c.capturedCode), 0u) << context;
            }
            // A rook taken on its corner takes that corner's right with it.
            EXPECT_EQ(b->blackCanCastleQueenside, before->blackCanCastleQueenside && c.capturedCode == EMPTY);
            // Both rights are checked in every case. Where the position did not have the right to
            // begin with, both sides of the comparison are false.
            EXPECT_EQ(b->whiteCanCastleKingside, before->whiteCanCastleKingside && c.capturedCode == EMPTY);
            expectConsistent(b.get(), loaded, context);
            unprocessMove(b.get(), m);
            // Undoing must put a pawn back on the starting square, not the piece it became.
            EXPECT_EQ(b->boardContents[sq(c.from)], white ? WHITE_PAWN : BLACK_PAWN);
            EXPECT_EQ(b->boardContents[sq(c.to)], c.capturedCode);
            expectRestored(before.get(), b.get(), context);
        }
    }
}

// After 1. e4 the number is still 1, and c5 makes it 2. The null move that follows is White's, so
// it leaves 2 in place. It has to be undone before c5, and undoing c5 brings the number back to 1.
TEST(MoveProcess, MoveNumberRisesAfterBlackMovesOnly) {
    std::unique_ptr<ChessBoard> b = loadBoard(START_POSITION);
    Move e4 = findMove(b.get(), "e2", "e4");
    processMove(b.get(), e4);
    EXPECT_EQ(b->fullMoveNumber, 1);
    Move c5 = findMove(b.get(), "c7", "c5");
    processMove(b.get(), c5);
    EXPECT_EQ(b->fullMoveNumber, 2);
    processNullMove(b.get());
    EXPECT_EQ(b->fullMoveNumber, 2);
    unprocessNullMove(b.get());
    unprocessMove(b.get(), c5);
    EXPECT_EQ(b->fullMoveNumber, 1);
    EXPECT_EQ(b->halfMoveClock, 0);
}

// A king left attacked on the other side's turn can be taken like any other man, with type 3
// recorded as captured. The record must cope with a missing king: its square becomes -1 and its
// check flag false. Undoing brings it back to e1, square 60.
TEST(MoveProcess, CapturingAKing) {
    std::unique_ptr<ChessBoard> b = loadBoard("4k3/8/8/8/8/8/8/4K2r b - - 0 1");
    std::unique_ptr<ChessBoard> before = snapshot(b.get());
    Move rxe1 = findMove(b.get(), "h1", "e1");
    EXPECT_EQ(moveCaptured(rxe1), 3);
    processMove(b.get(), rxe1);
    EXPECT_EQ(b->whiteKingOffset, -1);
    EXPECT_EQ(b->whiteKing, 0u);
    EXPECT_FALSE(b->whiteInCheck);
    unprocessMove(b.get(), rxe1);
    EXPECT_EQ(b->whiteKingOffset, 60);
    expectRestored(before.get(), b.get(), "undoing Rxe1");
}

TEST(MoveProcess, NullMoves) {
    std::unique_ptr<ChessBoard> b = loadBoard(START_POSITION);
    Move e4 = findMove(b.get(), "e2", "e4");
    processMove(b.get(), e4);
    unprocessMove(b.get(), e4);  // leaves 0 in the key history slot it used
    processMove(b.get(), e4);
    std::unique_ptr<ChessBoard> before = snapshot(b.get());
    // After e4 the en passant square is 44, so the null move has something to clear and its unmake
    // something to restore.
    processNullMove(b.get());
    EXPECT_EQ(b->enPassantOffset, -1);
    EXPECT_TRUE(b->whiteToMove);
    // The en passant square changed from 44 to -1, yet the key differs only by the side-to-move
    // term.
    EXPECT_EQ(b->zobristHashKey, before->zobristHashKey ^ zobristWhiteToMove);
    EXPECT_EQ(b->moveIndex, 2);
    // The null move takes up a slot like a real one, so the index rises to 2, but it stores 0 as
    // both its move and its key.
    EXPECT_EQ(b->moveHistory[1], 0);
    EXPECT_EQ(b->zobristKeyHistory[2], 0u);
    Move captures[MAX_MOVES];
    Move* end = generateCaptures(b.get(), true, captures);
    EXPECT_EQ(end, captures);  // no en passant below a null move
    unprocessNullMove(b.get());
    EXPECT_EQ(b->enPassantOffset, 44);
    expectRestored(before.get(), b.get(), "undoing the null move");

    // A null move while in check hands the move over with the flags recomputed.
    std::unique_ptr<ChessBoard> c = loadBoard("4k3/8/8/8/8/8/8/r3K3 b - - 0 1");
    std::unique_ptr<ChessBoard> cBefore = snapshot(c.get());
    processNullMove(c.get());
    EXPECT_TRUE(c->whiteInCheck);
    EXPECT_TRUE(sideToMoveIsInCheck(c.get()));
    EXPECT_TRUE(c->whiteCheckHistory[1]);
    unprocessNullMove(c.get());
    // The unmake must also wipe the slot the null move used, although that slot now lies beyond
    // moveIndex.
    EXPECT_FALSE(c->whiteCheckHistory[1]);
    expectRestored(cBefore.get(), c.get(), "undoing the null move in check");
}

// Four knight moves bring back the starting position, so the game can be repeated until the
// history is full. The last usable index is HISTORY_SIZE - 1, because the key of the current
// position needs a slot as well.
TEST(MoveProcess, AFullHistoryRefusesFurtherMoves) {
    std::unique_ptr<ChessBoard> b = loadBoard(START_POSITION);
    std::unique_ptr<ChessBoard> start = snapshot(b.get());
    const Move cycle[4] = {makeMoveWord(2, sq("g1"), sq("f3")), makeMoveWord(2, sq("g8"), sq("f6")),
                           makeMoveWord(2, sq("f3"), sq("g1")), makeMoveWord(2, sq("f6"), sq("g8"))};
    std::vector<Move> played;
    // The bound lies past the expected limit, so the loop still ends if no move is ever refused,
    // and the count below then fails.
    while ((int)played.size() < HISTORY_SIZE + 10) {
        Move m = cycle[played.size() % 4];
        if (b->moveIndex == HISTORY_SIZE - 1) {
            std::unique_ptr<ChessBoard> before = snapshot(b.get());
            CaptureStderr();
            bool accepted = processMove(b.get(), m);
            std::string err = GetCapturedStderr();
            EXPECT_FALSE(accepted);
            EXPECT_EQ(err, "move " + MoveToString(m) + " refused: the game history has no room for another move\n");
            expectRestored(before.get(), b.get(), "refused move");
            // A refusal must leave the record identical byte for byte, including the slots and
            // saved positions that expectRestored does not look at.
            EXPECT_EQ(memcmp(static_cast<void*>(before.get()), b.get(), sizeof(ChessBoard)), 0);
            CaptureStderr();
            processNullMove(b.get());
            EXPECT_EQ(GetCapturedStderr(), "null move refused: the game history has no room for another move\n");
            EXPECT_EQ(memcmp(static_cast<void*>(before.get()), b.get(), sizeof(ChessBoard)), 0);
            break;
        }
        ASSERT_TRUE(processMove(b.get(), m));
        played.push_back(m);
    }
    EXPECT_EQ((int)played.size(), HISTORY_SIZE - 1);
    EXPECT_EQ(b->zobristKeyHistory[HISTORY_SIZE - 1], b->zobristHashKey);
    // The position repeats every four plies, so the last key must equal the one four slots
    // earlier.
    EXPECT_EQ(b->zobristKeyHistory[HISTORY_SIZE - 1], b->zobristKeyHistory[HISTORY_SIZE - 5]);
    while (!played.empty()) {
        unprocessMove(b.get(), played.back());
        played.pop_back();
    }
    expectRestored(start.get(), b.get(), "after unwinding the whole game");
}

// sanityCheckMove ends the process when a word does not fit, so simply returning from these calls
// is the success being tested.
TEST(MoveProcess, SanityCheckAcceptsFittingMoves) {
    std::unique_ptr<ChessBoard> b = loadBoard("4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1");
    sanityCheckMove(b.get(), makeMoveWord(1, sq("e5"), sq("d6"), 1));  // en passant onto the empty square
    sanityCheckMove(b.get(), makeMoveWord(1, sq("e5"), sq("e6")));
    sanityCheckMove(b.get(), makeMoveWord(3, sq("e1"), sq("d2")));
    std::unique_ptr<ChessBoard> c = loadBoard("4k3/8/8/3pP3/8/8/8/4K3 b - - 0 1");
    sanityCheckMove(c.get(), makeMoveWord(1, sq("d5"), sq("d4")));
}

// EXPECT_DEATH runs its statement in a child process and matches the pattern against standard
// error, so the board in this process stays unchanged from one check to the next.
TEST(MoveProcessDeathTest, SanityCheckStopsOnAMoveThatDoesNotFit) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::unique_ptr<ChessBoard> b = loadBoard("4k3/1P6/8/3pP3/8/8/8/4K3 w - - 0 1");
    EXPECT_DEATH(
        sanityCheckMove(b.get(), makeMoveWord(2, sq("e5"), sq("e6"))),
        "internal error: moved piece is not at that square: Ne6\nFROM : e5\nTO : e6\n\\.\\.\\.\\.k\\.\\.\\.\n");
    EXPECT_DEATH(sanityCheckMove(b.get(), makeMoveWord(3, sq("e1"), sq("e2"), 0, 7)),
                 "internal error: promotion a piece that is not a pawn: Ke2=Q\nFROM : e1\nTO : e2\n");
    // No en passant square is set here, so a pawn capture onto the empty d6 does not fit. The
    // message uses signed codes: a black pawn, -1, was expected and 0 was found.
    EXPECT_DEATH(sanityCheckMove(b.get(), makeMoveWord(1, sq("e5"), sq("d6"), 1)),
                 "internal error: capture piece is not at that square: exd6\nFROM : e5\nTO : d6\n"
                 "expected: -1\ngot: 0\n");
}

// The threadsafe style starts the test again in a new process for each death check, so the
// preparation before the last check is repeated there too.
TEST(MoveProcessDeathTest, MakeAndUnmakeStopOnImpossibleMoves) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::unique_ptr<ChessBoard> b = loadBoard("4k3/8/8/3p4/8/2N5/8/4K3 w - - 0 1");
    EXPECT_DEATH(processMove(b.get(), makeMoveWord(2, sq("c3"), sq("e4"), 0, 7)),
                 "WHAT THE HELL -- NON-PAWN PROMOTES\\? Ne4=Q");
    // A knight "moving" onto a black man without taking it.
    EXPECT_DEATH(processMove(b.get(), makeMoveWord(2, sq("c3"), sq("d5"))),
                 "white and black piece occupy the same space after processing Nd5 -- was white to move\\? 1\n"
                 "(.|\n)*white pieces\n(.|\n)*black pieces \n(.|\n)*intersection \n0{8}\n0{8}\n0{8}\n0{3}1");
    // Unmaking copies back the position saved before the move; a black man
    // slipped into that copy on c3 meets the knight coming home.
    Move nd5 = makeMoveWord(2, sq("c3"), sq("d5"), 1);
    processMove(b.get(), nd5);
    // The saved block is a run of bytes that begins at the board's whitePieces field, so the
    // distance between the two fields in ChessBoard finds blackPieces inside it. Slot 0 belongs to
    // the first move made.
    unsigned char* savedBlack =
        b->savedPositions[0].fromWhitePieces + offsetof(ChessBoard, blackPieces) - offsetof(ChessBoard, whitePieces);
    u64 black;
    // Copying through a local variable avoids reading a 64-bit value through a byte pointer, which
    // need not be aligned for it.
    memcpy(&black, savedBlack, sizeof black);
    black |= MASK[sq("c3")];
    memcpy(savedBlack, &black, sizeof black);
    EXPECT_DEATH(unprocessMove(b.get(), nd5), "get unerror after processing Nxd5 -- was white to move\\? 1\n");
}

// A king is not a piece a pawn can become, so the helper finds nothing to turn back into a pawn.
// Here it reports this on standard error and returns, unlike the checks above, which end the
// process.
TEST(MoveProcess, UnknownBlackPromotionCodeIsReported) {
    std::unique_ptr<ChessBoard> b = loadBoard("4k3/8/8/8/8/8/8/4K3 b - - 0 1");
    CaptureStderr();
    do_unprocessPromotion(b.get(), BLACK_KING, BLACK_PAWN, sq("g2"), sq("g1"), false);
    EXPECT_EQ(GetCapturedStderr(), "couldn't find piece to replace??\n");
}
