// Integer and real texts to values: the grammar of each, the radix forms
// and the significant digits. Pure functions of the text, shared by
// formatted and list-directed input.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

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
constexpr unsigned long long REAL64_SIGN_BIT_MASK = 0x8000000000000000ULL;
inline bool beyond_real32_input_limit(Real64 value)
{
    return (std::bit_cast<std::uint64_t>(value) & ~REAL64_SIGN_BIT_MASK) > REAL32_INPUT_LIMIT_BITS;
}

// The Real32 nearest to a Real64 (ties to even), in integer arithmetic: a
// value beyond the largest finite Real32 gives the largest finite Real32,
// one too small gives a subnormal or zero with its sign. Between the
// smallest normal and the largest finite Real32 the processor's
// conversion rounds to nearest (ties to even) and can neither overflow nor
// underflow, so it is this rounding, in one step, inline for the fields
// that all come this way; the rest take the integer steps.
Real32 round_to_real32_in_integers(Real64 value);
inline bool within_real32_normal_range(Real64 value)
{
    constexpr std::uint64_t REAL32_SMALLEST_NORMAL_AS_REAL64_BITS = 0x3810000000000000ULL;
    constexpr std::uint64_t REAL32_LARGEST_AS_REAL64_BITS = 0x47EFFFFFE0000000ULL;
    std::uint64_t magnitude = std::bit_cast<std::uint64_t>(value) & ~REAL64_SIGN_BIT_MASK;
    return magnitude >= REAL32_SMALLEST_NORMAL_AS_REAL64_BITS && magnitude <= REAL32_LARGEST_AS_REAL64_BITS;
}
inline Real32 round_to_real32(Real64 value)
{
    if (within_real32_normal_range(value))
        return static_cast<Real32>(value);
    return round_to_real32_in_integers(value);
}

// ---------------------------------------------------------------------------
// Digits where they stand, eight bytes at a time: the scanners of plain
// fields and values read a number in the unit's bytes, and may load any 8
// bytes that end within those it holds (readable), though the number ends
// sooner. Each step is one load, one test and one multiplication, where a
// byte loop takes a test and a branch per digit.

// The eight bytes from bytes on, the first in the lowest byte.
inline std::uint64_t eight_bytes(const char* bytes)
{
    std::uint64_t chunk;
    std::memcpy(&chunk, bytes, sizeof chunk);
    return chunk;
}

// The top bit of the first of the eight that is not a decimal digit, and
// perhaps of bytes after it; zero when all eight are digits. A byte below
// "0" shows its top bit after the subtraction, one above "9" after the
// addition or, from 0xBA up, the subtraction; a borrow or a carry reaches
// only the bytes above the first such byte, and so does not move it.
inline std::uint64_t non_digit_marks(std::uint64_t chunk)
{
    constexpr std::uint64_t TOP_BITS = 0x8080808080808080ULL;
    return ((chunk - 0x3030303030303030ULL) | (chunk + 0x4646464646464646ULL)) & TOP_BITS;
}

// How many of the eight, from the first, are decimal digits.
inline int leading_digit_count(std::uint64_t chunk)
{
    std::uint64_t others = non_digit_marks(chunk);
    return others == 0 ? 8 : std::countr_zero(others) >> 3;
}

// The value of eight digit values (0 to 9 each), the first in the lowest
// byte: neighbours, then pairs, then fours are joined in place, each step
// one multiplication whose lanes cannot carry into one another.
inline std::uint64_t eight_digit_value(std::uint64_t digits)
{
    std::uint64_t pairs = (digits * 10 + (digits >> 8)) & 0x00FF00FF00FF00FFULL;
    std::uint64_t fours = (pairs * 100 + (pairs >> 16)) & 0x0000FFFF0000FFFFULL;
    return (fours * 10000 + (fours >> 32)) & 0xFFFFFFFFULL;
}

// The value of the first count (1 to 8) bytes of the eight, all digits:
// they move to the top, above zeros that add nothing. The bytes after
// them, whatever they are, are shifted out.
inline std::uint64_t leading_digits_value(std::uint64_t chunk, int count)
{
    return eight_digit_value((chunk - 0x3030303030303030ULL) << (8 * (8 - count)));
}

inline constexpr std::uint64_t DIGIT_STEP_POWERS[] = {1, 10, 100, 1000, 10000, 100000, 1000000,
                                                     10000000, 100000000};

inline bool is_digit_byte(char c)
{
    return static_cast<unsigned>(c - '0') <= 9;
}

