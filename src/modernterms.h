// The terms of the modern evaluation, each defined once: one row of
// MODERN_TERMS gives a term its slots, their names and its group, from which
// follow the slot constants (ModernSlot::...), the names the weights file and
// the tuner show, the groups of the printout and the layout of the weights
// file. A new term is one row here and its feature code in moderneval.cpp or
// modernpawns.cpp.
#pragma once

#include <string>

// The counts that size the terms.
namespace ModernSlot {
// Pawn, knight, bishop, rook, queen (and king for the square values).
constexpr int PIECE_KINDS = 5;
constexpr int SQUARE_KINDS = 6;
// Square values are left-right symmetric, from White's side: a row of four
// files (a to d) a rank, rank 8 first.
constexpr int HALF_ROW = 4;
constexpr int HALF_BOARD = 8 * HALF_ROW;
// A pawn stands on ranks 2 to 7 only.
constexpr int PAWN_SQUARES = 6 * HALF_ROW;
constexpr int PAWN_RANKS = 6;
constexpr int KING_DISTANCES = 8;
// Own pawns in front of the king by rank distance (1, 2, 3, none nearer);
// enemy pawns storming it (1, 2, 3, 4 or more).
constexpr int SHELTER_DISTANCES = 4;
constexpr int STORM_DISTANCES = 4;
// Knight, bishop, rook, queen: the pieces that attack a king or are threatened.
constexpr int ATTACKING_KINDS = 4;
}  // namespace ModernSlot

// The groups of terms, in slot order, as the weights file and the printout
// show them.
constexpr int MODERN_GROUP_COUNT = 8;
enum ModernGroup {
    MATERIAL_GROUP,
    PIECE_SQUARE_GROUP,
    MOBILITY_GROUP,
    PAWN_GROUP,
    PASSED_PAWN_GROUP,
    KING_SAFETY_GROUP,
    PIECES_GROUP,
    TEMPO_GROUP
};
extern const char* const MODERN_GROUP_NAMES[MODERN_GROUP_COUNT];

// How the slots of a term are told apart in their names: a single slot; a
// number counted from the row's `first`; a piece kind (pawn to queen), an
// attacking kind (knight to queen) or a pair of squares (from the half
// board's row `first`) in place of the name's "%".
enum class SlotLabels { Single, Numbers, PieceKinds, AttackingKinds, Squares };

