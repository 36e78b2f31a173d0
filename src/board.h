// The position record: bitboards with rotated occupancies, the mailbox, the
// incremental hash key and the history of the game since loading. Also FEN
// reading and writing, attack detection, game status and consistency checks.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <string>

#include "common.h"

// Plies the search may go below the root; the per-ply rows of the move picker.
const int MAX_PLY = 50;
// Moves a game may have before its history is full; the search needs room on top.
const int MAX_GAME_MOVES = 1024;
const int HISTORY_SIZE = MAX_GAME_MOVES + 2 * MAX_PLY + 8;

// The pawn-only terms of the evaluation for one pawn structure, by colour
// (index 1: white). An entry holds both pawn bitboards, so that a lookup
// finds the terms of exactly that structure or none. A zero-filled entry is
// the true one of a board without pawns.
struct PawnStructureEntry {
    u64 whitePawns;
    u64 blackPawns;
    short passedMiddlegame[2];
    short passedEndgame[2];
    short doubledPenalty[2];
};
const int PAWN_CACHE_BITS = 10;
const int PAWN_CACHE_SIZE = 1 << PAWN_CACHE_BITS;

// What the evaluation keeps with the board: the material sums of the last
// evaluation, and the terms of the pawn structures it has met.
struct EvalInformation {
    int whiteMaterial;
    int blackMaterial;
    int whitePieceMaterial;
    int blackPieceMaterial;
    PawnStructureEntry pawnCache[PAWN_CACHE_SIZE];
};

// The castling rights lie in the order of the position record's, so that
// make saves all four in one copy.
struct MiscBoardInfo {
    bool whiteCanCastleKingside;
    bool whiteCanCastleQueenside;
    bool blackCanCastleKingside;
    bool blackCanCastleQueenside;
    short enPassantOffset;
    short gamePhase;
};

// The fields of ChessBoard from whitePieces to halfMoveClock, both included:
// the colour unions, the four occupancies, the side to move, the castling
// rights and flags, the phase and the clock. They lie together in 64 bytes,
// as is checked where the board's functions are compiled.
const size_t SAVED_FIELDS_BYTES = 64;

// What make saves of the position before a move, for unmake to copy back. The
// piece bitboards, the mailbox and the king squares are not saved: unmake
// puts back the few men the move touched. The in-check flags and the en
// passant square come back from their histories, and the move number steps
// back after a black move. The 64 bytes are copied in the blocks of 16 they
// are written in, so that no read spans two recent writes: such a read waits
// until both reach memory.
struct alignas(16) SavedPosition {
    unsigned char fromWhitePieces[SAVED_FIELDS_BYTES];
    u64 zobristHashKey;
};

struct alignas(16) ChessBoard {
    u64 whitePawns;
    u64 whiteKnights;
    u64 whiteRooks;
    u64 whiteBishops;
    u64 whiteKing;
    u64 whiteQueens;
    u64 blackPawns;
    u64 blackKnights;
    u64 blackRooks;
    u64 blackBishops;
    u64 blackKing;
    u64 blackQueens;
    u64 whitePieces;
    u64 blackPieces;
    u64 occupied;
    u64 occupied90R;
    u64 occupied45R;
    u64 occupied45L;
    bool whiteToMove;
    bool whiteCanCastleKingside;
    bool whiteCanCastleQueenside;
    bool blackCanCastleKingside;
    bool blackCanCastleQueenside;
    bool whiteHasCastled;
    bool blackHasCastled;
    short gamePhase;
    int halfMoveClock;
    int fullMoveNumber;
    short enPassantOffset;
    short boardContents[64];
    short whiteKingOffset;
    short blackKingOffset;
    bool whiteInCheck;
    bool blackInCheck;
    u64 zobristHashKey;
    Move moveHistory[HISTORY_SIZE];
    u64 zobristKeyHistory[HISTORY_SIZE];
    int moveIndex;
    bool whiteCheckHistory[HISTORY_SIZE];
    bool blackCheckHistory[HISTORY_SIZE];
    MiscBoardInfo miscInfoHistory[HISTORY_SIZE];
    Move sortedMoves[MAX_PLY][MAX_MOVES];
    int sortedMovePriorities[MAX_PLY][MAX_MOVES];
    Move resultMoves[MAX_MOVES];
    Move killerMoves1[MAX_PLY];
    Move killerMoves2[MAX_PLY];
    int nextMovePhase[MAX_PLY];
    int nextMoveIndex[MAX_PLY];
    Move* nextMoveEnd[MAX_PLY];
    int searchDepth;
    // Entry k: the position before move k, for unmaking it.
    SavedPosition savedPositions[HISTORY_SIZE];
    EvalInformation evalInfo;
    // Chess960 rules: castling moves are CASTLING_KING words, written as the
    // king taking its own rook, and FEN castling fields may name rook files.
    bool chess960;
    // The square of the rook each castling right belongs to, in the order of
    // the rights (white kingside, white queenside, black kingside, black
    // queenside): the corners in standard chess.
    short castlingRookSquare[4];
};

