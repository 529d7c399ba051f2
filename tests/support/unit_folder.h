// A fixture for tests of numbered units on real files: a private folder
// made for each test, and removed with every unit closed after it.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "file_connections.h"

class UnitFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/iolib_units_test_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
    }

    void TearDown() override
    {
        close_all_file_units();
        std::filesystem::remove_all(folder);
    }

    std::string path(const char* name) const { return folder + "/" + name; }

    std::string folder;
};
