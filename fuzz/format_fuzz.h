// Compiles arbitrary bytes as a format, checks the program's structure and
// walks it in both directions with a bounded number of items.
#pragma once

#include <cstddef>
#include <cstdint>

void fuzz_format(const uint8_t* data, size_t size);
