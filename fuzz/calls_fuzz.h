// Arbitrary bytes as a short program of public calls: statements on the
// console units and on numbered units connected to files in a private
// folder, file calls between and inside them, random formats, advance
// values, size targets, options and items. Every call asks for its
// condition back and the program never makes a call out of order, so the
// process must survive every input; statuses, size targets, destinations
// and the library's memory are checked against what the protocol promises.
#pragma once

#include <cstddef>
#include <cstdint>

void fuzz_calls(const std::uint8_t* data, std::size_t size);
