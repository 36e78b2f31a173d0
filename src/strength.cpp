#include "strength.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>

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

double drawUnit(std::mt19937_64& random) { return (double)(random() >> 11) * UNIT_PER_DRAW; }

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

StrengthBudget strengthBudgetForMove(double level, std::mt19937_64& random) {
    StrengthBudget budget = strengthBudget(level);
    double whole = std::floor(level);
    if (level > whole && drawUnit(random) < level - whole) budget.depth = strengthBudget(whole + 1).depth;
    return budget;
}
