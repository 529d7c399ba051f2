#include "number_text.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "decimal_to_binary.h"

namespace {

using Uint32 = std::uint32_t;
using Uint64 = std::uint64_t;
using Int64 = std::int64_t;

constexpr Int64 INT32_LARGEST = 2147483647;

bool is_decimal_digit(char c)
{
    return c >= '0' && c <= '9';
}

// ---------------------------------------------------------------------------
// Integer text

// Worth of a digit in radix forms: 0-9, then A-Z in either case as 10-35;
// 36 for a character that is a digit of no radix.
int digit_worth(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'Z')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 10;
    return 36;
}

int length_before_zero_byte(const char* text, int length)
{
    int end = 0;
    while (end < length && text[end] != '\0')
        ++end;
    return end;
}

// The magnitude grows digit by digit and stops as soon as it passes the
// largest the sign allows, so nothing wraps.
struct MagnitudeLimit {
    UInt64 largest;
};

bool add_digit(UInt64& magnitude, UInt64 radix, int worth, MagnitudeLimit limit)
{
    UInt64 digit = static_cast<UInt64>(worth);
    if (digit > limit.largest || magnitude > (limit.largest - digit) / radix)
        return false;
    magnitude = magnitude * radix + static_cast<UInt64>(worth);
    return true;
}

WideIntegerText parse_radix_digits(const char* text, int begin, int end, UInt64 radix, bool negative,
                                   MagnitudeLimit limit)
{
    if (radix < 2 || radix > 36)
        return WideIntegerText{0, false, INTEGER_BAD_RADIX};
    UInt64 magnitude = 0;
    for (int i = begin; i < end; ++i) {
        if (text[i] == '#')
            return WideIntegerText{0, false, INTEGER_SECOND_HASH};
        int worth = digit_worth(text[i]);
        if (static_cast<UInt64>(worth) >= radix)
            return WideIntegerText{0, false, INTEGER_BAD_CHARACTER};
        if (!add_digit(magnitude, radix, worth, limit))
            return WideIntegerText{0, false, INTEGER_OVERFLOW};
    }
    return WideIntegerText{magnitude, negative && magnitude != 0, INTEGER_VALID};
}

// ---------------------------------------------------------------------------
// Real text: the grammar

// Beyond any sum of d, k and digit counts (each below 2^31) that could bring
// a clamped exponent back inside the power limits.
constexpr Int64 EXPONENT_CLAMP = 1000000000000LL;
constexpr Int64 POWER_LIMIT = 5200;
// 10^309 and more overflow; below 10^-324 (under half the smallest
// subnormal) is zero.
constexpr Int64 REAL64_LARGEST_MAGNITUDE = 308;
constexpr Int64 REAL64_SMALLEST_MAGNITUDE = -323;

// The mantissa's first LEADING_DIGITS significant digits (from the first
// nonzero one) are gathered as one integer in the grammar's own pass; most
// values are decided from them, and only the rest are scanned again.
constexpr int LEADING_DIGITS = 19;  // 10^19 - 1 fits 64 bits

struct RealSyntax {
    bool number_found;
    bool negative;
    int mantissa_begin;  // first digit
    int mantissa_end;    // after the last digit or the point
    bool point_written;
    bool exponent_digits_written;
    Int64 exponent;  // clamped to +-EXPONENT_CLAMP
    int number_end;
    int fraction_digits;  // after the point, leading zeros included
    // While the mantissa holds at most LEADING_DIGITS digits, leading zeros
    // included, they are gathered as in any short text and leading_count is
    // left at 0. From the next digit on (long_mantissa), leading holds the
    // first LEADING_DIGITS significant digits and later digits are counted.
    bool long_mantissa;
    int mantissa_digits;
    Uint64 leading;
    int leading_count;  // of a long mantissa; 0 while no digit is nonzero
    int later_count;    // significant digits after the leading ones
    bool later_nonzero;
};

bool is_sign(char c)
{
    return c == '+' || c == '-';
}

bool is_exponent_letter(char c)
{
    return c == 'E' || c == 'e' || c == 'D' || c == 'd';
}

