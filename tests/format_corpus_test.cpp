#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "../fuzz/format_fuzz_body.cpp"

namespace {

TEST(FormatCorpus, EverySeedCompilesAndWalksWithinBounds)
{
    std::filesystem::path corpus = std::filesystem::path(__FILE__).parent_path() / ".." / "fuzz" / "corpus" / "format";
    int seed_count = 0;
    for (const auto& seed : std::filesystem::directory_iterator(corpus)) {
        SCOPED_TRACE(seed.path().string());
        std::ifstream file(seed.path(), std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        fuzz_format(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        seed_count += 1;
    }
    EXPECT_GT(seed_count, 10);
}

}  // namespace
