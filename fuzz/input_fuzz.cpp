/*
 * Hands each fuzzer input unchanged to fuzz_input, reporting failures by abort.
 */
#include "input_fuzz.h"

#include "input_fuzz_body.cpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz_input(data, size);
    return 0;
}