// An exponent that starts at i: a letter with an optional sign, or a sign
// alone, then at least one digit. Returns where it ends, or i when none.
int read_exponent(const char* text, int i, int length, Int64& exponent)
{
    int j = i;
    if (j < length && is_exponent_letter(text[j]))
        ++j;
    bool negative = false;
    if (j < length && is_sign(text[j])) {
        negative = text[j] == '-';
        ++j;
    }
    if (j == i || j >= length || !is_decimal_digit(text[j]))
        return i;
    Int64 value = 0;
    for (; j < length && is_decimal_digit(text[j]); ++j)
        if (value < EXPONENT_CLAMP)
            value = value * 10 + (text[j] - '0');
    exponent = negative ? -value : value;
    return j;
}

bool eight_digits(Uint64 chunk)
{
    return leading_digit_count(chunk) == 8;
}

// Digits beyond the leading ones only count, and only whether one of them
// is not 0 matters; long texts are mostly these, so they go 8 at a time.
int skip_later_digits(const char* text, int i, int length, bool& nonzero)
{
    constexpr Uint64 EIGHT_ZEROS = 0x3030303030303030ULL;
    while (length - i >= 8) {
        Uint64 chunk = eight_bytes(text + i);
        if (!eight_digits(chunk))
            break;
        nonzero = nonzero || chunk != EIGHT_ZEROS;
        i += 8;
    }
    for (; i < length && is_decimal_digit(text[i]); ++i)
        nonzero = nonzero || text[i] != '0';
    return i;
}

// Takes the 8 bytes from i into value when there are 8 and all are digits.
bool gather_eight_digits(const char* text, int i, int length, Uint64& value)
{
    if (length - i < 8)
        return false;
    Uint64 chunk = eight_bytes(text + i);
    if (!eight_digits(chunk))
        return false;
    value = value * 100000000 + eight_digit_value(chunk - 0x3030303030303030ULL);
    return true;
}

// The significant digits from i on: the leading ones 8 at a time while
// they fit, then the digits beyond them.
int scan_long_digits(const char* text, int i, int length, RealSyntax& syntax)
{
    while (syntax.leading_count + 8 <= LEADING_DIGITS &&
           gather_eight_digits(text, i, length, syntax.leading)) {
        syntax.leading_count += 8;
        i += 8;
    }
    for (; syntax.leading_count < LEADING_DIGITS && i < length && is_decimal_digit(text[i]); ++i) {
        syntax.leading = syntax.leading * 10 + static_cast<Uint64>(text[i] - '0');
        ++syntax.leading_count;
    }
    int later_begin = i;
    i = skip_later_digits(text, i, length, syntax.later_nonzero);
    syntax.later_count += i - later_begin;
    return i;
}

// The significant digits of a long mantissa from i on.
int scan_significant_digits(const char* text, int i, int length, RealSyntax& syntax)
{
    if (syntax.leading_count == 0)
        while (i < length && text[i] == '0')
            ++i;
    return scan_long_digits(text, i, length, syntax);
}

// Digits of a value below 10^LEADING_DIGITS, counted down from the most it
// can have: a long mantissa seldom starts with zeros.
int decimal_digit_count(Uint64 value)
{
    int count = LEADING_DIGITS;
    Uint64 lowest = 1000000000000000000ULL;  // 10^(count - 1)
    while (count > 0 && value < lowest) {
        --count;
        lowest /= 10;
    }
    return count;
}

// The digits from i on, however many. At a digit beyond LEADING_DIGITS
// the mantissa becomes long, and the digits gathered so far, whose leading
// zeros add nothing to their value, are its first significant ones.
int scan_digit_run(const char* text, int i, int length, RealSyntax& syntax)
{
    if (!syntax.long_mantissa) {
        while (syntax.mantissa_digits + 8 <= LEADING_DIGITS &&
               gather_eight_digits(text, i, length, syntax.leading)) {
            syntax.mantissa_digits += 8;
            i += 8;
        }
        for (; i < length && is_decimal_digit(text[i]); ++i) {
            if (syntax.mantissa_digits == LEADING_DIGITS) {
                syntax.long_mantissa = true;
                syntax.leading_count = decimal_digit_count(syntax.leading);
                break;
            }
            syntax.leading = syntax.leading * 10 + static_cast<Uint64>(text[i] - '0');
            ++syntax.mantissa_digits;
        }
        if (!syntax.long_mantissa)
            return i;
    }
    return scan_significant_digits(text, i, length, syntax);
}

