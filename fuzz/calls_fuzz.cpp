/*
 * Hands each libFuzzer input to fuzz_calls and reports it as accepted.
 */
#include "calls_fuzz.h"

#include "calls_fuzz_body.cpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz_calls(data, size);
    return 0;
}
