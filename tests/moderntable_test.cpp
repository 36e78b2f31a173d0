// The modern search's table: entries of a bucket, replacement by depth and
// age, what a store of the same position keeps, and torn entries.
#include <gtest/gtest.h>

#include <vector>

#include "moderntable.h"

namespace {

// A 1 MB table has 2^14 buckets: keys that differ only from bit 20 up share one.
const int TABLE_MEGABYTES = 1;
const u64 KEY = 0x0123456789ABCDEFULL;
const u64 BUCKET_STEP = 1ULL << 20;

u64 bucketMate(int i) { return KEY + (u64)i * BUCKET_STEP; }

class ModernTableTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(table.resize(TABLE_MEGABYTES)); }
    bool holds(u64 key) {
        ModernEntry entry;
        return table.probe(key, entry);
    }
    ModernEntry entryOf(u64 key) {
        ModernEntry entry{0, 0, -1, -1};
        EXPECT_TRUE(table.probe(key, entry)) << key;
        return entry;
    }

    ModernTable table;
};

TEST_F(ModernTableTest, EntriesOfOneBucketKeepEveryFieldApart) {
    struct Stored {
        Move move;
        int score, depth, bound;
    };
    const std::vector<Stored> stored = {
        {0x12345, 31, 9, EXACT_SCORE}, {0xABCDE, -14990, 0, UPPER_BOUND}, {1, 14995, 60, LOWER_BOUND}, {0, -1, 1, 0}};
    for (size_t i = 0; i < stored.size(); i++)
        table.store(bucketMate((int)i), stored[i].move, stored[i].score, stored[i].depth, stored[i].bound);
    for (size_t i = 0; i < stored.size(); i++) {
        ModernEntry entry = entryOf(bucketMate((int)i));
        EXPECT_EQ(entry.move, stored[i].move) << i;
        EXPECT_EQ(entry.score, stored[i].score) << i;
        EXPECT_EQ(entry.depth, stored[i].depth) << i;
        EXPECT_EQ(entry.bound, stored[i].bound) << i;
    }
    EXPECT_FALSE(holds(bucketMate(4)));
    table.clear();
    EXPECT_FALSE(holds(bucketMate(0)));
}

// A full bucket gives up its entry least worth keeping: the shallowest, an
// entry of an earlier search counting as shallower by its age.
TEST_F(ModernTableTest, AFullBucketGivesUpItsShallowestEntryAgeCounted) {
    struct Case {
        int agesOfTheDeepEntry;
        int replaced;
    } cases[] = {{0, 1}, {1, 1}, {2, 0}};
    for (const Case& c : cases) {
        table.clear();
        table.store(bucketMate(0), 10, 0, 10, EXACT_SCORE);
        for (int i = 0; i < c.agesOfTheDeepEntry; i++) table.age();
        for (int i = 1; i < 4; i++) table.store(bucketMate(i), 10 + i, 0, 3 + i, EXACT_SCORE);
        table.store(bucketMate(4), 14, 0, 1, EXACT_SCORE);
        EXPECT_TRUE(holds(bucketMate(4))) << c.agesOfTheDeepEntry;
        for (int i = 0; i < 4; i++)
            EXPECT_EQ(holds(bucketMate(i)), i != c.replaced) << c.agesOfTheDeepEntry << " " << i;
    }
}

// A store of the position an entry holds replaces it, keeping its move when
// the store has none; a bound of a much shallower search leaves a deep entry
// of this search alone, not one of an earlier search.
TEST_F(ModernTableTest, AStoreOfTheSamePositionKeepsItsMoveAndAFreshDeepSearch) {
    table.store(KEY, 77, 50, 5, EXACT_SCORE);
    table.store(KEY, 0, 60, 9, UPPER_BOUND);
    ModernEntry entry = entryOf(KEY);
    EXPECT_EQ(entry.move, 77);
    EXPECT_EQ(entry.score, 60);
    EXPECT_EQ(entry.depth, 9);

    table.store(KEY, 88, -5, 2, LOWER_BOUND);
    EXPECT_EQ(entryOf(KEY).depth, 9);
    table.store(KEY, 88, -5, 2, EXACT_SCORE);
    EXPECT_EQ(entryOf(KEY).depth, 2);

    table.store(KEY, 77, 50, 9, EXACT_SCORE);
    table.age();
    table.store(KEY, 0, -5, 2, LOWER_BOUND);
    entry = entryOf(KEY);
    EXPECT_EQ(entry.depth, 2);
    EXPECT_EQ(entry.move, 77);
}

// An entry written half by one thread and half by another holds the check
// word of one store and the data word of the other: it belongs to no position.
TEST(ModernTableEntry, ATornEntryReadsAsAMiss) {
    u64 first = ModernTable::entryData(123, 40, 7, EXACT_SCORE, 3);
    u64 second = ModernTable::entryData(456, -80, 9, LOWER_BOUND, 3);
    ModernEntry entry;
    EXPECT_TRUE(ModernTable::readEntry(KEY, KEY ^ first, first, entry));
    EXPECT_EQ(entry.move, 123);
    EXPECT_FALSE(ModernTable::readEntry(KEY, KEY ^ first, second, entry));
    EXPECT_FALSE(ModernTable::readEntry(KEY, KEY ^ second, first, entry));
    EXPECT_FALSE(ModernTable::readEntry(0, 0, 0, entry));
}

}  // namespace
