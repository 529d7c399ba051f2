// The table behind the estimate from the leading digits, held against
// exact powers of five.
#include "decimal_to_binary.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// A nonnegative integer in base 2^32, low limb first: enough to hold 5^342
// times 2^128.
class Big {
public:
    explicit Big(std::uint64_t value) : limbs{static_cast<std::uint32_t>(value),
                                              static_cast<std::uint32_t>(value >> 32)}
    {
        trim();
    }

    static Big of(const PowerSignificand& p)
    {
        Big n(p.low);
        n.limbs.resize(4);
        n.limbs[2] = static_cast<std::uint32_t>(p.high);
        n.limbs[3] = static_cast<std::uint32_t>(p.high >> 32);
        n.trim();
        return n;
    }

    void multiply(std::uint32_t factor)
    {
        std::uint64_t carry = 0;
        for (std::uint32_t& limb : limbs) {
            std::uint64_t product = std::uint64_t{limb} * factor + carry;
            limb = static_cast<std::uint32_t>(product);
            carry = product >> 32;
        }
        if (carry != 0)
            limbs.push_back(static_cast<std::uint32_t>(carry));
    }

    Big times(const Big& other) const
    {
        std::vector<std::uint64_t> sum(limbs.size() + other.limbs.size() + 1, 0);
        for (size_t i = 0; i < limbs.size(); ++i) {
            std::uint64_t carry = 0;
            for (size_t j = 0; j < other.limbs.size(); ++j) {
                std::uint64_t cell = sum[i + j] + std::uint64_t{limbs[i]} * other.limbs[j] + carry;
                sum[i + j] = cell & 0xFFFFFFFFu;
                carry = cell >> 32;
            }
            sum[i + other.limbs.size()] += carry;
        }
        Big product(0);
        product.limbs.assign(sum.begin(), sum.end());
        product.trim();
        return product;
    }

    Big shifted_left(int bits) const
    {
        Big n = *this;
        for (int i = 0; i < bits; ++i)
            n.multiply(2);
        return n;
    }

    static Big power_of_two(int bits) { return Big(1).shifted_left(bits); }

    int bit_length() const
    {
        if (limbs.empty())
            return 0;
        return static_cast<int>(limbs.size() - 1) * 32 + std::bit_width(limbs.back());
    }

    friend bool operator<=(const Big& a, const Big& b) { return !(b < a); }
    friend bool operator<(const Big& a, const Big& b)
    {
        if (a.limbs.size() != b.limbs.size())
            return a.limbs.size() < b.limbs.size();
        for (size_t i = a.limbs.size(); i-- > 0;)
            if (a.limbs[i] != b.limbs[i])
                return a.limbs[i] < b.limbs[i];
        return false;
    }

private:
    void trim()
    {
        while (!limbs.empty() && limbs.back() == 0)
            limbs.pop_back();
    }

    std::vector<std::uint32_t> limbs;
};

PowerSignificand next_up(PowerSignificand p)
{
    return p.low == ~0ULL ? PowerSignificand{p.high + 1, 0} : PowerSignificand{p.high, p.low + 1};
}

// 10^q = 5^q * 2^q: the significand is 5^q (or 1/5^-q) brought to 128 bits
// and cut below the last bit, and the exponent floor(q * log2 10) follows
// from the bit length of 5^|q|.
TEST(PowersOfTen, EveryEntryIsTheTruncatedSignificand)
{
    Big five(1);
    for (int q = 0; q <= FAST_HIGHEST_POWER; ++q, five.multiply(5)) {
        SCOPED_TRACE(q);
        PowerSignificand p = power_of_ten_significand(q);
        int length = five.bit_length();
        EXPECT_EQ(power_of_ten_binary_exponent(q), q + length - 1);
        if (length <= 128) {
            EXPECT_FALSE(Big::of(p) < five.shifted_left(128 - length));
            EXPECT_FALSE(five.shifted_left(128 - length) < Big::of(p));
            continue;
        }
        EXPECT_TRUE(Big::of(p).shifted_left(length - 128) <= five);
        EXPECT_TRUE(five < Big::of(next_up(p)).shifted_left(length - 128));
    }
    five = Big(5);
    for (int q = -1; q >= FAST_LOWEST_POWER; --q, five.multiply(5)) {
        SCOPED_TRACE(q);
        PowerSignificand p = power_of_ten_significand(q);
        int length = five.bit_length();
        EXPECT_EQ(power_of_ten_binary_exponent(q), q - length);
        Big scaled_one = Big::power_of_two(length + 127);
        EXPECT_TRUE(Big::of(p).times(five) <= scaled_one);
        EXPECT_TRUE(scaled_one < Big::of(next_up(p)).times(five));
        EXPECT_GE(p.high, 1ULL << 63);
    }
}

}  // namespace
