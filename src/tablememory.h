// What both transposition tables are made of: the memory straight from the
// system, the sizes the protocols offer, and the codes of a stored score's
// bound.
#pragma once

#include <cstddef>

// A stored score is the position's score, at most it (the search failed low)
// or at least it (it failed high).
const short EXACT_SCORE = 0;
const short UPPER_BOUND = 1;
const short LOWER_BOUND = 2;

// The memory of a table, straight from the system: zeroed on first touch, so
// that a short run never pays for the whole table, and aligned to huge pages
// where the system offers them: a probe lands anywhere in the table, and
// small pages would cost a page-table walk on most of them.
struct TableMemory {
    void* mapping = nullptr;
    size_t mappingBytes = 0;
    void* start = nullptr;
};
// Replaces `memory` by `bytes` of new memory; false when the system cannot
// give that much, and `memory` stays.
bool mapTableMemory(size_t bytes, TableMemory& memory);
void unmapTableMemory(TableMemory& memory);
// The most items of `itemBytes`, a power of two, that fit in `megabytes`; 0
// when that many are more than the address space can hold.
size_t powerOfTwoFitting(int megabytes, size_t itemBytes);

// Sizes of the table in megabytes, as the protocols offer them.
const int DEFAULT_HASH_MEGABYTES = 32;
const int MIN_HASH_MEGABYTES = 1;
const int MAX_HASH_MEGABYTES = 65536;
