#include "tuner.h"

#include <cmath>
#include <iomanip>
#include <iostream>
#include <limits>
#include <sstream>

#include "board.h"
#include "common.h"

namespace {

// Results are stored as whole half points, so a draw of 0.5 becomes 1 and divides back to exactly
// 0.5.
const double HALF_POINTS_PER_POINT = 2;
const double SCORE_SCALE = 400;  // centipawns of one tenfold of the odds

// The search for k: a scan of the range in steps, then golden-section
// search between the neighbours of the best step.
const double K_SCAN_STEP = 0.05;
const double K_SCAN_MAX = 10;
// Each round keeps about 0.618 of the interval, so 60 rounds shrink the starting width of 0.1 to
// about 3e-14, close to the precision of a double.
const int K_REFINE_ROUNDS = 60;

// Adam's decay rates of the mean and of the square of the gradient.
const double ADAM_BETA1 = 0.9;
const double ADAM_BETA2 = 0.999;
// Keeps the division in adamStep defined when a weight has had no gradient at all: 0 / 1e-12
// leaves it where it is, while 0 / 0 would make it NaN. It has to be tiny because the gradients
// are divided by the number of positions, and a larger value would shorten their steps.
const double ADAM_EPSILON = 1e-12;

// The largest gap between the evaluation's own score and the trace's, which
// the evaluation's integer divisions explain.
const double TRACE_TOLERANCE = 2;

double middlegameShare(const TuningPosition& position) { return double(position.phase) / MODERN_PHASE_MAX; }

// The endgame's part of the blend, reduced by the position's scale. With the phase at half its
// maximum and the scale at half of normal, the middlegame counts 0.5 and the endgame 0.25, so the
// two shares need not add up to 1. The leading conversion to double keeps the whole expression out
// of integer division.
double endgameShare(const TuningPosition& position) {
    return double(position.scale) / MODERN_SCALE_NORMAL * (MODERN_PHASE_MAX - position.phase) / MODERN_PHASE_MAX;
}

// The scores stand in the order of set.positions; errorOfScores pairs them with the results by
// index.
std::vector<double> allScores(const TuningSet& set, const std::vector<TunedWeight>& weights) {
    std::vector<double> scores;
    scores.reserve(set.positions.size());
    for (const TuningPosition& position : set.positions) scores.push_back(positionScore(set, position, weights));
    return scores;
}

double errorOfScores(const TuningSet& set, const std::vector<double>& scores, double k) {
    double sum = 0;
    for (size_t i = 0; i < scores.size(); i++) {
        double miss = positionResult(set.positions[i]) - expectedResult(scores[i], k);
        sum += miss * miss;
    }
    return sum / scores.size();
}

// The error at `weights`, and its gradient by every weight in `gradient`.
double errorAndGradient(const TuningSet& set, const std::vector<TunedWeight>& weights, double k,
                        std::vector<TunedWeight>& gradient) {
    // Clears what the previous call left, since the loop below only adds to the gradient.
    gradient.assign(weights.size(), TunedWeight{0, 0});
    const double slope = k * std::log(10.0) / SCORE_SCALE;  // of the logistic, over sigma * (1 - sigma)
    const double count = double(set.positions.size());
    double sum = 0;
    for (const TuningPosition& position : set.positions) {
        double sigma = expectedResult(positionScore(set, position, weights), k);
        double miss = positionResult(position) - sigma;
        sum += miss * miss;
        // The derivative of this position's share of the mean error by its score. For a won game
        // scored 0 with k = 1, sigma and miss are both 0.5 and slope is about 0.00576, giving
        // about -0.00144 / count: negative, so descent raises the score.
        double byScore = -2 * miss * sigma * (1 - sigma) * slope / count;
        double byMiddlegame = byScore * middlegameShare(position);
        double byEndgame = byScore * endgameShare(position);
        // The score is linear in the weights, so a weight's gradient is the score's gradient times
        // the phase share and the slot's count. Slots without a term here have a count of 0 and
        // contribute nothing.
        for (uint32_t t = position.firstTerm; t < position.firstTerm + position.termCount; t++) {
            const TuningTerm& term = set.terms[t];
            gradient[term.slot].middlegame += byMiddlegame * term.coefficient;
            gradient[term.slot].endgame += byEndgame * term.coefficient;
        }
    }
    return sum / count;
}

// The running averages for one value of a weight. They must last across epochs, and the middlegame
// and endgame values of a slot each have their own.
struct AdamMoments {
    double mean = 0;
    double square = 0;
};

// One step of Adam on one weight; `step` counts from 1.
void adamStep(double gradient, int step, double rate, AdamMoments& moments, double& weight) {
    moments.mean = ADAM_BETA1 * moments.mean + (1 - ADAM_BETA1) * gradient;
    moments.square = ADAM_BETA2 * moments.square + (1 - ADAM_BETA2) * gradient * gradient;
    // Both averages start at 0 and are too small at first; these divisors correct that. At step 1
    // the mean is 0.1 * g / 0.1 = g and the root of the square is |g|, so the weight moves by
    // almost exactly `rate` whatever the size of g. Step 0 would divide by zero.
    double mean = moments.mean / (1 - std::pow(ADAM_BETA1, step));
    double square = moments.square / (1 - std::pow(ADAM_BETA2, step));
    weight -= rate * mean / (std::sqrt(square) + ADAM_EPSILON);
}

// ---- Reading ----

struct ResultText {
    const char* text;
    int halves;
};

const ResultText RESULT_TEXTS[] = {{"1.0", 2},     {"1", 2},   {"1-0", 2}, {"0.5", 1}, {"1/2", 1},
                                   {"1/2-1/2", 1}, {"0.0", 0}, {"0", 0},   {"0-1", 0}};

const char* const BLANKS = " \t";
const std::string EPD_RESULT_OPERATION = "c9 \"";

// The early return is needed for text of blanks only, where there is no first character to count
// from. For "  ab " the first is at 2 and the last at 3, so 2 characters are kept.
std::string trimmed(const std::string& text) {
    size_t first = text.find_first_not_of(BLANKS);
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(BLANKS) - first + 1);
}