// The run of digits from i on, before end, joined to value while
// digit_count stays at most largest_count. Returns where the run stops: at
// a byte that is not a digit, at end, or at the digit that would pass
// largest_count (at most 19, so that value cannot wrap).
inline int gather_digit_run(const char* bytes, int i, int end, int readable, int largest_count,
                            std::uint64_t& value, int& digit_count)
{
    while (readable - i >= 8) {
        std::uint64_t chunk = eight_bytes(bytes + i);
        int count = leading_digit_count(chunk);
        int room = largest_count - digit_count;
        count = count < room ? count : room;
        count = count < end - i ? count : end - i;
        digit_count += count;
        if (count == 8) {
            value = value * 100000000 + eight_digit_value(chunk - 0x3030303030303030ULL);
            i += 8;
            continue;
        }
        // A short run costs less byte by byte than shifted into place.
        if (count >= 4) {
            value = value * DIGIT_STEP_POWERS[count] + leading_digits_value(chunk, count);
            return i + count;
        }
        for (int stop = i + count; i < stop; ++i)
            value = value * 10 + static_cast<unsigned>(bytes[i] - '0');
        return i;
    }
    for (; i < end && digit_count < largest_count && is_digit_byte(bytes[i]); ++i) {
        value = value * 10 + static_cast<unsigned>(bytes[i] - '0');
        ++digit_count;
    }
    return i;
}

// Steps over a sign at i, before end; returns whether it is minus. Half
// the values of a file may carry one, so the step is taken without a
// branch that would guess it.
inline bool skip_sign(const char* bytes, int& i, int end)
{
    if (i >= end)
        return false;
    char c = bytes[i];
    i += (c == '+') | (c == '-');
    return c == '-';
}

// The blanks from i on, before end, eight at a time: returns where they
// stop.
inline int skip_blank_run(const char* bytes, int i, int end, int readable)
{
    constexpr std::uint64_t EIGHT_BLANKS = 0x2020202020202020ULL;
    while (readable - i >= 8) {
        std::uint64_t others = eight_bytes(bytes + i) ^ EIGHT_BLANKS;
        int count = others == 0 ? 8 : std::countr_zero(others) >> 3;
        count = count < end - i ? count : end - i;
        i += count;
        if (count < 8)
            return i;
    }
    while (i < end && bytes[i] == ' ')
        ++i;
    return i;
}

// A mantissa where it stands: digits, then a point and digits or not, from
// i on before end. It is what a run before the point and one after it
// give (stop, value and digit_count as gather_digit_run leaves them), in
// fewer steps: the point is stepped over inside an eight-byte step, the
// bytes after it moved down one place (the same bytes read from one place
// further on), so that the digits on both sides of it join in one chunk.
struct MantissaRun {
    int stop;
    std::uint64_t value;
    int digit_count;
    bool point;
    int fraction_digits;  // after the point
};

[[gnu::always_inline]] inline MantissaRun gather_mantissa(const char* bytes, int i, int end, int readable,
                                                        int largest_count)
{
    // Locals, made the result at the end: kept in its fields, they went
    // through memory at every step.
    std::uint64_t value = 0;
    int digit_count = 0;
    bool point = false;
    int integer_digits = 0;
    bool stopped = false;
    // A step reads nine bytes: the eight, and the eight after a point.
    while (readable - i >= 9) {
        std::uint64_t chunk = eight_bytes(bytes + i);
        int count = leading_digit_count(chunk);
        int room = end - i;
        int before_point = count;
        bool point_here = !point && count < 8 && count < room && bytes[i + count] == '.';
        if (point_here) {
            std::uint64_t before = (std::uint64_t{1} << (8 * count)) - 1;  // count is below 8
            chunk = (chunk & before) | (eight_bytes(bytes + i + 1) & ~before);
            count = leading_digit_count(chunk);
            room -= 1;
        }
        count = count < room ? count : room;
        // A run that would pass largest_count is cut where the runs cut it:
        // at that count, and past the point when the cut comes at it or
        // after it, the runs then passing it on their way.
        if (digit_count + count > largest_count) {
            int taken = largest_count - digit_count;
            if (taken > 0)
                value = value * DIGIT_STEP_POWERS[taken] + leading_digits_value(chunk, taken);
            bool passes_point = point_here && taken >= before_point;
            if (passes_point) {
                point = true;
                integer_digits = digit_count + before_point;
            }
            digit_count = largest_count;
            i += taken + (passes_point ? 1 : 0);
            stopped = true;
            break;
        }
        if (point_here) {
            point = true;
            integer_digits = digit_count + before_point;
        }
        if (count == 8)
            value = value * 100000000 + eight_digit_value(chunk - 0x3030303030303030ULL);
        else if (count > 0)
            value = value * DIGIT_STEP_POWERS[count] + leading_digits_value(chunk, count);
        digit_count += count;
        i += count + (point_here ? 1 : 0);
        if (count < 8) {
            stopped = true;
            break;
        }
    }
    if (!stopped) {
        if (!point) {
            i = gather_digit_run(bytes, i, end, readable, largest_count, value, digit_count);
            point = i < end && bytes[i] == '.';
            integer_digits = digit_count;
            i += point ? 1 : 0;
        }
        if (point)
            i = gather_digit_run(bytes, i, end, readable, largest_count, value, digit_count);
    }
    return MantissaRun{i, value, digit_count, point, point ? digit_count - integer_digits : 0};
}

