#include "decimal_digits.h"

#include <bit>
#include <cstdint>
#include <cstring>

// All of this is integer arithmetic: a value is taken apart from its bit
// pattern, so no floating-point operation can raise a trap here.

namespace {

using std::uint32_t;
using std::uint64_t;
__extension__ typedef unsigned __int128 Uint128;

// A finite nonzero value as significand times a power of two.
struct BinaryValue {
    uint64_t significand;  // nonzero
    int exponent;          // value = significand * 2^exponent
};

// Every finite nonzero value is scaled to an integer of 18 or 19 digits,
// which holds the 17 digits kept and the digit that rounds them.
constexpr uint64_t TEN_17 = 100000000000000000ULL;
constexpr uint64_t TEN_18 = 1000000000000000000ULL;
constexpr int SCALED_DIGITS = SIGNIFICANT_DIGITS + 1;

// 5^27 is the largest power of five below 2^63.
constexpr int FIVE_POWER_STEP = 27;

// 5^n for n up to 63 as a 192-bit number, low limb first: the largest
// scale a Real32 needs is 10^62 (its smallest subnormal is 1.4E-45).
constexpr int REAL32_MAX_SCALE = 63;
struct Limbs3 {
    uint64_t limb[3];
};

constexpr Limbs3 five_power_limbs(int n)
{
    Limbs3 power{{1, 0, 0}};
    for (int i = 0; i < n; ++i) {
        uint64_t carry = 0;
        for (uint64_t& limb : power.limb) {
            Uint128 product = static_cast<Uint128>(limb) * 5 + carry;
            limb = static_cast<uint64_t>(product);
            carry = static_cast<uint64_t>(product >> 64);
        }
    }
    return power;
}

struct FivePowerTable {
    Limbs3 power[REAL32_MAX_SCALE + 1];
};

constexpr FivePowerTable make_five_power_table()
{
    FivePowerTable table{};
    for (int n = 0; n <= REAL32_MAX_SCALE; ++n)
        table.power[n] = five_power_limbs(n);
    return table;
}

constexpr FivePowerTable FIVE_POWERS = make_five_power_table();

// 5^n for n up to FIVE_POWER_STEP, looked up: the scale of every value
// takes one.
uint64_t five_power(int n)
{
    return FIVE_POWERS.power[n].limb[0];
}

// floor(b * log10(2)) by a fixed-point multiple of log10(2); exact for
// |b| <= 1650, which covers every binary exponent of a Real64.
int floor_log10_of_power_of_two(int b)
{
    return (b * 78913) >> 18;
}

// The lowest decimal exponent that the value may have: E - 1 or E.
int estimated_exponent(const BinaryValue& value)
{
    int top_bit = std::bit_width(value.significand) - 1 + value.exponent;
    return floor_log10_of_power_of_two(top_bit) + 1;
}

// floor(value * 10^scale) for a Real32, known to be below 10^19.
uint64_t scaled_real32(const BinaryValue& value, int scale)
{
    if (scale < 0) {
        // Only large values: here the exponent exceeds -scale, so the
        // value times 2^scale is an integer below 2^128.
        uint64_t divisor = five_power(-scale);
        Uint128 numerator = static_cast<Uint128>(value.significand) << (value.exponent + scale);
        return static_cast<uint64_t>(numerator / divisor);
    }
    int shift = value.exponent + scale;
    if (scale < FIVE_POWER_STEP) {
        Uint128 product = static_cast<Uint128>(value.significand) * five_power(scale);
        if (shift >= 0)
            return static_cast<uint64_t>(product << shift);
        return static_cast<uint64_t>(product >> -shift);
    }
    // Tiny values: 24 bits times up to 147 bits, then a right shift.
    const Limbs3& five = FIVE_POWERS.power[scale];
    Uint128 low = static_cast<Uint128>(value.significand) * five.limb[0];
    Uint128 middle = static_cast<Uint128>(value.significand) * five.limb[1] + (low >> 64);
    uint64_t high = value.significand * five.limb[2] + static_cast<uint64_t>(middle >> 64);
    uint64_t product[3] = {static_cast<uint64_t>(low), static_cast<uint64_t>(middle), high};
    if (shift >= 0)
        return product[0] << shift;
    int limb = -shift / 64;
    int bit = -shift % 64;
    uint64_t bits = product[limb] >> bit;
    if (bit != 0 && limb < 2)
        bits |= product[limb + 1] << (64 - bit);
    return bits;
}

// A Real64 needs scales from 10^-291 to 10^342; a plain multi-limb number
// of BIG_LIMBS limbs holds 2^1024 times a 53-bit significand and
// 5^342 times one.
constexpr int BIG_LIMBS = 18;

struct BigNumber {
    uint64_t limb[BIG_LIMBS];  // low limb first
    int count;                 // limbs in use
};

void multiply_big(BigNumber& number, uint64_t factor)
{
    uint64_t carry = 0;
    for (int i = 0; i < number.count; ++i) {
        Uint128 product = static_cast<Uint128>(number.limb[i]) * factor + carry;
        number.limb[i] = static_cast<uint64_t>(product);
        carry = static_cast<uint64_t>(product >> 64);
    }
    if (carry != 0 && number.count < BIG_LIMBS)
        number.limb[number.count++] = carry;
}

void divide_big(BigNumber& number, uint64_t divisor)
{
    uint64_t remainder = 0;
    for (int i = number.count - 1; i >= 0; --i) {
        Uint128 dividend = (static_cast<Uint128>(remainder) << 64) | number.limb[i];
        number.limb[i] = static_cast<uint64_t>(dividend / divisor);
        remainder = static_cast<uint64_t>(dividend % divisor);
    }
    while (number.count > 1 && number.limb[number.count - 1] == 0)
        --number.count;
}

BigNumber shifted_big(uint64_t significand, int shift)
{
    BigNumber number{};
    int limb_shift = shift / 64;
    int bit_shift = shift % 64;
    number.limb[limb_shift] = significand << bit_shift;
    if (bit_shift != 0)
        number.limb[limb_shift + 1] = significand >> (64 - bit_shift);
    number.count = limb_shift + 2;
    return number;
}

// The low 64 bits of the number shifted right.
uint64_t low_bits_after_shift(const BigNumber& number, int shift)
{
    int limb_shift = shift / 64;
    int bit_shift = shift % 64;
    if (limb_shift >= number.count)
        return 0;
    uint64_t bits = number.limb[limb_shift] >> bit_shift;
    if (bit_shift != 0 && limb_shift + 1 < number.count)
        bits |= number.limb[limb_shift + 1] << (64 - bit_shift);
    return bits;
}

// floor(value * 10^scale) for a Real64, known to be below 10^19.
uint64_t scaled_real64(const BinaryValue& value, int scale)
{
    if (scale < 0) {
        BigNumber number = shifted_big(value.significand, value.exponent + scale);
        int fives = -scale;
        for (; fives >= FIVE_POWER_STEP; fives -= FIVE_POWER_STEP)
            divide_big(number, five_power(FIVE_POWER_STEP));
        divide_big(number, five_power(fives));
        return number.limb[0];
    }
    BigNumber number{{value.significand}, 1};
    int fives = scale;
    for (; fives >= FIVE_POWER_STEP; fives -= FIVE_POWER_STEP)
        multiply_big(number, five_power(FIVE_POWER_STEP));
    multiply_big(number, five_power(fives));
    int shift = value.exponent + scale;
    if (shift >= 0)
        return number.limb[0] << shift;
    return low_bits_after_shift(number, -shift);
}

}  // namespace

