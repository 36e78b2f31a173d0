// Fills the engine's tables once, with a fixed seed, before any test runs.
#include <gtest/gtest.h>

#include "commonboards.h"

namespace {
class TablesEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        randomSeed = 12345;
        initialize_common_boards();
    }
};

const ::testing::Environment* const tables = ::testing::AddGlobalTestEnvironment(new TablesEnvironment);
}  // namespace