// The short runs of typed fields stay in a plain loop small enough to be
// inlined; anything longer goes to scan_digit_run.
int scan_digits(const char* text, int i, int length, RealSyntax& syntax)
{
    if (syntax.long_mantissa || length - i >= 8)
        return scan_digit_run(text, i, length, syntax);
    for (; i < length && is_decimal_digit(text[i]); ++i) {
        if (syntax.mantissa_digits == LEADING_DIGITS)
            return scan_digit_run(text, i, length, syntax);
        syntax.leading = syntax.leading * 10 + static_cast<Uint64>(text[i] - '0');
        ++syntax.mantissa_digits;
    }
    return i;
}

RealSyntax read_real_syntax(const char* text, int length)
{
    RealSyntax syntax{};
    int i = 0;
    if (i < length && is_sign(text[i])) {
        syntax.negative = text[i] == '-';
        ++i;
    }
    syntax.mantissa_begin = i;
    i = scan_digits(text, i, length, syntax);
    if (i == syntax.mantissa_begin)
        return RealSyntax{};
    if (i < length && text[i] == '.') {
        syntax.point_written = true;
        int fraction_begin = i + 1;
        i = scan_digits(text, fraction_begin, length, syntax);
        syntax.fraction_digits = i - fraction_begin;
    }
    syntax.number_found = true;
    syntax.mantissa_end = i;
    syntax.number_end = read_exponent(text, i, length, syntax.exponent);
    syntax.exponent_digits_written = syntax.number_end != i;
    return syntax;
}

// ---------------------------------------------------------------------------
// Real text: the significant digits

// The digits kept for the conversion and the count of those dropped beyond
// them: the power limits apply to the power of the whole digit string.
struct SignificantDigits {
    DecimalValue decimal;  // power: of the whole string, trailing zeros dropped
    Int64 dropped_count;
};

void keep_digit(SignificantDigits& kept, int digit, bool& rest_nonzero)
{
    DecimalValue& decimal = kept.decimal;
    if (decimal.digit_count < MAX_SIGNIFICANT_DIGITS) {
        decimal.digits[decimal.digit_count++] = static_cast<unsigned char>(digit);
        return;
    }
    ++kept.dropped_count;
    if (digit != 0)
        rest_nonzero = true;
}

void keep_zeros(SignificantDigits& kept, Int64 zeros, bool& rest_nonzero)
{
    while (zeros > 0 && kept.decimal.digit_count < MAX_SIGNIFICANT_DIGITS) {
        keep_digit(kept, 0, rest_nonzero);
        --zeros;
    }
    kept.dropped_count += zeros;
}

// The mantissa digits without leading and trailing zeros, and the power of
// ten that goes with them before the scale factor and implied decimals.
SignificantDigits significant_digits(const char* text, const RealSyntax& syntax)
{
    SignificantDigits kept;  // digits beyond digit_count are never read
    DecimalValue& decimal = kept.decimal;
    decimal.digit_count = 0;
    kept.dropped_count = 0;
    Int64 zeros_pending = 0;
    Int64 fraction_digits = 0;
    bool after_point = false;
    bool rest_nonzero = false;
    for (int i = syntax.mantissa_begin; i < syntax.mantissa_end; ++i) {
        if (text[i] == '.') {
            after_point = true;
            continue;
        }
        if (after_point)
            ++fraction_digits;
        int digit = text[i] - '0';
        if (digit == 0) {
            if (decimal.digit_count > 0)
                ++zeros_pending;
            continue;
        }
        keep_zeros(kept, zeros_pending, rest_nonzero);
        zeros_pending = 0;
        keep_digit(kept, digit, rest_nonzero);
    }
    decimal.power = syntax.exponent - fraction_digits + zeros_pending;
    if (rest_nonzero) {
        // Stands for the dropped digits: strictly between the kept value and
        // the next one, which is all the rounding can see.
        decimal.digits[decimal.digit_count++] = 1;
        --kept.dropped_count;
    }
    return kept;
}

