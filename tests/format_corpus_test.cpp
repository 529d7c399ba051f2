// Replays the seed corpus of the format fuzz target as an ordinary test.
#include "../fuzz/format_fuzz_body.cpp"

#include "corpus_replay.h"

namespace {

TEST(FormatCorpus, EverySeedCompilesAndWalksWithinBounds)
{
    EXPECT_GT(replay_corpus("format", fuzz_format), 10);
}

}  // namespace