const char DIGIT_PAIRS[201] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

const uint64_t DECIMAL_POWERS[20] = {1ULL, 10ULL, 100ULL, 1000ULL, 10000ULL, 100000ULL, 1000000ULL, 10000000ULL,
                                     100000000ULL, 1000000000ULL, 10000000000ULL, 100000000000ULL,
                                     1000000000000ULL, 10000000000000ULL, 100000000000000ULL,
                                     1000000000000000ULL, 10000000000000000ULL, 100000000000000000ULL,
                                     1000000000000000000ULL, 10000000000000000000ULL};

namespace {

// From floor(value * 10^(18 - E)) to the 17 digits rounded half away from
// zero.
DecimalSignificand rounded_significand(bool negative, int exponent, uint64_t scaled)
{
    // Selections, not branches: both outcomes are common in any data.
    bool estimate_low = scaled >= TEN_18;
    scaled = estimate_low ? scaled / 10 : scaled;
    exponent += estimate_low;
    uint64_t kept = scaled / 10 + (scaled % 10 >= 5);
    if (kept == TEN_17) {  // rounded up to the next power of ten
        kept /= 10;
        ++exponent;
    }
    return DecimalSignificand{negative, exponent, kept};
}

DecimalDigits zero_digits()
{
    return DecimalDigits{false, 0, 1, "0", nullptr};
}

DecimalDigits special_digits(const char* text)
{
    return DecimalDigits{false, 0, 0, "", text};
}

constexpr DecimalSignificand ZERO_SIGNIFICAND = {false, 0, 0};

}  // namespace