constexpr Uint64 REAL64_SIGN_BIT = 0x8000000000000000ULL;

Real64 signed_real(Uint64 magnitude_bits, bool negative)
{
    return std::bit_cast<Real64>(magnitude_bits | (negative ? REAL64_SIGN_BIT : 0));
}

// Zeros at the end of the mantissa digits; the mantissa holds a nonzero one.
Int64 trailing_zeros(const char* text, const RealSyntax& syntax)
{
    Int64 zeros = 0;
    for (int i = syntax.mantissa_end - 1; text[i] == '0' || text[i] == '.'; --i)
        zeros += text[i] == '0' ? 1 : 0;
    return zeros;
}

// All the significant digits, converted exactly.
NearestReal64 convert_all_digits(const char* text, const RealSyntax& syntax, Int64 adjustment)
{
    SignificantDigits kept = significant_digits(text, syntax);
    kept.decimal.power += adjustment + kept.dropped_count;
    return decimal_to_binary(kept.decimal);
}

// estimate: decide from the leading digits where they suffice; without it
// every value takes the exact path.
RealText parse_real(const char* text, int length, int d, int k, bool estimate)
{
    if (length < 0)
        length = 0;
    RealSyntax syntax = read_real_syntax(text, length);
    if (!syntax.number_found)
        return RealText{0.0, false, length == 0};
    bool fully_used = syntax.number_end == length;
    RealText zero{signed_real(0, syntax.negative), false, fully_used};
    RealText overflow{0.0, true, fully_used};
    Int64 adjustment = 0;
    if (!syntax.exponent_digits_written)
        adjustment -= k;
    if (!syntax.point_written)
        adjustment -= d;
    Int64 last_digit_power = syntax.exponent - syntax.fraction_digits + adjustment;
    if (!syntax.long_mantissa) {
        // Trailing zeros left in place change neither the value nor, for
        // a power this small, the limits.
        Uint64 bits = 0;
        if (syntax.leading == 0)
            return zero;
        if (short_decimal_to_binary(syntax.leading, last_digit_power, bits))
            return RealText{signed_real(bits, syntax.negative), false, fully_used};
        syntax.leading_count = decimal_digit_count(syntax.leading);
    }
    if (syntax.leading_count == 0)
        return zero;
    // The value lies in [10^(magnitude-1), 10^magnitude). The power limits
    // apply to the power of the last nonzero digit: only a power below the
    // lower one needs the trailing zeros counted, and above the upper one
    // the value is beyond the Real64 range anyway.
    Int64 magnitude = last_digit_power + syntax.leading_count + syntax.later_count;
    if (last_digit_power < -POWER_LIMIT &&
        last_digit_power + trailing_zeros(text, syntax) < -POWER_LIMIT)
        return zero;
    if (magnitude - 1 > REAL64_LARGEST_MAGNITUDE)
        return overflow;
    if (magnitude < REAL64_SMALLEST_MAGNITUDE)
        return zero;
    NearestReal64 converted{};
    LeadingDigits leading{syntax.leading, last_digit_power + syntax.later_count,
                          syntax.later_nonzero};
    bool decided = estimate && leading_digits_to_binary(leading, converted);
    if (!decided)
        converted = convert_all_digits(text, syntax, adjustment);
    if (converted.overflowed)
        return overflow;
    return RealText{signed_real(converted.bits, syntax.negative), false, fully_used};
}

}  // namespace

