// The names of the modern evaluation's weight slots and the writer of the
// weights file, modernweights.cpp.
#include <sstream>

#include "modernweights.h"

using namespace ModernSlot;

// These names and GROUP_STARTS share one index, so a new group needs an entry at the same place in
// both. The extern declaration in the header gives this const array external linkage; without that
// include it would be private to its source file.
const char* const MODERN_GROUP_NAMES[MODERN_GROUP_COUNT] = {"material",     "piece-square", "mobility", "pawns",
                                                            "passed pawns", "king safety",  "pieces",   "tempo"};

// The first slot of each group.
static const int GROUP_STARTS[MODERN_GROUP_COUNT] = {MATERIAL,    PIECE_SQUARE, KNIGHT_MOBILITY, ISOLATED_PAWN,
                                                     PASSED_PAWN, SHELTER_PAWN, ROOK_OPEN_FILE,  TEMPO};

// Walks up while the next group's first slot is not past the given one, so GROUP_STARTS must stay
// ascending. Slot 200 passes 6 (piece-square) and 198 (mobility), stops before 264 (pawns) and
// gives group 2.
int modernWeightGroup(int slot) {
    int group = 0;
    while (group + 1 < MODERN_GROUP_COUNT && slot >= GROUP_STARTS[group + 1]) group++;
    return group;
}

// Indexed both by material slot and by piece-square kind; the material terms use just the first
// five, as the king has no value slot.
static const char* const KIND_NAMES[SQUARE_KINDS] = {"pawn", "knight", "bishop", "rook", "queen", "king"};
// Shared by the king zone, safe check and pawn threat terms, whose four slots must all keep this
// order.
static const char* const ATTACKER_NAMES[ATTACKING_KINDS] = {"knight", "bishop", "rook", "queen"};

// A square of the half board as its pair of squares, "c3/f3".
static std::string halfBoardSquares(int index) {
    // Index 22 gives row 5 and column 2, hence rank 3, file c and its mirror f.
    int row = index / 4, column = index % 4;
    std::string rank(1, (char)('8' - row));
    return std::string(1, (char)('a' + column)) + rank + "/" + std::string(1, (char)('h' - column)) + rank;
}

// A term of one slot per count: its name and the count.
struct CountedTerm {
    int first;
    const char* name;
    // The number shown for the term's first slot: 2 for terms by rank, 0 or 1 for the others.
    int firstCount;
};

static const CountedTerm COUNTED_TERMS[] = {
    {KNIGHT_MOBILITY, "knight mobility", 0},
    {BISHOP_MOBILITY, "bishop mobility", 0},
    {ROOK_MOBILITY, "rook mobility", 0},
    {QUEEN_MOBILITY, "queen mobility", 0},
    {SUPPORTED_PAWN, "supported pawn rank", 2},
    {PHALANX_PAWN, "phalanx pawn rank", 2},
    {PASSED_PAWN, "passed pawn rank", 2},
    {PASSED_BLOCKED, "passed pawn blocked rank", 2},
    {PASSED_FREE_PATH, "passed pawn free path rank", 2},
    {PASSED_OWN_KING, "passed pawn own king distance", 0},
    {PASSED_ENEMY_KING, "passed pawn enemy king distance", 0},
    {SHELTER_PAWN, "shelter pawn distance", 1},
    {STORM_PAWN, "storm pawn distance", 1},
};

// These reuse CountedTerm, but the lookup compares only the slot and leaves firstCount unread.
static const CountedTerm SINGLE_TERMS[] = {
    {BISHOP_PAIR, "bishop pair", 0},
    {ISOLATED_PAWN, "isolated pawn", 0},
    {DOUBLED_PAWN, "doubled pawn", 0},
    {BACKWARD_PAWN, "backward pawn", 0},
    {UNSTOPPABLE_PASSER, "unstoppable passed pawn", 0},
    {KING_OPEN_FILE, "open file at king", 0},
    {KING_HALF_OPEN_FILE, "half-open file at king", 0},
    {ROOK_OPEN_FILE, "rook on open file", 0},
    {ROOK_HALF_OPEN_FILE, "rook on half-open file", 0},
    {QUEEN_OPEN_FILE, "queen on open file", 0},
    {QUEEN_HALF_OPEN_FILE, "queen on half-open file", 0},
    {ROOK_ON_SEVENTH, "rook on seventh rank", 0},
    {QUEEN_ON_SEVENTH, "queen on seventh rank", 0},
    {KNIGHT_OUTPOST, "knight outpost", 0},
    {BISHOP_OUTPOST, "bishop outpost", 0},
    {MINOR_THREAT_ON_ROOK, "minor threat on rook", 0},
    {MINOR_THREAT_ON_QUEEN, "minor threat on queen", 0},
    {ROOK_THREAT_ON_QUEEN, "rook threat on queen", 0},
    {HANGING_PIECE, "hanging piece", 0},
    {HANGING_PAWN, "hanging pawn", 0},
    {TEMPO, "tempo", 0},
};

