#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sys/resource.h>
#include <unistd.h>

#include "search.h"
#include "transpositiontable.h"

namespace {

const u64 KEY = 0x123456789ABCDEF0ULL;
// Differs from KEY only above bit 20, so both land in one slot.
const u64 SLOT_MATE = KEY ^ (1ULL << 40);

class TranspositionTableTest : public testing::Test {
protected:
    void SetUp() override {
        transpositionTable.clear();
        savedSwitch = ancientSwitch;
    }
    void TearDown() override {
        transpositionTable.clear();
        ancientSwitch = savedSwitch;
    }
    void record(u64 key, int move, short depth, short score, short flag) {
        transpositionTable.recordHash(key, move, depth, score, flag, &stats);
    }
    bool answers(u64 key, short depth, int alpha, int beta) {
        int score;
        return transpositionTable.probeHash(key, depth, alpha, beta, score);
    }
    // The probe's score, 0 when the table has no answer.
    int answer(u64 key, short depth, int alpha, int beta) {
        int score = 0;
        return transpositionTable.probeHash(key, depth, alpha, beta, score) ? score : 0;
    }

    search_statistics stats;
    bool savedSwitch = false;
};

}  // namespace

TEST_F(TranspositionTableTest, EmptySlotsAnswerNothing) {
    EXPECT_FALSE(transpositionTable.getKey(KEY));
    EXPECT_EQ(transpositionTable.getMove(KEY), 0);
    EXPECT_FALSE(answers(KEY, -32, -30000, 30000));
    EXPECT_EQ(answer(KEY, 0, -30000, 30000), 0);
}

TEST_F(TranspositionTableTest, StoresEveryFieldAndClearEmptiesTheSlot) {
    record(KEY, 12345, 7, -321, LOWER_BOUND);
    std::optional<HashEntry> entry = transpositionTable.getKey(KEY);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->key, KEY);
    EXPECT_EQ(entry->move, 12345);
    EXPECT_EQ(entry->depth, 7);
    EXPECT_EQ(entry->flag, LOWER_BOUND);
    EXPECT_EQ(entry->score, -321);
    EXPECT_EQ(entry->ancient, ancientSwitch);
    EXPECT_EQ(transpositionTable.getMove(KEY), 12345);
    EXPECT_EQ(transpositionTable.hash(KEY), (size_t)(KEY & 0x1FFFFF));

    transpositionTable.clear();
    EXPECT_FALSE(transpositionTable.getKey(KEY));
    EXPECT_EQ(transpositionTable.getMove(KEY), 0);
    EXPECT_FALSE(answers(KEY, 0, -30000, 30000));
}

TEST_F(TranspositionTableTest, DraftAnswersOnlyProbesNoDeeperThanItself) {
    record(KEY, 1, 3, 77, EXACT_SCORE);
    for (short depth : {-5, 0, 2, 3}) {
        EXPECT_TRUE(answers(KEY, depth, -100, 100)) << depth;
        EXPECT_EQ(answer(KEY, depth, -100, 100), 77) << depth;
    }
    EXPECT_FALSE(answers(KEY, 4, -100, 100));
    EXPECT_EQ(answer(KEY, 4, -100, 100), 0);
}

TEST_F(TranspositionTableTest, BoundsAnswerOnlyOutsideTheWindowAndAnswerWithItsEdge) {
    struct Case {
        short flag;
        int alpha, beta;
        bool answers;
        int answer;
    };
    const Case cases[] = {
        {EXACT_SCORE, 100, 200, true, 10},  // exact: any window, the stored score
        {EXACT_SCORE, -200, -100, true, 10}, {UPPER_BOUND, 10, 50, true, 10},  {UPPER_BOUND, 20, 50, true, 20},
        {UPPER_BOUND, 9, 50, false, 0},      {LOWER_BOUND, -50, 10, true, 10}, {LOWER_BOUND, -50, 5, true, 5},
        {LOWER_BOUND, -50, 11, false, 0},
    };
    for (const Case& c : cases) {
        transpositionTable.clear();
        record(KEY, 1, 4, 10, c.flag);
        SCOPED_TRACE(testing::Message() << "flag " << c.flag << " window " << c.alpha << ".." << c.beta);
        EXPECT_EQ(answers(KEY, 4, c.alpha, c.beta), c.answers);
        EXPECT_EQ(answer(KEY, 4, c.alpha, c.beta), c.answer);
    }
}

