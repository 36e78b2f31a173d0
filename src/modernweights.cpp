// The modern evaluation's weights, as zorv-tune writes them: one slot a line,
// {middlegame, endgame} in centipawns, grouped as the printout shows them.
#include "modernweights.h"

// clang-format off
const WeightPair MODERN_WEIGHTS[MODERN_WEIGHT_COUNT] = {
    // material
    {65, 116},        // pawn value
    {276, 399},       // knight value
    {309, 386},       // bishop value
    {389, 657},       // rook value
    {933, 1122},      // queen value
    {27, 57},         // bishop pair

    // piece-square
    {0, 0},           // pawn square a8/h8
    {0, 0},           // pawn square b8/g8
    {0, 0},           // pawn square c8/f8
    {0, 0},           // pawn square d8/e8
    {34, 57},         // pawn square a7/h7
    {56, 60},         // pawn square b7/g7
    {10, 64},         // pawn square c7/f7
    {87, 63},         // pawn square d7/e7
    {27, 42},         // pawn square a6/h6
    {33, 36},         // pawn square b6/g6
    {2, 29},          // pawn square c6/f6
    {-2, 23},         // pawn square d6/e6
    {-7, 8},          // pawn square a5/h5
    {2, 0},           // pawn square b5/g5
    {-4, 11},         // pawn square c5/f5
    {10, 0},          // pawn square d5/e5
    {-22, 14},        // pawn square a4/h4
    {-21, 16},        // pawn square b4/g4
    {-4, 0},          // pawn square c4/f4
    {1, 4},           // pawn square d4/e4
    {-29, 6},         // pawn square a3/h3
    {-20, -4},        // pawn square b3/g3
    {-16, 5},         // pawn square c3/f3
    {-16, 18},        // pawn square d3/e3
    {-25, 12},        // pawn square a2/h2
    {-18, 4},         // pawn square b2/g2
    {-12, 22},        // pawn square c2/f2
    {-27, 12},        // pawn square d2/e2
    {0, 0},           // pawn square a1/h1
    {0, 0},           // pawn square b1/g1
    {0, 0},           // pawn square c1/f1
    {0, 0},           // pawn square d1/e1
    {-78, -43},       // knight square a8/h8
    {-194, 19},       // knight square b8/g8
    {-107, 14},       // knight square c8/f8
    {-4, 9},          // knight square d8/e8
    {-30, 8},         // knight square a7/h7
    {-29, 26},        // knight square b7/g7
    {-23, 38},        // knight square c7/f7
    {14, 33},         // knight square d7/e7
    {7, 2},           // knight square a6/h6
    {26, 32},         // knight square b6/g6
    {15, 46},         // knight square c6/f6
    {49, 49},         // knight square d6/e6
    {24, 31},         // knight square a5/h5
    {9, 40},          // knight square b5/g5
    {23, 48},         // knight square c5/f5
    {23, 55},         // knight square d5/e5
    {10, 9},          // knight square a4/h4
    {24, 27},         // knight square b4/g4
    {32, 23},         // knight square c4/f4
    {29, 52},         // knight square d4/e4
    {-11, 12},        // knight square a3/h3
    {17, 30},         // knight square b3/g3
    {16, 29},         // knight square c3/f3
    {18, 60},         // knight square d3/e3
    {9, 37},          // knight square a2/h2
    {-7, -21},        // knight square b2/g2
    {15, -2},         // knight square c2/f2
    {27, 6},          // knight square d2/e2
    {-117, 36},       // knight square a1/h1
    {-4, 33},         // knight square b1/g1
    {28, -1},         // knight square c1/f1
    {37, -6},         // knight square d1/e1
    {-30, 36},        // bishop square a8/h8
    {-89, 39},        // bishop square b8/g8
    {-131, 43},       // bishop square c8/f8
    {-53, 64},        // bishop square d8/e8
    {-20, 17},        // bishop square a7/h7
    {-46, 61},        // bishop square b7/g7
    {-25, 56},        // bishop square c7/f7
    {-54, 69},        // bishop square d7/e7
    {6, 15},          // bishop square a6/h6
    {-34, 54},        // bishop square b6/g6
    {-17, 57},        // bishop square c6/f6
    {14, 50},         // bishop square d6/e6
    {-32, 53},        // bishop square a5/h5
    {2, 37},          // bishop square b5/g5
    {28, 30},         // bishop square c5/f5
    {6, 60},          // bishop square d5/e5
    {-12, 41},        // bishop square a4/h4
    {7, 38},          // bishop square b4/g4
    {-5, 54},         // bishop square c4/f4
    {2, 57},          // bishop square d4/e4
    {-8, 38},         // bishop square a3/h3
    {-6, 40},         // bishop square b3/g3
    {2, 43},          // bishop square c3/f3
    {-8, 57},         // bishop square d3/e3
    {28, 10},         // bishop square a2/h2
    {27, 22},         // bishop square b2/g2
    {-15, 33},        // bishop square c2/f2
    {5, 28},          // bishop square d2/e2
    {24, 9},          // bishop square a1/h1
    {41, 11},         // bishop square b1/g1
    {-18, 41},        // bishop square c1/f1
    {-18, 27},        // bishop square d1/e1
    {4, 76},          // rook square a8/h8
    {29, 81},         // rook square b8/g8
    {17, 75},         // rook square c8/f8
    {21, 81},         // rook square d8/e8
    {-19, 92},        // rook square a7/h7
    {-50, 119},       // rook square b7/g7
    {-19, 95},        // rook square c7/f7
    {12, 88},         // rook square d7/e7
    {35, 54},         // rook square a6/h6
    {20, 63},         // rook square b6/g6
    {-16, 68},        // rook square c6/f6
    {8, 62},          // rook square d6/e6
    {-29, 82},        // rook square a5/h5
    {-28, 82},        // rook square b5/g5
    {-35, 91},        // rook square c5/f5
    {-7, 71},         // rook square d5/e5
    {-17, 83},        // rook square a4/h4
    {-38, 85},        // rook square b4/g4
    {-17, 77},        // rook square c4/f4
    {-47, 81},        // rook square d4/e4
    {-45, 54},        // rook square a3/h3
    {2, 54},          // rook square b3/g3
    {-30, 63},        // rook square c3/f3
    {-11, 58},        // rook square d3/e3
    {-36, 50},        // rook square a2/h2
    {-14, 43},        // rook square b2/g2
    {-4, 48},         // rook square c2/f2
    {4, 42},          // rook square d2/e2
    {-21, 40},        // rook square a1/h1
    {-16, 36},        // rook square b1/g1
    {4, 44},          // rook square c1/f1
    {19, 29},         // rook square d1/e1
    {-38, 91},        // queen square a8/h8
    {-2, 143},        // queen square b8/g8
    {36, 104},        // queen square c8/f8
    {178, -7},        // queen square d8/e8
    {8, 104},         // queen square a7/h7
    {8, 68},          // queen square b7/g7
    {21, 152},        // queen square c7/f7
    {30, 123},        // queen square d7/e7
    {0, 81},          // queen square a6/h6
    {11, 150},        // queen square b6/g6
    {-28, 192},       // queen square c6/f6
    {21, 117},        // queen square d6/e6
    {-15, 116},       // queen square a5/h5
    {-26, 162},       // queen square b5/g5
    {4, 112},         // queen square c5/f5
    {-32, 165},       // queen square d5/e5
    {-26, 163},       // queen square a4/h4
    {-30, 161},       // queen square b4/g4
    {-29, 153},       // queen square c4/f4
    {-23, 145},       // queen square d4/e4
    {-13, 89},        // queen square a3/h3
    {-15, 99},        // queen square b3/g3
    {-15, 123},       // queen square c3/f3
    {-2, 66},         // queen square d3/e3
    {-28, 122},       // queen square a2/h2
    {17, 56},         // queen square b2/g2
    {12, 19},         // queen square c2/f2
    {13, 44},         // queen square d2/e2
    {0, 56},          // queen square a1/h1
    {9, -33},         // queen square b1/g1
    {12, 3},          // queen square c1/f1
    {7, 22},          // queen square d1/e1
    {-86, -160},      // king square a8/h8
    {16, -39},        // king square b8/g8
    {88, -66},        // king square c8/f8
    {-77, -17},       // king square d8/e8
    {-79, -33},       // king square a7/h7
    {-82, 90},        // king square b7/g7
    {143, -15},       // king square c7/f7
    {-37, 35},        // king square d7/e7
    {-128, -17},      // king square a6/h6
    {-39, 33},        // king square b6/g6
    {-142, 41},       // king square c6/f6
    {-256, 62},       // king square d6/e6
    {-239, -25},      // king square a5/h5
    {-3, -13},        // king square b5/g5
    {-118, 28},       // king square c5/f5
    {-192, 52},       // king square d5/e5
    {-86, -46},       // king square a4/h4
    {-106, -13},      // king square b4/g4
    {-83, 11},        // king square c4/f4
    {-141, 35},       // king square d4/e4
    {-79, -33},       // king square a3/h3
    {-3, -16},        // king square b3/g3
    {-51, 0},         // king square c3/f3
    {-90, 20},        // king square d3/e3
    {52, -73},        // king square a2/h2
    {28, -34},        // king square b2/g2
    {-14, -12},       // king square c2/f2
    {-31, 0},         // king square d2/e2
    {47, -93},        // king square a1/h1
    {36, -53},        // king square b1/g1
    {-10, -22},       // king square c1/f1
    {11, -46},        // king square d1/e1

    // mobility
    {-38, -60},       // knight mobility 0
    {-30, -17},       // knight mobility 1
    {-22, 7},         // knight mobility 2
    {-16, 24},        // knight mobility 3
    {-4, 25},         // knight mobility 4
    {3, 30},          // knight mobility 5
    {9, 30},          // knight mobility 6
    {18, 21},         // knight mobility 7
    {17, 9},          // knight mobility 8
    {-50, -34},       // bishop mobility 0
    {-30, 4},         // bishop mobility 1
    {-25, 10},        // bishop mobility 2
    {-18, 26},        // bishop mobility 3
    {-15, 41},        // bishop mobility 4
    {-4, 43},         // bishop mobility 5
    {-7, 52},         // bishop mobility 6
    {-1, 46},         // bishop mobility 7
    {4, 52},          // bishop mobility 8
    {8, 48},          // bishop mobility 9
    {0, 48},          // bishop mobility 10
    {37, 34},         // bishop mobility 11
    {49, 30},         // bishop mobility 12
    {-50, 57},        // bishop mobility 13
    {-53, -36},       // rook mobility 0
    {-38, 10},        // rook mobility 1
    {-29, 34},        // rook mobility 2
    {-24, 47},        // rook mobility 3
    {-22, 60},        // rook mobility 4
    {-19, 67},        // rook mobility 5
    {-15, 72},        // rook mobility 6
    {-19, 83},        // rook mobility 7
    {-13, 91},        // rook mobility 8
    {-2, 82},         // rook mobility 9
    {-7, 95},         // rook mobility 10
    {-9, 101},        // rook mobility 11
    {-5, 103},        // rook mobility 12
    {-6, 108},        // rook mobility 13
    {-30, 104},       // rook mobility 14
    {-20, -282},      // queen mobility 0
    {-27, -30},       // queen mobility 1
    {-32, -46},       // queen mobility 2
    {-29, 81},        // queen mobility 3
    {-28, 103},       // queen mobility 4
    {-26, 79},        // queen mobility 5
    {-25, 78},        // queen mobility 6
    {-23, 123},       // queen mobility 7
    {-17, 144},       // queen mobility 8
    {-18, 139},       // queen mobility 9
    {-14, 125},       // queen mobility 10
    {-8, 126},        // queen mobility 11
    {-14, 153},       // queen mobility 12
    {-11, 149},       // queen mobility 13
    {-2, 146},        // queen mobility 14
    {-4, 157},        // queen mobility 15
    {-5, 167},        // queen mobility 16
    {8, 142},         // queen mobility 17
    {5, 157},         // queen mobility 18
    {37, 114},        // queen mobility 19
    {94, 19},         // queen mobility 20
    {208, -56},       // queen mobility 21
    {104, -5},        // queen mobility 22
    {223, -113},      // queen mobility 23
    {362, -244},      // queen mobility 24
    {167, -263},      // queen mobility 25
    {279, -285},      // queen mobility 26
    {179, -424},      // queen mobility 27

    // pawns
    {-7, -20},        // isolated pawn
    {-7, -8},         // doubled pawn
    {-5, -14},        // backward pawn
    {5, 3},           // supported pawn rank 2
    {13, 5},          // supported pawn rank 3
    {8, 4},           // supported pawn rank 4
    {14, 25},         // supported pawn rank 5
    {41, 66},         // supported pawn rank 6
    {237, 86},        // supported pawn rank 7
    {7, -5},          // phalanx pawn rank 2
    {3, 3},           // phalanx pawn rank 3
    {7, 15},          // phalanx pawn rank 4
    {25, 41},         // phalanx pawn rank 5
    {161, 62},        // phalanx pawn rank 6
    {261, 275},       // phalanx pawn rank 7

    // passed pawns
    {9, -27},         // passed pawn rank 2
    {-3, -5},         // passed pawn rank 3
    {-5, 45},         // passed pawn rank 4
    {26, 83},         // passed pawn rank 5
    {41, 112},        // passed pawn rank 6
    {91, 162},        // passed pawn rank 7
    {6, 0},           // passed pawn blocked rank 2
    {23, 1},          // passed pawn blocked rank 3
    {1, -9},          // passed pawn blocked rank 4
    {-24, -13},       // passed pawn blocked rank 5
    {2, -37},         // passed pawn blocked rank 6
    {-69, -65},       // passed pawn blocked rank 7
    {-76, 31},        // passed pawn free path rank 2
    {-60, 9},         // passed pawn free path rank 3
    {-90, 37},        // passed pawn free path rank 4
    {-59, 53},        // passed pawn free path rank 5
    {78, 81},         // passed pawn free path rank 6
    {75, 89},         // passed pawn free path rank 7
    {-53, 55},        // passed pawn own king distance 0
    {-29, 46},        // passed pawn own king distance 1
    {-4, 19},         // passed pawn own king distance 2
    {0, 5},           // passed pawn own king distance 3
    {8, -13},         // passed pawn own king distance 4
    {-9, -4},         // passed pawn own king distance 5
    {15, -14},        // passed pawn own king distance 6
    {-50, 1},         // passed pawn own king distance 7
    {-65, -16},       // passed pawn enemy king distance 0
    {8, -41},         // passed pawn enemy king distance 1
    {9, -14},         // passed pawn enemy king distance 2
    {6, 15},          // passed pawn enemy king distance 3
    {4, 31},          // passed pawn enemy king distance 4
    {6, 43},          // passed pawn enemy king distance 5
    {-51, 76},        // passed pawn enemy king distance 6
    {-19, 36},        // passed pawn enemy king distance 7
    {0, 308},         // unstoppable passed pawn

    // king safety
    {9, -7},          // shelter pawn distance 1
    {2, -4},          // shelter pawn distance 2
    {-3, -17},        // shelter pawn distance 3
    {-11, 11},        // shelter pawn distance 4
    {-31, 29},        // storm pawn distance 1
    {-16, -7},        // storm pawn distance 2
    {8, -12},         // storm pawn distance 3
    {13, -7},         // storm pawn distance 4
    {-26, -26},       // open file at king
    {-17, 3},         // half-open file at king
    {9, -1},          // knight attacking king zone
    {7, 8},           // bishop attacking king zone
    {21, -11},        // rook attacking king zone
    {8, 53},          // queen attacking king zone
    {47, -7},         // safe knight check
    {6, 34},          // safe bishop check
    {60, -6},         // safe rook check
    {17, 48},         // safe queen check

    // pieces
    {47, -9},         // rook on open file
    {18, 11},         // rook on half-open file
    {-11, 18},        // queen on open file
    {-5, 48},         // queen on half-open file
    {46, -1},         // rook on seventh rank
    {-36, 29},        // queen on seventh rank
    {35, 13},         // knight outpost
    {37, 6},          // bishop outpost
    {72, 26},         // pawn threat on knight
    {73, 67},         // pawn threat on bishop
    {56, 55},         // pawn threat on rook
    {59, -30},        // pawn threat on queen
    {69, 25},         // minor threat on rook
    {42, 33},         // minor threat on queen
    {75, 69},         // rook threat on queen
    {25, 29},         // hanging piece
    {13, 35},         // hanging pawn

    // tempo
    {22, 12},         // tempo
};
// clang-format on
