// Arbitrary bytes as an unformatted file another program wrote: read
// through a file unit in sequence, by record number or as a stream, every
// statement ends in a value or one of the conditions a hostile file may
// raise, and nothing is read or allocated beyond what the file holds.
#pragma once

#include <cstddef>
#include <cstdint>

void fuzz_binary(const std::uint8_t* data, std::size_t size);
