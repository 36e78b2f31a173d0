#include "transpositiontable.h"

#include <algorithm>
#include <cstring>
#include <iostream>
#include <new>

#include "searchrecords.h"

TranspositionTable transpositionTable;
bool ancientSwitch = false;

// The two helpers below copy exactly one word after the key, so fields beyond it would be lost.
static_assert(sizeof(HashEntry) == 16, "an entry is a key and one word of fields");

// Slots sampled for the fill rate.
static const size_t FILL_SAMPLE_SLOTS = 1000;

// The word of an entry's fields after its key, and back.
static u64 fieldsWord(const HashEntry& entry) {
    u64 word;
    memcpy(&word, reinterpret_cast<const char*>(&entry) + sizeof(entry.key), sizeof(word));
    return word;
}

static void setFieldsWord(HashEntry& entry, u64 word) {
    memcpy(reinterpret_cast<char*>(&entry) + sizeof(entry.key), &word, sizeof(word));
}

TranspositionTable::TranspositionTable() : entries(nullptr), slots(0), mask(0), sizeMegabytes(0), currentGeneration(1) {
    if (!resize(DEFAULT_HASH_MEGABYTES)) throw std::bad_alloc();
}

TranspositionTable::~TranspositionTable() { unmapTableMemory(memory); }

// An unchanged size keeps the entries; a new one starts empty. On failure the old table stays in
// use.
bool TranspositionTable::resize(int megabytes) {
    if (megabytes == sizeMegabytes) return true;
    size_t newSlots = powerOfTwoFitting(megabytes, sizeof(Slot));
    if (newSlots == 0 || !mapTableMemory(newSlots * sizeof(Slot), memory)) return false;
    entries = reinterpret_cast<Slot*>(memory.start);
    slots = newSlots;
    mask = newSlots - 1;
    sizeMegabytes = megabytes;
    currentGeneration = 1;
    return true;
}

bool TranspositionTable::readSlot(u64 key, HashEntry& entry) const {
    size_t index = hash(key);
    if (index >= slots) {
        std::cerr << "ERROR READING HASH KEY: " << index << " -- key is out of range of hash table!" << std::endl;
        return false;
    }
    const Slot& slot = entries[index];
    u64 data = slot.data.load(std::memory_order_relaxed);
    u64 check = slot.check.load(std::memory_order_relaxed);
    setFieldsWord(entry, data);
    // If another thread's write mixes the two words, this yields a key that almost surely fails
    // probeHash's comparison.
    entry.key = check ^ data;
    return entry.generation == currentGeneration;
}

std::optional<HashEntry> TranspositionTable::getKey(u64 key) const {
    HashEntry entry;
    if (!readSlot(key, entry)) return std::nullopt;
    return entry;
}

bool TranspositionTable::probeHash(u64 key, short depth, int alpha, int beta, int& score) const {
    HashEntry e;
    if (!readSlot(key, e) || e.key != key || e.depth < depth) return false;
    if (e.flag == EXACT_SCORE) {
        score = e.score;
        return true;
    }
    // A bound settles the node only outside the window: an upper bound of 40 with alpha 50 answers
    // 50, the window's edge.
    if (e.flag == UPPER_BOUND && e.score <= alpha) {
        score = alpha;
        return true;
    }
    if (e.flag == LOWER_BOUND && e.score >= beta) {
        score = beta;
        return true;
    }
    return false;
}

void TranspositionTable::recordHash(u64 key, int move, short depth, short score, short flag, search_statistics* stats) {
    HashEntry e;
    // A deeper entry with the same ancient mark stays, even for another key; equal depth is
    // overwritten.
    if (readSlot(key, e) && e.depth > depth && e.ancient == ancientSwitch) return;
    e.key = key;
    e.move = move;
    e.depth = depth;
    e.flag = flag;
    e.ancient = ancientSwitch;
    e.score = score;
    e.generation = currentGeneration;
    u64 data = fieldsWord(e);
    Slot& slot = entries[hash(key)];
    slot.check.store(key ^ data, std::memory_order_relaxed);
    slot.data.store(data, std::memory_order_relaxed);
    stats->hashWrites++;
}

int TranspositionTable::getMove(u64 key) const {
    HashEntry e;
    return readSlot(key, e) ? e.move : 0;
}

void TranspositionTable::swap(TranspositionTable& other) {
    std::swap(memory, other.memory);
    std::swap(entries, other.entries);
    std::swap(slots, other.slots);
    std::swap(mask, other.mask);
    std::swap(sizeMegabytes, other.sizeMegabytes);
    std::swap(currentGeneration, other.currentGeneration);
}

// Entries from before the last clear count as empty; 250 current ones among 1000 sampled give 250.
int TranspositionTable::permilleFull() const {
    size_t sampled = std::min(FILL_SAMPLE_SLOTS, slots);
    int used = 0;
    HashEntry entry;
    // The first slots stand for the table: the keys spread evenly over it.
    for (size_t i = 0; i < sampled; i++) used += readSlot(i, entry);
    return sampled ? (int)(used * 1000 / sampled) : 0;
}

void TranspositionTable::clear() {
    // Zeroed slots carry generation 0, which is never current. When the numbers run out, the slots
    // must be wiped before 1 is reused, or old entries would become readable again.
    if (++currentGeneration < GENERATIONS) return;
    memset(static_cast<void*>(entries), 0, slots * sizeof(Slot));
    currentGeneration = 1;
}
