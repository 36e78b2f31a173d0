#include "transpositiontable.h"

#include <cstdint>
#include <cstring>
#include <iostream>
#include <new>
#include <sys/mman.h>

#include "search.h"

TranspositionTable transpositionTable;
bool ancientSwitch = false;

static_assert(sizeof(HashEntry) == 16, "table entries are meant to fill a cache line four at a time");

static const size_t TABLE_BYTES = TranspositionTable::SIZE * sizeof(HashEntry);
static const size_t HUGE_PAGE_BYTES = 2 << 20;

// The slots come straight from the system, zeroed on first touch so that a
// short run never pays for the whole table, and aligned to huge pages where
// the system offers them: a probe lands anywhere in the table, and small
// pages would cost a page-table walk on most of them.
TranspositionTable::TranspositionTable() : currentGeneration(1) {
    mapping = mmap(nullptr, TABLE_BYTES + HUGE_PAGE_BYTES, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping == MAP_FAILED) throw std::bad_alloc();
    uintptr_t start = ((uintptr_t)mapping + HUGE_PAGE_BYTES - 1) & ~(uintptr_t)(HUGE_PAGE_BYTES - 1);
    entries = reinterpret_cast<HashEntry*>(start);
#ifdef MADV_HUGEPAGE
    madvise(entries, TABLE_BYTES, MADV_HUGEPAGE);
#endif
}

TranspositionTable::~TranspositionTable() { munmap(mapping, TABLE_BYTES + HUGE_PAGE_BYTES); }

int TranspositionTable::hash(u64 key) { return (int)(key & (SIZE - 1)); }

HashEntry* TranspositionTable::getKey(u64 key) {
    int index = hash(key);
    if (index < 0 || index >= SIZE) {
        std::cerr << "ERROR READING HASH KEY: " << index << " -- key is out of range of hash table!" << std::endl;
        return nullptr;
    }
    HashEntry* e = &entries[index];
    return e->generation == currentGeneration ? e : nullptr;
}

bool TranspositionTable::probeHash(u64 key, short depth, int alpha, int beta, int& score) {
    HashEntry* e = getKey(key);
    if (!e || e->key != key || e->depth < depth) return false;
    if (e->flag == EXACT_SCORE) {
        score = e->score;
        return true;
    }
    if (e->flag == UPPER_BOUND && e->score <= alpha) {
        score = alpha;
        return true;
    }
    if (e->flag == LOWER_BOUND && e->score >= beta) {
        score = beta;
        return true;
    }
    return false;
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
    e.generation = currentGeneration;
    stats->hashWrites++;
}

int TranspositionTable::getMove(u64 key) {
    HashEntry* e = getKey(key);
    return e ? e->move : 0;
}

void TranspositionTable::clear() {
    if (++currentGeneration < GENERATIONS) return;
    memset(static_cast<void*>(entries), 0, TABLE_BYTES);
    currentGeneration = 1;
}
