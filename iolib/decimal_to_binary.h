// A decimal value, significant digits times a power of ten, to the nearest
// Real64 (ties to even): the way back from decimal_digits. Pure functions in
// integer arithmetic wherever a value near the edge of the range could trap.
#pragma once

#include <bit>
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
struct NearestReal64 {
    std::uint64_t bits;
    bool overflowed;
};

NearestReal64 decimal_to_binary(const DecimalValue& decimal);

inline constexpr double EXACT_POWERS_OF_TEN[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                 1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                                 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr int LARGEST_EXACT_POWER = 22;
constexpr std::uint64_t LARGEST_EXACT_INTEGER = 1ULL << 53;

// value * 10^power when both are exact as Real64 operands: then one
// correctly rounded operation gives the nearest value, and with a result
// within 1e-22..1e38 it cannot trap. Inline, as the short texts of typed
// fields all come this way. Returns false when the operands are not exact.
inline bool short_decimal_to_binary(std::uint64_t value, std::int64_t power, std::uint64_t& bits)
{
    if (value > LARGEST_EXACT_INTEGER || power < -LARGEST_EXACT_POWER ||
        power > LARGEST_EXACT_POWER)
        return false;
    double real = static_cast<double>(value);
    real = power >= 0 ? real * EXACT_POWERS_OF_TEN[power] : real / EXACT_POWERS_OF_TEN[-power];
    bits = std::bit_cast<std::uint64_t>(real);
    return true;
}

// At most 19 leading significant digits as one nonzero integer: the value
// is value * 10^power, or lies strictly between that and (value + 1) *
// 10^power when nonzero digits beyond them were cut (truncated). Decides
// the nearest Real64 from one 128-bit product, and returns false when the
// cut digits or the product's own error could still move the result; the
// caller then converts all the digits with decimal_to_binary.
struct LeadingDigits {
    std::uint64_t value;
    std::int64_t power;
    bool truncated;
};
bool leading_digits_to_binary(const LeadingDigits& leading, NearestReal64& result);

// The same with up to 38 leading digits, for the texts whose first 19 the
// estimate above cannot decide: value is high * 10^low_digits + low, with
// low below 10^low_digits and low_digits at most 19. The digits cut after
// them are far enough down that the product almost always decides.
struct LongLeadingDigits {
    std::uint64_t high;
    std::uint64_t low;
    int low_digits;
    std::int64_t power;
    bool truncated;
};
bool long_leading_digits_to_binary(const LongLeadingDigits& leading, NearestReal64& result);

// The table behind that product: the 128 leading bits of 10^power,
// truncated, and the power of two that goes with them, 10^power being
// significand * 2^(floor(power * log2 10) - 127). Exposed so that the
// tests can hold it against exact powers.
constexpr int FAST_LOWEST_POWER = -342;  // 10^19 * 10^-343 is below half the smallest subnormal
constexpr int FAST_HIGHEST_POWER = 308;  // 10^309 overflows
struct PowerSignificand {
    std::uint64_t high;
    std::uint64_t low;
};
PowerSignificand power_of_ten_significand(int power);
int power_of_ten_binary_exponent(int power);