TEST_F(TranspositionTableTest, DeeperEntryOfThisSearchIsKeptAgainstShallowerStores) {
    record(KEY, 111, 5, 50, EXACT_SCORE);
    record(KEY, 222, 2, 60, EXACT_SCORE);        // same position, shallower
    record(SLOT_MATE, 333, 2, 70, EXACT_SCORE);  // another position, shallower
    std::optional<HashEntry> entry = transpositionTable.getKey(KEY);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->key, KEY);
    EXPECT_EQ(entry->move, 111);
    EXPECT_EQ(entry->depth, 5);
    EXPECT_EQ(entry->score, 50);
    EXPECT_EQ(stats.hashWrites, 1u);

    record(SLOT_MATE, 444, 5, 80, UPPER_BOUND);  // equal draft replaces, whoever it belongs to
    entry = transpositionTable.getKey(KEY);
    EXPECT_EQ(entry->key, SLOT_MATE);
    EXPECT_EQ(entry->move, 444);
    EXPECT_EQ(stats.hashWrites, 2u);

    record(SLOT_MATE, 555, 9, 90, EXACT_SCORE);  // deeper replaces
    EXPECT_EQ(transpositionTable.getMove(SLOT_MATE), 555);
    EXPECT_EQ(stats.hashWrites, 3u);
}

TEST_F(TranspositionTableTest, KeysAgreeingInTheLow21BitsShareOneSlot) {
    ASSERT_EQ(transpositionTable.hash(KEY), transpositionTable.hash(SLOT_MATE));
    ASSERT_NE(transpositionTable.hash(KEY), transpositionTable.hash(KEY ^ (1ULL << 20)));
    record(KEY, 111, 3, 10, EXACT_SCORE);
    record(SLOT_MATE, 222, 3, 20, EXACT_SCORE);
    EXPECT_FALSE(answers(KEY, 0, -100, 100));
    EXPECT_EQ(answer(KEY, 0, -100, 100), 0);
    EXPECT_TRUE(answers(SLOT_MATE, 0, -100, 100));
    // The move is handed out without comparing keys.
    EXPECT_EQ(transpositionTable.getMove(KEY), 222);
    // A key one bit higher up in the index has a slot of its own.
    EXPECT_EQ(transpositionTable.getMove(KEY ^ (1ULL << 20)), 0);
}

TEST_F(TranspositionTableTest, EntryOfTheOtherGenerationIsAlwaysReplaced) {
    record(KEY, 111, 9, 10, EXACT_SCORE);
    ancientSwitch = !ancientSwitch;
    record(SLOT_MATE, 222, 1, 20, EXACT_SCORE);
    std::optional<HashEntry> entry = transpositionTable.getKey(KEY);
    EXPECT_EQ(entry->key, SLOT_MATE);
    EXPECT_EQ(entry->depth, 1);
    EXPECT_EQ(entry->ancient, ancientSwitch);
    EXPECT_EQ(stats.hashWrites, 2u);
    // Now of the current generation, it is protected again.
    record(KEY, 333, 0, 30, EXACT_SCORE);
    EXPECT_EQ(transpositionTable.getMove(KEY), 222);
    EXPECT_EQ(stats.hashWrites, 2u);
}

TEST_F(TranspositionTableTest, DraftIsASixBitSignedField) {
    record(KEY, 1, 31, 10, EXACT_SCORE);
    EXPECT_EQ(transpositionTable.getKey(KEY)->depth, 31);
    transpositionTable.clear();

    record(KEY, 1, 32, 10, EXACT_SCORE);
    EXPECT_EQ(transpositionTable.getKey(KEY)->depth, -32);
    EXPECT_TRUE(answers(KEY, -32, -100, 100));
    EXPECT_FALSE(answers(KEY, 0, -100, 100));
    // Read back as -32, it protects nothing: a draft of 1 takes the slot.
    record(SLOT_MATE, 2, 1, 20, EXACT_SCORE);
    EXPECT_EQ(transpositionTable.getMove(KEY), 2);
}

TEST_F(TranspositionTableTest, MateScoresRoundTrip) {
    for (short score : {15000, -15000, 14997, -14999}) {
        transpositionTable.clear();
        record(KEY, 0, 2, score, EXACT_SCORE);
        EXPECT_EQ(answer(KEY, 2, -20000, 20000), score);
    }
}