// clang-format off
//     constant              name                               slots                        group               labels          first
#define MODERN_TERMS(TERM) \
    TERM(MATERIAL,             "% value",                         PIECE_KINDS,       MATERIAL_GROUP,     PieceKinds,     0) \
    TERM(BISHOP_PAIR,          "bishop pair",                     1,                 MATERIAL_GROUP,     Single,         0) \
    TERM(PAWN_SQUARE,          "pawn square %",                   PAWN_SQUARES,      PIECE_SQUARE_GROUP, Squares,        1) \
    TERM(KNIGHT_SQUARE,        "knight square %",                 HALF_BOARD,        PIECE_SQUARE_GROUP, Squares,        0) \
    TERM(BISHOP_SQUARE,        "bishop square %",                 HALF_BOARD,        PIECE_SQUARE_GROUP, Squares,        0) \
    TERM(ROOK_SQUARE,          "rook square %",                   HALF_BOARD,        PIECE_SQUARE_GROUP, Squares,        0) \
    TERM(QUEEN_SQUARE,         "queen square %",                  HALF_BOARD,        PIECE_SQUARE_GROUP, Squares,        0) \
    TERM(KING_SQUARE,          "king square %",                   HALF_BOARD,        PIECE_SQUARE_GROUP, Squares,        0) \
    TERM(KNIGHT_MOBILITY,      "knight mobility",                 9,                 MOBILITY_GROUP,     Numbers,        0) \
    TERM(BISHOP_MOBILITY,      "bishop mobility",                 14,                MOBILITY_GROUP,     Numbers,        0) \
    TERM(ROOK_MOBILITY,        "rook mobility",                   15,                MOBILITY_GROUP,     Numbers,        0) \
    TERM(QUEEN_MOBILITY,       "queen mobility",                  28,                MOBILITY_GROUP,     Numbers,        0) \
    TERM(ISOLATED_PAWN,        "isolated pawn",                   1,                 PAWN_GROUP,         Single,         0) \
    TERM(DOUBLED_PAWN,         "doubled pawn",                    1,                 PAWN_GROUP,         Single,         0) \
    TERM(BACKWARD_PAWN,        "backward pawn",                   1,                 PAWN_GROUP,         Single,         0) \
    TERM(SUPPORTED_PAWN,       "supported pawn rank",             PAWN_RANKS,        PAWN_GROUP,         Numbers,        2) \
    TERM(PHALANX_PAWN,         "phalanx pawn rank",               PAWN_RANKS,        PAWN_GROUP,         Numbers,        2) \
    TERM(PASSED_PAWN,          "passed pawn rank",                PAWN_RANKS,        PASSED_PAWN_GROUP,  Numbers,        2) \
    TERM(PASSED_BLOCKED,       "passed pawn blocked rank",        PAWN_RANKS,        PASSED_PAWN_GROUP,  Numbers,        2) \
    TERM(PASSED_FREE_PATH,     "passed pawn free path rank",      PAWN_RANKS,        PASSED_PAWN_GROUP,  Numbers,        2) \
    TERM(PASSED_OWN_KING,      "passed pawn own king distance",   KING_DISTANCES,    PASSED_PAWN_GROUP,  Numbers,        0) \
    TERM(PASSED_ENEMY_KING,    "passed pawn enemy king distance", KING_DISTANCES,    PASSED_PAWN_GROUP,  Numbers,        0) \
    TERM(UNSTOPPABLE_PASSER,   "unstoppable passed pawn",         1,                 PASSED_PAWN_GROUP,  Single,         0) \
    TERM(SHELTER_PAWN,         "shelter pawn distance",           SHELTER_DISTANCES, KING_SAFETY_GROUP,  Numbers,        1) \
    TERM(STORM_PAWN,           "storm pawn distance",             STORM_DISTANCES,   KING_SAFETY_GROUP,  Numbers,        1) \
    TERM(KING_OPEN_FILE,       "open file at king",               1,                 KING_SAFETY_GROUP,  Single,         0) \
    TERM(KING_HALF_OPEN_FILE,  "half-open file at king",          1,                 KING_SAFETY_GROUP,  Single,         0) \
    TERM(KING_ZONE_ATTACKER,   "% attacking king zone",           ATTACKING_KINDS,   KING_SAFETY_GROUP,  AttackingKinds, 0) \
    TERM(SAFE_CHECK,           "safe % check",                    ATTACKING_KINDS,   KING_SAFETY_GROUP,  AttackingKinds, 0) \
    TERM(ROOK_OPEN_FILE,       "rook on open file",               1,                 PIECES_GROUP,       Single,         0) \
    TERM(ROOK_HALF_OPEN_FILE,  "rook on half-open file",          1,                 PIECES_GROUP,       Single,         0) \
    TERM(QUEEN_OPEN_FILE,      "queen on open file",              1,                 PIECES_GROUP,       Single,         0) \
    TERM(QUEEN_HALF_OPEN_FILE, "queen on half-open file",         1,                 PIECES_GROUP,       Single,         0) \
    TERM(ROOK_ON_SEVENTH,      "rook on seventh rank",            1,                 PIECES_GROUP,       Single,         0) \
    TERM(QUEEN_ON_SEVENTH,     "queen on seventh rank",           1,                 PIECES_GROUP,       Single,         0) \
    TERM(KNIGHT_OUTPOST,       "knight outpost",                  1,                 PIECES_GROUP,       Single,         0) \
    TERM(BISHOP_OUTPOST,       "bishop outpost",                  1,                 PIECES_GROUP,       Single,         0) \
    TERM(PAWN_THREAT,          "pawn threat on %",                ATTACKING_KINDS,   PIECES_GROUP,       AttackingKinds, 0) \
    TERM(MINOR_THREAT_ON_ROOK, "minor threat on rook",            1,                 PIECES_GROUP,       Single,         0) \
    TERM(MINOR_THREAT_ON_QUEEN,"minor threat on queen",           1,                 PIECES_GROUP,       Single,         0) \
    TERM(ROOK_THREAT_ON_QUEEN, "rook threat on queen",            1,                 PIECES_GROUP,       Single,         0) \
    TERM(HANGING_PIECE,        "hanging piece",                   1,                 PIECES_GROUP,       Single,         0) \
    TERM(HANGING_PAWN,         "hanging pawn",                    1,                 PIECES_GROUP,       Single,         0) \
    TERM(TEMPO,                "tempo",                           1,                 TEMPO_GROUP,        Single,         0)
// clang-format on

// One row of the table.
struct ModernTerm {
    const char* name;
    int slots;
    ModernGroup group;
    SlotLabels labels;
    int first;
};

namespace ModernSlot {
#define MODERN_TERM_ROW(constant, name, slots, group, labels, first) \
    ModernTerm{name, slots, group, SlotLabels::labels, first},
constexpr ModernTerm TERMS[] = {MODERN_TERMS(MODERN_TERM_ROW)};
#undef MODERN_TERM_ROW
constexpr int TERM_COUNT = sizeof(TERMS) / sizeof(TERMS[0]);

// The first slot of the term at `index` in the table.
constexpr int firstSlotOfTerm(int index) {
    int slot = 0;
    for (int i = 0; i < index; i++) slot += TERMS[i].slots;
    return slot;
}

// The slots: each constant is the first slot of its term, followed by as
// many slots as the term has.
enum TermIndex {
#define MODERN_TERM_INDEX(constant, ...) constant##_TERM,
    MODERN_TERMS(MODERN_TERM_INDEX)
#undef MODERN_TERM_INDEX
};
#define MODERN_TERM_SLOT(constant, ...) constexpr int constant = firstSlotOfTerm(constant##_TERM);
MODERN_TERMS(MODERN_TERM_SLOT)
#undef MODERN_TERM_SLOT
constexpr int COUNT = firstSlotOfTerm(TERM_COUNT);
}  // namespace ModernSlot

// The number of weight slots.
constexpr int MODERN_WEIGHT_COUNT = ModernSlot::COUNT;

// The row of the table that holds a slot.
int modernTermOf(int slot);
int modernWeightGroup(int slot);
// A slot's name as the weights file and the printout show it ("knight
// mobility 3", "passed pawn rank 6", "pawn square c3/f3", ...).
std::string modernWeightName(int slot);

// A slot's weights, in centipawns.
struct WeightPair {
    int middlegame;
    int endgame;
};

// The whole text of modernweights.cpp for these weights: what the tuner
// writes and the build compiles, group by group, a slot a line with its
// name, and the square values as boards, a rank a line.
std::string modernWeightsSource(const WeightPair* weights);
