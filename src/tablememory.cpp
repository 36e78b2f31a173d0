/*
 * Sizes a table to a power of two, maps it with room to align its start, and unmaps it by the
 * mapping's own address and length.
 */
#include "tablememory.h"

#include <cstdint>
#include <sys/mman.h>

#include "common.h"

static const size_t HUGE_PAGE_BYTES = 2 << 20;
static const size_t BYTES_PER_MEGABYTE = 1 << 20;

size_t powerOfTwoFitting(int megabytes, size_t itemBytes) {
    // Counted in 64 bits: on a 32-bit system 4096 MB is already past size_t.
    u64 fitting = (u64)megabytes * BYTES_PER_MEGABYTE / itemBytes;
    u64 count = 1;
    while (count * 2 <= fitting) count *= 2;
    // Leaves room for the huge page that mapTableMemory adds, so its sum cannot wrap.
    if (count * itemBytes > SIZE_MAX - HUGE_PAGE_BYTES) return 0;
    return (size_t)count;
}

bool mapTableMemory(size_t bytes, TableMemory& memory) {
    size_t mappingBytes = bytes + HUGE_PAGE_BYTES;
    void* mapping = mmap(nullptr, mappingBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping == MAP_FAILED) return false;
    // Released only after mmap succeeded, so both tables are briefly mapped at once.
    unmapTableMemory(memory);
    memory.mapping = mapping;
    memory.mappingBytes = mappingBytes;
    // Rounds up to 2 MB: a mapping at 0x301000 starts its table at 0x400000.
    uintptr_t start = ((uintptr_t)mapping + HUGE_PAGE_BYTES - 1) & ~(uintptr_t)(HUGE_PAGE_BYTES - 1);
    memory.start = reinterpret_cast<void*>(start);
#ifdef MADV_HUGEPAGE
    madvise(memory.start, bytes, MADV_HUGEPAGE);
#endif
    return true;
}

void unmapTableMemory(TableMemory& memory) {
    if (memory.mapping) munmap(memory.mapping, memory.mappingBytes);
    // Cleared so that a second call unmaps nothing.
    memory = TableMemory();
}
