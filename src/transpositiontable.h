// The transposition table: per position the best or refuting move, the draft,
// the score and its bound, in a power-of-two number of slots indexed by the
// low bits of the key. The search threads share it: every slot is two
// machine words written and read whole, and the key is kept XORed with the
// other word, so that a slot written half by one thread and half by another
// reads as belonging to no position.
#pragma once

#include <atomic>
#include <cstddef>
#include <optional>

#include "common.h"
#include "tablememory.h"

struct search_statistics;

// The contents of a slot. `generation` tells whether the slot was written
// since the table was last emptied.
struct HashEntry {
    u64 key;
    int move;
    short score;
    signed short depth : 6;
    unsigned short flag : 3;
    unsigned short ancient : 1;
    unsigned short generation : 6;
};

class TranspositionTable {
public:
    TranspositionTable();
    ~TranspositionTable();
    TranspositionTable(const TranspositionTable&) = delete;
    TranspositionTable& operator=(const TranspositionTable&) = delete;

    // Replaces the table, emptied, by one of the largest power-of-two number
    // of slots that fits in `megabytes`; false when the system cannot give
    // that much memory, and the table in use stays. Only between searches.
    bool resize(int megabytes);
    int megabytes() const { return sizeMegabytes; }
    size_t slotCount() const { return slots; }

    size_t hash(u64 key) const { return (size_t)(key & mask); }
    // The slot's contents when written since the table was last emptied,
    // whatever position they belong to.
    std::optional<HashEntry> getKey(u64 key) const;
    // Whether the slot holds this position searched at least `depth` deep with
    // a score that settles the window; if so `score` is that score, or the
    // window's edge for a bound.
    bool probeHash(u64 key, short depth, int alpha, int beta, int& score) const;
    void recordHash(u64 key, int move, short depth, short score, short flag, search_statistics* stats);
    int getMove(u64 key) const;
    void clear();
    // Per mille of a sample of the slots written since the table was last emptied.
    int permilleFull() const;
    // Exchanges the contents of two tables, so that the searches that use
    // this one use the other's slots until they are exchanged back. Only
    // while no search thread uses either.
    void swap(TranspositionTable& other);
    // Starts loading the slot of a position the search is about to enter.
    void prefetch(u64 key) const { __builtin_prefetch(&entries[key & mask]); }

private:
    struct Slot {
        std::atomic<u64> check;  // the key XORed with data
        std::atomic<u64> data;   // the entry's fields after its key
    };
    static_assert(sizeof(Slot) == 16, "slots are meant to fill a cache line four at a time");

    // All slots live in one block allocated at once. Emptying the table starts
    // a new generation instead of touching every slot; only when the
    // generation numbers run out are the slots wiped.
    static const int GENERATIONS = 64;
    TableMemory memory;
    Slot* entries;
    size_t slots;
    u64 mask;
    int sizeMegabytes;
    unsigned currentGeneration;

    bool readSlot(u64 key, HashEntry& entry) const;
};

extern TranspositionTable transpositionTable;
extern bool ancientSwitch;
