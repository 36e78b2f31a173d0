#include "san.h"

#include <cctype>

#include "movegen.h"

namespace {

const std::string EN_PASSANT_SUFFIX = "e.p.";

struct SanPattern {
    int piece = 0;  // colourless type; 0 for any man (long algebraic without a letter)
    bool pieceNamed = false;
    int fromFile = -1;  // column named for disambiguation, -1 when none
    int fromRow = -1;   // row named for disambiguation, -1 when none
    int to = -1;
    int promotion = 0;
    int castleSide = 0;  // +1 king side, -1 queen side, 0 not castling
};

int pieceTypeOfLetter(char c) {
    switch (c) {
        case 'P': return WHITE_PAWN;
        case 'N': return WHITE_KNIGHT;
        case 'B': return WHITE_BISHOP;
        case 'R': return WHITE_ROOK;
        case 'Q': return WHITE_QUEEN;
        case 'K': return WHITE_KING;
        default: return 0;
    }
}

bool isFile(char c) { return c >= 'a' && c <= 'h'; }
bool isRank(char c) { return c >= '1' && c <= '8'; }

// Drops check and mate signs, annotation marks and the en-passant suffix.
std::string withoutDecorations(std::string text) {
    while (!text.empty() && std::string("+#!?").find(text.back()) != std::string::npos) text.pop_back();
    if (text.size() > EN_PASSANT_SUFFIX.size() &&
        text.compare(text.size() - EN_PASSANT_SUFFIX.size(), EN_PASSANT_SUFFIX.size(), EN_PASSANT_SUFFIX) == 0)
        text.resize(text.size() - EN_PASSANT_SUFFIX.size());
    while (!text.empty() && std::string("+#").find(text.back()) != std::string::npos) text.pop_back();
    return text;
}

int castleSideOf(const std::string& text) {
    if (text == "O-O" || text == "0-0" || text == "o-o") return 1;
    if (text == "O-O-O" || text == "0-0-0" || text == "o-o-o") return -1;
    return 0;
}

// Splits the text into its parts; false when it does not have the form of a move.
bool parsePattern(const std::string& text, SanPattern& pattern) {
    pattern.castleSide = castleSideOf(text);
    if (pattern.castleSide != 0) {
        pattern.piece = WHITE_KING;
        pattern.pieceNamed = true;
        return true;
    }
    size_t begin = 0, end = text.size();
    if (end > 0 && pieceTypeOfLetter(text[0]) != 0) {
        pattern.piece = pieceTypeOfLetter(text[begin++]);
        pattern.pieceNamed = true;
    }
    // The promotion: "=Q", "=q", "(Q)" or a bare capital letter after the square.
    if (end >= 2 && text[end - 2] == '=') {
        pattern.promotion = pieceTypeOfLetter((char)std::toupper((unsigned char)text[end - 1]));
        end -= 2;
    } else if (end >= 3 && text[end - 3] == '(' && text[end - 1] == ')') {
        pattern.promotion = pieceTypeOfLetter(text[end - 2]);
        end -= 3;
    } else if (end >= 1 && pieceTypeOfLetter(text[end - 1]) != 0) {
        pattern.promotion = pieceTypeOfLetter(text[end - 1]);
        end -= 1;
    }
    if (end >= 1 && text[end - 1] == '=') return false;
    if (pattern.promotion == WHITE_PAWN || pattern.promotion == WHITE_KING) return false;
    if (end < begin + 2 || !isFile(text[end - 2]) || !isRank(text[end - 1])) return false;
    pattern.to = string_to_offset(text.substr(end - 2, 2));
    // What stands between the piece letter and the target square: the
    // disambiguating file and rank, and the capture or move sign.
    for (size_t i = begin; i < end - 2; i++) {
        char c = text[i];
        if (isFile(c) && pattern.fromFile < 0) pattern.fromFile = c - 'a';
        else if (isRank(c) && pattern.fromRow < 0) pattern.fromRow = '8' - c;
        else if ((c == 'x' || c == ':' || c == '-') && i == end - 3) continue;
        else return false;
    }
    // Without a letter it is a pawn move, unless both from-coordinates are
    // given (e2e4, g1f3): then it is whatever stands there.
    if (!pattern.pieceNamed) pattern.piece = pattern.fromFile >= 0 && pattern.fromRow >= 0 ? 0 : WHITE_PAWN;
    return true;
}

bool matches(const SanPattern& pattern, Move move) {
    int from = moveFrom(move), to = moveTo(move);
    bool chess960Castling = movePiece(move) == CASTLING_KING;
    int piece = chess960Castling ? WHITE_KING : movePiece(move);
    if (pattern.piece != 0 && piece != pattern.piece) return false;
    if (pattern.castleSide != 0)
        return chess960Castling ? (to > from) == (pattern.castleSide > 0) : to - from == 2 * pattern.castleSide;
    // A Chess960 castling is named as such, or as the king taking its own rook (e1h1).
    if (chess960Castling) return to == pattern.to && pattern.fromFile == from % 8 && pattern.fromRow == from / 8;
    if (to != pattern.to || movePromotion(move) != pattern.promotion) return false;
    if (pattern.fromFile >= 0 && from % 8 != pattern.fromFile) return false;
    if (pattern.fromRow >= 0 && from / 8 != pattern.fromRow) return false;
    // A king's two-square step is castling, which is written as such.
    return !(pattern.piece == WHITE_KING && (to - from == 2 || from - to == 2) && pattern.fromFile < 0);
}

}  // namespace

SanReading readSanMove(ChessBoard* board, std::string text) {
    SanPattern pattern;
    if (!parsePattern(withoutDecorations(text), pattern)) return {NO_MOVE, "not a move"};
    Move moves[MAX_MOVES];
    bool white = board->whiteToMove;
    Move* end = generateNonCaptures(board, white, generateCaptures(board, white, moves));
    Move found = NO_MOVE;
    for (Move* m = moves; m < end; m++) {
        if (!matches(pattern, *m) || !isLegalMove(board, *m)) continue;
        if (found != NO_MOVE) return {NO_MOVE, "ambiguous"};
        found = *m;
    }
    if (found == NO_MOVE) return {NO_MOVE, "no legal move matches"};
    return {found, nullptr};
}
