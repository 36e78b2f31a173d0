#include <gtest/gtest.h>

#include "commonboards.h"

TEST(Placeholder, Builds) { SUCCEED(); }
