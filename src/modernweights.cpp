// The modern evaluation's weights, as zorv-tune writes them: one slot a line,
// {middlegame, endgame} in centipawns, grouped as the printout shows them.
#include "modernweights.h"

// clang-format off
const WeightPair MODERN_WEIGHTS[MODERN_WEIGHT_COUNT] = {
    // material
    {76, 107},        // pawn value
    {277, 377},       // knight value
    {320, 368},       // bishop value
    {416, 605},       // rook value
    {885, 1138},      // queen value
    {18, 82},         // bishop pair

    // piece-square
    {0, 0},           // pawn square a8/h8
    {0, 0},           // pawn square b8/g8
    {0, 0},           // pawn square c8/f8
    {0, 0},           // pawn square d8/e8
    {15, 86},         // pawn square a7/h7
    {31, 72},         // pawn square b7/g7
    {33, 44},         // pawn square c7/f7
    {88, 29},         // pawn square d7/e7
    {15, 42},         // pawn square a6/h6
    {5, 43},          // pawn square b6/g6
    {13, 24},         // pawn square c6/f6
    {15, 1},          // pawn square d6/e6
    {-8, 15},         // pawn square a5/h5
    {-15, 7},         // pawn square b5/g5
    {-3, 1},          // pawn square c5/f5
    {5, -16},         // pawn square d5/e5
    {-19, 7},         // pawn square a4/h4
    {-14, 3},         // pawn square b4/g4
    {2, -5},          // pawn square c4/f4
    {4, -5},          // pawn square d4/e4
    {-17, -2},        // pawn square a3/h3
    {-9, -1},         // pawn square b3/g3
    {-15, 0},         // pawn square c3/f3
    {-14, 12},        // pawn square d3/e3
    {-20, 10},        // pawn square a2/h2
    {-5, 14},         // pawn square b2/g2
    {-12, 18},        // pawn square c2/f2
    {-30, 31},        // pawn square d2/e2
    {0, 0},           // pawn square a1/h1
    {0, 0},           // pawn square b1/g1
    {0, 0},           // pawn square c1/f1
    {0, 0},           // pawn square d1/e1
    {-80, -72},       // knight square a8/h8
    {-179, 59},       // knight square b8/g8
    {-101, 45},       // knight square c8/f8
    {-95, 28},        // knight square d8/e8
    {-32, 15},        // knight square a7/h7
    {8, 21},          // knight square b7/g7
    {-34, 48},        // knight square c7/f7
    {25, 48},         // knight square d7/e7
    {52, 17},         // knight square a6/h6
    {14, 51},         // knight square b6/g6
    {7, 54},          // knight square c6/f6
    {62, 39},         // knight square d6/e6
    {29, 11},         // knight square a5/h5
    {11, 42},         // knight square b5/g5
    {18, 66},         // knight square c5/f5
    {17, 77},         // knight square d5/e5
    {6, 25},          // knight square a4/h4
    {29, 31},         // knight square b4/g4
    {41, 40},         // knight square c4/f4
    {24, 66},         // knight square d4/e4
    {-10, -2},        // knight square a3/h3
    {30, 7},          // knight square b3/g3
    {19, 35},         // knight square c3/f3
    {41, 47},         // knight square d3/e3
    {1, -1},          // knight square a2/h2
    {-19, 13},        // knight square b2/g2
    {25, 8},          // knight square c2/f2
    {24, 25},         // knight square d2/e2
    {-163, 10},       // knight square a1/h1
    {-2, -12},        // knight square b1/g1
    {10, 4},          // knight square c1/f1
    {8, 29},          // knight square d1/e1
    {-47, 45},        // bishop square a8/h8
    {-120, 64},       // bishop square b8/g8
    {-129, 56},       // bishop square c8/f8
    {-117, 52},       // bishop square d8/e8
    {-55, 17},        // bishop square a7/h7
    {-36, 46},        // bishop square b7/g7
    {-26, 36},        // bishop square c7/f7
    {-48, 44},        // bishop square d7/e7
    {4, 43},          // bishop square a6/h6
    {4, 32},          // bishop square b6/g6
    {12, 40},         // bishop square c6/f6
    {32, 10},         // bishop square d6/e6
    {-9, 34},         // bishop square a5/h5
    {4, 55},          // bishop square b5/g5
    {7, 52},          // bishop square c5/f5
    {1, 61},          // bishop square d5/e5
    {-1, 27},         // bishop square a4/h4
    {4, 26},          // bishop square b4/g4
    {-2, 49},         // bishop square c4/f4
    {8, 55},          // bishop square d4/e4
    {15, 25},         // bishop square a3/h3
    {23, 41},         // bishop square b3/g3
    {17, 25},         // bishop square c3/f3
    {-5, 61},         // bishop square d3/e3
    {21, 32},         // bishop square a2/h2
    {25, 24},         // bishop square b2/g2
    {-1, 14},         // bishop square c2/f2
    {6, 23},          // bishop square d2/e2
    {-17, -7},        // bishop square a1/h1
    {17, 13},         // bishop square b1/g1
    {-17, 35},        // bishop square c1/f1
    {13, -14},        // bishop square d1/e1
    {40, 79},         // rook square a8/h8
    {-2, 109},        // rook square b8/g8
    {25, 92},         // rook square c8/f8
    {8, 89},          // rook square d8/e8
    {41, 54},         // rook square a7/h7
    {40, 70},         // rook square b7/g7
    {93, 42},         // rook square c7/f7
    {96, 33},         // rook square d7/e7
    {-10, 70},        // rook square a6/h6
    {9, 79},          // rook square b6/g6
    {44, 50},         // rook square c6/f6
    {14, 60},         // rook square d6/e6
    {-34, 79},        // rook square a5/h5
    {-5, 67},         // rook square b5/g5
    {-18, 65},        // rook square c5/f5
    {-11, 73},        // rook square d5/e5
    {-25, 55},        // rook square a4/h4
    {5, 59},          // rook square b4/g4
    {-31, 70},        // rook square c4/f4
    {-9, 63},         // rook square d4/e4
    {-26, 51},        // rook square a3/h3
    {-6, 38},         // rook square b3/g3
    {-13, 50},        // rook square c3/f3
    {-1, 44},         // rook square d3/e3
    {-42, 44},        // rook square a2/h2
    {-24, 46},        // rook square b2/g2
    {-22, 48},        // rook square c2/f2
    {-6, 33},         // rook square d2/e2
    {-18, 37},        // rook square a1/h1
    {-28, 51},        // rook square b1/g1
    {-7, 49},         // rook square c1/f1
    {8, 35},          // rook square d1/e1
    {-51, 136},       // queen square a8/h8
    {-29, 156},       // queen square b8/g8
    {30, 76},         // queen square c8/f8
    {46, 110},        // queen square d8/e8
    {48, 110},        // queen square a7/h7
    {54, 96},         // queen square b7/g7
    {67, 139},        // queen square c7/f7
    {19, 152},        // queen square d7/e7
    {0, 95},          // queen square a6/h6
    {-1, 120},        // queen square b6/g6
    {-32, 207},       // queen square c6/f6
    {21, 126},        // queen square d6/e6
    {-2, 123},        // queen square a5/h5
    {-46, 206},       // queen square b5/g5
    {-24, 180},       // queen square c5/f5
    {-21, 178},       // queen square d5/e5
    {-9, 97},         // queen square a4/h4
    {-22, 139},       // queen square b4/g4
    {-22, 132},       // queen square c4/f4
    {-14, 143},       // queen square d4/e4
    {2, 33},          // queen square a3/h3
    {-2, 79},         // queen square b3/g3
    {1, 104},         // queen square c3/f3
    {-17, 125},       // queen square d3/e3
    {9, 28},          // queen square a2/h2
    {-2, 52},         // queen square b2/g2
    {15, -8},         // queen square c2/f2
    {15, 42},         // queen square d2/e2
    {8, 28},          // queen square a1/h1
    {16, -39},        // queen square b1/g1
    {18, -57},        // queen square c1/f1
    {10, 25},         // queen square d1/e1
    {168, -127},      // king square a8/h8
    {138, 117},       // king square b8/g8
    {-58, 138},       // king square c8/f8
    {98, 106},        // king square d8/e8
    {-101, 61},       // king square a7/h7
    {69, -305},       // king square b7/g7
    {-224, 308},      // king square c7/f7
    {-144, 290},      // king square d7/e7
    {3, 138},         // king square a6/h6
    {-174, 311},      // king square b6/g6
    {-268, 345},      // king square c6/f6
    {-416, 398},      // king square d6/e6
    {-140, 153},      // king square a5/h5
    {-48, 249},       // king square b5/g5
    {-154, 311},      // king square c5/f5
    {-311, 354},      // king square d5/e5
    {-93, 163},       // king square a4/h4
    {-22, 218},       // king square b4/g4
    {-103, 268},      // king square c4/f4
    {-165, 290},      // king square d4/e4
    {-69, 158},       // king square a3/h3
    {-16, 231},       // king square b3/g3
    {-82, 261},       // king square c3/f3
    {-80, 267},       // king square d3/e3
    {35, 132},        // king square a2/h2
    {20, 219},        // king square b2/g2
    {-20, 245},       // king square c2/f2
    {-55, 254},       // king square d2/e2
    {27, 81},         // king square a1/h1
    {33, 197},        // king square b1/g1
    {-32, 233},       // king square c1/f1
    {-14, 205},       // king square d1/e1

    // mobility
    {-57, -99},       // knight mobility 0
    {-26, -34},       // knight mobility 1
    {-14, 8},         // knight mobility 2
    {-9, 16},         // knight mobility 3
    {-2, 19},         // knight mobility 4
    {4, 22},          // knight mobility 5
    {11, 17},         // knight mobility 6
    {14, 13},         // knight mobility 7
    {13, -4},         // knight mobility 8
    {-43, -57},       // bishop mobility 0
    {-29, -10},       // bishop mobility 1
    {-19, -2},        // bishop mobility 2
    {-14, 16},        // bishop mobility 3
    {-9, 29},         // bishop mobility 4
    {-4, 36},         // bishop mobility 5
    {-5, 42},         // bishop mobility 6
    {-1, 40},         // bishop mobility 7
    {5, 46},          // bishop mobility 8
    {8, 44},          // bishop mobility 9
    {14, 26},         // bishop mobility 10
    {14, 31},         // bishop mobility 11
    {23, 9},          // bishop mobility 12
    {-12, 6},         // bishop mobility 13
    {-63, -7},        // rook mobility 0
    {-41, 26},        // rook mobility 1
    {-34, 26},        // rook mobility 2
    {-27, 43},        // rook mobility 3
    {-26, 51},        // rook mobility 4
    {-24, 59},        // rook mobility 5
    {-20, 67},        // rook mobility 6
    {-12, 70},        // rook mobility 7
    {-14, 76},        // rook mobility 8
    {-17, 86},        // rook mobility 9
    {-4, 84},         // rook mobility 10
    {3, 84},          // rook mobility 11
    {23, 70},         // rook mobility 12
    {9, 92},          // rook mobility 13
    {176, -8},        // rook mobility 14
    {-21, -242},      // queen mobility 0
    {-34, 40},        // queen mobility 1
    {-37, 49},        // queen mobility 2
    {-32, 67},        // queen mobility 3
    {-29, 85},        // queen mobility 4
    {-25, 77},        // queen mobility 5
    {-23, 99},        // queen mobility 6
    {-21, 124},       // queen mobility 7
    {-22, 131},       // queen mobility 8
    {-20, 144},       // queen mobility 9
    {-17, 151},       // queen mobility 10
    {-15, 142},       // queen mobility 11
    {-13, 157},       // queen mobility 12
    {-3, 150},        // queen mobility 13
    {1, 134},         // queen mobility 14
    {12, 115},        // queen mobility 15
    {-3, 124},        // queen mobility 16
    {16, 102},        // queen mobility 17
    {47, 81},         // queen mobility 18
    {44, 69},         // queen mobility 19
    {78, 28},         // queen mobility 20
    {139, -73},       // queen mobility 21
    {34, 17},         // queen mobility 22
    {245, -170},      // queen mobility 23
    {491, -293},      // queen mobility 24
    {267, -167},      // queen mobility 25
    {256, -44},       // queen mobility 26
    {359, -746},      // queen mobility 27

    // pawns
    {-4, -14},        // isolated pawn
    {-4, -3},         // doubled pawn
    {-3, -16},        // backward pawn
    {5, 3},           // supported pawn rank 2
    {7, 11},          // supported pawn rank 3
    {10, 10},         // supported pawn rank 4
    {20, 25},         // supported pawn rank 5
    {35, 52},         // supported pawn rank 6
    {147, 112},       // supported pawn rank 7
    {5, -4},          // phalanx pawn rank 2
    {5, 0},           // phalanx pawn rank 3
    {8, 20},          // phalanx pawn rank 4
    {24, 39},         // phalanx pawn rank 5
    {50, 100},        // phalanx pawn rank 6
    {-36, 100},       // phalanx pawn rank 7

    // passed pawns
    {14, -23},        // passed pawn rank 2
    {-9, 4},          // passed pawn rank 3
    {4, 46},          // passed pawn rank 4
    {18, 85},         // passed pawn rank 5
    {30, 105},        // passed pawn rank 6
    {101, 138},       // passed pawn rank 7
    {-11, -5},        // passed pawn blocked rank 2
    {3, -2},          // passed pawn blocked rank 3
    {3, -14},         // passed pawn blocked rank 4
    {-7, -17},        // passed pawn blocked rank 5
    {-26, -29},       // passed pawn blocked rank 6
    {-77, -83},       // passed pawn blocked rank 7
    {-85, 38},        // passed pawn free path rank 2
    {-11, 8},         // passed pawn free path rank 3
    {-143, 51},       // passed pawn free path rank 4
    {-112, 70},       // passed pawn free path rank 5
    {118, 63},        // passed pawn free path rank 6
    {220, 63},        // passed pawn free path rank 7
    {15, 30},         // passed pawn own king distance 0
    {-32, 43},        // passed pawn own king distance 1
    {4, 14},          // passed pawn own king distance 2
    {-11, 5},         // passed pawn own king distance 3
    {-13, -9},        // passed pawn own king distance 4
    {-19, -8},        // passed pawn own king distance 5
    {3, 3},           // passed pawn own king distance 6
    {-21, 8},         // passed pawn own king distance 7
    {-32, -33},       // passed pawn enemy king distance 0
    {-14, -34},       // passed pawn enemy king distance 1
    {22, -15},        // passed pawn enemy king distance 2
    {8, 15},          // passed pawn enemy king distance 3
    {-9, 38},         // passed pawn enemy king distance 4
    {-7, 43},         // passed pawn enemy king distance 5
    {-25, 39},        // passed pawn enemy king distance 6
    {-12, 43},        // passed pawn enemy king distance 7
    {0, 286},         // unstoppable passed pawn

    // king safety
    {13, -66},        // shelter pawn distance 1
    {4, -61},         // shelter pawn distance 2
    {-8, -67},        // shelter pawn distance 3
    {-12, -43},       // shelter pawn distance 4
    {15, 7},          // storm pawn distance 1
    {-18, -14},       // storm pawn distance 2
    {1, -15},         // storm pawn distance 3
    {10, -12},        // storm pawn distance 4
    {-23, -32},       // open file at king
    {-17, 0},         // half-open file at king
    {20, -8},         // knight attacking king zone
    {10, 10},         // bishop attacking king zone
    {23, -17},        // rook attacking king zone
    {7, 53},          // queen attacking king zone
    {66, -10},        // safe knight check
    {5, 41},          // safe bishop check
    {87, -25},        // safe rook check
    {17, 60},         // safe queen check

    // pieces
    {41, -10},        // rook on open file
    {13, 16},         // rook on half-open file
    {-19, 38},        // queen on open file
    {2, 27},          // queen on half-open file
    {-71, 63},        // rook on seventh rank
    {-78, 14},        // queen on seventh rank
    {45, 11},         // knight outpost
    {54, -8},         // bishop outpost
    {66, 48},         // pawn threat on knight
    {74, 60},         // pawn threat on bishop
    {74, 20},         // pawn threat on rook
    {58, -44},        // pawn threat on queen
    {68, 32},         // minor threat on rook
    {35, 91},         // minor threat on queen
    {57, 58},         // rook threat on queen
    {20, 27},         // hanging piece
    {11, 35},         // hanging pawn

    // tempo
    {21, 9},          // tempo
};
// clang-format on
