// The helper threads of a search: each searches the root on its own copy of
// the board until told to stop, and leaves what it finds in the shared
// transposition table, while the calling thread decides the move.
#pragma once

#include <array>
#include <atomic>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "board.h"
#include "searchrecords.h"

// The first iteration of iterative deepening.
const int FIRST_ITERATION_DEPTH = 2;

// The positions the threads of one search are searching right now, one slot
// per key's low bits; a slot another position took over only makes a thread
// miss a busy position.
class BusyPositions {
public:
    bool busy(u64 key) const { return slot(key).load(std::memory_order_relaxed) == key; }
    void enter(u64 key) { slot(key).store(key, std::memory_order_relaxed); }
    void leave(u64 key) { slot(key).compare_exchange_strong(key, 0, std::memory_order_relaxed); }

private:
    static const int SLOTS = 1 << 14;
    std::atomic<u64>& slot(u64 key) const { return slots[key & (SLOTS - 1)]; }
    mutable std::array<std::atomic<u64>, SLOTS> slots{};
};

// What ties a helper thread to the search it helps: the signal that ends it,
// the depth the deciding thread is searching, where it tells of the
// iterations it finishes, and the nodes it has searched so far, for the
// reports of the whole search.
struct HelperLink {
    const std::atomic<bool>* stop = nullptr;
    const std::atomic<int>* deciderDepth = nullptr;
    std::atomic<u64>* deepestFinished = nullptr;
    BusyPositions* busy = nullptr;
    // The options of the search helped; only what stays the same during the
    // search may be read.
    const search_options* options = nullptr;
    // The deepest iteration the search may run.
    int maxDepth = 0;
    // The depth of the helper's own iteration; only the helper touches it.
    int depth = 0;
    std::atomic<u64> nodes{0};
};

// What a helper thread runs: its search of `board` (its own copy of the
// root), until `link` says stop. `lead` is 0 for the first helper, 1 for the
// next, and so on alternating, for searches that spread their helpers over
// depths.
typedef void (*HelperSearch)(ChessBoard* board, HelperLink* link, search_statistics* stats, int lead,
                             timeval searchStart);

// Ends the deciding thread's iteration when a helper has finished it first.
class HelperFinishedFirst {};

class HelperThreads {
public:
    // `count` helpers that run `search` no deeper than `maxDepth`.
    HelperThreads(int count, int maxDepth, HelperSearch search) : count(count), maxDepth(maxDepth), search(search) {}
    ~HelperThreads() { stop(); }
    HelperThreads(const HelperThreads&) = delete;
    HelperThreads& operator=(const HelperThreads&) = delete;

    // Starts the helpers on copies of `root`; as many as the system allows.
    void start(const ChessBoard* root, const timeval& searchStart, const search_options* options);
    // Tells the helpers the depth the deciding thread now searches.
    void follow(int depth) { deciderDepth.store(depth, std::memory_order_relaxed); }
    // A helper's iteration as deep as the one the deciding thread searches,
    // finished before it; its exact score is in the table.
    struct FinishedIteration {
        int depth, score;
    };
    std::optional<FinishedIteration> finishedFirst() const;
    // Ends every helper and waits for it, so that none touches the table after.
    void stop();
    // What the threads are searching right now; none without helpers.
    BusyPositions* busy() const { return running.empty() ? nullptr : busyPositions.get(); }
    // The nodes all helpers have searched so far.
    u64 nodes() const;
    // Adds the counters of every helper stopped so far to `total`.
    void addStatistics(search_statistics& total) const;

private:
    struct Helper {
        std::unique_ptr<ChessBoard> board;
        search_statistics stats;
        HelperLink link;
        std::thread thread;
    };
    int count;
    int maxDepth;
    HelperSearch search;
    std::atomic<bool> stopping{false};
    std::atomic<int> deciderDepth{FIRST_ITERATION_DEPTH};
    std::atomic<u64> deepestFinished{0};
    std::vector<std::unique_ptr<Helper>> running;
    std::unique_ptr<BusyPositions> busyPositions;
    search_statistics stopped;
};

// Tells the deciding thread of a finished iteration, unless another helper
// has finished one as deep.
void reportFinishedIteration(HelperLink* link, int depth, int score);

// The nodes of the whole search so far: this thread's and its helpers'.
u64 nodesOfAllThreads(search_info* info, const search_statistics& stats);