bool resultOfText(const std::string& text, double& result) {
    for (const ResultText& known : RESULT_TEXTS) {
        if (text == known.text) {
            result = known.halves / HALF_POINTS_PER_POINT;
            return true;
        }
    }
    return false;
}

// Splits the line into the FEN and the result's text; false when the line
// ends in neither form of the result.
bool splitResult(const std::string& line, std::string& fen, std::string& resultText) {
    // The line must be trimmed and not empty, which parseTuningLine sees to before calling.
    if (line.back() == ']') {
        size_t open = line.rfind('[');
        if (open == std::string::npos) return false;
        fen = line.substr(0, open);
        // Leaves out both brackets: "[0.5]" opening at position p ends the line at size p + 5, so
        // 3 characters are taken.
        resultText = line.substr(open + 1, line.size() - open - 2);
        return true;
    }
    size_t operation = line.rfind(EPD_RESULT_OPERATION);
    if (line.back() != ';' || operation == std::string::npos) return false;
    size_t textStart = operation + EPD_RESULT_OPERATION.size();
    size_t close = line.find('"', textStart);
    // Only the closing semicolon may follow the quoted result; another operation after c9 makes
    // the line malformed.
    if (close == std::string::npos || trimmed(line.substr(close + 1)) != ";") return false;
    fen = line.substr(0, operation);
    resultText = line.substr(textStart, close - textStart);
    return true;
}

// loadBoardFromFEN, with its complaint taken as the fault instead of being
// written to standard error; then the playability check.
bool loadPosition(ChessBoard* board, const std::string& fen, std::string& fault) {
    std::ostringstream complaint;
    // The stream's own buffer has to be put back before `complaint` goes out of scope, or
    // std::cerr would keep writing to a destroyed buffer.
    std::streambuf* standardError = std::cerr.rdbuf(complaint.rdbuf());
    bool loaded = loadBoardFromFEN(board, fen);
    std::cerr.rdbuf(standardError);
    if (!loaded) {
        fault = trimmed(complaint.str().substr(0, complaint.str().find('\n')));
        if (fault.empty()) fault = "malformed FEN";
        return false;
    }
    if (const char* unplayable = unplayablePositionFault(board)) {
        fault = std::string("illegal position: ") + unplayable;
        return false;
    }
    return true;
}

// Whether the last position added, scored with the weights the evaluation
// uses, gives the evaluation's own score.
bool traceGivesScore(const TuningSet& set, const std::vector<TunedWeight>& current, const ModernTrace& trace) {
    // Looks at the last position only, so it has to run right after addTuningPosition, with the
    // trace that position was made from.
    return std::fabs(positionScore(set, set.positions.back(), current) - trace.whiteScore) <= TRACE_TOLERANCE;
}

}  // namespace

