// The base of the opening book tests: the book is one global, so every test
// starts and ends with it empty, and loads and asks it with standard error
// captured.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "openbook.h"

class BookTest : public ::testing::Test {
protected:
    void SetUp() override { openingBook.clear(); }
    void TearDown() override { openingBook.clear(); }

    // Loads a book and answers what it wrote on standard error.
    std::string load(const std::string& path, bool expectedResult = true) {
        testing::internal::CaptureStderr();
        bool loaded = loadOpeningBook(path);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(loaded, expectedResult) << err;
        return err;
    }

    // Asks the book for a move and answers it with what was written on standard error.
    Move lookup(ChessBoard* board, std::string& err) {
        testing::internal::CaptureStderr();
        Move move = getMoveForPosition(board);
        err = testing::internal::GetCapturedStderr();
        return move;
    }
};
