// The modern evaluation's weights, as zorv-tune writes them: {middlegame,
// endgame} in centipawns, grouped as the printout shows them; the terms
// and their slots are those of modernterms.h.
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
    // pawn square values, files a/h b/g c/f d/e
    {15, 86},   {31, 72},   {33, 44},   {88, 29},   // rank 7
    {15, 42},   {5, 43},    {13, 24},   {15, 1},    // rank 6
    {-8, 15},   {-15, 7},   {-3, 1},    {5, -16},   // rank 5
    {-19, 7},   {-14, 3},   {2, -5},    {4, -5},    // rank 4
    {-17, -2},  {-9, -1},   {-15, 0},   {-14, 12},  // rank 3
    {-20, 10},  {-5, 14},   {-12, 18},  {-30, 31},  // rank 2
    // knight square values, files a/h b/g c/f d/e
    {-80, -72}, {-179, 59}, {-101, 45}, {-95, 28},  // rank 8
    {-32, 15},  {8, 21},    {-34, 48},  {25, 48},   // rank 7
    {52, 17},   {14, 51},   {7, 54},    {62, 39},   // rank 6
    {29, 11},   {11, 42},   {18, 66},   {17, 77},   // rank 5
    {6, 25},    {29, 31},   {41, 40},   {24, 66},   // rank 4
    {-10, -2},  {30, 7},    {19, 35},   {41, 47},   // rank 3
    {1, -1},    {-19, 13},  {25, 8},    {24, 25},   // rank 2
    {-163, 10}, {-2, -12},  {10, 4},    {8, 29},    // rank 1
    // bishop square values, files a/h b/g c/f d/e
    {-47, 45},  {-120, 64}, {-129, 56}, {-117, 52}, // rank 8
    {-55, 17},  {-36, 46},  {-26, 36},  {-48, 44},  // rank 7
    {4, 43},    {4, 32},    {12, 40},   {32, 10},   // rank 6
    {-9, 34},   {4, 55},    {7, 52},    {1, 61},    // rank 5
    {-1, 27},   {4, 26},    {-2, 49},   {8, 55},    // rank 4
    {15, 25},   {23, 41},   {17, 25},   {-5, 61},   // rank 3
    {21, 32},   {25, 24},   {-1, 14},   {6, 23},    // rank 2
    {-17, -7},  {17, 13},   {-17, 35},  {13, -14},  // rank 1
    // rook square values, files a/h b/g c/f d/e
    {40, 79},   {-2, 109},  {25, 92},   {8, 89},    // rank 8
    {41, 54},   {40, 70},   {93, 42},   {96, 33},   // rank 7
    {-10, 70},  {9, 79},    {44, 50},   {14, 60},   // rank 6
    {-34, 79},  {-5, 67},   {-18, 65},  {-11, 73},  // rank 5
    {-25, 55},  {5, 59},    {-31, 70},  {-9, 63},   // rank 4
    {-26, 51},  {-6, 38},   {-13, 50},  {-1, 44},   // rank 3
    {-42, 44},  {-24, 46},  {-22, 48},  {-6, 33},   // rank 2
    {-18, 37},  {-28, 51},  {-7, 49},   {8, 35},    // rank 1
    // queen square values, files a/h b/g c/f d/e
    {-51, 136}, {-29, 156}, {30, 76},   {46, 110},  // rank 8
    {48, 110},  {54, 96},   {67, 139},  {19, 152},  // rank 7
    {0, 95},    {-1, 120},  {-32, 207}, {21, 126},  // rank 6
    {-2, 123},  {-46, 206}, {-24, 180}, {-21, 178}, // rank 5
    {-9, 97},   {-22, 139}, {-22, 132}, {-14, 143}, // rank 4
    {2, 33},    {-2, 79},   {1, 104},   {-17, 125}, // rank 3
    {9, 28},    {-2, 52},   {15, -8},   {15, 42},   // rank 2
    {8, 28},    {16, -39},  {18, -57},  {10, 25},   // rank 1
    // king square values, files a/h b/g c/f d/e
    {168, -127},{138, 117}, {-58, 138}, {98, 106},  // rank 8
    {-101, 61}, {69, -305}, {-224, 308},{-144, 290},// rank 7
    {3, 138},   {-174, 311},{-268, 345},{-416, 398},// rank 6
    {-140, 153},{-48, 249}, {-154, 311},{-311, 354},// rank 5
    {-93, 163}, {-22, 218}, {-103, 268},{-165, 290},// rank 4
    {-69, 158}, {-16, 231}, {-82, 261}, {-80, 267}, // rank 3
    {35, 132},  {20, 219},  {-20, 245}, {-55, 254}, // rank 2
    {27, 81},   {33, 197},  {-32, 233}, {-14, 205}, // rank 1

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
