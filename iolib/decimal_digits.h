// Decimal digits of numbers: the text of an integer, the digit string of a
// real, and the rounding of such a string. Pure functions, no allocation.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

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

// The same digits as one integer, for the editors that need them as a
// number rather than as text: the value is significand times
// 10^(exponent - 17), the significand of exactly 17 digits, rounded as
// the digit string is. Zero of either sign is plus, significand 0,
// exponent 0.
struct DecimalSignificand {
    bool negative;
    Int32 exponent;
    std::uint64_t significand;
};

// False, and nothing stored, when the value is not finite.
bool real_significand(Real32 value, DecimalSignificand& result);
bool real64_significand(Real64 value, DecimalSignificand& result);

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

// Writes the decimal digits of value so that they end just before end,
// and returns where they start; zero has no digits.
char* write_digits_before(std::uint64_t value, char* end);

// "00" to "99", for the writers that take two digits at a time.
extern const char DIGIT_PAIRS[201];
extern const std::uint64_t DECIMAL_POWERS[20];  // 10^0 to 10^19

// The count of decimal digits of value: none for 0, 20 at most.
inline int decimal_digit_count(std::uint64_t value)
{
    // bit_width * log10(2) is the count or one less; the table decides.
    int estimate = (std::bit_width(value) * 1233) >> 12;
    return estimate + (value >= DECIMAL_POWERS[estimate]);
}

// The eight digits of a value below 10^8 as the bytes of one word, zeros
// in front, the first digit in its lowest byte: both halves of four
// digits, then their pairs, then their digits, split at once in the lanes
// of the word.
// A text built from it is stored from a register, where digits stored a
// pair at a time and read back in a wide load would wait for every store.
// Each split puts the quotient q of a lane's x in its low part and
// x - q * n in its high part, as (x << shift) + q * (1 - n * 2^shift):
// one multiplication and one addition after the quotient, the shortest
// chain, which the field's text waits for.
inline std::uint64_t eight_digit_word(std::uint32_t value)
{
    constexpr std::uint64_t SPLIT_10000 = 1 - (std::uint64_t{10000} << 32);
    constexpr std::uint64_t SPLIT_100 = 1 - (std::uint64_t{100} << 16);
    constexpr std::uint64_t SPLIT_10 = 1 - (std::uint64_t{10} << 8);
    std::uint64_t high = value / 10000;
    std::uint64_t halves = (static_cast<std::uint64_t>(value) << 32) + high * SPLIT_10000;
    std::uint64_t hundreds = (halves * 10486 >> 20) & 0x0000007F0000007FULL;  // each half / 100
    std::uint64_t pairs = (halves << 16) + hundreds * SPLIT_100;
    std::uint64_t tens = (pairs * 103 >> 10) & 0x000F000F000F000FULL;  // each pair / 10
    std::uint64_t digits = (pairs << 8) + tens * SPLIT_10;
    return digits | 0x3030303030303030ULL;
}

// The digits such a word shows once its zeros in front go: the value's
// digit count, and 1 for zero, which shows one 0. The zeros in front are
// the word's lowest bytes, found by one bit search where a count by
// powers of ten takes a table and a comparison; the bit set in the last
// digit's byte keeps one digit whatever the value.
inline int shown_word_digits(std::uint64_t word)
{
    std::uint64_t digit_values = (word & 0x0F0F0F0F0F0F0F0FULL) | (std::uint64_t{1} << 56);
    return 8 - (std::countr_zero(digit_values) >> 3);
}

// The digits of such a word from the skip-th on, at out: eight bytes are
// written, those past the digits wanted standing for nothing. skip is 0
// to 8; at 8 the bytes stand for nothing at all.
inline void store_digit_word(std::uint64_t word, int skip, char* out)
{
    if constexpr (std::endian::native == std::endian::little)
        word >>= 8 * skip & 63;
    else
        word = __builtin_bswap64(word) << (8 * skip & 63);
    std::memcpy(out, &word, sizeof word);
}

// Writes exactly count digits of value from out on, the lowest count
// digits with zeros in front where value has fewer, and returns their end.
// Inline: the fields it serves are a few digits, fewer than a call costs.
// Once the value fits 32 bits, as most texts do from the start, the steps
// divide in 32 bits, which costs less than in 64.
inline char* write_digits_exactly(std::uint64_t value, int count, char* out)
{
    char* end = out + count;
    char* at = end;
    int left = count;
    for (; left >= 2 && value > UINT32_MAX; left -= 2) {
        at -= 2;
        std::memcpy(at, DIGIT_PAIRS + 2 * (value % 100), 2);
        value /= 100;
    }
    if (left == 1 && value > UINT32_MAX) {
        *out = static_cast<char>('0' + value % 10);
        return end;
    }
    auto small = static_cast<std::uint32_t>(value);
    for (; left >= 2; left -= 2) {
        at -= 2;
        std::memcpy(at, DIGIT_PAIRS + 2 * (small % 100), 2);
        small /= 100;
    }
    if (left == 1)
        *out = static_cast<char>('0' + small % 10);
    return end;
}

// Text of an integer under Iw.m before placement; returns its length. The
// text holds max(m, 10) + 1 characters at most; callers size it so.
int edit_integer(Int32 value, int m, bool plus_sign, char* text);
// The same text right-justified in place, for an integer of at most eight
// digits and an m of at most 8 whose text takes no more than room
// characters: it ends at end, nothing before it is written, and up to 8
// bytes past end are. Returns its length, or NOT_PLACED with nothing
// written for any other integer or m.
constexpr int NOT_PLACED = -4;
inline int place_integer(Int32 value, int m, int room, char* end)
{
    constexpr std::uint32_t EIGHT_DIGITS = 100000000;
    constexpr int MOST_DIGITS = 8;
    std::uint32_t magnitude = value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
    if (magnitude >= EIGHT_DIGITS || m < 0 || m > MOST_DIGITS)
        return NOT_PLACED;
    std::uint64_t digits = eight_digit_word(magnitude);
    int digit_count = magnitude == 0 ? 0 : shown_word_digits(digits);
    int shown = digit_count > m ? digit_count : m;
    int length = shown + (value < 0 ? 1 : 0);
    if (length > room)
        return NOT_PLACED;
    char* out = end - length;
    if (value < 0)
        *out++ = '-';
    store_digit_word(digits, MOST_DIGITS - shown, out);
    return length;
}

// The same for a magnitude of up to 64 bits and its sign: at most
// max(m, 20) + 1 characters.
int edit_integer_magnitude(UInt64 magnitude, bool negative, int m, bool plus_sign, char* text);