// Emptying the table many times over, past any count of emptyings it keeps,
// never lets an entry of an earlier search show through, and a slot written
// after each emptying is found again.
TEST_F(TranspositionTableTest, EveryClearEmptiesTheTableHoweverOftenItRuns) {
    const u64 OTHER = KEY ^ 0x5555;
    record(OTHER, 77, 5, 10, EXACT_SCORE);
    for (int round = 0; round < 300; round++) {
        transpositionTable.clear();
        ASSERT_FALSE(transpositionTable.getKey(OTHER)) << round;
        ASSERT_FALSE(transpositionTable.getKey(KEY)) << round;
        record(KEY, round, 3, (short)round, EXACT_SCORE);
        ASSERT_TRUE(transpositionTable.getKey(KEY)) << round;
        ASSERT_EQ(transpositionTable.getMove(KEY), round) << round;
    }
}

// The slot count is the largest power of two that fits in the megabytes
// asked for, and the slot the low bits of the key; the default is 2^21 slots.
TEST_F(TranspositionTableTest, SizeIsTheLargestPowerOfTwoThatFits) {
    struct Case {
        int megabytes;
        size_t slots;
    };
    const Case cases[] = {{1, 1 << 16}, {3, 1 << 17}, {5, 1 << 18}, {DEFAULT_HASH_MEGABYTES, 1 << 21}, {64, 1 << 22}};
    for (const Case& c : cases) {
        ASSERT_TRUE(transpositionTable.resize(c.megabytes)) << c.megabytes;
        EXPECT_EQ(transpositionTable.megabytes(), c.megabytes);
        EXPECT_EQ(transpositionTable.slotCount(), c.slots) << c.megabytes;
        EXPECT_EQ(transpositionTable.hash(KEY), (size_t)(KEY & (c.slots - 1))) << c.megabytes;
        EXPECT_FALSE(transpositionTable.getKey(KEY)) << "a new table starts empty";
        record(KEY, 42, 3, 10, EXACT_SCORE);
        EXPECT_EQ(transpositionTable.getMove(KEY), 42) << c.megabytes;
    }
    ASSERT_TRUE(transpositionTable.resize(DEFAULT_HASH_MEGABYTES));
}

// Sizes are counted in 64 bits: on a 32-bit system the largest sizes are
// beyond the address space and have no count, rather than wrapping to a tiny one.
TEST_F(TranspositionTableTest, ASizeBeyondTheAddressSpaceHasNoCount) {
    const bool wideAddresses = sizeof(size_t) > 4;
    EXPECT_EQ(powerOfTwoFitting(4096, 16), wideAddresses ? (size_t)1 << 28 : 0);
    EXPECT_EQ(powerOfTwoFitting(MAX_HASH_MEGABYTES, 16), wideAddresses ? (size_t)1 << 32 : 0);
    EXPECT_EQ(powerOfTwoFitting(1024, 16), (size_t)1 << 26) << "a gigabyte fits either way";
}

// The pages the process has mapped, in bytes.
static rlim_t addressSpaceInUse() {
    std::ifstream statm("/proc/self/statm");
    rlim_t pages = 0;
    statm >> pages;
    return pages * (rlim_t)sysconf(_SC_PAGESIZE);
}

// Run in a child process whose address space is then too small for a 4 GB
// table: the exit status tells whether the resize was refused and the table
// in use stayed, entries and all.
static void exitWithRefusedResizeKeepingTheTable(u64 key) {
    search_statistics stats;
    transpositionTable.recordHash(key, 77, 3, 10, EXACT_SCORE, &stats);
    const rlim_t room = 256u << 20;
    rlimit limit{addressSpaceInUse() + room, RLIM_INFINITY};
    setrlimit(RLIMIT_AS, &limit);
    bool refused = !transpositionTable.resize(4096);
    bool kept = transpositionTable.megabytes() == DEFAULT_HASH_MEGABYTES &&
                transpositionTable.slotCount() == (size_t)1 << 21 && transpositionTable.getMove(key) == 77;
    std::_Exit(refused && kept ? 0 : 1);
}

TEST_F(TranspositionTableTest, ATableTheSystemCannotGiveIsRefusedAndTheOldOneStays) {
    EXPECT_EXIT(exitWithRefusedResizeKeepingTheTable(KEY), testing::ExitedWithCode(0), "");
}