void addTuningPosition(TuningSet& set, const int* coefficients, const PositionParts& parts, double result) {
    // Checked with every slot counted as a term, before anything is added, so that neither
    // firstTerm nor the end of the range can wrap around 32 bits.
    if (set.terms.size() + set.slotCount > std::numeric_limits<uint32_t>::max())
        abortWith("tuner: more terms than the record of positions holds");
    TuningPosition position{uint32_t(set.terms.size()),
                            parts.fixedMiddlegame,
                            parts.fixedEndgame,
                            int16_t(parts.phase),
                            int16_t(parts.scale),
                            0,
                            uint8_t(std::lround(result * HALF_POINTS_PER_POINT))};
    for (int slot = 0; slot < set.slotCount; slot++) {
        int coefficient = coefficients[slot];
        if (coefficient == 0) continue;
        if (coefficient < std::numeric_limits<int16_t>::min() || coefficient > std::numeric_limits<int16_t>::max())
            abortWith("tuner: slot " + std::to_string(slot) + " counts " + std::to_string(coefficient) +
                      ", more than the record of terms holds");
        set.terms.push_back(TuningTerm{uint16_t(slot), int16_t(coefficient)});
        position.termCount++;
    }
    // Added last because the set receives a copy: termCount must be final by now.
    set.positions.push_back(position);
}

double positionResult(const TuningPosition& position) { return position.resultHalves / HALF_POINTS_PER_POINT; }

std::vector<TunedWeight> tunedWeightsFrom(const WeightPair* weights, int count) {
    std::vector<TunedWeight> tuned;
    for (int slot = 0; slot < count; slot++)
        tuned.push_back(TunedWeight{double(weights[slot].middlegame), double(weights[slot].endgame)});
    return tuned;
}

std::string weightOutOfRange(const std::vector<TunedWeight>& weights) {
    auto fits = [](double value) { return std::isfinite(value) && std::fabs(value) <= MAX_TUNED_WEIGHT; };
    for (size_t slot = 0; slot < weights.size(); slot++) {
        for (bool middlegame : {true, false}) {
            double value = middlegame ? weights[slot].middlegame : weights[slot].endgame;
            if (fits(value)) continue;
            std::ostringstream text;
            text << modernWeightName((int)slot) << (middlegame ? " middlegame " : " endgame ") << value;
            return text.str();
        }
    }
    return "";
}

// std::lround rounds halves away from zero: 12.5 becomes 13 and -12.5 becomes -13.
std::vector<WeightPair> roundedWeights(const std::vector<TunedWeight>& weights) {
    std::vector<WeightPair> rounded;
    for (const TunedWeight& weight : weights)
        rounded.push_back(WeightPair{int(std::lround(weight.middlegame)), int(std::lround(weight.endgame))});
    return rounded;
}

double positionScore(const TuningSet& set, const TuningPosition& position, const std::vector<TunedWeight>& weights) {
    double middlegame = position.fixedMiddlegame;
    double endgame = position.fixedEndgame;
    for (uint32_t t = position.firstTerm; t < position.firstTerm + position.termCount; t++) {
        const TuningTerm& term = set.terms[t];
        middlegame += weights[term.slot].middlegame * term.coefficient;
        endgame += weights[term.slot].endgame * term.coefficient;
    }
    return middlegame * middlegameShare(position) + endgame * endgameShare(position);
}

// With k = 1, a score of 0 gives 0.5 and a score of 400 gives 1 / 1.1, about 0.91; -400 gives the
// remaining 0.09.
double expectedResult(double score, double k) { return 1 / (1 + std::pow(10.0, -k * score / SCORE_SCALE)); }

double tuningError(const TuningSet& set, const std::vector<TunedWeight>& weights, double k) {
    return errorOfScores(set, allScores(set, weights), k);
}

