/*
 * Feeds libFuzzer's inputs to fuzz_binary, compiled into this same unit.
 */
#include "binary_fuzz.h"

#include "binary_fuzz_body.cpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz_binary(data, size);
    // Inputs under 10 bytes also end here, with no file made.
    return 0;
}
