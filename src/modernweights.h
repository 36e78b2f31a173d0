// The learned weights of the modern evaluation: one pair of middlegame and
// endgame values a slot of modernterms.h. The tuner writes modernweights.cpp,
// which holds the data alone.
#pragma once

#include "modernterms.h"

extern const WeightPair MODERN_WEIGHTS[MODERN_WEIGHT_COUNT];