bool real_significand(Real32 value, DecimalSignificand& result)
{
    uint32_t bits = std::bit_cast<uint32_t>(value);
    uint32_t biased = (bits >> 23) & 0xFF;
    uint32_t fraction = bits & 0x7FFFFF;
    if (biased == 0xFF)
        return false;
    if (biased == 0 && fraction == 0) {
        result = ZERO_SIGNIFICAND;
        return true;
    }
    BinaryValue binary = biased == 0 ? BinaryValue{fraction, -149}
                                     : BinaryValue{fraction | 0x800000u, static_cast<int>(biased) - 150};
    int exponent = estimated_exponent(binary);
    result = rounded_significand((bits >> 31) != 0, exponent, scaled_real32(binary, SCALED_DIGITS - exponent));
    return true;
}

bool real64_significand(Real64 value, DecimalSignificand& result)
{
    constexpr uint64_t FRACTION_MASK = (uint64_t{1} << 52) - 1;
    uint64_t bits = std::bit_cast<uint64_t>(value);
    uint32_t biased = static_cast<uint32_t>((bits >> 52) & 0x7FF);
    uint64_t fraction = bits & FRACTION_MASK;
    if (biased == 0x7FF)
        return false;
    if (biased == 0 && fraction == 0) {
        result = ZERO_SIGNIFICAND;
        return true;
    }
    BinaryValue binary = biased == 0
                             ? BinaryValue{fraction, -1074}
                             : BinaryValue{fraction | (FRACTION_MASK + 1), static_cast<int>(biased) - 1075};
    int exponent = estimated_exponent(binary);
    result = rounded_significand((bits >> 63) != 0, exponent, scaled_real64(binary, SCALED_DIGITS - exponent));
    return true;
}

namespace {

// The digit string of a finite nonzero value, trailing zeros removed. It
// has one return of one object, so the string is written where the caller
// keeps it: a copy would read back in wide loads the bytes just written
// one at a time, and wait for them.
DecimalDigits significand_digits(const DecimalSignificand& value)
{
    DecimalDigits result{value.negative, value.exponent, SIGNIFICANT_DIGITS, {}, nullptr};
    // A nonzero significand has all 17 digits, the first nonzero.
    write_digits_before(value.significand, result.digits + SIGNIFICANT_DIGITS);
    while (result.digits[result.digit_count - 1] == '0')
        --result.digit_count;
    result.digits[result.digit_count] = '\0';
    return result;
}

}  // namespace

char* write_digits_before(uint64_t value, char* end)
{
    for (; value >= 100; value /= 100) {
        end -= 2;
        std::memcpy(end, DIGIT_PAIRS + 2 * (value % 100), 2);
    }
    if (value >= 10) {
        end -= 2;
        std::memcpy(end, DIGIT_PAIRS + 2 * value, 2);
    } else if (value != 0) {
        *--end = static_cast<char>('0' + value);
    }
    return end;
}

