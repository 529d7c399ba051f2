// The table behind the estimate from the leading digits, held against
// exact powers of five, and the estimate from 38 digits held against the
// exact conversion near the halfway points.
#include "decimal_to_binary.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "exact_decimal.h"
#include "sanitized.h"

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

// A decimal text: its digits, the first nonzero, and the power of ten of
// the last.
struct DecimalText {
    std::string digits;
    int power;
};

// m * 2^e written out in full.
DecimalText exact_text(std::uint64_t m, int e)
{
    exact::BigDecimal number(m);
    for (int left = e; left > 0; left -= 16)
        number.multiply(1u << (left < 16 ? left : 16));
    for (int left = -e; left > 0; left -= 13) {
        std::uint32_t factor = 1;
        for (int i = 0; i < (left < 13 ? left : 13); ++i)
            factor *= 5;
        number.multiply(factor);
    }
    return DecimalText{number.text(), e >= 0 ? 0 : e};
}

// The first count digits, the rest cut: what the cut ones were worth is
// not in the value.
DecimalText cut(const DecimalText& text, int count)
{
    int length = static_cast<int>(text.digits.size());
    if (length <= count)
        return text;
    return DecimalText{text.digits.substr(0, static_cast<size_t>(count)), text.power + length - count};
}

// One unit more in the last digit.
DecimalText one_more(DecimalText text)
{
    int i = static_cast<int>(text.digits.size()) - 1;
    for (; i >= 0 && text.digits[static_cast<size_t>(i)] == '9'; --i)
        text.digits[static_cast<size_t>(i)] = '0';
    if (i < 0)
        text.digits.insert(0, 1, '1');
    else
        ++text.digits[static_cast<size_t>(i)];
    return text;
}

// The long estimate of a text against the exact conversion of all its
// digits: whenever the estimate decides, it decides alike. Returns whether
// it decided.
bool estimate_matches_exact(const DecimalText& text)
{
    SCOPED_TRACE(text.digits + "E" + std::to_string(text.power));
    int length = static_cast<int>(text.digits.size());
    EXPECT_LE(length, MAX_SIGNIFICANT_DIGITS);
    DecimalValue decimal{};
    for (int i = 0; i < length; ++i)
        decimal.digits[i] = static_cast<unsigned char>(text.digits[static_cast<size_t>(i)] - '0');
    decimal.digit_count = length;
    decimal.power = text.power;
    NearestReal64 exact = decimal_to_binary(decimal);
    LongLeadingDigits leading{0, 0, 0, text.power, false};
    for (int i = 0; i < length; ++i) {
        unsigned digit = decimal.digits[i];
        if (i < 19) {
            leading.high = leading.high * 10 + digit;
        } else if (i < 38) {
            leading.low = leading.low * 10 + digit;
            ++leading.low_digits;
        } else {
            leading.truncated = leading.truncated || digit != 0;
        }
    }
    leading.power += length - (length < 19 ? length : 19) - leading.low_digits;
    NearestReal64 estimated{};
    if (!long_leading_digits_to_binary(leading, estimated))
        return false;
    EXPECT_EQ(estimated.overflowed, exact.overflowed);
    if (!exact.overflowed) {
        EXPECT_EQ(estimated.bits, exact.bits);
    }
    return true;
}

// Texts of 20 to 60 digits just below, at and just above the halfway point
// above a Real64, and near the value itself, over the whole range: the
// subnormals, the largest values, where rounding up overflows.
TEST(LongLeadingDigits, DecideAsTheExactConversionNearHalfwayPoints)
{
    std::mt19937_64 random(20261226);
    std::vector<std::uint64_t> samples = {
        1,                        // the smallest subnormal
        0x000FFFFFFFFFFFFFULL,    // the largest subnormal
        0x0010000000000000ULL,    // the smallest normal
        0x3FF0000000000000ULL,    // 1
        0x7FEFFFFFFFFFFFFFULL,    // the largest: above its halfway point, overflow
        0x7FEFFFFFFFFFFFFEULL,
    };
    const int count = SANITIZED ? 1500 : 15000;
    for (int i = 0; i < count; ++i) {
        std::uint64_t biased = random() % 2047;
        samples.push_back(biased << 52 | (random() & 0xFFFFFFFFFFFFFULL));
    }
    for (std::uint64_t bits : samples) {
        SCOPED_TRACE(bits);
        std::uint64_t biased = bits >> 52;
        std::uint64_t m = bits & 0xFFFFFFFFFFFFFULL;
        int e = -1074;
        if (biased != 0) {
            m |= 1ULL << 52;
            e = static_cast<int>(biased) - 1075;
        }
        DecimalText halfway = exact_text(2 * m + 1, e - 1);
        DecimalText value = exact_text(m, e);
        for (int digits : {20 + static_cast<int>(random() % 41), 38, 39}) {
            DecimalText below = cut(halfway, digits);
            estimate_matches_exact(below);
            estimate_matches_exact(one_more(below));
            estimate_matches_exact(cut(value, digits));
        }
        if (halfway.digits.size() <= 60) {
            EXPECT_FALSE(estimate_matches_exact(halfway));  // a tie: the exact path's
        }
    }
}

// Random texts of 24 to 60 digits within the table's powers, tiny to
// beyond the largest: whatever the first 19 leave open, the 38 decide, but
// for one in many thousands.
TEST(LongLeadingDigits, DecideRandomLongTexts)
{
    std::mt19937_64 random(20261227);
    const int count = SANITIZED ? 20000 : 200000;
    int undecided = 0;
    for (int i = 0; i < count; ++i) {
        DecimalText text{std::string(1, static_cast<char>('1' + random() % 9)), static_cast<int>(random() % 580) - 320};
        int length = 24 + static_cast<int>(random() % 37);
        while (static_cast<int>(text.digits.size()) < length)
            text.digits += static_cast<char>('0' + random() % 10);
        if (!estimate_matches_exact(text))
            ++undecided;
    }
    EXPECT_LT(undecided, count / 1000);
}

}  // namespace
