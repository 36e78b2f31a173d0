/*
 * Writes moves as algebraic text and checks moves against the pieces on a board. A move carries
 * its piece and captured piece without colour, while the board holds Black's as negative numbers,
 * so MoveIsLegal multiplies by the side to move before comparing. It looks only at the squares
 * involved, not at the path between them or at checks.
 */
#include "move.h"

std::string piece_to_notation_string(short piece, short square, bool isCapture) {
    switch (piece < 0 ? -piece : piece) {
        case WHITE_PAWN: return isCapture ? file_to_string(square % 8) : "";
        case WHITE_KNIGHT: return "N";
        case WHITE_BISHOP: return "B";
        case WHITE_ROOK: return "R";
        case WHITE_QUEEN: return "Q";
        case WHITE_KING: return "K";
        default: return "?";
    }
}

std::string MoveToString(Move move) {
    if (move == NO_MOVE) return "<HT>";
    short piece = (short)movePiece(move), from = (short)moveFrom(move), to = (short)moveTo(move);
    int captured = moveCaptured(move), promotion = movePromotion(move);
    if (piece == WHITE_KING && from - to == -2) return "O-O";
    if (piece == WHITE_KING && from - to == 2) return "O-O-O";
    // A CASTLING_KING move has its own rook's square as target, so the direction tells the side.
    if (piece == CASTLING_KING) return to > from ? "O-O" : "O-O-O";
    std::string text;
    // The origin square is passed because a pawn capture starts with the file it left, as in
    // "exd5".
    if (captured != 0) text = piece_to_notation_string(piece, from, true) + "x" + offset_to_string(to);
    else text = piece_to_notation_string(piece, to, false) + offset_to_string(to);
    if (promotion != 0) text += "=" + piece_to_notation_string((short)promotion, 0, false);
    return text;
}

// An en passant capture lands on an empty square; the pawn it takes stands
// beside the one it came from.
bool MoveIsLegal(ChessBoard* board, Move move) {
    short piece = (short)movePiece(move), captured = (short)moveCaptured(move);
    short sign = board->whiteToMove ? 1 : -1;
    short to = (short)moveTo(move);
    if (piece == CASTLING_KING)
        return board->boardContents[moveFrom(move)] == sign * WHITE_KING &&
               board->boardContents[to] == sign * WHITE_ROOK;
    if (board->boardContents[moveFrom(move)] != sign * piece) return false;
    // Must precede the general test, which would reject the empty target. White landing on 20
    // takes the pawn on 28, Black landing on 44 the one on 36.
    if (piece == WHITE_PAWN && captured == WHITE_PAWN && to == board->enPassantOffset)
        return board->boardContents[to] == EMPTY && board->boardContents[to + 8 * sign] == -sign * WHITE_PAWN;
    return board->boardContents[to] == -sign * captured;
}

bool isCapture(ChessBoard* board, short piece, short square) {
    if (board->boardContents[square] != EMPTY) return true;
    // Only for a pawn does landing on the en passant square take something.
    return (piece == WHITE_PAWN || piece == BLACK_PAWN) && square == board->enPassantOffset;
}
