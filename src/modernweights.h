// The learned weights of the modern evaluation: one pair of middlegame and
// endgame values a slot, in centipawns. The tuner writes modernweights.cpp;
// this header names the slots and the file's layout.
#pragma once

#include <string>

struct WeightPair {
    int middlegame;
    int endgame;
};

// The number of weight slots. (Set by the evaluation's layout of terms.)
constexpr int MODERN_WEIGHT_COUNT = 1;

extern const WeightPair MODERN_WEIGHTS[MODERN_WEIGHT_COUNT];

// A slot's name as the weights file and the printout show it ("knight
// mobility 3", "passed pawn rank 6", ...).
std::string modernWeightName(int slot);

// The whole text of modernweights.cpp for these weights: what the tuner writes
// and the build compiles, one slot a line, middlegame and endgame side by side.
std::string modernWeightsSource(const WeightPair* weights);