// One side's part of the position, chosen by colour. The references are
// writable: making and unmaking a move go through them.
inline u64& pawnsOf(ChessBoard* board, bool white) { return white ? board->whitePawns : board->blackPawns; }
inline u64& knightsOf(ChessBoard* board, bool white) { return white ? board->whiteKnights : board->blackKnights; }
inline u64& bishopsOf(ChessBoard* board, bool white) { return white ? board->whiteBishops : board->blackBishops; }
inline u64& rooksOf(ChessBoard* board, bool white) { return white ? board->whiteRooks : board->blackRooks; }
inline u64& queensOf(ChessBoard* board, bool white) { return white ? board->whiteQueens : board->blackQueens; }
// The king as a bitboard; kingOffsetOf gives its square (-1 once captured).
inline u64& kingOf(ChessBoard* board, bool white) { return white ? board->whiteKing : board->blackKing; }
// Every man of the side.
inline u64& piecesOf(ChessBoard* board, bool white) { return white ? board->whitePieces : board->blackPieces; }
inline short& kingOffsetOf(ChessBoard* board, bool white) {
    return white ? board->whiteKingOffset : board->blackKingOffset;
}
inline bool& inCheckOf(ChessBoard* board, bool white) { return white ? board->whiteInCheck : board->blackInCheck; }
inline bool& hasCastledOf(ChessBoard* board, bool white) {
    return white ? board->whiteHasCastled : board->blackHasCastled;
}
// The right to castle on one wing, and the square of the rook it belongs to.
inline bool& castlingRightOf(ChessBoard* board, bool white, bool kingside) {
    if (white) return kingside ? board->whiteCanCastleKingside : board->whiteCanCastleQueenside;
    return kingside ? board->blackCanCastleKingside : board->blackCanCastleQueenside;
}
inline short& castlingRookSquareOf(ChessBoard* board, bool white, bool kingside) {
    return board->castlingRookSquare[(white ? 0 : 2) + (kingside ? 0 : 1)];
}
// Where the king and the rook stand after castling on a wing: the g- and
// f-files, or the c- and d-files, of their own rank.
inline short castledKingSquare(bool white, bool kingside) { return (short)((white ? 56 : 0) + (kingside ? 6 : 2)); }
inline short castledRookSquare(bool white, bool kingside) { return (short)((white ? 56 : 0) + (kingside ? 5 : 3)); }

// A zero-filled record on the heap, ready for loadBoardFromFEN.
std::unique_ptr<ChessBoard> newChessBoard();

// Board set-up and text forms.
bool initialize_board(ChessBoard* board);
// The standard starting position.
const char* const START_POSITION = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
// With `chess960`, the board is set up for Chess960 rules and the castling
// field may be X-FEN (KQkq for the outermost rook, a file letter for another)
// or Shredder-FEN (the rooks' file letters).
bool loadBoardFromFEN(ChessBoard* board, std::string fen, bool chess960 = false);
// The same without flipping the classic table's generation flag, which only
// the thread that owns that table may do.
bool readBoardFromFEN(ChessBoard* board, const std::string& fen, bool chess960);
std::string board_to_string(ChessBoard* board);
void board_to_string_internal(ChessBoard* board, std::string& diagram, std::string& fen);
std::string boardToFEN(ChessBoard* board);
bool copy_board(ChessBoard* destination, ChessBoard* source);

// Row of zobristArray for each piece code from -7 to 7 (index code + 7), -1 for none.
constexpr int zobristRowOfPiece[15] = {10, 9, 8, -1, 11, 7, 6, -1, 0, 1, 5, -1, 2, 3, 4};
extern u64 zobristArray[12][64];

inline int getZobristOffsetForContents(short piece) {
    return piece >= -7 && piece <= 7 ? zobristRowOfPiece[piece + 7] : -1;
}

// Puts a code on a square and keeps the hash key up to date; the bitboards
// are the caller's business.
inline void set_board_contents(ChessBoard* board, short square, short piece) {
    short old = board->boardContents[square];
    if (old != EMPTY) board->zobristHashKey ^= zobristArray[getZobristOffsetForContents(old)][square];
    board->boardContents[square] = piece;
    if (piece != EMPTY) board->zobristHashKey ^= zobristArray[getZobristOffsetForContents(piece)][square];
}
// The bit of a square in each of the four occupancy views, in the order of
// the views in the position record, so that they can be toggled together.
struct OccupancyBits {
    u64 normal, rotated90R, rotated45R, rotated45L;
};
extern const std::array<OccupancyBits, 64> occupancyBits;

