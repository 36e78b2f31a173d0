#include "strength.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <iostream>

#include "move.h"
#include "openbook.h"
#include "search.h"

namespace {

// The strongest level below full strength, the one the highest rating gives.
const double TOP_LEVEL = MAX_SKILL_LEVEL - 1;
// The budget grows with the level: a ply of depth every two levels up to
// the middle one, a ply a level above it (so that the strongest level comes
// near full strength), and half as many nodes again a level. The node count
// is looked at with the clock, every few thousand nodes, so in games a level
// is bounded by its depth (or the clock) rather than its nodes.
const int LEVELS_PER_PLY = 2;
const int MIDDLE_LEVEL = 10;
const double WEAKEST_NODES = 4000;
const double NODE_GROWTH = 1.5;
// The weakest level chooses among the most lines, the strongest among the fewest.
const int FEWEST_LINES = 3;
const int LEVELS_PER_EXTRA_LINE = 6;
// The spread of the choice, in centipawns, from the weakest level to the
// strongest; a move may be chosen up to twice the spread below the best,
// and never more than a minor piece's worth.
const double WIDEST_SPREAD = 150;
const double NARROWEST_SPREAD = 8;
const double LOSS_PER_SPREAD = 2;
const int MOST_LOSS = 300;
// Turns 53 random bits into [0, 1).
const double UNIT_PER_DRAW = 1.0 / 9007199254740992.0;

// The tighter of a caller's limit (0 for none) and the level's.
template <typename T>
T tighterLimit(T callers, T levels) {
    return callers > 0 ? std::min(callers, levels) : levels;
}

double drawUnit(std::mt19937_64& random) { return (double)(random() >> 11) * UNIT_PER_DRAW; }

// The lines of the last iteration a search completed, with what its report
// said of the search, to report the chosen line as it was found.
struct LastIteration {
    std::vector<SearchLine> lines;
    int depth = 0;
    search_statistics stats;
    double seconds = 0;

    void take(const IterationReport& report) {
        if (report.lineNumber == 1) lines.clear();
        lines.push_back(SearchLine{report.score, report.line});
        depth = report.depth;
        stats = report.stats;
        seconds = report.seconds;
    }
};

}  // namespace

SpinValue readSpinValue(const std::string& text, int low, int high, int& value) {
    bool digits = !text.empty() && text.find_first_not_of("0123456789", text[0] == '-' ? 1 : 0) == std::string::npos &&
                  text != "-";
    if (!digits) return SpinValue::Refused;
    errno = 0;
    long long number = std::strtoll(text.c_str(), nullptr, 10);  // too many digits: held at the type's end
    value = (int)std::clamp(number, (long long)low, (long long)high);
    return value == number && errno == 0 ? SpinValue::Taken : SpinValue::Clamped;
}

double strengthLevel(const StrengthSettings& settings) {
    if (!settings.limitStrength) return std::clamp(settings.skillLevel, MIN_SKILL_LEVEL, MAX_SKILL_LEVEL);
    int elo = std::clamp(settings.elo, MIN_STRENGTH_ELO, MAX_STRENGTH_ELO);
    int below = 0;
    while (below + 2 < RATED_LEVELS && LEVEL_ELO[below + 1] <= elo) below++;
    double step = LEVEL_ELO[below + 1] - LEVEL_ELO[below];
    return WEAKEST_RATED_LEVEL + below + (elo - LEVEL_ELO[below]) / step;
}

bool limitsStrength(const StrengthSettings& settings) { return strengthLevel(settings) < MAX_SKILL_LEVEL; }

StrengthBudget strengthBudget(double level) {
    level = std::clamp(level, 0.0, TOP_LEVEL);
    StrengthBudget budget;
    int whole = (int)level;
    budget.depth = 1 + std::min(whole, MIDDLE_LEVEL) / LEVELS_PER_PLY + std::max(0, whole - MIDDLE_LEVEL);
    budget.nodes = (u64)(WEAKEST_NODES * std::pow(NODE_GROWTH, level));
    budget.lines = FEWEST_LINES + (int)((TOP_LEVEL - level) / LEVELS_PER_EXTRA_LINE);
    budget.spread = NARROWEST_SPREAD + (WIDEST_SPREAD - NARROWEST_SPREAD) * (TOP_LEVEL - level) / TOP_LEVEL;
    budget.maxLoss = std::min(MOST_LOSS, (int)(LOSS_PER_SPREAD * budget.spread));
    return budget;
}

// A line that loses a mate the best line does not lose scores far beyond
// maxLoss below it, so it is never chosen.
size_t chooseLine(const std::vector<SearchLine>& lines, const StrengthBudget& budget, std::mt19937_64& random) {
    if (lines.empty()) return 0;
    int best = std::max_element(lines.begin(), lines.end(), [](const SearchLine& a, const SearchLine& b) {
                   return a.score < b.score;
               })->score;
    std::vector<double> weights;
    double total = 0;
    for (const SearchLine& line : lines) {
        double loss = (double)best - line.score;
        weights.push_back(loss <= budget.maxLoss ? std::exp(-loss / budget.spread) : 0.0);
        total += weights.back();
    }
    double draw = drawUnit(random) * total;
    size_t chosen = 0;
    for (size_t i = 0; i < lines.size(); i++) {
        if (weights[i] == 0) continue;
        chosen = i;
        if (draw < weights[i]) break;
        draw -= weights[i];
    }
    return chosen;
}

Move getMoveAtStrength(ChessBoard* board, search_options* options, const StrengthSettings& settings,
                       std::mt19937_64& random, bool bookAllowed) {
    if (!limitsStrength(settings)) return bookAllowed ? getMove(board, options) : getMoveWithoutBook(board, options);
    if (bookAllowed) {
        Move book = getMoveForPosition(board);
        if (book != NO_MOVE) return book;
    }
    double level = strengthLevel(settings);
    StrengthBudget budget = strengthBudget(level);
    // A rating between two levels searches each move to the depth of one of
    // them, the nearer the more often, so that it plays between the two.
    double whole = std::floor(level);
    if (level > whole && drawUnit(random) < level - whole) budget.depth = strengthBudget(whole + 1).depth;
    search_options levelled = *options;
    levelled.kind = SearchKind::Modern;
    levelled.maxDepth = tighterLimit(options->maxDepth, budget.depth);
    levelled.maxNodes = tighterLimit(options->maxNodes, budget.nodes);
    levelled.lines = std::max(options->lines, budget.lines);
    LastIteration last;
    levelled.iterationListener = [&last, options](const IterationReport& report) {
        if (report.bound == ScoreBound::Exact) last.take(report);
        if (report.lineNumber <= options->lines && options->iterationListener) options->iterationListener(report);
    };
    Move searched = getMoveWithoutBook(board, &levelled);
    if (last.lines.empty()) return searched;
    size_t chosen = chooseLine(last.lines, budget, random);
    SearchLine& line = last.lines[chosen];
    std::cerr << "strength level " << level << ": plays " << MoveToString(line.moves.getFirst()) << ", line "
              << chosen + 1 << " of " << last.lines.size() << ", score " << line.score << std::endl;
    if (chosen != 0 && options->iterationListener)
        options->iterationListener(
            IterationReport{last.depth, line.score, ScoreBound::Exact, 1, line.moves, last.stats, last.seconds});
    return line.moves.getFirst();
}
