// The modern search's evaluation: tapered middlegame and endgame terms with
// learned weights, a scale for drawish endings, and the pawn-and-king hash of
// the terms that depend on pawns and kings alone.
#pragma once

#include <ostream>
#include <string>

#include "board.h"
#include "modernweights.h"

// The phase: MODERN_PHASE_MAX with all pieces on the board, 0 with kings and
// pawns alone.
const int MODERN_PHASE_MAX = 24;
// The endgame scale: MODERN_SCALE_NORMAL leaves the endgame value whole; a
// drawish ending scales it towards 0.
const int MODERN_SCALE_NORMAL = 128;

// What a search thread keeps for the evaluation (the pawn-and-king hash);
// one per thread, allocated once.
struct ModernEvalCache;

// The evaluation from the side to move's view, in centipawns; 0 where neither
// side can mate. Without a cache the terms of pawns and kings are computed
// afresh.
int modernEvaluate(ChessBoard* board, ModernEvalCache* cache);

// What the tuner reads of one position. The score from White's side is
//   (mg * phase + eg * scale / MODERN_SCALE_NORMAL * (MODERN_PHASE_MAX - phase)) / MODERN_PHASE_MAX
// with mg = sum over slots of MODERN_WEIGHTS[i].middlegame * coefficients[i],
// and eg likewise: the evaluation is linear in its weights.
struct ModernTrace {
    // White's count of each slot minus Black's.
    int coefficients[MODERN_WEIGHT_COUNT];
    int phase;
    int scale;
    // The evaluation from White's side, as modernEvaluate computes it.
    int whiteScore;
};

void traceModernEvaluation(ChessBoard* board, ModernTrace* trace);

// The printout of --eval --search modern: the terms per side, middlegame and
// endgame, the phase, the scale and the total; its last line is
// "modern total: N" (centipawns, from White's side).
void printModernEvaluation(ChessBoard* board, std::ostream& out);

// The printout of the position a FEN gives; false, with nothing printed but
// the refusal, when the FEN is not a playable position.
bool printModernEvaluationOfFen(const std::string& fen, std::ostream& out);
