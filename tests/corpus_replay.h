// Replays the seed corpus of a fuzz target as an ordinary test: every file
// of fuzz/corpus/NAME goes through the target's body once. Returns how many
// files there were.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

inline int replay_corpus(const char* name, void (*run)(const std::uint8_t*, std::size_t))
{
    auto directory = std::filesystem::path(__FILE__).parent_path().parent_path() / "fuzz" / "corpus" / name;
    int replayed = 0;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        if (!entry.is_regular_file())
            continue;
        SCOPED_TRACE(entry.path().string());
        std::ifstream file(entry.path(), std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        run(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
        ++replayed;
    }
    EXPECT_GT(replayed, 0);
    return replayed;
}
