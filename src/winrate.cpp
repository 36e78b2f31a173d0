#include "winrate.h"

#include <algorithm>
#include <cmath>

#include "searchrecords.h"

namespace {

// The model of scripts/fit-wdl.py, fitted on 3.3 million positions of
// 42,559 self-play games of the data generator: a win is as likely as not
// at a score of a, and the chances grow with the score at the pace b, both
// cubic polynomials in the material (held between 17 and 78) over 58.
const double WIN_SCORE_COEFFICIENTS[4] = {-836.954, 2359.704, -2168.010, 743.560};
const double WIN_PACE_COEFFICIENTS[4] = {-152.119, 435.528, -328.230, 185.890};
const int LOW_MATERIAL = 17, HIGH_MATERIAL = 78;
const double MATERIAL_SCALE = 58.0;
const int PERMILLE = 1000;

double cubic(const double (&coefficients)[4], double x) {
    return ((coefficients[0] * x + coefficients[1]) * x + coefficients[2]) * x + coefficients[3];
}

// Per mille of the games in which the score's player wins.
int winPermille(double score, double winScore, double pace) {
    return (int)std::lround(PERMILLE / (1.0 + std::exp((winScore - score) / pace)));
}

}  // namespace

int wdlMaterial(ChessBoard* board) {
    return NumOnes(board->whitePawns | board->blackPawns) +
           3 * NumOnes(board->whiteKnights | board->blackKnights | board->whiteBishops | board->blackBishops) +
           5 * NumOnes(board->whiteRooks | board->blackRooks) + 9 * NumOnes(board->whiteQueens | board->blackQueens);
}

WinDrawLoss winDrawLossOf(int score, int material) {
    if (score > LONGEST_MATE_SCORE) return {PERMILLE, 0, 0};
    if (score < -LONGEST_MATE_SCORE) return {0, 0, PERMILLE};
    double x = std::clamp(material, LOW_MATERIAL, HIGH_MATERIAL) / MATERIAL_SCALE;
    double winScore = cubic(WIN_SCORE_COEFFICIENTS, x), pace = cubic(WIN_PACE_COEFFICIENTS, x);
    int win = winPermille(score, winScore, pace), loss = winPermille(-score, winScore, pace);
    // The rounding may leave no room for draws at all.
    int draw = std::max(0, PERMILLE - win - loss);
    return {PERMILLE - draw - loss, draw, loss};
}
