// The transposition table: per position the best or refuting move, the draft,
// the score and its bound, in 2^21 slots indexed by the low bits of the key.
#pragma once

#include "common.h"

struct search_statistics;

const short EXACT_SCORE = 0;
const short UPPER_BOUND = 1;
const short LOWER_BOUND = 2;

// Sixteen bytes, four to a cache line. `generation` tells whether the slot
// was written since the table was last emptied.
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
    static const int SIZE = 1 << 21;

    TranspositionTable();
    ~TranspositionTable();
    TranspositionTable(const TranspositionTable&) = delete;
    TranspositionTable& operator=(const TranspositionTable&) = delete;

    int hash(u64 key);
    HashEntry* getKey(u64 key);
    // Whether the slot holds this position searched at least `depth` deep with
    // a score that settles the window; if so `score` is that score, or the
    // window's edge for a bound.
    bool probeHash(u64 key, short depth, int alpha, int beta, int& score);
    void recordHash(u64 key, int move, short depth, short score, short flag, search_statistics* stats);
    int getMove(u64 key);
    void clear();
    // Starts loading the slot of a position the search is about to enter.
    void prefetch(u64 key) const { __builtin_prefetch(&entries[key & (SIZE - 1)]); }

private:
    // All slots live in one block allocated once. Emptying the table starts a
    // new generation instead of touching every slot; only when the generation
    // numbers run out are the slots wiped.
    static const int GENERATIONS = 64;
    void* mapping;
    HashEntry* entries;
    unsigned currentGeneration;
};

extern TranspositionTable transpositionTable;
extern bool ancientSwitch;
