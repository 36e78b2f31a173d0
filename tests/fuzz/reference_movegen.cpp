/*
 * Works out the legal moves of a position by plain trial and sets them against the engine's own
 * list. The board is copied into a small value type, candidates are gathered man by man without
 * regard to check, each is played on a fresh copy, and those that leave the mover's king attacked
 * are dropped. The engine's side runs its generators and makes and takes back moves on the real
 * board. Both lists come out sorted, so they can be compared directly, and a difference prints
 * both and aborts.
 */
#include "reference_movegen.h"

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <streambuf>

#include "movegen.h"
#include "moveprocess.h"
#include "xboard.h"

namespace {

// Holds no pointers, so a plain assignment gives an independent board to try a move on. White's
// codes are positive and Black's are their negatives; the sign arithmetic below depends on that.
struct Position {
    short square[64];  // a8 = 0 ... h1 = 63, codes as on the engine's board
    bool white;
    bool castle[4];  // K, Q, k, q
    int enPassant;
    // Chess960 rules: each right's rook square; castling goes from the king
    // to its rook's square.
    bool chess960;
    // Same order as castle, and read only under Chess960 rules; the ordinary castling code uses
    // fixed squares.
    int castleRook[4];
};

Position positionOf(const ChessBoard* board) {
    Position p;
    std::copy(board->boardContents, board->boardContents + 64, p.square);
    p.white = board->whiteToMove;
    p.castle[0] = board->whiteCanCastleKingside;
    p.castle[1] = board->whiteCanCastleQueenside;
    p.castle[2] = board->blackCanCastleKingside;
    p.castle[3] = board->blackCanCastleQueenside;
    p.enPassant = board->enPassantOffset;
    p.chess960 = board->chess960;
    std::copy(board->castlingRookSquare, board->castlingRookSquare + 4, p.castleRook);
    return p;
}

int rowOf(int s) { return s / 8; }
int colOf(int s) { return s % 8; }
// Row and column must be tested apart before they are joined into an index: row 3, column 8 would
// give 32, which is a real square at the start of row 4.
bool onBoard(int row, int col) { return row >= 0 && row < 8 && col >= 0 && col < 8; }
bool isWhite(short code) { return code > 0; }
bool isBlack(short code) { return code < 0; }
bool belongsTo(short code, bool white) { return white ? isWhite(code) : isBlack(code); }

const int KNIGHT_STEPS[8][2] = {{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
const int KING_STEPS[8][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};
const int ROOK_LINES[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
const int BISHOP_LINES[4][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};

// Whether a man of the given colour attacks the square.
bool attacked(const Position& p, int s, bool byWhite) {
    int r = rowOf(s), c = colOf(s);
    short sign = byWhite ? 1 : -1;
    // A white pawn attacks upwards (towards row 0), so it stands one row below.
    int pawnRow = byWhite ? r + 1 : r - 1;
    // For square 36 (e4) attacked by White, pawnRow is 5 and the squares looked at are 43 and 45
    // (d3 and f3).
    for (int dc : {-1, 1})
        if (onBoard(pawnRow, c + dc) && p.square[pawnRow * 8 + c + dc] == sign * WHITE_PAWN) return true;
    for (auto& k : KNIGHT_STEPS)
        if (onBoard(r + k[0], c + k[1]) && p.square[(r + k[0]) * 8 + c + k[1]] == sign * WHITE_KNIGHT) return true;
    // Counting the enemy king as an attacker is what keeps the two kings from standing side by
    // side.
    for (auto& k : KING_STEPS)
        if (onBoard(r + k[0], c + k[1]) && p.square[(r + k[0]) * 8 + c + k[1]] == sign * WHITE_KING) return true;
    // Looks outwards from the square: the first man met on a line settles it, either as an
    // attacker of the right kind or as a blocker of whatever stands behind it.
    auto slides = [&](const int lines[4][2], short piece) {
        for (int l = 0; l < 4; l++) {
            int dr = lines[l][0], dc = lines[l][1];
            for (int rr = r + dr, cc = c + dc; onBoard(rr, cc); rr += dr, cc += dc) {
                short code = p.square[rr * 8 + cc];
                if (code == EMPTY) continue;
                if (code == sign * piece || code == sign * WHITE_QUEEN) return true;
                break;
            }
        }
        return false;
    };
    return slides(ROOK_LINES, WHITE_ROOK) || slides(BISHOP_LINES, WHITE_BISHOP);
}

bool kingAttacked(const Position& p, bool white) {
    for (int s = 0; s < 64; s++)
        if (p.square[s] == (white ? WHITE_KING : BLACK_KING)) return attacked(p, s, !white);
    return true;  // no king: nothing is legal
}

// Plays a candidate on a copy; the rook follows the king when castling and
// an en passant capture takes the pawn behind the square.
Position play(const Position& p, const ReferenceMove& m) {
    // Castling rights and the en passant square stay as they were, which is enough because the
    // result is only asked whether a king is attacked, and that reads the squares alone.
    Position q = p;
    short piece = q.square[m.from];
    short sign = p.white ? 1 : -1;
    // White capturing onto 20 (e6) removes the pawn on 28 (e5); for Black the sign turns the step
    // round to 8 squares lower.
    if (std::abs(piece) == WHITE_PAWN && m.to == p.enPassant) q.square[m.to + 8 * sign] = EMPTY;
    // A king landing on its own rook can only mean castling, since stepMoves never puts a man on a
    // square held by its own side.
    if (p.chess960 && piece == sign * WHITE_KING && p.square[m.to] == sign * WHITE_ROOK) {
        int backRank = p.white ? 56 : 0;
        bool kingside = m.to > m.from;
        // Both squares are emptied before either man is put down, because the destinations may
        // overlap them: with the king on 61 and the rook on 62 the two simply change places.
        q.square[m.from] = q.square[m.to] = EMPTY;
        q.square[backRank + (kingside ? 6 : 2)] = piece;
        q.square[backRank + (kingside ? 5 : 3)] = sign * WHITE_ROOK;
        q.white = !p.white;
        return q;
    }
    // An ordinary king step changes the index by 1, 7, 8 or 9, so a difference of 2 is castling.
    // From 60 to 62 the rook goes from 63 to 61; from 60 to 58 it goes from 56 to 59.
    if (!p.chess960 && std::abs(piece) == WHITE_KING && std::abs(m.to - m.from) == 2) {
        int rookFrom = m.to > m.from ? m.from + 3 : m.from - 4;
        int rookTo = m.to > m.from ? m.from + 1 : m.from - 1;
        q.square[rookTo] = q.square[rookFrom];
        q.square[rookFrom] = EMPTY;
    }
    // The promotion piece is stored without colour, as White's code, and takes the mover's sign
    // here.
    q.square[m.to] = m.promotion ? (short)(sign * m.promotion) : piece;
    q.square[m.from] = EMPTY;
    q.white = !p.white;
    return q;
}

// Testing both end rows serves either colour, as a pawn only ever moves towards its own far row.
void addPawnMove(std::vector<ReferenceMove>& out, int from, int to) {
    if (rowOf(to) == 0 || rowOf(to) == 7) {
        for (int promotion : {WHITE_QUEEN, WHITE_ROOK, WHITE_BISHOP, WHITE_KNIGHT})
            out.push_back({from, to, promotion});
    } else {
        out.push_back({from, to, 0});
    }
}

void pawnMoves(const Position& p, int s, std::vector<ReferenceMove>& out) {
    int dir = p.white ? -1 : 1;
    int r = rowOf(s), c = colOf(s);
    int startRow = p.white ? 6 : 1;
    // The double step sits inside the single one because the square passed over must be empty too:
    // 52 to 36 needs both 44 and 36 free.
    if (onBoard(r + dir, c) && p.square[(r + dir) * 8 + c] == EMPTY) {
        addPawnMove(out, s, (r + dir) * 8 + c);
        if (r == startRow && p.square[(r + 2 * dir) * 8 + c] == EMPTY) out.push_back({s, (r + 2 * dir) * 8 + c, 0});
    }
    for (int dc : {-1, 1}) {
        if (!onBoard(r + dir, c + dc)) continue;
        int to = (r + dir) * 8 + c + dc;
        // Whether the capture uncovers the mover's king is not asked here. In en passant two pawns
        // leave the same row at once, and the king test after play sees the line that opens.
        if (belongsTo(p.square[to], !p.white)) addPawnMove(out, s, to);
        else if (to == p.enPassant && p.square[to] == EMPTY) out.push_back({s, to, 0});
    }
}

// Used for kings as well as knights, so a king may be offered an attacked square; the test after
// the move drops it, including a retreat along the line of the checking piece.
void stepMoves(const Position& p, int s, const int steps[8][2], std::vector<ReferenceMove>& out) {
    for (int k = 0; k < 8; k++) {
        int r = rowOf(s) + steps[k][0], c = colOf(s) + steps[k][1];
        if (onBoard(r, c) && !belongsTo(p.square[r * 8 + c], p.white)) out.push_back({s, r * 8 + c, 0});
    }
}

void slideMoves(const Position& p, int s, const int lines[4][2], std::vector<ReferenceMove>& out) {
    for (int l = 0; l < 4; l++) {
        int dr = lines[l][0], dc = lines[l][1];
        for (int r = rowOf(s) + dr, c = colOf(s) + dc; onBoard(r, c); r += dr, c += dc) {
            short code = p.square[r * 8 + c];
            // An own man ends the line before its square is added, an enemy man only after, so
            // that the capture is included.
            if (belongsTo(code, p.white)) break;
            out.push_back({s, r * 8 + c, 0});
            if (code != EMPTY) break;
        }
    }
}

// Chess960: the king and the rook of a right go to g and f (c and d); every
// square either passes or reaches is empty but for the two of them, and no
// square from the king's to its destination is attacked.
void chess960CastlingMoves(const Position& p, std::vector<ReferenceMove>& out) {
    short sign = p.white ? 1 : -1;
    int backRank = p.white ? 56 : 0, king = -1;
    for (int s = backRank; s < backRank + 8; s++)
        if (p.square[s] == sign * WHITE_KING) king = s;
    if (king < 0) return;
    for (int wing = 0; wing < 2; wing++) {
        int right = (p.white ? 0 : 2) + wing, rook = p.castleRook[right];
        // The right is tested first, so the rook's square is used as an index only while that
        // right stands.
        if (!p.castle[right] || p.square[rook] != sign * WHITE_ROOK) continue;
        int kingTo = backRank + (wing == 0 ? 6 : 2), rookTo = backRank + (wing == 0 ? 5 : 3);
        bool free = true;
        for (int s = std::min({king, kingTo, rook, rookTo}); s <= std::max({king, kingTo, rook, rookTo}); s++) {
            bool passed = (s >= std::min(king, kingTo) && s <= std::max(king, kingTo)) ||
                          (s >= std::min(rook, rookTo) && s <= std::max(rook, rookTo));
            if (passed && s != king && s != rook && p.square[s] != EMPTY) free = false;
        }
        // Attacks are judged with king and rook still in place, so a rook may hide one: king on
        // 58, rook on 57, enemy rook on 56. Once the rook has gone to 59 the king is attacked, and
        // the test after play drops the move.
        for (int s = std::min(king, kingTo); s <= std::max(king, kingTo); s++)
            if (attacked(p, s, !p.white)) free = false;
        if (free) out.push_back({king, rook, 0});
    }
}

void castlingMoves(const Position& p, std::vector<ReferenceMove>& out) {
    if (p.chess960) return chess960CastlingMoves(p, out);
    int king = p.white ? 60 : 4;
    short sign = p.white ? 1 : -1;
    // A king in check may not castle, and the squares tested below assume that the king stands on
    // its home square.
    if (p.square[king] != sign * WHITE_KING || attacked(p, king, !p.white)) return;
    bool kingside = p.castle[p.white ? 0 : 2], queenside = p.castle[p.white ? 1 : 3];
    if (kingside && p.square[king + 3] == sign * WHITE_ROOK && p.square[king + 1] == EMPTY &&
        p.square[king + 2] == EMPTY && !attacked(p, king + 1, !p.white) && !attacked(p, king + 2, !p.white))
        out.push_back({king, king + 2, 0});
    // The square three from the king must be empty for the rook to pass, but may be attacked,
    // since the king never crosses it: for White that is 57, while 59 and 58 must be free of
    // attack.
    if (queenside && p.square[king - 4] == sign * WHITE_ROOK && p.square[king - 1] == EMPTY &&
        p.square[king - 2] == EMPTY && p.square[king - 3] == EMPTY && !attacked(p, king - 1, !p.white) &&
        !attacked(p, king - 2, !p.white))
        out.push_back({king, king - 2, 0});
}

}  // namespace

std::vector<ReferenceMove> referenceLegalMoves(const ChessBoard* board) {
    Position p = positionOf(board);
    std::vector<ReferenceMove> candidates;
    for (int s = 0; s < 64; s++) {
        short code = p.square[s];
        if (!belongsTo(code, p.white)) continue;
        switch (std::abs(code)) {
            case WHITE_PAWN: pawnMoves(p, s, candidates); break;
            case WHITE_KNIGHT: stepMoves(p, s, KNIGHT_STEPS, candidates); break;
            case WHITE_KING: stepMoves(p, s, KING_STEPS, candidates); break;
            case WHITE_BISHOP: slideMoves(p, s, BISHOP_LINES, candidates); break;
            case WHITE_ROOK: slideMoves(p, s, ROOK_LINES, candidates); break;
            case WHITE_QUEEN:
                slideMoves(p, s, BISHOP_LINES, candidates);
                slideMoves(p, s, ROOK_LINES, candidates);
                break;
        }
    }
    // Castling goes through the same filter as every other candidate, so it has to be added before
    // the loop below.
    castlingMoves(p, candidates);
    std::vector<ReferenceMove> legal;
    // The colour asked about is that of the side that moved; in the position play returns, the
    // turn has already passed to the other side.
    for (const ReferenceMove& m : candidates)
        if (!kingAttacked(play(p, m), p.white)) legal.push_back(m);
    std::sort(legal.begin(), legal.end());
    return legal;
}

// Changes the board while it works and undoes each move before the next, hence the parameter that
// is not const.
std::vector<ReferenceMove> engineLegalMoves(ChessBoard* board) {
    Move moves[MAX_MOVES];
    bool white = board->whiteToMove;
    // The inner call runs first and fills the array from its start; the end it returns is where
    // the non-captures are appended.
    Move* end = generateNonCaptures(board, white, generateCaptures(board, white, moves));
    std::vector<ReferenceMove> legal;
    for (Move* m = moves; m < end; m++) {
        processMove(board, *m);
        if (!isKingInCheck(board, white ? WHITE_KING : BLACK_KING))
            legal.push_back({moveFrom(*m), moveTo(*m), movePromotion(*m)});
        // Must run for the rejected moves too, or the next one would be played from the wrong
        // position.
        unprocessMove(board, *m);
    }
    std::sort(legal.begin(), legal.end());
    return legal;
}

bool isReferenceLegal(const ChessBoard* board, const std::string& coordinates) {
    std::vector<ReferenceMove> legal = referenceLegalMoves(board);
    // Castling written as O-O or O-O-O (xboard's Chess960 form).
    if (coordinates == "O-O" || coordinates == "O-O-O") {
        bool kingside = coordinates == "O-O";
        short king = board->whiteToMove ? board->whiteKingOffset : board->blackKingOffset;
        short sign = board->whiteToMove ? 1 : -1;
        // Matches only castling written as king onto own rook, the form the Chess960 generator
        // gives; the side is told by whether the rook stands right or left of the king.
        return std::any_of(legal.begin(), legal.end(), [&](const ReferenceMove& m) {
            return m.from == king && board->boardContents[m.to] == sign * WHITE_ROOK && (m.to > m.from) == kingside;
        });
    }
    if (coordinates.size() < 4) return false;
    short from = string_to_offset(coordinates.substr(0, 2)), to = string_to_offset(coordinates.substr(2, 2));
    // Stays 0 without a fifth character, so a pawn reaching the last row with no piece named is
    // not found: such moves are listed only with their promotion. The absolute value makes the
    // colour of the letter irrelevant.
    int promotion = 0;
    if (coordinates.size() > 4) promotion = std::abs(piece_from_char(coordinates[4]));
    return std::find(legal.begin(), legal.end(), ReferenceMove{from, to, promotion}) != legal.end();
}

static std::string listText(const std::vector<ReferenceMove>& moves) {
    std::string text;
    for (const ReferenceMove& m : moves)
        text += XboardModule::MoveToXboardString(makeMoveWord(1, m.from, m.to, 0, m.promotion)) + " ";
    return text;
}

// The equality also counts repeats, so a move that one generator gives twice is a disagreement.
// The reference list is built after the engine has played and undone its moves on the same board.
void checkMovesAgree(ChessBoard* board) {
    std::vector<ReferenceMove> engine = engineLegalMoves(board), reference = referenceLegalMoves(board);
    if (engine == reference) return;
    std::cout << "move generators disagree on " << boardToFEN(board) << "\nengine:    " << listText(engine)
              << "\nreference: " << listText(reference) << std::endl;
    std::abort();
}

// A stream with a null buffer goes into its bad state and drops what is written to it. Standard
// output is untouched, so the failure reports still appear.
void silenceStandardError() {
    static std::streambuf* const nowhere = nullptr;
    std::cerr.rdbuf(nowhere);
}
