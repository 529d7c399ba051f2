// A decimal value, significant digits times a power of ten, to the nearest
// Real64 (ties to even): the way back from decimal_digits. Pure functions in
// integer arithmetic wherever a value near the edge of the range could trap.
#pragma once

#include <cstdint>

// A Real64 halfway point has at most 767 significant decimal digits, so the
// first 800 digits and a nonzero stand-in for the rest round alike.
constexpr int MAX_SIGNIFICANT_DIGITS = 800;

struct DecimalValue {
    unsigned char digits[MAX_SIGNIFICANT_DIGITS + 1];  // 0..9, the first nonzero
    int digit_count;      // 1 or more
    std::int64_t power;   // value = digits * 10^power
};

// The magnitude bits of the nearest Real64, or overflowed when the value
// lies beyond the largest finite one (rounding included).
struct BinaryValue {
    std::uint64_t bits;
    bool overflowed;
};

BinaryValue decimal_to_binary(const DecimalValue& decimal);

// At most 19 leading significant digits as one integer: the value is
// value * 10^power, or lies strictly between that and (value + 1) * 10^power
// when digits beyond them were cut (truncated). Returns false when these
// digits alone cannot decide the nearest Real64; the caller then converts
// all the digits.
struct LeadingDigits {
    std::uint64_t value;
    std::int64_t power;
    bool truncated;
};
bool leading_digits_to_binary(const LeadingDigits& leading, BinaryValue& result);
