// Decimal digits of numbers: the text of an integer, the digit string of a
// real, and the rounding of such a string. Pure functions, no allocation.
#pragma once

#include "iolib.h"

constexpr int REAL32_MAX_DIGITS = 7;   // a Real32 never shows more digits
constexpr int REAL64_MAX_DIGITS = 16;  // nor a Real64
constexpr int SIGNIFICANT_DIGITS = 17;  // digits kept from the exact value

// The value is 0.d1d2d3... times 10 to the power exponent. Zero of either
// sign is plus, exponent 0, "0". A value that is not finite carries only
// its special text.
struct DecimalDigits {
    bool negative;
    Int32 exponent;
    int digit_count;  // 1 to 17; 0 after rounding to no digit, and when special
    char digits[SIGNIFICANT_DIGITS + 1];  // no trailing zeros, zero-terminated
    const char* special;  // "1#INF", "1#IND" or "1#QNAN"; null when finite
};

DecimalDigits real_to_digits(Real32 value);
DecimalDigits real64_to_digits(Real64 value);

// Cuts the string to keep digits, half away from zero on the first dropped
// digit. Returns true when the rounding made a new leading digit (the
// exponent has then risen by 1). A negative keep drops every digit, as
// the value lies below half the last place kept.
bool round_digits(DecimalDigits& digits, int keep);

// Copies count digits from position first of the digit string to out and
// returns the end of what it wrote; positions past the string print 0.
// Byte by byte, as round_digits has just written single bytes of the
// string: a wide load would wait for them.
inline char* copy_digits(const DecimalDigits& digits, long long first, long long count, char* out)
{
    long long available = digits.digit_count - first;
    long long copied = available < 0 ? 0 : available < count ? available : count;
    for (long long k = 0; k < copied; ++k)
        *out++ = digits.digits[first + k];
    for (long long k = copied; k < count; ++k)
        *out++ = '0';
    return out;
}

// Text of an integer under Iw.m before placement; returns its length. The
// text holds max(m, 10) + 1 characters at most; callers size it so.
int edit_integer(Int32 value, int m, bool plus_sign, char* text);
