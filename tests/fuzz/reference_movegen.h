// A second move generator for the fuzz targets, written for clarity rather
// than speed: it walks the mailbox square by square, plays each candidate on
// a copy and keeps it when the mover's king is not attacked afterwards. The
// engine's generator must agree with it on every position.
#pragma once

#include <string>
#include <vector>

#include "board.h"

struct ReferenceMove {
    int from, to, promotion;  // promotion: the piece code's absolute value, 0 for none
    bool operator<(const ReferenceMove& o) const {
        if (from != o.from) return from < o.from;
        if (to != o.to) return to < o.to;
        return promotion < o.promotion;
    }
    bool operator==(const ReferenceMove& o) const { return from == o.from && to == o.to && promotion == o.promotion; }
};

// The legal moves of the side to move, sorted.
std::vector<ReferenceMove> referenceLegalMoves(const ChessBoard* board);

// The engine's legal moves (its generators, then make and the check flag), sorted.
std::vector<ReferenceMove> engineLegalMoves(ChessBoard* board);

// Whether the coordinate text (e2e4, e7e8q; under Chess960 rules castling as
// the king taking its rook, or O-O and O-O-O) names a legal move here.
bool isReferenceLegal(const ChessBoard* board, const std::string& coordinates);

// Writes the position and both move lists to standard error and aborts when
// the two generators disagree.
void checkMovesAgree(ChessBoard* board);

// Sends standard error to nowhere: the engine's diagnostics would drown the
// fuzzer's own report and slow it down.
void silenceStandardError();
