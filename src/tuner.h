// The tuner of the modern evaluation's weights: positions with the results of
// the games they come from, each reduced once to the evaluation's trace (the
// count of every weight slot, the phase, the endgame scale and the parts that
// are not linear in the weights), and full-batch gradient descent (Adam) on
// the error between the results and a logistic of the evaluation.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "moderneval.h"

// One slot's count in a position (White's minus Black's), when it is not 0.
struct TuningTerm {
    uint16_t slot;
    int16_t coefficient;
};

// What a position keeps besides its terms.
struct TuningPosition {
    uint32_t firstTerm;  // its terms are TuningSet::terms[firstTerm, firstTerm + termCount)
    int32_t fixedMiddlegame;
    int32_t fixedEndgame;
    int16_t phase;
    int16_t scale;
    uint16_t termCount;
    uint8_t resultHalves;  // the game's result from White's side in half points: 0, 1 or 2
};

struct TuningSet {
    int slotCount = 0;
    std::vector<TuningTerm> terms;
    std::vector<TuningPosition> positions;
};

// A position's trace without its coefficients.
struct PositionParts {
    int phase;
    int scale;
    int fixedMiddlegame;
    int fixedEndgame;
};

// Adds a position: `coefficients` holds set.slotCount counts, of which only
// the non-zero ones are kept; `result` is 0, 0.5 or 1.
void addTuningPosition(TuningSet& set, const int* coefficients, const PositionParts& parts, double result);

double positionResult(const TuningPosition& position);

// The weights while they are tuned, in centipawns.
struct TunedWeight {
    double middlegame;
    double endgame;
};

std::vector<TunedWeight> tunedWeightsFrom(const WeightPair* weights, int count);
// The largest weight, in centipawns either way, the tuner writes: far beyond
// any the evaluation uses, far below what would wrap around its sums.
const double MAX_TUNED_WEIGHT = 10000;
// The first weight that is not a number or lies beyond MAX_TUNED_WEIGHT,
// named with its phase and value ("pawn middlegame 2.1e+09"); empty when
// every weight lies within it.
std::string weightOutOfRange(const std::vector<TunedWeight>& weights);
// Rounded to the nearest centipawn.
std::vector<WeightPair> roundedWeights(const std::vector<TunedWeight>& weights);

// The evaluation from White's side by the formula of ModernTrace, without
// rounding.
double positionScore(const TuningSet& set, const TuningPosition& position, const std::vector<TunedWeight>& weights);

// The expected result of a score: 1 / (1 + 10^(-k * score / 400)).
double expectedResult(double score, double k);

// The mean over the positions of (result - expectedResult(score, k))^2.
double tuningError(const TuningSet& set, const std::vector<TunedWeight>& weights, double k);

// The k that minimises the error for these weights.
double fitScaleConstant(const TuningSet& set, const std::vector<TunedWeight>& weights);

struct TuningSettings {
    int epochs = 500;
    double rate = 1.0;  // Adam's step, in centipawns
};

// Runs the epochs on every slot's middlegame and endgame values, writing one
// line an epoch with the error before and after it; returns the last error.
// The same set, weights and settings give the same weights bit for bit.
double tuneWeights(const TuningSet& set, double k, const TuningSettings& settings, std::vector<TunedWeight>& weights,
                   std::ostream& out);

// ---- Reading the positions ----

// A data line: a FEN, a blank and the result from White's side, in brackets
// ("[1.0]", "[0.5]", "[0.0]"; also "[1]", "[0]", "[1-0]", "[1/2-1/2]",
// "[0-1]") or as the EPD operation c9 ("c9 \"1-0\";"). False with the fault
// when the line has no such result.
bool parseTuningLine(const std::string& line, std::string& fen, double& result, std::string& fault);

struct LoadSummary {
    long long positions = 0;
    long long skipped = 0;     // malformed lines and unplayable positions
    long long overlong = 0;    // lines longer than MAX_LINE_LENGTH, passed over
    long long mismatched = 0;  // positions whose trace does not give the evaluation's score
};

// The lines reported one by one; the rest are only counted.
const int MAX_REPORTED_LINES = 20;

// Reads data lines into `set` (of MODERN_WEIGHT_COUNT slots), tracing each
// position with the modern evaluation. Blank lines are passed over; a
// malformed line or an unplayable position is skipped and reported on
// `messages` as "SOURCE:LINE: fault; line skipped". Needs the common tables.
LoadSummary loadTuningData(std::istream& in, const std::string& source, TuningSet& set, std::ostream& messages);
