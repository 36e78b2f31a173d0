/*
 * Turns the table of terms into text: the name of a single slot, and the source file that holds
 * the weights. modernTermOf maps a slot number to its row of TERMS, and the slot's place within
 * that row picks the label. The source writer walks the rows in slot order, so each pair it emits
 * lands at the array index its slot constant names. Slots must lie from 0 to MODERN_WEIGHT_COUNT -
 * 1, and a weights pointer must cover them all.
 */
#include "modernterms.h"

#include <iomanip>
#include <sstream>

using namespace ModernSlot;

// ModernGroup values index this array, so the order must follow that enum.
const char* const MODERN_GROUP_NAMES[MODERN_GROUP_COUNT] = {"material",     "piece-square", "mobility", "pawns",
                                                            "passed pawns", "king safety",  "pieces",   "tempo"};

namespace {

const char* const KIND_NAMES[PIECE_KINDS] = {"pawn", "knight", "bishop", "rook", "queen"};
const char* const ATTACKER_NAMES[ATTACKING_KINDS] = {"knight", "bishop", "rook", "queen"};
const char LABEL_MARK = '%';
// The columns of a slot's line in the weights file: its pair, then its name;
// a rank of square values is four pairs wide.
const int PAIR_WIDTH = 12;
// Counted after the indent: "{76, 107}," takes 10 characters, so 8 blanks follow it.
const int COMMENT_COLUMN = 18;

// The pair of squares a half board's square stands for, "c3/f3".
std::string halfBoardSquares(int index) {
    // Index 22 is row 5, column 2: rank 3, files c and f.
    int row = index / HALF_ROW, column = index % HALF_ROW;
    std::string rank(1, (char)('8' - row));
    return std::string(1, (char)('a' + column)) + rank + "/" + std::string(1, (char)('h' - column)) + rank;
}

std::string labelOf(const ModernTerm& term, int place) {
    switch (term.labels) {
        case SlotLabels::PieceKinds: return KIND_NAMES[place];
        case SlotLabels::AttackingKinds: return ATTACKER_NAMES[place];
        // `first` skips the ranks a term lacks: place 0 of the pawn squares becomes index 4,
        // "a7/h7".
        case SlotLabels::Squares: return halfBoardSquares(term.first * HALF_ROW + place);
        default: return "";
    }
}

std::string pairText(const WeightPair& pair) {
    return "{" + std::to_string(pair.middlegame) + ", " + std::to_string(pair.endgame) + "},";
}

// A term of square values as a board: a rank a line, files a to d (each
// standing for its mirror file too).
void writeSquareTerm(std::ostream& out, const ModernTerm& term, const WeightPair* weights) {
    std::string name(term.name);
    // The cut keeps the blank before the mark, so "pawn square %" yields "pawn square values".
    out << "    // " << name.substr(0, name.find(LABEL_MARK)) << "values, files a/h b/g c/f d/e\n";
    for (int row = 0; row < term.slots / HALF_ROW; row++) {
        out << "    ";
        for (int column = 0; column < HALF_ROW; column++)
            out << std::left << std::setw(PAIR_WIDTH) << pairText(weights[row * HALF_ROW + column]);
        out << "// rank " << 8 - term.first - row << "\n";
    }
}

void writeTerm(std::ostream& out, int index, const WeightPair* weights) {
    const ModernTerm& term = TERMS[index];
    const WeightPair* own = weights + firstSlotOfTerm(index);
    if (term.labels == SlotLabels::Squares) return writeSquareTerm(out, term, own);
    for (int place = 0; place < term.slots; place++) {
        std::string pair = pairText(own[place]);
        // A pair as wide as the column or wider still gets one blank.
        out << "    " << pair << std::string(pair.size() < COMMENT_COLUMN ? COMMENT_COLUMN - pair.size() : 1, ' ')
            << "// " << modernWeightName(firstSlotOfTerm(index) + place) << "\n";
    }
}

}  // namespace

int modernTermOf(int slot) {
    // Stops at the last term that starts at or before the slot: slot 5 gives row 1, as row 0
    // covers 0 to 4 and row 2 starts at 6.
    int index = 0;
    while (index + 1 < TERM_COUNT && slot >= firstSlotOfTerm(index + 1)) index++;
    return index;
}

int modernWeightGroup(int slot) { return TERMS[modernTermOf(slot)].group; }

std::string modernWeightName(int slot) {
    int index = modernTermOf(slot);
    const ModernTerm& term = TERMS[index];
    int place = slot - firstSlotOfTerm(index);
    std::string name(term.name);
    if (term.labels == SlotLabels::Single) return name;
    if (term.labels == SlotLabels::Numbers) return name + " " + std::to_string(term.first + place);
    // A name with these labels must contain the mark, else replace would throw.
    return name.replace(name.find(LABEL_MARK), 1, labelOf(term, place));
}

std::string modernWeightsSource(const WeightPair* weights) {
    std::ostringstream out;
    out << "// The modern evaluation's weights, as zorv-tune writes them: {middlegame,\n"
           "// endgame} in centipawns, grouped as the printout shows them; the terms\n"
           "// and their slots are those of modernterms.h.\n"
           "#include \"modernweights.h\"\n\n"
           "// clang-format off\n"
           "const WeightPair MODERN_WEIGHTS[MODERN_WEIGHT_COUNT] = {\n";
    for (int index = 0; index < TERM_COUNT; index++) {
        const ModernTerm& term = TERMS[index];
        // Rows of one group must stay adjacent, or its heading would appear twice.
        if (index == 0 || TERMS[index - 1].group != term.group)
            out << (index ? "\n" : "") << "    // " << MODERN_GROUP_NAMES[term.group] << "\n";
        writeTerm(out, index, weights);
    }
    out << "};\n"
           "// clang-format on\n";
    return out.str();
}
