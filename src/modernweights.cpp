// The modern evaluation's weights, as zorv-tune writes them: one slot a line,
// {middlegame, endgame} in centipawns, grouped as the printout shows them.
#include "modernweights.h"

// clang-format off
const WeightPair MODERN_WEIGHTS[MODERN_WEIGHT_COUNT] = {
    // material
    {100, 125},       // pawn value
    {320, 310},       // knight value
    {330, 330},       // bishop value
    {500, 520},       // rook value
    {950, 960},       // queen value
    {30, 50},         // bishop pair

    // piece-square
    {0, 0},           // pawn square a8/h8
    {0, 0},           // pawn square b8/g8
    {0, 0},           // pawn square c8/f8
    {0, 0},           // pawn square d8/e8
    {15, 15},         // pawn square a7/h7
    {30, 30},         // pawn square b7/g7
    {30, 30},         // pawn square c7/f7
    {60, 60},         // pawn square d7/e7
    {10, 10},         // pawn square a6/h6
    {20, 20},         // pawn square b6/g6
    {20, 20},         // pawn square c6/f6
    {50, 50},         // pawn square d6/e6
    {0, 0},           // pawn square a5/h5
    {10, 10},         // pawn square b5/g5
    {10, 10},         // pawn square c5/f5
    {40, 40},         // pawn square d5/e5
    {0, 0},           // pawn square a4/h4
    {5, 5},           // pawn square b4/g4
    {5, 5},           // pawn square c4/f4
    {30, 30},         // pawn square d4/e4
    {0, 0},           // pawn square a3/h3
    {0, 0},           // pawn square b3/g3
    {0, 0},           // pawn square c3/f3
    {15, 15},         // pawn square d3/e3
    {-2, -2},         // pawn square a2/h2
    {-5, -5},         // pawn square b2/g2
    {-5, -5},         // pawn square c2/f2
    {-5, -5},         // pawn square d2/e2
    {0, 0},           // pawn square a1/h1
    {0, 0},           // pawn square b1/g1
    {0, 0},           // pawn square c1/f1
    {0, 0},           // pawn square d1/e1
    {5, 5},           // knight square a8/h8
    {10, 10},         // knight square b8/g8
    {10, 10},         // knight square c8/f8
    {10, 10},         // knight square d8/e8
    {15, 15},         // knight square a7/h7
    {30, 30},         // knight square b7/g7
    {30, 30},         // knight square c7/f7
    {30, 30},         // knight square d7/e7
    {20, 20},         // knight square a6/h6
    {35, 35},         // knight square b6/g6
    {50, 50},         // knight square c6/f6
    {70, 70},         // knight square d6/e6
    {10, 10},         // knight square a5/h5
    {20, 20},         // knight square b5/g5
    {20, 20},         // knight square c5/f5
    {50, 50},         // knight square d5/e5
    {5, 5},           // knight square a4/h4
    {20, 20},         // knight square b4/g4
    {30, 30},         // knight square c4/f4
    {40, 40},         // knight square d4/e4
    {0, 0},           // knight square a3/h3
    {10, 10},         // knight square b3/g3
    {20, 20},         // knight square c3/f3
    {30, 30},         // knight square d3/e3
    {-5, -5},         // knight square a2/h2
    {-5, -5},         // knight square b2/g2
    {-5, -5},         // knight square c2/f2
    {0, 0},           // knight square d2/e2
    {-10, -10},       // knight square a1/h1
    {-10, -10},       // knight square b1/g1
    {-10, -10},       // knight square c1/f1
    {-10, -10},       // knight square d1/e1
    {10, 10},         // bishop square a8/h8
    {10, 10},         // bishop square b8/g8
    {10, 10},         // bishop square c8/f8
    {10, 10},         // bishop square d8/e8
    {10, 10},         // bishop square a7/h7
    {10, 10},         // bishop square b7/g7
    {10, 10},         // bishop square c7/f7
    {10, 10},         // bishop square d7/e7
    {10, 10},         // bishop square a6/h6
    {10, 10},         // bishop square b6/g6
    {10, 10},         // bishop square c6/f6
    {10, 10},         // bishop square d6/e6
    {10, 10},         // bishop square a5/h5
    {10, 10},         // bishop square b5/g5
    {10, 10},         // bishop square c5/f5
    {10, 10},         // bishop square d5/e5
    {10, 10},         // bishop square a4/h4
    {10, 10},         // bishop square b4/g4
    {10, 10},         // bishop square c4/f4
    {10, 10},         // bishop square d4/e4
    {10, 10},         // bishop square a3/h3
    {10, 10},         // bishop square b3/g3
    {10, 10},         // bishop square c3/f3
    {10, 10},         // bishop square d3/e3
    {5, 5},           // bishop square a2/h2
    {10, 10},         // bishop square b2/g2
    {5, 5},           // bishop square c2/f2
    {5, 5},           // bishop square d2/e2
    {5, 5},           // bishop square a1/h1
    {0, 0},           // bishop square b1/g1
    {-10, -10},       // bishop square c1/f1
    {-10, -10},       // bishop square d1/e1
    {10, 10},         // rook square a8/h8
    {10, 10},         // rook square b8/g8
    {10, 10},         // rook square c8/f8
    {10, 10},         // rook square d8/e8
    {50, 50},         // rook square a7/h7
    {50, 50},         // rook square b7/g7
    {50, 50},         // rook square c7/f7
    {50, 50},         // rook square d7/e7
    {10, 10},         // rook square a6/h6
    {10, 10},         // rook square b6/g6
    {10, 10},         // rook square c6/f6
    {10, 10},         // rook square d6/e6
    {10, 10},         // rook square a5/h5
    {10, 10},         // rook square b5/g5
    {10, 10},         // rook square c5/f5
    {10, 10},         // rook square d5/e5
    {10, 10},         // rook square a4/h4
    {10, 10},         // rook square b4/g4
    {10, 10},         // rook square c4/f4
    {10, 10},         // rook square d4/e4
    {10, 10},         // rook square a3/h3
    {10, 10},         // rook square b3/g3
    {10, 10},         // rook square c3/f3
    {10, 10},         // rook square d3/e3
    {10, 10},         // rook square a2/h2
    {10, 10},         // rook square b2/g2
    {10, 10},         // rook square c2/f2
    {10, 10},         // rook square d2/e2
    {-5, -5},         // rook square a1/h1
    {5, 5},           // rook square b1/g1
    {5, 5},           // rook square c1/f1
    {5, 5},           // rook square d1/e1
    {10, 10},         // queen square a8/h8
    {10, 10},         // queen square b8/g8
    {10, 10},         // queen square c8/f8
    {10, 10},         // queen square d8/e8
    {20, 20},         // queen square a7/h7
    {20, 20},         // queen square b7/g7
    {20, 20},         // queen square c7/f7
    {20, 20},         // queen square d7/e7
    {10, 10},         // queen square a6/h6
    {10, 10},         // queen square b6/g6
    {10, 10},         // queen square c6/f6
    {10, 10},         // queen square d6/e6
    {10, 10},         // queen square a5/h5
    {10, 10},         // queen square b5/g5
    {10, 10},         // queen square c5/f5
    {10, 10},         // queen square d5/e5
    {10, 10},         // queen square a4/h4
    {10, 10},         // queen square b4/g4
    {10, 10},         // queen square c4/f4
    {10, 10},         // queen square d4/e4
    {10, 10},         // queen square a3/h3
    {10, 10},         // queen square b3/g3
    {10, 10},         // queen square c3/f3
    {12, 12},         // queen square d3/e3
    {10, 10},         // queen square a2/h2
    {10, 10},         // queen square b2/g2
    {10, 10},         // queen square c2/f2
    {15, 15},         // queen square d2/e2
    {-5, -5},         // queen square a1/h1
    {-5, -5},         // queen square b1/g1
    {-5, -5},         // queen square c1/f1
    {-5, -5},         // queen square d1/e1
    {-50, -50},       // king square a8/h8
    {-50, -30},       // king square b8/g8
    {-50, -20},       // king square c8/f8
    {-50, -20},       // king square d8/e8
    {-50, -30},       // king square a7/h7
    {-50, -20},       // king square b7/g7
    {-50, -10},       // king square c7/f7
    {-50, -10},       // king square d7/e7
    {-50, -20},       // king square a6/h6
    {-50, -10},       // king square b6/g6
    {-50, 0},         // king square c6/f6
    {-50, 5},         // king square d6/e6
    {-50, -15},       // king square a5/h5
    {-50, 0},         // king square b5/g5
    {-50, 10},        // king square c5/f5
    {-50, 15},        // king square d5/e5
    {-50, -10},       // king square a4/h4
    {-50, 0},         // king square b4/g4
    {-50, 20},        // king square c4/f4
    {-50, 30},        // king square d4/e4
    {-30, -15},       // king square a3/h3
    {-30, 0},         // king square b3/g3
    {-30, 10},        // king square c3/f3
    {-30, 15},        // king square d3/e3
    {5, -30},         // king square a2/h2
    {10, -20},        // king square b2/g2
    {-10, -10},       // king square c2/f2
    {-20, -10},       // king square d2/e2
    {10, -50},        // king square a1/h1
    {20, -30},        // king square b1/g1
    {10, -20},        // king square c1/f1
    {-20, -20},       // king square d1/e1

    // mobility
    {-28, -28},       // knight mobility 0
    {-14, -14},       // knight mobility 1
    {-8, -8},         // knight mobility 2
    {-4, -4},         // knight mobility 3
    {0, 0},           // knight mobility 4
    {3, 3},           // knight mobility 5
    {6, 6},           // knight mobility 6
    {9, 9},           // knight mobility 7
    {12, 12},         // knight mobility 8
    {-31, -31},       // bishop mobility 0
    {-19, -19},       // bishop mobility 1
    {-14, -14},       // bishop mobility 2
    {-10, -10},       // bishop mobility 3
    {-7, -7},         // bishop mobility 4
    {-4, -4},         // bishop mobility 5
    {-1, -1},         // bishop mobility 6
    {1, 1},           // bishop mobility 7
    {3, 3},           // bishop mobility 8
    {5, 5},           // bishop mobility 9
    {7, 7},           // bishop mobility 10
    {9, 9},           // bishop mobility 11
    {11, 11},         // bishop mobility 12
    {13, 13},         // bishop mobility 13
    {-21, -37},       // rook mobility 0
    {-13, -23},       // rook mobility 1
    {-10, -17},       // rook mobility 2
    {-7, -13},        // rook mobility 3
    {-5, -9},         // rook mobility 4
    {-3, -6},         // rook mobility 5
    {-2, -3},         // rook mobility 6
    {0, 0},           // rook mobility 7
    {1, 3},           // rook mobility 8
    {3, 5},           // rook mobility 9
    {4, 7},           // rook mobility 10
    {5, 9},           // rook mobility 11
    {7, 11},          // rook mobility 12
    {8, 13},          // rook mobility 13
    {9, 15},          // rook mobility 14
    {-18, -33},       // queen mobility 0
    {-13, -24},       // queen mobility 1
    {-11, -20},       // queen mobility 2
    {-10, -17},       // queen mobility 3
    {-8, -15},        // queen mobility 4
    {-7, -13},        // queen mobility 5
    {-6, -11},        // queen mobility 6
    {-5, -9},         // queen mobility 7
    {-4, -8},         // queen mobility 8
    {-3, -6},         // queen mobility 9
    {-3, -5},         // queen mobility 10
    {-2, -3},         // queen mobility 11
    {-1, -2},         // queen mobility 12
    {0, -1},          // queen mobility 13
    {0, 1},           // queen mobility 14
    {1, 2},           // queen mobility 15
    {2, 3},           // queen mobility 16
    {2, 4},           // queen mobility 17
    {3, 5},           // queen mobility 18
    {3, 6},           // queen mobility 19
    {4, 7},           // queen mobility 20
    {5, 8},           // queen mobility 21
    {5, 9},           // queen mobility 22
    {6, 10},          // queen mobility 23
    {6, 11},          // queen mobility 24
    {7, 12},          // queen mobility 25
    {7, 13},          // queen mobility 26
    {8, 14},          // queen mobility 27

    // pawns
    {-10, -15},       // isolated pawn
    {-10, -25},       // doubled pawn
    {-8, -10},        // backward pawn
    {5, 3},           // supported pawn rank 2
    {7, 5},           // supported pawn rank 3
    {10, 8},          // supported pawn rank 4
    {15, 12},         // supported pawn rank 5
    {25, 20},         // supported pawn rank 6
    {40, 30},         // supported pawn rank 7
    {3, 2},           // phalanx pawn rank 2
    {5, 4},           // phalanx pawn rank 3
    {8, 6},           // phalanx pawn rank 4
    {12, 10},         // phalanx pawn rank 5
    {20, 15},         // phalanx pawn rank 6
    {30, 25},         // phalanx pawn rank 7

    // passed pawns
    {0, 10},          // passed pawn rank 2
    {5, 15},          // passed pawn rank 3
    {10, 25},         // passed pawn rank 4
    {20, 45},         // passed pawn rank 5
    {35, 75},         // passed pawn rank 6
    {60, 120},        // passed pawn rank 7
    {0, 0},           // passed pawn blocked rank 2
    {0, 0},           // passed pawn blocked rank 3
    {-5, -5},         // passed pawn blocked rank 4
    {-10, -10},       // passed pawn blocked rank 5
    {-15, -15},       // passed pawn blocked rank 6
    {-20, -20},       // passed pawn blocked rank 7
    {0, 0},           // passed pawn free path rank 2
    {0, 5},           // passed pawn free path rank 3
    {5, 10},          // passed pawn free path rank 4
    {10, 20},         // passed pawn free path rank 5
    {20, 40},         // passed pawn free path rank 6
    {40, 70},         // passed pawn free path rank 7
    {0, 15},          // passed pawn own king distance 0
    {0, 10},          // passed pawn own king distance 1
    {0, 5},           // passed pawn own king distance 2
    {0, 0},           // passed pawn own king distance 3
    {0, -5},          // passed pawn own king distance 4
    {0, -10},         // passed pawn own king distance 5
    {0, -15},         // passed pawn own king distance 6
    {0, -20},         // passed pawn own king distance 7
    {0, -30},         // passed pawn enemy king distance 0
    {0, -20},         // passed pawn enemy king distance 1
    {0, -10},         // passed pawn enemy king distance 2
    {0, 0},           // passed pawn enemy king distance 3
    {0, 10},          // passed pawn enemy king distance 4
    {0, 20},          // passed pawn enemy king distance 5
    {0, 25},          // passed pawn enemy king distance 6
    {0, 30},          // passed pawn enemy king distance 7
    {0, 400},         // unstoppable passed pawn

    // king safety
    {15, 0},          // shelter pawn distance 1
    {8, 0},           // shelter pawn distance 2
    {2, 0},           // shelter pawn distance 3
    {-15, 0},         // shelter pawn distance 4
    {-5, 0},          // storm pawn distance 1
    {-20, 0},         // storm pawn distance 2
    {-12, 0},         // storm pawn distance 3
    {-5, 0},          // storm pawn distance 4
    {-20, 0},         // open file at king
    {-10, 0},         // half-open file at king
    {12, 0},          // knight attacking king zone
    {8, 0},           // bishop attacking king zone
    {10, 0},          // rook attacking king zone
    {20, 0},          // queen attacking king zone
    {20, 5},          // safe knight check
    {15, 5},          // safe bishop check
    {25, 10},         // safe rook check
    {20, 10},         // safe queen check

    // pieces
    {25, 10},         // rook on open file
    {12, 5},          // rook on half-open file
    {5, 5},           // queen on open file
    {3, 3},           // queen on half-open file
    {15, 25},         // rook on seventh rank
    {5, 15},          // queen on seventh rank
    {20, 10},         // knight outpost
    {12, 5},          // bishop outpost
    {40, 30},         // pawn threat on knight
    {40, 30},         // pawn threat on bishop
    {50, 40},         // pawn threat on rook
    {50, 40},         // pawn threat on queen
    {30, 25},         // minor threat on rook
    {30, 25},         // minor threat on queen
    {30, 20},         // rook threat on queen
    {20, 15},         // hanging piece
    {5, 10},          // hanging pawn

    // tempo
    {15, 5},          // tempo
};
// clang-format on
