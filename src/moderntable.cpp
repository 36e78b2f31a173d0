#include "moderntable.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

// Entries sampled for the fill rate.
static const size_t FILL_SAMPLE_BUCKETS = 250;
// A bound of this search does not replace the entry of the same position
// when that holds a search more than this many plies deeper: the deep one is
// worth more than the bound.
static const int KEPT_DEEPER_PLIES = 3;
// Among the other entries of a bucket the one worth least goes: its depth,
// less this many plies for each search it is old; an empty one first.
static const int PLIES_PER_AGE = 4;
static const int EMPTY_ENTRY_WORTH = -1000;

// The fields of an entry in its data word: the move in the low 24 bits, then
// the score (16, signed), the depth (8), the bound (2), the age (6) and a bit
// that is set in every written entry.
static const int SCORE_SHIFT = 24, DEPTH_SHIFT = 40, BOUND_SHIFT = 48, AGE_SHIFT = 50, WRITTEN_SHIFT = 56;
static const u64 MOVE_MASK = (1ULL << 24) - 1;

u64 ModernTable::entryData(Move move, int score, int depth, int bound, unsigned age) {
    return ((u64)move & MOVE_MASK) | (u64)(uint16_t)(int16_t)score << SCORE_SHIFT | (u64)(uint8_t)depth << DEPTH_SHIFT |
           (u64)bound << BOUND_SHIFT | (u64)age << AGE_SHIFT | 1ULL << WRITTEN_SHIFT;
}

static int entryDepth(u64 data) { return (int)(uint8_t)(data >> DEPTH_SHIFT); }
static unsigned entryAge(u64 data) { return (unsigned)(data >> AGE_SHIFT) & 63; }
static bool entryWritten(u64 data) { return data >> WRITTEN_SHIFT & 1; }

bool ModernTable::resize(int megabytes) {
    if (megabytes == sizeMegabytes) return true;
    size_t count = powerOfTwoFitting(megabytes, sizeof(Bucket));
    if (count == 0 || !mapTableMemory(count * sizeof(Bucket), memory)) return false;
    buckets = reinterpret_cast<Bucket*>(memory.start);
    bucketCount = count;
    mask = count - 1;
    sizeMegabytes = megabytes;
    currentAge = 0;
    return true;
}

void ModernTable::clear() {
    if (buckets) memset(static_cast<void*>(buckets), 0, bucketCount * sizeof(Bucket));
    currentAge = 0;
}

bool ModernTable::probe(u64 key, ModernEntry& entry) const {
    const Bucket& bucket = buckets[key & mask];
    for (const Entry& slot : bucket.entries)
        if (readEntry(key, slot.check.load(std::memory_order_relaxed), slot.data.load(std::memory_order_relaxed),
                      entry))
            return true;
    return false;
}

bool ModernTable::readEntry(u64 key, u64 check, u64 data, ModernEntry& entry) {
    if ((check ^ data) != key || !entryWritten(data)) return false;
    entry.move = (Move)(data & MOVE_MASK);
    entry.score = (int16_t)(uint16_t)(data >> SCORE_SHIFT);
    entry.depth = entryDepth(data);
    entry.bound = (int)(data >> BOUND_SHIFT) & 3;
    return true;
}

// The entry of the same position is replaced (keeping its move when the new
// store has none), unless it holds a much deeper search of this one; else
// the entry least worth keeping: the shallowest, an old one counting as
// shallower by its age.
void ModernTable::store(u64 key, Move move, int score, int depth, int bound) {
    Bucket& bucket = buckets[key & mask];
    Entry* victim = nullptr;
    int victimWorth = 0;
    for (Entry& slot : bucket.entries) {
        u64 data = slot.data.load(std::memory_order_relaxed);
        bool written = entryWritten(data);
        if (written && (slot.check.load(std::memory_order_relaxed) ^ data) == key) {
            bool fresh = entryAge(data) == currentAge;
            if (bound != EXACT_SCORE && fresh && entryDepth(data) > depth + KEPT_DEEPER_PLIES) return;
            if (move == 0) move = (Move)(data & MOVE_MASK);
            victim = &slot;
            break;
        }
        int worth = written ? entryDepth(data) - PLIES_PER_AGE * (int)((currentAge - entryAge(data)) & AGE_MASK)
                            : EMPTY_ENTRY_WORTH;
        if (!victim || worth < victimWorth) {
            victim = &slot;
            victimWorth = worth;
        }
    }
    u64 data = entryData(move, score, depth, bound, currentAge);
    victim->check.store(key ^ data, std::memory_order_relaxed);
    victim->data.store(data, std::memory_order_relaxed);
}

int ModernTable::permilleFull() const {
    size_t sampled = std::min(FILL_SAMPLE_BUCKETS, bucketCount);
    int used = 0;
    for (size_t i = 0; i < sampled; i++)
        for (const Entry& slot : buckets[i].entries) {
            u64 data = slot.data.load(std::memory_order_relaxed);
            used += entryWritten(data) && entryAge(data) == currentAge;
        }
    return sampled ? (int)(used * 1000 / (sampled * ENTRIES_PER_BUCKET)) : 0;
}
