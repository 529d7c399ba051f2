// Replays the seed corpus of the calls fuzz target as an ordinary test.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../fuzz/calls_fuzz_body.cpp"

namespace {

std::filesystem::path corpus_directory()
{
    return std::filesystem::path(__FILE__).parent_path().parent_path() / "fuzz" / "corpus" / "calls";
}

TEST(CallsCorpus, EveryFileRunsCleanly)
{
    int replayed = 0;
    for (const auto& entry : std::filesystem::directory_iterator(corpus_directory())) {
        if (!entry.is_regular_file())
            continue;
        SCOPED_TRACE(entry.path().string());
        std::ifstream file(entry.path(), std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        fuzz_calls(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
        ++replayed;
    }
    EXPECT_GT(replayed, 0);
}

}  // namespace
