// A slow, plainly exact decimal expansion of a binary floating-point value,
// the oracle for real_to_digits. The value m * 2^e is written out in full:
// for e >= 0 as the integer m * 2^e, for e < 0 as the integer m * 5^-e
// with the decimal point -e places from its end. Nothing is estimated and
// nothing is cut before the 18th digit is known.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>

#include "decimal_digits.h"

namespace exact {

struct Digits {
    bool negative;
    int exponent;         // value = 0.digits * 10^exponent
    std::string digits;   // 1 to 17 digits, no trailing zero ("0" for zero)
    std::string special;  // "1#INF", "1#IND", "1#QNAN", or empty
};

// A nonnegative integer in base 10^9, low limb first. 5^1074 times a
// 53-bit significand has about 770 digits.
struct BigDecimal {
    static constexpr std::uint32_t BASE = 1000000000;
    static constexpr int CAPACITY = 100;
    std::uint32_t limb[CAPACITY];
    int count;

    explicit BigDecimal(std::uint64_t value) : limb{}, count(0)
    {
        do {
            limb[count++] = static_cast<std::uint32_t>(value % BASE);
            value /= BASE;
        } while (value != 0);
    }

    void multiply(std::uint32_t factor)  // factor below 2^32
    {
        std::uint64_t carry = 0;
        for (int i = 0; i < count; ++i) {
            std::uint64_t product = std::uint64_t{limb[i]} * factor + carry;
            limb[i] = static_cast<std::uint32_t>(product % BASE);
            carry = product / BASE;
        }
        while (carry != 0) {
            limb[count++] = static_cast<std::uint32_t>(carry % BASE);
            carry /= BASE;
        }
    }

    // The decimal digits, most significant first, no leading zero.
    std::string text() const
    {
        std::string result = std::to_string(limb[count - 1]);
        char group[10];
        for (int i = count - 2; i >= 0; --i) {
            std::uint32_t value = limb[i];
            for (int k = 8; k >= 0; --k) {
                group[k] = static_cast<char>('0' + value % 10);
                value /= 10;
            }
            result.append(group, 9);
        }
        return result;
    }
};

// The exact value of m * 2^e (m > 0) rounded half away from zero at the
// 17th significant digit.
inline Digits exact_digits(bool negative, std::uint64_t m, int e)
{
    BigDecimal number(m);
    int point_shift = 0;  // value = number * 10^point_shift
    if (e >= 0) {
        for (int left = e; left > 0; left -= 16)
            number.multiply(1u << (left < 16 ? left : 16));
    } else {
        for (int left = -e; left > 0; left -= 8) {
            std::uint32_t power = 1;
            for (int k = 0; k < (left < 8 ? left : 8); ++k)
                power *= 5;
            number.multiply(power);
        }
        point_shift = e;
    }
    std::string all = number.text();
    int exponent = static_cast<int>(all.size()) + point_shift;
    std::string kept = all.substr(0, 17);
    if (all.size() > 17 && all[17] >= '5') {
        int i = static_cast<int>(kept.size()) - 1;
        while (i >= 0 && kept[i] == '9')
            kept[i--] = '0';
        if (i >= 0) {
            ++kept[i];
        } else {
            kept.resize(1);  // all nines: the next power of ten
            kept[0] = '1';
            ++exponent;
        }
    }
    while (kept.size() > 1 && kept.back() == '0')
        kept.pop_back();
    return Digits{negative, exponent, kept, ""};
}

inline Digits reference_real32(float value)
{
    std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
    bool negative = (bits >> 31) != 0;
    int biased = static_cast<int>((bits >> 23) & 0xFF);
    std::uint32_t fraction = bits & 0x7FFFFF;
    if (biased == 0xFF) {
        if (fraction == 0)
            return Digits{false, 0, "", "1#INF"};
        return Digits{false, 0, "", bits == 0xFFC00000u ? "1#IND" : "1#QNAN"};
    }
    if (biased == 0 && fraction == 0)
        return Digits{false, 0, "0", ""};
    if (biased == 0)
        return exact_digits(negative, fraction, -149);
    return exact_digits(negative, fraction + (1u << 23), biased - 150);
}

inline Digits reference_real64(double value)
{
    std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
    bool negative = (bits >> 63) != 0;
    int biased = static_cast<int>((bits >> 52) & 0x7FF);
    std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
    if (biased == 0x7FF) {
        if (fraction == 0)
            return Digits{false, 0, "", "1#INF"};
        return Digits{false, 0, "", bits == 0xFFF8000000000000ull ? "1#IND" : "1#QNAN"};
    }
    if (biased == 0 && fraction == 0)
        return Digits{false, 0, "0", ""};
    if (biased == 0)
        return exact_digits(negative, fraction, -1074);
    return exact_digits(negative, fraction + (std::uint64_t{1} << 52), biased - 1075);
}

// The whole result of real_to_digits against the reference, including
// that digit_count and the terminator agree.
inline bool same(const DecimalDigits& got, const exact::Digits& want)
{
    if (want.special.empty() != (got.special == nullptr))
        return false;
    if (!want.special.empty())
        return want.special == got.special;
    return got.negative == want.negative && got.exponent == want.exponent &&
           got.digit_count == static_cast<int>(want.digits.size()) &&
           std::strlen(got.digits) == want.digits.size() && want.digits == got.digits;
}

}  // namespace exact
