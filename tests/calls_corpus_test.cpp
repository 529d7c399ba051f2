// Replays the seed corpus of the calls fuzz target as an ordinary test.
#include "../fuzz/calls_fuzz_body.cpp"

#include "corpus_replay.h"

namespace {

TEST(CallsCorpus, EveryFileRunsCleanly)
{
    replay_corpus("calls", fuzz_calls);
}

}  // namespace
