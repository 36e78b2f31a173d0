/*
 * Scores the pawns and kings of a position and keeps the result in a hash, so that the same pawns
 * and king squares cost one lookup the next time. probePawnKingTerms compares the slot's key and
 * on a mismatch has addPawnKingTerms refill the entry: first the key and both sides' attack maps,
 * then addSide for White and for Black. addSide scores the pawns, records the passed ones and ends
 * with the king's shelter. Squares count from the eighth rank down, so White advances towards
 * lower numbers.
 */
#include "modernpawns.h"

#include "commonboards.h"

using namespace ModernSlot;

namespace {

u64 adjacentFiles(int file) { return (file > 0 ? fileSquares(file - 1) : 0) | (file < 7 ? fileSquares(file + 1) : 0); }

// The squares on the side's ranks beyond the given square's rank.
u64 ranksAhead(int square, bool white) {
    int row = square / 8;
    if (white) return (1ULL << (row * 8)) - 1;
    // Row 7 is Black's last rank, with nothing beyond it; without the test the shift would be by
    // 64 bits, which is undefined.
    return row == 7 ? 0 : ~((1ULL << ((row + 1) * 8)) - 1);
}

// The pawn of the set nearest the square's rank, ahead of it for the side.
int nearestAhead(u64 pawns, bool white) { return white ? LastOne(pawns) : FirstOne(pawns); }

template <bool Trace>
void addPawn(const ModernPawnEntry& entry, u64 own, int square, bool white, ModernScore<Trace>& score) {
    int rank = relativeRank(square, white);
    u64 neighbours = own & adjacentFiles(fileOf(square));
    u64 front = white ? whitePassedPawnMask[square] : blackPassedPawnMask[square];
    u64 fileAhead = white ? whiteDoubledPawnMask[square] : blackDoubledPawnMask[square];
    bool supported = (entry.pawnAttacks[white] & MASK[square]) != 0;
    if (!neighbours) score.add(ISOLATED_PAWN, white);
    if (own & fileAhead) score.add(DOUBLED_PAWN, white);
    // Pawns stand on relative ranks 1 to 6, hence the minus one: a white pawn on e4 is in row 4,
    // has rank 3 and takes the slot at offset 2.
    if (supported) score.add(SUPPORTED_PAWN + rank - 1, white);
    if (neighbours & rankSquares(square)) score.add(PHALANX_PAWN + rank - 1, white);
    // Every neighbour is ahead, so none can come to its support, and an enemy
    // pawn holds the square in front.
    bool stopHeld = (entry.pawnAttacks[!white] & MASK[squareAhead(square, white)]) != 0;
    if (neighbours && !(neighbours & ~front) && stopHeld) score.add(BACKWARD_PAWN, white);
}

template <bool Trace>
void addPassedPawn(ChessBoard* board, int square, bool white, ModernScore<Trace>& score) {
    score.add(PASSED_PAWN + relativeRank(square, white) - 1, white);
    int stop = squareAhead(square, white);
    short ownKing = kingOffsetOf(board, white), enemyKing = kingOffsetOf(board, !white);
    // The distance is in king steps to the square in front of the pawn, from 0 when the king
    // stands on it to 7. A negative offset means there is no such king, and the term is left out.
    if (ownKing >= 0) score.add(PASSED_OWN_KING + squareDistance(ownKing, stop), white);
    if (enemyKing >= 0) score.add(PASSED_ENEMY_KING + squareDistance(enemyKing, stop), white);
}

// The side's king: its pawn shelter, the enemy's pawn storm and the open
// files, on its file and those beside it.
template <bool Trace>
void addKingShelter(ChessBoard* board, bool white, ModernScore<Trace>& score) {
    short king = kingOffsetOf(board, white);
    if (king < 0) return;
    u64 own = pawnsOf(board, white), enemy = pawnsOf(board, !white);
    u64 ahead = ranksAhead(king, white);
    int kingFile = fileOf(king);
    for (int file = std::max(0, kingFile - 1); file <= std::min(7, kingFile + 1); file++) {
        u64 squares = fileSquares(file);
        u64 shelter = own & squares & ahead, storm = enemy & squares & ahead;
        // A file without a shelter pawn counts like one whose pawn is SHELTER_DISTANCES or more
        // ranks away. The king's own rank is not ahead, so a found pawn is at least 1 away: king
        // g1 and pawn g2 give 1, the first slot.
        int shelterDistance = shelter ? std::abs(nearestAhead(shelter, white) / 8 - king / 8) : SHELTER_DISTANCES;
        score.add(SHELTER_PAWN + std::min(shelterDistance, SHELTER_DISTANCES) - 1, white);
        if (storm) {
            int stormDistance = std::abs(nearestAhead(storm, white) / 8 - king / 8);
            score.add(STORM_PAWN + std::min(stormDistance, STORM_DISTANCES) - 1, white);
        }
        // This looks at the whole file, so an own pawn beside or behind the king still keeps it
        // from counting as open.
        if (!(own & squares)) score.add(enemy & squares ? KING_HALF_OPEN_FILE : KING_OPEN_FILE, white);
    }
}

template <bool Trace>
void addSide(ChessBoard* board, ModernPawnEntry& entry, bool white, ModernScore<Trace>& score) {
    u64 own = pawnsOf(board, white), enemy = pawnsOf(board, !white);
    for (u64 pawns = own; pawns; pawns &= pawns - 1) {
        int square = FirstOne(pawns);
        addPawn(entry, own, square, white, score);
        u64 front = white ? whitePassedPawnMask[square] : blackPassedPawnMask[square];
        u64 fileAhead = white ? whiteDoubledPawnMask[square] : blackDoubledPawnMask[square];
        // Of two own pawns on a file only the front one can be passed; the rear one has a pawn
        // ahead and is skipped.
        if ((enemy & front) || (own & fileAhead)) continue;
        entry.passed[white] |= MASK[square];
        addPassedPawn(board, square, white, score);
    }
    addKingShelter(board, white, score);
}

unsigned pawnCacheSlot(ChessBoard* board) {
    u64 kings = (u64)(board->whiteKingOffset & 63) | (u64)(board->blackKingOffset & 63) << 6;
    u64 mixed = board->whitePawns * 0x9E3779B97F4A7C15ULL ^ board->blackPawns * 0xC2B2AE3D27D4EB4FULL ^
                (kings + 1) * 0x165667B19E3779F9ULL;
    // The top bits of the products depend on all the lower ones; keeping 12 of them gives a slot
    // from 0 to 4095. Different positions may share a slot, which the full key comparison in
    // probePawnKingTerms sorts out.
    return (unsigned)(mixed >> (64 - MODERN_PAWN_CACHE_BITS));
}

}  // namespace

