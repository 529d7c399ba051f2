#include "decimal_to_binary.h"

#include <bit>

// The value is converted with integer arithmetic; the one floating-point
// step (the short exact case) works on operands that cannot overflow or
// divide by zero, so a value near the edge of the range never traps.

namespace {

using Uint32 = std::uint32_t;
using Uint64 = std::uint64_t;
using Int64 = std::int64_t;
__extension__ typedef unsigned __int128 Uint128;

constexpr int SHORT_MANTISSA_DIGITS = 19;  // 10^19 - 1 fits 64 bits

constexpr Uint64 REAL64_INFINITY_BITS = 0x7FF0000000000000ULL;
constexpr int REAL64_MANTISSA_BITS = 53;
constexpr int REAL64_LOWEST_BIT = -1074;  // weight of the last subnormal bit
constexpr int REAL64_HIGHEST_EXPONENT = 1023;

// Up to 801 digits scaled down by 10^1125 (the smallest power that still
// reaches the subnormal range) and shifted left by 66 bits for the quotient
// fit in 3804 bits.
constexpr int BIG_LIMBS = 128;

struct BigInteger {
    Uint32 limbs[BIG_LIMBS];  // least significant first
    int size;                 // limbs in use; no leading zero limb
};

void multiply_add(BigInteger& n, Uint32 factor, Uint32 addend)
{
    Uint64 carry = addend;
    for (int i = 0; i < n.size; ++i) {
        Uint64 product = static_cast<Uint64>(n.limbs[i]) * factor + carry;
        n.limbs[i] = static_cast<Uint32>(product);
        carry = product >> 32;
    }
    if (carry != 0 && n.size < BIG_LIMBS)
        n.limbs[n.size++] = static_cast<Uint32>(carry);
}

constexpr Uint32 POWERS_OF_TEN_32[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000,
                                      100000000, 1000000000};

void multiply_by_power_of_ten(BigInteger& n, Int64 power)
{
    for (; power >= 9; power -= 9)
        multiply_add(n, POWERS_OF_TEN_32[9], 0);
    if (power > 0)
        multiply_add(n, POWERS_OF_TEN_32[power], 0);
}

BigInteger big_from_digits(const DecimalValue& decimal)
{
    BigInteger n{};
    for (int i = 0; i < decimal.digit_count;) {
        Uint32 chunk = 0;
        int chunk_digits = 0;
        for (; chunk_digits < 9 && i < decimal.digit_count; ++chunk_digits, ++i)
            chunk = chunk * 10 + decimal.digits[i];
        multiply_add(n, POWERS_OF_TEN_32[chunk_digits], chunk);
    }
    return n;
}

BigInteger big_one()
{
    BigInteger n{};
    n.limbs[0] = 1;
    n.size = 1;
    return n;
}

int bit_length(const BigInteger& n)
{
    if (n.size == 0)
        return 0;
    return (n.size - 1) * 32 + std::bit_width(n.limbs[n.size - 1]);
}

void shift_left(BigInteger& n, int bits)
{
    int limb_shift = bits / 32;
    int bit_shift = bits % 32;
    int new_size = n.size + limb_shift + 1;
    if (new_size > BIG_LIMBS)
        new_size = BIG_LIMBS;  // cannot happen within the bounds checked before
    for (int i = new_size - 1; i >= 0; --i) {
        int source = i - limb_shift;
        Uint64 high = source >= 0 && source < n.size ? n.limbs[source] : 0;
        Uint64 low = source - 1 >= 0 && source - 1 < n.size ? n.limbs[source - 1] : 0;
        Uint64 combined = (high << 32 | low) << bit_shift;
        n.limbs[i] = static_cast<Uint32>(combined >> 32);
    }
    n.size = new_size;
    while (n.size > 0 && n.limbs[n.size - 1] == 0)
        --n.size;
}

void shift_right_one(BigInteger& n)
{
    for (int i = 0; i < n.size; ++i) {
        Uint32 next = i + 1 < n.size ? n.limbs[i + 1] : 0;
        n.limbs[i] = n.limbs[i] >> 1 | next << 31;
    }
    while (n.size > 0 && n.limbs[n.size - 1] == 0)
        --n.size;
}

int compare(const BigInteger& a, const BigInteger& b)
{
    if (a.size != b.size)
        return a.size < b.size ? -1 : 1;
    for (int i = a.size - 1; i >= 0; --i)
        if (a.limbs[i] != b.limbs[i])
            return a.limbs[i] < b.limbs[i] ? -1 : 1;
    return 0;
}

// a -= b, with a >= b.
void subtract(BigInteger& a, const BigInteger& b)
{
    Uint64 borrow = 0;
    for (int i = 0; i < a.size; ++i) {
        Uint64 subtrahend = (i < b.size ? b.limbs[i] : 0) + borrow;
        Uint64 limb = a.limbs[i];
        borrow = limb < subtrahend ? 1 : 0;
        a.limbs[i] = static_cast<Uint32>(limb - subtrahend);
    }
    while (a.size > 0 && a.limbs[a.size - 1] == 0)
        --a.size;
}

// Rounds quotient * 2^-shift (plus a nonzero remainder below its last bit
// when inexact) to a Real64 magnitude, subnormals included.
BinaryValue round_binary(Uint128 quotient, int shift, bool inexact)
{
    int length = 0;
    for (Uint128 q = quotient; q != 0; q >>= 1)
        ++length;
    int leading_exponent = length - 1 - shift;
    if (leading_exponent > REAL64_HIGHEST_EXPONENT)
        return BinaryValue{0, true};
    int lowest = leading_exponent - (REAL64_MANTISSA_BITS - 1);
    if (lowest < REAL64_LOWEST_BIT)
        lowest = REAL64_LOWEST_BIT;
    int drop = lowest + shift;  // at least 12 bits: the quotient has 65 or more
    if (drop > length)
        return BinaryValue{0, false};  // below half the smallest subnormal
    Uint128 kept = quotient >> drop;
    Uint128 rest = quotient - (kept << drop);
    Uint128 half = static_cast<Uint128>(1) << (drop - 1);
    if (rest > half || (rest == half && (inexact || (kept & 1) != 0)))
        ++kept;
    // The hidden bit of kept lands in the exponent field, so a carry out of
    // the mantissa or out of the subnormal range moves the exponent by one.
    Uint64 bits = (static_cast<Uint64>(lowest - REAL64_LOWEST_BIT) << 52) + static_cast<Uint64>(kept);
    if (bits >= REAL64_INFINITY_BITS)
        return BinaryValue{0, true};
    return BinaryValue{bits, false};
}

// digits * 10^power by one long division that yields 65 or 66 bits.
BinaryValue convert_exactly(const DecimalValue& decimal, Int64 power)
{
    BigInteger numerator = big_from_digits(decimal);
    BigInteger denominator = big_one();
    if (power >= 0)
        multiply_by_power_of_ten(numerator, power);
    else
        multiply_by_power_of_ten(denominator, -power);
    int shift = 65 - bit_length(numerator) + bit_length(denominator);
    if (shift >= 0)
        shift_left(numerator, shift);
    else
        shift_left(denominator, -shift);
    shift_left(denominator, 65);
    Uint128 quotient = 0;
    for (int bit = 65; bit >= 0; --bit) {
        quotient <<= 1;
        if (compare(numerator, denominator) >= 0) {
            subtract(numerator, denominator);
            quotient |= 1;
        }
        shift_right_one(denominator);
    }
    return round_binary(quotient, shift, numerator.size != 0);
}

constexpr double EXACT_POWERS_OF_TEN[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                          1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                          1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr int LARGEST_EXACT_POWER = 22;
constexpr Uint64 LARGEST_EXACT_INTEGER = 1ULL << 53;

// integer * 10^power when both are small enough to be exact as Real64
// operands: then one correctly rounded operation gives the nearest value,
// and with a result within 1e-22..1e38 it cannot trap.
bool convert_short(Uint64 integer, Int64 power, Uint64& bits)
{
    if (integer > LARGEST_EXACT_INTEGER || power < -LARGEST_EXACT_POWER ||
        power > LARGEST_EXACT_POWER)
        return false;
    double value = static_cast<double>(integer);
    value = power >= 0 ? value * EXACT_POWERS_OF_TEN[power] : value / EXACT_POWERS_OF_TEN[-power];
    bits = std::bit_cast<Uint64>(value);
    return true;
}

}  // namespace

BinaryValue decimal_to_binary(const DecimalValue& decimal)
{
    Int64 power = decimal.power;
    // digits * 10^power lies in [10^(count+power-1), 10^(count+power)).
    Int64 magnitude = decimal.digit_count + power;
    if (magnitude - 1 > 308)
        return BinaryValue{0, true};   // at least 1e309
    if (magnitude < -323)
        return BinaryValue{0, false};  // below 1e-324, under half the smallest subnormal
    if (decimal.digit_count <= SHORT_MANTISSA_DIGITS) {
        Uint64 integer = 0;
        for (int i = 0; i < decimal.digit_count; ++i)
            integer = integer * 10 + decimal.digits[i];
        Uint64 bits = 0;
        if (convert_short(integer, power, bits))
            return BinaryValue{bits, false};
    }
    return convert_exactly(decimal, power);
}


bool leading_digits_to_binary(const LeadingDigits& leading, BinaryValue& result)
{
    if (leading.truncated)
        return false;
    result.overflowed = false;
    return convert_short(leading.value, leading.power, result.bits);
}