// The common mantissa in fixed steps: fewer than eight digits before its
// point, or no point, and the bytes from i on readable at least as far as
// SHORT_MANTISSA_READABLE, with no end before them. Returns false, run
// untouched, when eight or more digits stand first; otherwise run is what
// gather_mantissa gives with largest_count 19 or more and an end and
// readable length past the readable bytes, as long as the digits are at
// most 19 in all. More than 19 leave a digit_count above 19 and the other
// fields unspecified.
//
// With the point in the first eight bytes, the bytes after it read one
// place further on join the digits before it in one chunk; the digits
// that follow, if that chunk is all digits, stand 9 and 17 bytes on, so
// that every load is at a fixed place and no step is a loop.
constexpr int SHORT_MANTISSA_READABLE = 25;

[[gnu::always_inline]] inline bool gather_short_mantissa(const char* bytes, int i, MantissaRun& run)
{
    constexpr std::uint64_t EIGHT_ZEROS = 0x3030303030303030ULL;
    std::uint64_t chunk = eight_bytes(bytes + i);
    std::uint64_t others = non_digit_marks(chunk);
    if (others == 0)
        return false;
    int integer_digits = std::countr_zero(others) >> 3;
    bool point = bytes[i + integer_digits] == '.';
    if (point) {
        // The bytes below the first mark: those up to it, shifted down past it.
        std::uint64_t before = (others ^ (others - 1)) >> 8;
        chunk = (chunk & before) | (eight_bytes(bytes + i + 1) & ~before);
        others = non_digit_marks(chunk);
    }
    std::uint64_t value = 0;
    int digit_count = 0;
    if (others == 0) {
        // Eight digits stand before the point or after it, so the point was in
        // the chunk, and the next digits are 9 bytes on.
        value = eight_digit_value(chunk - EIGHT_ZEROS);
        digit_count = 8;
        std::uint64_t second = eight_bytes(bytes + i + 9);
        others = non_digit_marks(second);
        if (others == 0) {
            value = value * 100000000 + eight_digit_value(second - EIGHT_ZEROS);
            second = eight_bytes(bytes + i + 17);
            others = non_digit_marks(second) | (std::uint64_t{1} << 63);
            digit_count = 16;
        }
        // The count's digits moved to the top, in two shifts so that a count of
        // none shifts them all out; the first mark is at bit 8 * count + 7.
        int mark = std::countr_zero(others);
        int count = mark >> 3;
        if (digit_count + count > 19) {
            run.digit_count = digit_count + count;
            return true;
        }
        value = value * DIGIT_STEP_POWERS[count] + eight_digit_value(((second - EIGHT_ZEROS) << (70 - mark)) << 1);
        digit_count += count;
    } else {
        digit_count = std::countr_zero(others) >> 3;
        if (digit_count > 0)
            value = leading_digits_value(chunk, digit_count);
    }
    run = MantissaRun{i + digit_count + (point ? 1 : 0), value, digit_count, point,
                      point ? digit_count - integer_digits : 0};
    return true;
}

// The run of digits from i on, before end, that only count; nonzero is
// set when one of them is not 0. Returns where the run stops.
inline int pass_digit_run(const char* bytes, int i, int end, int readable, bool& nonzero)
{
    constexpr std::uint64_t EIGHT_ZEROS = 0x3030303030303030ULL;
    while (readable - i >= 8) {
        std::uint64_t chunk = eight_bytes(bytes + i);
        int count = leading_digit_count(chunk);
        count = count < end - i ? count : end - i;
        if (count <= 0)
            return i;
        std::uint64_t taken = count == 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * count)) - 1;
        nonzero = nonzero || ((chunk ^ EIGHT_ZEROS) & taken) != 0;
        i += count;
        if (count < 8)
            return i;
    }
    for (; i < end && is_digit_byte(bytes[i]); ++i)
        nonzero = nonzero || bytes[i] != '0';
    return i;
}