WideIntegerText parse_wide_integer_text(const char* text, int length, UInt64 largest_positive,
                                        UInt64 largest_negative)
{
    int end = length_before_zero_byte(text, length);
    int i = 0;
    bool negative = false;
    if (end > 0 && is_sign(text[0])) {
        negative = text[0] == '-';
        i = 1;
    }
    MagnitudeLimit limit{negative ? largest_negative : largest_positive};
    UInt64 magnitude = 0;
    bool digits_seen = false;
    for (; i < end; ++i) {
        if (text[i] == '#')
            return parse_radix_digits(text, i + 1, end, digits_seen ? magnitude : 16, negative, limit);
        if (!is_decimal_digit(text[i]))
            return WideIntegerText{0, false, INTEGER_BAD_CHARACTER};
        if (!add_digit(magnitude, 10, text[i] - '0', limit))
            return WideIntegerText{0, false, INTEGER_OVERFLOW};
        digits_seen = true;
    }
    return WideIntegerText{magnitude, negative && magnitude != 0, INTEGER_VALID};
}

IntegerText parse_integer_text(const char* text, int length)
{
    WideIntegerText wide = parse_wide_integer_text(text, length, INT32_LARGEST, INT32_LARGEST + 1);
    if (wide.status != INTEGER_VALID)
        return IntegerText{0, wide.status};
    Int64 value = static_cast<Int64>(wide.magnitude);
    return IntegerText{static_cast<Int32>(wide.negative ? -value : value), INTEGER_VALID};
}

RadixText parse_radix_text(const char* text, int length, int digit_bits, int item_bits)
{
    int end = length_before_zero_byte(text, length);
    int radix = 1 << digit_bits;
    Uint64 value = 0;
    for (int i = 0; i < end; ++i) {
        int worth = digit_worth(text[i]);
        if (worth >= radix)
            return RadixText{0, RADIX_BAD_DIGIT};
        // The bits already held must leave room for the digit's.
        if (value >> (item_bits - digit_bits) != 0)
            return RadixText{0, RADIX_TOO_MANY_BITS};
        value = value << digit_bits | static_cast<Uint64>(worth);
    }
    return RadixText{value, RADIX_VALID};
}

RealText parse_real_text(const char* text, int length, int d, int k)
{
    return parse_real(text, length, d, k, true);
}

RealText parse_real_text_exact_path(const char* text, int length, int d, int k)
{
    return parse_real(text, length, d, k, false);
}

// Outside the range the processor's conversion serves (subnormal results,
// values beyond the largest, infinities and NaNs) the integer steps decide
// without raising anything.
Real32 round_to_real32_in_integers(Real64 value)
{
    constexpr Uint32 REAL32_SIGN_BIT = 0x80000000U;
    constexpr Uint32 REAL32_LARGEST_BITS = 0x7F7FFFFFU;
    constexpr int REAL32_LOWEST_BIT = -149;
    Uint64 bits = std::bit_cast<Uint64>(value);
    Uint32 sign = (bits & REAL64_SIGN_BIT) != 0 ? REAL32_SIGN_BIT : 0;
    int biased_exponent = static_cast<int>(bits >> 52 & 0x7FF);
    if (biased_exponent == 0x7FF)
        return std::bit_cast<Real32>(sign | REAL32_LARGEST_BITS);
    if (biased_exponent == 0)  // zero, or a Real64 subnormal: far below any Real32
        return std::bit_cast<Real32>(sign);
    Uint64 mantissa = (bits & 0xFFFFFFFFFFFFFULL) | 1ULL << 52;
    int leading_exponent = biased_exponent - 1023;
    int lowest = leading_exponent - 23;
    if (lowest < REAL32_LOWEST_BIT)
        lowest = REAL32_LOWEST_BIT;
    int drop = lowest - (leading_exponent - 52);  // 29 or more
    if (drop > 53)  // under half the smallest subnormal
        return std::bit_cast<Real32>(sign);
    Uint64 kept = mantissa >> drop;
    Uint64 rest = mantissa - (kept << drop);
    Uint64 half = 1ULL << (drop - 1);
    if (rest > half || (rest == half && (kept & 1) != 0))
        ++kept;
    Uint64 result = (static_cast<Uint64>(lowest - REAL32_LOWEST_BIT) << 23) + kept;
    if (result > REAL32_LARGEST_BITS)
        result = REAL32_LARGEST_BITS;
    return std::bit_cast<Real32>(sign | static_cast<Uint32>(result));
}
