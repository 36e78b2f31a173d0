// The transposition table: per position the best or refuting move, the draft,
// the score and its bound, in 2^21 slots indexed by the low bits of the key.
#pragma once

#include "common.h"

struct search_statistics;

const short EXACT_SCORE = 0;
const short UPPER_BOUND = 1;
const short LOWER_BOUND = 2;

struct HashEntry {
    u64 key;
    int move;
    signed short depth : 6;
    unsigned short flag : 3;
    bool ancient;
    short score;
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
    bool hasValue(u64 key, short depth, int alpha, int beta);
    int probeHash(u64 key, short depth, int alpha, int beta);
    void recordHash(u64 key, int move, short depth, short score, short flag, search_statistics* stats);
    int getMove(u64 key);
    void clear();

private:
    // All slots live in one block allocated once; `used` tells which hold an entry.
    HashEntry* entries;
    bool* used;
};

extern TranspositionTable transpositionTable;
extern bool ancientSwitch;
