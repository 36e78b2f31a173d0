// The learned weights of the modern evaluation: one pair of middlegame and
// endgame values a slot, in centipawns. The tuner writes modernweights.cpp;
// this header names the slots and the file's layout.
#pragma once

#include <string>

struct WeightPair {
    int middlegame;
    int endgame;
};

// The slots, group by group: each constant is the first slot of its term,
// followed by as many slots as the term has counts.
namespace ModernSlot {
// Piece values of pawn, knight, bishop, rook and queen, then the bishop pair.
constexpr int MATERIAL = 0;
constexpr int PIECE_KINDS = 5;
constexpr int BISHOP_PAIR = MATERIAL + PIECE_KINDS;
// Square values of pawn, knight, bishop, rook, queen and king, from White's
// side, left-right symmetric: 32 squares a kind (rank 8 first, files a to d).
constexpr int PIECE_SQUARE = BISHOP_PAIR + 1;
constexpr int SQUARE_KINDS = 6;
constexpr int HALF_BOARD = 32;
// One slot per count of squares reached.
constexpr int KNIGHT_MOBILITY = PIECE_SQUARE + SQUARE_KINDS * HALF_BOARD;
constexpr int BISHOP_MOBILITY = KNIGHT_MOBILITY + 9;
constexpr int ROOK_MOBILITY = BISHOP_MOBILITY + 14;
constexpr int QUEEN_MOBILITY = ROOK_MOBILITY + 15;
// Pawn structure; the connected terms by the pawn's rank, 2 to 7.
constexpr int ISOLATED_PAWN = QUEEN_MOBILITY + 28;
constexpr int DOUBLED_PAWN = ISOLATED_PAWN + 1;
constexpr int BACKWARD_PAWN = DOUBLED_PAWN + 1;
constexpr int PAWN_RANKS = 6;
constexpr int SUPPORTED_PAWN = BACKWARD_PAWN + 1;
constexpr int PHALANX_PAWN = SUPPORTED_PAWN + PAWN_RANKS;
// Passed pawns by rank (2 to 7), their stop square blocked or their path
// free, and the distance of each king to the stop square (0 to 7).
constexpr int PASSED_PAWN = PHALANX_PAWN + PAWN_RANKS;
constexpr int PASSED_BLOCKED = PASSED_PAWN + PAWN_RANKS;
constexpr int PASSED_FREE_PATH = PASSED_BLOCKED + PAWN_RANKS;
constexpr int KING_DISTANCES = 8;
constexpr int PASSED_OWN_KING = PASSED_FREE_PATH + PAWN_RANKS;
constexpr int PASSED_ENEMY_KING = PASSED_OWN_KING + KING_DISTANCES;
constexpr int UNSTOPPABLE_PASSER = PASSED_ENEMY_KING + KING_DISTANCES;
// King safety: own pawns in front of the king on its file and the files
// beside it, by rank distance (1, 2, 3, none nearer); enemy pawns storming
// them (1, 2, 3, 4 or more); open and half-open files there; the pieces of
// each kind attacking the enemy king's zone, and safe checks by kind
// (knight, bishop, rook, queen).
constexpr int SHELTER_PAWN = UNSTOPPABLE_PASSER + 1;
constexpr int SHELTER_DISTANCES = 4;
constexpr int STORM_PAWN = SHELTER_PAWN + SHELTER_DISTANCES;
constexpr int STORM_DISTANCES = 4;
constexpr int KING_OPEN_FILE = STORM_PAWN + STORM_DISTANCES;
constexpr int KING_HALF_OPEN_FILE = KING_OPEN_FILE + 1;
constexpr int ATTACKING_KINDS = 4;
constexpr int KING_ZONE_ATTACKER = KING_HALF_OPEN_FILE + 1;
constexpr int SAFE_CHECK = KING_ZONE_ATTACKER + ATTACKING_KINDS;
// Pieces: files, the seventh rank, outposts, threats on enemy men, tempo.
constexpr int ROOK_OPEN_FILE = SAFE_CHECK + ATTACKING_KINDS;
constexpr int ROOK_HALF_OPEN_FILE = ROOK_OPEN_FILE + 1;
constexpr int QUEEN_OPEN_FILE = ROOK_HALF_OPEN_FILE + 1;
constexpr int QUEEN_HALF_OPEN_FILE = QUEEN_OPEN_FILE + 1;
constexpr int ROOK_ON_SEVENTH = QUEEN_HALF_OPEN_FILE + 1;
constexpr int QUEEN_ON_SEVENTH = ROOK_ON_SEVENTH + 1;
constexpr int KNIGHT_OUTPOST = QUEEN_ON_SEVENTH + 1;
constexpr int BISHOP_OUTPOST = KNIGHT_OUTPOST + 1;
// A pawn attacking an enemy knight, bishop, rook or queen.
constexpr int PAWN_THREAT = BISHOP_OUTPOST + 1;
constexpr int MINOR_THREAT_ON_ROOK = PAWN_THREAT + ATTACKING_KINDS;
constexpr int MINOR_THREAT_ON_QUEEN = MINOR_THREAT_ON_ROOK + 1;
constexpr int ROOK_THREAT_ON_QUEEN = MINOR_THREAT_ON_QUEEN + 1;
// An enemy piece or pawn attacked and not defended.
constexpr int HANGING_PIECE = ROOK_THREAT_ON_QUEEN + 1;
constexpr int HANGING_PAWN = HANGING_PIECE + 1;
constexpr int TEMPO = HANGING_PAWN + 1;
constexpr int COUNT = TEMPO + 1;
}  // namespace ModernSlot

// The number of weight slots.
constexpr int MODERN_WEIGHT_COUNT = ModernSlot::COUNT;

// The groups of terms, in slot order, as the weights file and the printout
// show them: material, piece-square, mobility, pawns, passed pawns, king
// safety, pieces, tempo.
constexpr int MODERN_GROUP_COUNT = 8;
extern const char* const MODERN_GROUP_NAMES[MODERN_GROUP_COUNT];
int modernWeightGroup(int slot);

extern const WeightPair MODERN_WEIGHTS[MODERN_WEIGHT_COUNT];

// A slot's name as the weights file and the printout show it ("knight
// mobility 3", "passed pawn rank 6", ...).
std::string modernWeightName(int slot);

// The whole text of modernweights.cpp for these weights: what the tuner writes
// and the build compiles, one slot a line, middlegame and endgame side by side.
std::string modernWeightsSource(const WeightPair* weights);
