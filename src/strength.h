// Playing strength below the engine's best, for people to play against: the
// options that set it (a skill level, or an Elo rating when the strength is
// limited), what a level may search, and the choice among the best few root
// moves that makes a weak level err the way a weaker player does, never by
// an absurd move.
#pragma once

#include <random>
#include <string>
#include <vector>

#include "board.h"
#include "searchlines.h"
#include "searchrecords.h"

// The protocols' names of the options.
const char* const SKILL_LEVEL_OPTION = "Skill Level";
const char* const LIMIT_STRENGTH_OPTION = "UCI_LimitStrength";
const char* const STRENGTH_ELO_OPTION = "UCI_Elo";

// Skill Level 20 is full strength: the search the options choose, untouched.
const int MIN_SKILL_LEVEL = 0;
const int MAX_SKILL_LEVEL = 20;
// The weakest level a rating reaches: the levels below it play too weakly
// for games against rated engines to place them (docs/strength.md), and
// only Skill Level sets them.
const int WEAKEST_RATED_LEVEL = 12;
const int RATED_LEVELS = MAX_SKILL_LEVEL - WEAKEST_RATED_LEVEL;
// The rating of each level from the weakest rated one to the strongest below
// full strength, as measured in games against rated engines and between the
// levels; a rating between two levels' gives a level between them. UCI_Elo
// offers the range from the first to the last.
constexpr int LEVEL_ELO[RATED_LEVELS] = {1270, 1610, 1710, 1880, 2050, 2290, 2320, 2340};
const int MIN_STRENGTH_ELO = LEVEL_ELO[0];
const int MAX_STRENGTH_ELO = LEVEL_ELO[RATED_LEVELS - 1];

// The strength options of a session, as the interface set them.
struct StrengthSettings {
    int skillLevel = MAX_SKILL_LEVEL;
    // When set, the rating decides and the skill level is not looked at.
    bool limitStrength = false;
    int elo = MAX_STRENGTH_ELO;
};

// How a value given for a spin option was taken.
enum class SpinValue { Taken, Clamped, Refused };
// Reads a whole number (optional minus sign) into [low, high]: a number
// outside is held at the nearer end, anything else is refused and leaves
// `value` as it was.
SpinValue readSpinValue(const std::string& text, int low, int high, int& value);

// The level in force, from 0 (the weakest) to MAX_SKILL_LEVEL (full
// strength); a rating gives a level between the two whole ones whose
// ratings enclose it.
double strengthLevel(const StrengthSettings& settings);
bool limitsStrength(const StrengthSettings& settings);

// What a level below full strength searches and how it chooses.
struct StrengthBudget {
    int depth;
    u64 nodes;
    // Best root moves searched, each with its score, to choose among.
    int lines;
    // Centipawns below the best over which a move's chance falls by e.
    double spread;
    // No move scored more than this below the best is ever chosen.
    int maxLoss;
};
StrengthBudget strengthBudget(double level);

// The line to play among the lines of one iteration (the best first, as
// the search orders them): a draw that favours the better scores, none
// more than the budget's maxLoss below the best.
size_t chooseLine(const std::vector<SearchLine>& lines, const StrengthBudget& budget, std::mt19937_64& random);

// The budget of one move at `level`: a level between two whole ones
// searches to the depth of one of them, the nearer the more often, so that
// it plays between the two.
StrengthBudget strengthBudgetForMove(double level, std::mt19937_64& random);