DecimalDigits real_to_digits(Real32 value)
{
    constexpr uint32_t DEFAULT_NAN = 0xFFC00000;
    DecimalSignificand significand;
    if (real_significand(value, significand))
        return significand.significand == 0 ? zero_digits() : significand_digits(significand);
    uint32_t bits = std::bit_cast<uint32_t>(value);
    if ((bits & 0x7FFFFF) == 0)
        return special_digits("1#INF");
    return special_digits(bits == DEFAULT_NAN ? "1#IND" : "1#QNAN");
}

DecimalDigits real64_to_digits(Real64 value)
{
    constexpr uint64_t DEFAULT_NAN = 0xFFF8000000000000ULL;
    DecimalSignificand significand;
    if (real64_significand(value, significand))
        return significand.significand == 0 ? zero_digits() : significand_digits(significand);
    uint64_t bits = std::bit_cast<uint64_t>(value);
    if ((bits & ((uint64_t{1} << 52) - 1)) == 0)
        return special_digits("1#INF");
    return special_digits(bits == DEFAULT_NAN ? "1#IND" : "1#QNAN");
}

namespace {

// The rounding when the last kept digit is 9 or no nonzero digit may stay.
bool round_through_carry(DecimalDigits& digits, int keep, bool up)
{
    if (!up) {
        bool nonzero_left = false;
        for (int i = 0; i < keep; ++i)
            nonzero_left = nonzero_left || digits.digits[i] != '0';
        if (!nonzero_left)
            digits.negative = false;
        return false;
    }
    for (int i = keep - 1; i >= 0; --i) {
        if (digits.digits[i] != '9') {
            ++digits.digits[i];
            return false;
        }
        digits.digits[i] = '0';
    }
    // All kept digits were 9 (or none was kept): 1 followed by keep zeros.
    digits.digits[0] = '1';
    for (int i = 1; i <= keep; ++i)
        digits.digits[i] = '0';
    digits.digit_count = keep + 1;
    digits.digits[keep + 1] = '\0';
    ++digits.exponent;
    return true;
}

}  // namespace

bool round_digits(DecimalDigits& digits, int keep)
{
    if (keep < 0) {  // even the first digit lies below the last place kept
        digits.digit_count = 0;
        digits.digits[0] = '\0';
        digits.negative = false;
        return false;
    }
    if (digits.digit_count <= keep)
        return false;
    bool up = digits.digits[keep] >= '5';
    digits.digit_count = keep;
    digits.digits[keep] = '\0';
    // Usually a nonzero digit stays and the last kept digit absorbs the
    // rounding; no branch then depends on the dropped digit.
    if (keep > 0 && digits.digits[0] != '0' && digits.digits[keep - 1] != '9') {
        digits.digits[keep - 1] = static_cast<char>(digits.digits[keep - 1] + up);
        return false;
    }
    return round_through_carry(digits, keep, up);
}

namespace {

// The digits need no store of their own: their count is known first, and
// they are written where the text has them. Inline in both editors below,
// whose fields are a few digits.
[[gnu::always_inline]] inline int integer_text(UInt64 magnitude, bool negative, int m, bool plus_sign, char* text)
{
    int digit_count = magnitude == 0 ? 0 : decimal_digit_count(magnitude);
    int length = 0;
    if (negative)
        text[length++] = '-';
    else if (plus_sign && (m > 0 || digit_count > 0))
        text[length++] = '+';
    int shown = digit_count > m ? digit_count : m;
    return static_cast<int>(write_digits_exactly(magnitude, shown, text + length) - text);
}

}  // namespace

int edit_integer_magnitude(UInt64 magnitude, bool negative, int m, bool plus_sign, char* text)
{
    return integer_text(magnitude, negative, m, plus_sign, text);
}

int edit_integer(Int32 value, int m, bool plus_sign, char* text)
{
    UInt64 magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    return integer_text(magnitude, value < 0, m, plus_sign, text);
}
