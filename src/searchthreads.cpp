/*
 * Runs helper threads beside the thread that decides the move. Starting gives each helper its own
 * board and a link to the shared stop flag, the decider's depth and the deepest finished
 * iteration. Helpers publish their iterations there and the decider polls for them; stopping joins
 * the threads and gathers their counters.
 */
#include "searchthreads.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <system_error>

void addCounters(search_statistics& total, const search_statistics& part) {
    total.nodes += part.nodes;
    total.cutoffs += part.cutoffs;
    total.hashHits += part.hashHits;
    total.hashWrites += part.hashWrites;
    total.maxQuiescentPly = std::max(total.maxQuiescentPly, part.maxQuiescentPly);
}

void HelperThreads::start(const ChessBoard* root, const timeval& searchStart, const search_options* options) {
    // A previous stop leaves the flag set, so it is cleared before any thread starts.
    stopping.store(false, std::memory_order_relaxed);
    follow(FIRST_ITERATION_DEPTH);
    deepestFinished.store(0, std::memory_order_relaxed);
    if (count > 0 && !busyPositions) busyPositions = std::make_unique<BusyPositions>();
    for (int i = 0; i < count; i++) {
        // Held by pointer, so the addresses given to the thread stay valid when the vector grows.
        auto helper = std::make_unique<Helper>();
        helper->board = newChessBoard();
        memcpy(static_cast<void*>(helper->board.get()), root, sizeof(ChessBoard));
        helper->link.stop = &stopping;
        helper->link.deciderDepth = &deciderDepth;
        helper->link.deepestFinished = &deepestFinished;
        helper->link.busy = busyPositions.get();
        helper->link.maxDepth = maxDepth;
        helper->link.options = options;
        int lead = i % 2;
        try {
            helper->thread = std::thread(search, helper->board.get(), &helper->link, &helper->stats, lead, searchStart);
        } catch (const std::system_error&) {
            // This helper never entered the running list, so stop will not try to join it.
            return;  // the search goes on with the helpers it has
        }
        running.push_back(std::move(helper));
    }
}

// A finished iteration in one word, so that its depth and score are read
// together: the depth above the score.
static u64 packIteration(int depth, int score) { return (u64)(uint32_t)depth << 32 | (uint32_t)score; }

std::optional<HelperThreads::FinishedIteration> HelperThreads::finishedFirst() const {
    if (running.empty()) return std::nullopt;
    u64 finished = deepestFinished.load(std::memory_order_relaxed);
    int depth = (int)(finished >> 32);
    // With the decider at depth 8, a finished 8 or 9 is returned, a 7 is not.
    if (depth < deciderDepth.load(std::memory_order_relaxed)) return std::nullopt;
    // Going through 32 bits restores the sign: a score of -20 comes back as -20.
    return FinishedIteration{depth, (int)(uint32_t)finished};
}

void reportFinishedIteration(HelperLink* link, int depth, int score) {
    u64 finished = link->deepestFinished->load(std::memory_order_relaxed);
    // A failed exchange reloads the word, so the depth is compared again; at equal depth the first
    // report stays.
    while ((int)(finished >> 32) < depth && !link->deepestFinished->compare_exchange_weak(
                                                finished, packIteration(depth, score), std::memory_order_relaxed)) {
    }
}

void HelperThreads::stop() {
    stopping.store(true, std::memory_order_relaxed);
    for (auto& helper : running) {
        helper->thread.join();
        // These counters are not atomic, so they are read only after the join.
        addCounters(stopped, helper->stats);
    }
    running.clear();
}

u64 HelperThreads::nodes() const {
    // Stopped helpers have left the running list, so no node counts twice.
    u64 total = stopped.nodes;
    for (const auto& helper : running) total += helper->link.nodes.load(std::memory_order_relaxed);
    return total;
}

void HelperThreads::addStatistics(search_statistics& total) const { addCounters(total, stopped); }

u64 nodesOfAllThreads(search_info* info, const search_statistics& stats) {
    return stats.nodes + (info->helpers ? info->helpers->nodes() : 0);
}
