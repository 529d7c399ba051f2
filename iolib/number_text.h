// Integer and real texts to values: the grammar of each, the radix forms
// and the significant digits. Pure functions of the text, shared by
// formatted and list-directed input.
#pragma once

#include <cstdint>

#include "iolib.h"

enum IntegerStatus { INTEGER_VALID = 0, INTEGER_OVERFLOW = 1, INTEGER_SECOND_HASH = 2,
                     INTEGER_BAD_RADIX = 3, INTEGER_BAD_CHARACTER = 4 };
struct IntegerText {
    Int32 value;
    IntegerStatus status;
};
// A zero byte ends the text like its length does.
IntegerText parse_integer_text(const char* text, int length);
// The same for every integer type: the magnitude and the sign, the
// magnitude at most largest_positive, or largest_negative after a minus
// (a value beyond is INTEGER_OVERFLOW, as soon as its digits pass it).
struct WideIntegerText {
    UInt64 magnitude;
    bool negative;
    IntegerStatus status;
};
WideIntegerText parse_wide_integer_text(const char* text, int length, UInt64 largest_positive,
                                        UInt64 largest_negative);

// Hexadecimal, octal or binary digits (digit_bits 4, 3 or 1), letters in
// either case, read as the bit pattern of an item of item_bits bits (8, 16,
// 32 or 64). Leading zeros are not significant bits. A zero byte ends the text
// like its length does; an empty text is 0.
enum RadixStatus { RADIX_VALID, RADIX_TOO_MANY_BITS, RADIX_BAD_DIGIT };
struct RadixText {
    std::uint64_t bits;
    RadixStatus status;
};
RadixText parse_radix_text(const char* text, int length, int digit_bits, int item_bits);

struct RealText {
    Real64 value;
    bool overflowed;
    bool fully_used;
};
// d: implied decimals when no point is written; k: the scale factor, which
// acts only when no exponent is written.
RealText parse_real_text(const char* text, int length, int d, int k);
// The same result without deciding from the leading digits: every value
// takes the exact conversion of all its digits. The reference that the
// tests and the benchmarks hold parse_real_text against.
RealText parse_real_text_exact_path(const char* text, int length, int d, int k);

// 0x47EFFFFFE0000001: one unit in the last place of a Real64 above the
// largest finite Real32. A value read into a Real32 must not exceed it.
constexpr unsigned long long REAL32_INPUT_LIMIT_BITS = 0x47EFFFFFE0000001ULL;
bool beyond_real32_input_limit(Real64 value);

// The Real32 nearest to a Real64 (ties to even), in integer arithmetic: a
// value beyond the largest finite Real32 gives the largest finite Real32,
// one too small gives a subnormal or zero with its sign.
Real32 round_to_real32(Real64 value);