double fitScaleConstant(const TuningSet& set, const std::vector<TunedWeight>& weights) {
    // The scores do not depend on k, so they are computed once and only the logistic is repeated
    // for each k tried.
    const std::vector<double> scores = allScores(set, weights);
    double best = K_SCAN_STEP;
    double bestError = errorOfScores(set, scores, best);
    // Counting whole steps keeps rounding errors from piling up in k. Step 1 is already the
    // starting best, and on equal errors the smaller k stays.
    for (int step = 2; step * K_SCAN_STEP <= K_SCAN_MAX; step++) {
        double error = errorOfScores(set, scores, step * K_SCAN_STEP);
        if (error < bestError) best = step * K_SCAN_STEP, bestError = error;
    }
    const double golden = (std::sqrt(5.0) - 1) / 2;
    // The bracket is one step to each side of the best: a best of 1.2 is refined between 1.15 and
    // 1.25. If the first step wins, the lower end is 0.
    double low = best - K_SCAN_STEP, high = best + K_SCAN_STEP;
    for (int round = 0; round < K_REFINE_ROUNDS; round++) {
        double left = high - golden * (high - low), right = low + golden * (high - low);
        if (errorOfScores(set, scores, left) < errorOfScores(set, scores, right)) high = right;
        else low = left;
    }
    return (low + high) / 2;
}

double tuneWeights(const TuningSet& set, double k, const TuningSettings& settings, std::vector<TunedWeight>& weights,
                   std::ostream& out) {
    std::vector<TunedWeight> gradient;
    std::vector<AdamMoments> middlegameMoments(weights.size()), endgameMoments(weights.size());
    // The gradient always belongs to the current weights: it is computed here for the first epoch
    // and again after each update, so every epoch costs one pass over the positions. With no
    // epochs the weights stay and this error is returned.
    double error = errorAndGradient(set, weights, k, gradient);
    for (int epoch = 1; epoch <= settings.epochs; epoch++) {
        for (size_t slot = 0; slot < weights.size(); slot++) {
            adamStep(gradient[slot].middlegame, epoch, settings.rate, middlegameMoments[slot],
                     weights[slot].middlegame);
            adamStep(gradient[slot].endgame, epoch, settings.rate, endgameMoments[slot], weights[slot].endgame);
        }
        double after = errorAndGradient(set, weights, k, gradient);
        out << "epoch " << epoch << ": error " << std::fixed << std::setprecision(9) << error << " -> " << after
            << std::defaultfloat << std::endl;
        error = after;
    }
    return error;
}

bool parseTuningLine(const std::string& line, std::string& fen, double& result, std::string& fault) {
    std::string text = trimmed(line), resultText;
    if (text.empty() || !splitResult(text, fen, resultText)) {
        fault = "no result at the end of the line (expected [1.0], [0.5] or [0.0])";
        return false;
    }
    fen = trimmed(fen);
    // `fen` and `result` may already have been written when the function returns false, so callers
    // must use them only on success.
    if (!resultOfText(trimmed(resultText), result)) {
        fault = "unknown result \"" + resultText + "\" (expected 1.0, 0.5 or 0.0)";
        return false;
    }
    if (fen.empty()) {
        fault = "no FEN before the result";
        return false;
    }
    return true;
}

LoadSummary loadTuningData(std::istream& in, const std::string& source, TuningSet& set, std::ostream& messages) {
    static_assert(MODERN_WEIGHT_COUNT - 1 <= std::numeric_limits<uint16_t>::max(), "a slot must fit a term");
    set.slotCount = MODERN_WEIGHT_COUNT;
    const std::vector<TunedWeight> current = tunedWeightsFrom(MODERN_WEIGHTS, MODERN_WEIGHT_COUNT);
    std::unique_ptr<ChessBoard> board = newChessBoard();
    ModernTrace trace;
    LoadSummary summary;
    std::string line, fen, fault;
    double result;
    for (long long lineNumber = 0;;) {
        long long passedOver = summary.overlong;
        if (!readTextLine(in, line, source, &summary.overlong)) break;
        // The lines passed over count too, so that the numbers stay the file's.
        lineNumber += 1 + summary.overlong - passedOver;
        if (trimmed(line).empty()) continue;
        if (!parseTuningLine(line, fen, result, fault) || !loadPosition(board.get(), fen, fault)) {
            if (summary.skipped++ < MAX_REPORTED_LINES)
                messages << source << ":" << lineNumber << ": " << fault << "; line skipped" << std::endl;
            continue;
        }
        traceModernEvaluation(board.get(), &trace);
        addTuningPosition(set, trace.coefficients, PositionParts{trace.phase, trace.scale, 0, 0}, result);
        summary.positions++;
        if (!traceGivesScore(set, current, trace)) summary.mismatched++;
    }
    if (summary.skipped > MAX_REPORTED_LINES)
        messages << source << ": " << summary.skipped - MAX_REPORTED_LINES << " more lines skipped" << std::endl;
    return summary;
}
