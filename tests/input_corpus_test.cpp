// Replays the seed corpus of the input fuzz target as an ordinary test.
#include "../fuzz/input_fuzz_body.cpp"

#include "corpus_replay.h"

namespace {

TEST(InputCorpus, EveryFileRunsCleanly)
{
    replay_corpus("input", fuzz_input);
}

}  // namespace
