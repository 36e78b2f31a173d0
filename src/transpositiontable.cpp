#include "transpositiontable.h"

#include <cstring>
#include <iostream>

#include "search.h"

TranspositionTable transpositionTable;
bool ancientSwitch = false;

TranspositionTable::TranspositionTable() : entries(new HashEntry[SIZE]), used(new bool[SIZE]) {
    memset(used, 0, SIZE * sizeof(bool));
}

TranspositionTable::~TranspositionTable() {
    delete[] entries;
    delete[] used;
}

int TranspositionTable::hash(u64 key) { return (int)(key & (SIZE - 1)); }

HashEntry* TranspositionTable::getKey(u64 key) {
    int index = hash(key);
    if (index < 0 || index >= SIZE) {
        std::cerr << "ERROR READING HASH KEY: " << index << " -- key is out of range of hash table!" << std::endl;
        return nullptr;
    }
    return used[index] ? &entries[index] : nullptr;
}

// The entry of this very position when it was searched at least this deep.
static inline bool usableBound(HashEntry* e, int alpha, int beta) {
    return e->flag == EXACT_SCORE || (e->flag == UPPER_BOUND && e->score <= alpha) ||
           (e->flag == LOWER_BOUND && e->score >= beta);
}

bool TranspositionTable::hasValue(u64 key, short depth, int alpha, int beta) {
    HashEntry* e = getKey(key);
    if (!e || e->key != key || e->depth < depth) return false;
    return usableBound(e, alpha, beta);
}

int TranspositionTable::probeHash(u64 key, short depth, int alpha, int beta) {
    HashEntry* e = getKey(key);
    if (!e || e->key != key || e->depth < depth) return 0;
    if (e->flag == EXACT_SCORE) return e->score;
    if (e->flag == UPPER_BOUND && e->score <= alpha) return alpha;
    if (e->flag == LOWER_BOUND && e->score >= beta) return beta;
    return 0;
}

void TranspositionTable::recordHash(u64 key, int move, short depth, short score, short flag, search_statistics* stats) {
    HashEntry* old = getKey(key);
    if (old && old->depth > depth && old->ancient == ancientSwitch) return;
    int index = hash(key);
    HashEntry& e = entries[index];
    e.key = key;
    e.move = move;
    e.depth = depth;
    e.flag = flag;
    e.ancient = ancientSwitch;
    e.score = score;
    used[index] = true;
    stats->hashWrites++;
}

int TranspositionTable::getMove(u64 key) {
    HashEntry* e = getKey(key);
    return e ? e->move : 0;
}

void TranspositionTable::clear() { memset(used, 0, SIZE * sizeof(bool)); }
