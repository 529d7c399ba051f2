// Replays the seed corpus of the binary fuzz target as an ordinary test.
#include "../fuzz/binary_fuzz_body.cpp"

#include "corpus_replay.h"

namespace {

TEST(BinaryCorpus, EveryFileRunsCleanly)
{
    replay_corpus("binary", fuzz_binary);
}

}  // namespace