// Empties an occupied square in every occupancy view, or fills an empty one.
inline void toggleOccupancy(ChessBoard* board, short square) {
    const OccupancyBits& bits = occupancyBits[square];
    board->occupied ^= bits.normal;
    board->occupied90R ^= bits.rotated90R;
    board->occupied45R ^= bits.rotated45R;
    board->occupied45L ^= bits.rotated45L;
}
void initialize_pieces(ChessBoard* board);
void initialize_bitboards(ChessBoard* board);
void update_bitboards(ChessBoard* board);
void compute_checks(ChessBoard* board);
void setWhiteCanCastleKingside(ChessBoard* board, bool value);
void setWhiteCanCastleQueenside(ChessBoard* board, bool value);
void setBlackCanCastleKingside(ChessBoard* board, bool value);
void setBlackCanCastleQueenside(ChessBoard* board, bool value);
// The bitboard of each piece code from -7 to 7 (index code + 7), null for none.
constexpr u64 ChessBoard::*pieceBitboardMember[15] = {
    &ChessBoard::blackQueens,  &ChessBoard::blackRooks,   &ChessBoard::blackBishops, nullptr,
    &ChessBoard::blackKing,    &ChessBoard::blackKnights, &ChessBoard::blackPawns,   nullptr,
    &ChessBoard::whitePawns,   &ChessBoard::whiteKnights, &ChessBoard::whiteKing,    nullptr,
    &ChessBoard::whiteBishops, &ChessBoard::whiteRooks,   &ChessBoard::whiteQueens};

// The bitboard that holds the men of a piece code (null for no piece).
inline u64* pieceBitboard(ChessBoard* board, short piece) {
    if (piece < -7 || piece > 7 || !pieceBitboardMember[piece + 7]) return nullptr;
    return &(board->*pieceBitboardMember[piece + 7]);
}
// What makes the position one no game can reach, or null when it can be
// played: one king a side, the side not to move not in check, at most 16 men
// and 8 pawns a side, no more promoted men than missing pawns, and no pawn on
// the first or last rank. Every accepted position fits the move lists.
const char* unplayablePositionFault(ChessBoard* board);
bool isPlayablePosition(ChessBoard* board);
// loadBoardFromFEN, then the playability check; an unplayable position is
// reported on standard error as "illegal position: " and its fault.
bool loadPlayablePosition(ChessBoard* board, const std::string& fen, bool chess960 = false);

// Attacks and checks.
u64 get_rank_attacks(ChessBoard* board, short square);
u64 get_file_attacks(ChessBoard* board, short square);
u64 get_diag45R_attacks(ChessBoard* board, short square);
u64 get_diag45L_attacks(ChessBoard* board, short square);
u64 get_rook_attack_board(ChessBoard* board, short square);
u64 get_bishop_attack_board(ChessBoard* board, short square);
u64 get_queen_attack_board(ChessBoard* board, short square);
u64 get_white_attacksto_bitboard(ChessBoard* board, short square);
u64 get_black_attacksto_bitboard(ChessBoard* board, short square);
u64 get_attacksto_bitboard(ChessBoard* board, short square);
// Whether any man of the given colour attacks the square.
bool isSquareAttackedBy(ChessBoard* board, short square, bool white);
bool isKingInCheckImpl(ChessBoard* board, short kingCode);
bool isKingInCheck(ChessBoard* board, short kingCode);
bool sideToMoveIsInCheck(ChessBoard* board);
bool isNotPawnMoveOrCapture(Move move);
// Plies since the last pawn move, capture or null move among the moves the
// board's history holds: the plies a repetition may span.
int reversibleHistoryPlies(const ChessBoard* board);
// The fifty-move rule draws a game after this many plies without a pawn move
// or a capture.
const int FIFTY_MOVE_PLIES = 100;
// The plies the fifty-move rule counts: those of the history, and when the
// whole history is reversible, the count of the position it was loaded from.
int fiftyMoveRulePlies(const ChessBoard* board);

// Game status: the codes getGameResult answers.
const int GAME_GOES_ON = 0;
const int WHITE_MATES = 1;
const int BLACK_MATES = -1;
const int STALEMATE = 2;
const int INSUFFICIENT_MATERIAL = 3;
// The values of gamePhase: 1 when a position is loaded, 2 once a search
// starts, 3 from the endgame on.
const short OPENING_PHASE = 1;
const short MIDDLEGAME_PHASE = 2;
const short ENDGAME_PHASE = 3;
bool checkForInsufficientMatingMaterial(ChessBoard* board);
int getGameResult(ChessBoard* board);
void setGamePhase(ChessBoard* board);
// The same, given the piece material of both sides (as pieceMaterial counts it).
void setGamePhaseForMaterial(ChessBoard* board, int whitePieceMaterial, int blackPieceMaterial);
// Knights, bishops, rooks and queens of one side, valued as in the evaluation.
int pieceMaterial(ChessBoard* board, bool white);

// Consistency checks; a failure writes its description and aborts.
bool internalConsistencyCheck(ChessBoard* board, ChessBoard* other);
bool boardsEqual(ChessBoard* a, ChessBoard* b);
