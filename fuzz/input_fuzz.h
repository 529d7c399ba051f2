// Arbitrary bytes as field texts and as one input record: the parsers are
// checked against a slow reference, the scanner and the walk against the
// bounds they promise.
#pragma once

#include <cstddef>
#include <cstdint>

void fuzz_input(const std::uint8_t* data, std::size_t size);
