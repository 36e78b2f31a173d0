// The transposition table of the modern search: kept from one search to the
// next, its entries aging instead of being emptied. The entries lie in
// buckets of four that fill one cache line, so that a probe costs one load
// from memory; a store replaces the entry of the same position, else the
// shallowest and oldest of the bucket. The search threads share it: every
// entry is two words written and read whole, the key kept XORed with the
// other word, so that an entry written half by one thread and half by
// another reads as belonging to no position.
#pragma once

#include <atomic>
#include <cstddef>

#include "common.h"
#include "tablememory.h"

// What the table knows of a position.
struct ModernEntry {
    Move move;
    int score;
    int depth;
    int bound;  // EXACT_SCORE, UPPER_BOUND or LOWER_BOUND
};

class ModernTable {
public:
    ModernTable() = default;
    ~ModernTable() { unmapTableMemory(memory); }
    ModernTable(const ModernTable&) = delete;
    ModernTable& operator=(const ModernTable&) = delete;

    // Makes the table `megabytes` large (emptied) unless it is already; false
    // when the system cannot give that much, and the table in use stays.
    // Only between searches.
    bool resize(int megabytes);
    int megabytes() const { return sizeMegabytes; }
    // Empties the table (a new game).
    void clear();
    // A new search begins: what earlier searches stored grows older.
    void age() { currentAge = (currentAge + 1) & AGE_MASK; }

    bool probe(u64 key, ModernEntry& entry) const;
    void store(u64 key, Move move, int score, int depth, int bound);
    void prefetch(u64 key) const { __builtin_prefetch(&buckets[key & mask]); }
    // Per mille of a sample of the entries written by this search.
    int permilleFull() const;

    // The data word of an entry, its check word being the key XORed with it.
    static u64 entryData(Move move, int score, int depth, int bound, unsigned age);
    // The entry that a slot's check and data words hold for `key`; false when
    // they hold none: empty, another position's, or torn (the check word of
    // one store with the data word of another).
    static bool readEntry(u64 key, u64 check, u64 data, ModernEntry& entry);

private:
    static const int ENTRIES_PER_BUCKET = 4;
    static const unsigned AGE_MASK = 63;
    struct Entry {
        std::atomic<u64> check;  // the key XORed with data
        std::atomic<u64> data;
    };
    struct alignas(64) Bucket {
        Entry entries[ENTRIES_PER_BUCKET];
    };
    static_assert(sizeof(Bucket) == 64, "a bucket fills one cache line");

    TableMemory memory;
    Bucket* buckets = nullptr;
    size_t bucketCount = 0;
    u64 mask = 0;
    int sizeMegabytes = 0;
    unsigned currentAge = 0;
};