// Needs a slot from 0 to MODERN_WEIGHT_COUNT - 1. The exact ranges and single terms must be tested
// before the counted ones, because the counted search has no upper end: slot 322, the open file at
// the king, would otherwise come out as "storm pawn distance 5".
std::string modernWeightName(int slot) {
    if (slot < MATERIAL + PIECE_KINDS) return std::string(KIND_NAMES[slot - MATERIAL]) + " value";
    if (slot >= PIECE_SQUARE && slot < KNIGHT_MOBILITY) {
        // Slot 100 gives index 94: kind 94 / 32 = 2 is the bishop, and the remainder 30 is c1/f1.
        int index = slot - PIECE_SQUARE;
        return std::string(KIND_NAMES[index / HALF_BOARD]) + " square " + halfBoardSquares(index % HALF_BOARD);
    }
    if (slot >= KING_ZONE_ATTACKER && slot < SAFE_CHECK)
        return std::string(ATTACKER_NAMES[slot - KING_ZONE_ATTACKER]) + " attacking king zone";
    if (slot >= SAFE_CHECK && slot < SAFE_CHECK + ATTACKING_KINDS)
        return std::string("safe ") + ATTACKER_NAMES[slot - SAFE_CHECK] + " check";
    if (slot >= PAWN_THREAT && slot < PAWN_THREAT + ATTACKING_KINDS)
        return std::string("pawn threat on ") + ATTACKER_NAMES[slot - PAWN_THREAT];
    for (const CountedTerm& term : SINGLE_TERMS)
        if (slot == term.first) return term.name;
    // The counted terms lie in slot order: the last that starts at or
    // before the slot holds it.
    const CountedTerm* holder = nullptr;
    for (const CountedTerm& term : COUNTED_TERMS)
        if (term.first <= slot && (!holder || term.first > holder->first)) holder = &term;
    // Slot 283 lies 4 past PASSED_PAWN at 279, and with a first count of 2 it is named rank 6.
    return std::string(holder->name) + " " + std::to_string(slot - holder->first + holder->firstCount);
}

// Where the comment of a slot's line starts, so that the names line up.
const int COMMENT_COLUMN = 18;

// Reads MODERN_WEIGHT_COUNT pairs from the pointer, so the caller must supply a full array.
std::string modernWeightsSource(const WeightPair* weights) {
    std::ostringstream out;
    out << "// The modern evaluation's weights, as zorv-tune writes them: one slot a line,\n"
           "// {middlegame, endgame} in centipawns, grouped as the printout shows them.\n"
           "#include \"modernweights.h\"\n\n"
           "// clang-format off\n"
           "const WeightPair MODERN_WEIGHTS[MODERN_WEIGHT_COUNT] = {\n";
    for (int slot = 0; slot < MODERN_WEIGHT_COUNT; slot++) {
        int group = modernWeightGroup(slot);
        // The heading is written just at a group's first slot, with a blank line before it except
        // at the top of the table.
        if (slot == GROUP_STARTS[group]) out << (slot ? "\n" : "") << "    // " << MODERN_GROUP_NAMES[group] << "\n";
        std::string pair =
            "{" + std::to_string(weights[slot].middlegame) + ", " + std::to_string(weights[slot].endgame) + "},";
        // "{100, 120}," has 11 characters and gets 7 spaces; a pair of 18 or more still gets one,
        // so the text never runs into the comment.
        out << "    " << pair << std::string(pair.size() < COMMENT_COLUMN ? COMMENT_COLUMN - pair.size() : 1, ' ')
            << "// " << modernWeightName(slot) << "\n";
    }
    out << "};\n"
           "// clang-format on\n";
    return out.str();
}
