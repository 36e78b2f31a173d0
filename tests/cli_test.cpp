#include <gtest/gtest.h>

#include "e2e.h"

TEST(CommandLine, PerftOfTheStartPosition) {
    EngineRun run = runEngine({"--perft", "--depth", "3", "--random", "7"});
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.out.find("   8902\n"), std::string::npos) << run.out;
    EXPECT_EQ(run.err, "seed: 7\n");
}