template <bool Trace>
void addPawnKingTerms(ChessBoard* board, ModernPawnEntry& entry, ModernScore<Trace>& score) {
    entry.whitePawns = board->whitePawns;
    entry.blackPawns = board->blackPawns;
    entry.whiteKing = board->whiteKingOffset;
    entry.blackKing = board->blackKingOffset;
    // The sums stay zero here because the score passed in may already hold other terms;
    // probePawnKingTerms sets them from a fresh score.
    entry.middlegame = entry.endgame = 0;
    for (bool white : {true, false}) {
        entry.passed[white] = 0;
        entry.pawnAttacks[white] = pawnAttackSquares(pawnsOf(board, white), white);
        entry.attackSpan[white] = fillAhead(entry.pawnAttacks[white], white);
    }
    // Both attack maps must be complete by now, as the backward pawn test of one side reads the
    // other's.
    addSide(board, entry, true, score);
    addSide(board, entry, false, score);
}

const ModernPawnEntry& probePawnKingTerms(ChessBoard* board, ModernEvalCache& cache) {
    // A mismatch overwrites the slot in place, so the returned reference holds this position's
    // terms only until another position falls on the same slot.
    ModernPawnEntry& entry = cache.entries[pawnCacheSlot(board)];
    if (entry.whitePawns == board->whitePawns && entry.blackPawns == board->blackPawns &&
        entry.whiteKing == board->whiteKingOffset && entry.blackKing == board->blackKingOffset)
        return entry;
    ModernScore<false> terms;
    addPawnKingTerms(board, entry, terms);
    entry.middlegame = terms.middlegame;
    entry.endgame = terms.endgame;
    return entry;
}

template void addPawnKingTerms<true>(ChessBoard*, ModernPawnEntry&, ModernScore<true>&);
template void addPawnKingTerms<false>(ChessBoard*, ModernPawnEntry&, ModernScore<false>&);
