#include "number_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

// ---------------------------------------------------------------------------
// Integer text

struct IntegerCase {
    std::string text;
    IntegerStatus status;
    Int32 value;
};

const IntegerCase integer_cases[] = {
    {"", INTEGER_VALID, 0},
    {"+", INTEGER_VALID, 0},
    {"-", INTEGER_VALID, 0},
    {"12345", INTEGER_VALID, 12345},
    {"-5", INTEGER_VALID, -5},
    {"+7", INTEGER_VALID, 7},
    {"2147483647", INTEGER_VALID, 2147483647},
    {"-2147483647", INTEGER_VALID, -2147483647},
    {"-2147483648", INTEGER_VALID, -2147483647 - 1},  // only this exact text
    {"-02147483648", INTEGER_VALID, -2147483647 - 1},
    {"2147483648", INTEGER_OVERFLOW, 0},
    {"99999999999", INTEGER_OVERFLOW, 0},
    {"99999999999#1", INTEGER_OVERFLOW, 0},  // the radix overflows before "#" is seen
    {"16#FF", INTEGER_VALID, 255},
    {"#FFFFF", INTEGER_VALID, 1048575},  // no radix: 16
    {"#ff", INTEGER_VALID, 255},
    {"-#10", INTEGER_VALID, -16},
    {"#", INTEGER_VALID, 0},
    {"2#101", INTEGER_VALID, 5},
    {"36#Zz", INTEGER_VALID, 35 * 36 + 35},
    {"#7FFFFFFF", INTEGER_VALID, 2147483647},
    {"#80000000", INTEGER_OVERFLOW, 0},
    {"-#80000000", INTEGER_VALID, -2147483647 - 1},  // the most negative, in any form
    {"1#1", INTEGER_BAD_RADIX, 0},
    {"37#1", INTEGER_BAD_RADIX, 0},
    {"0#1", INTEGER_BAD_RADIX, 0},
    {"16#F#", INTEGER_SECOND_HASH, 0},
    {"2#12", INTEGER_BAD_CHARACTER, 0},
    {"16#G", INTEGER_BAD_CHARACTER, 0},
    {"16#.", INTEGER_BAD_CHARACTER, 0},
    {"1.5", INTEGER_BAD_CHARACTER, 0},
    {"abc", INTEGER_BAD_CHARACTER, 0},
    {"1-2", INTEGER_BAD_CHARACTER, 0},
    {"--1", INTEGER_BAD_CHARACTER, 0},
    {"1 2", INTEGER_BAD_CHARACTER, 0},
    {std::string("12\0ab", 5), INTEGER_VALID, 12},  // a zero byte ends the number
    {std::string("\0" "9", 2), INTEGER_VALID, 0},
    {std::string("-2147483648\0x", 13), INTEGER_VALID, -2147483647 - 1},
    {std::string("16#F\0#", 6), INTEGER_VALID, 15},
};

TEST(ParseIntegerText, StatusAndValue)
{
    for (const IntegerCase& c : integer_cases) {
        SCOPED_TRACE(c.text);
        IntegerText parsed = parse_integer_text(c.text.data(), static_cast<int>(c.text.size()));
        EXPECT_EQ(parsed.status, c.status);
        if (c.status == INTEGER_VALID) {
            EXPECT_EQ(parsed.value, c.value);
        }
    }
}

TEST(ParseIntegerText, ReadsOnlyItsLength)
{
    const char text[] = "123456";
    EXPECT_EQ(parse_integer_text(text, 3).value, 123);
    EXPECT_EQ(parse_integer_text(text, -4).value, 0);
}

// ---------------------------------------------------------------------------
// Real text

std::uint64_t bits_of(double value)
{
    return std::bit_cast<std::uint64_t>(value);
}

RealText parse(const std::string& text, int d = 0, int k = 0)
{
    return parse_real_text(text.data(), static_cast<int>(text.size()), d, k);
}

struct RealCase {
    std::string text;
    int d;
    int k;
    double value;
    bool overflowed;
    bool fully_used;
};

const double negative_zero = std::bit_cast<double>(0x8000000000000000ULL);
const double smallest_subnormal = std::bit_cast<double>(1ULL);
const double largest_real64 = std::bit_cast<double>(0x7FEFFFFFFFFFFFFFULL);

const RealCase real_cases[] = {
    {"", 3, 0, 0.0, false, true},
    {"1.5", 3, 0, 1.5, false, true},
    {"1500", 3, 0, 1.5, false, true},  // no point: three implied decimals
    {"1", 3, 0, 0.001, false, true},
    {"0.5", 3, 0, 0.5, false, true},
    {"12.", 3, 0, 12.0, false, true},
    {"-0", 3, 0, negative_zero, false, true},
    {"-0.0E7", 0, 0, negative_zero, false, true},
    {"1.5+2", 3, 0, 150.0, false, true},
    {"1.5-2", 3, 0, 0.015, false, true},
    {"1.5d1", 3, 0, 15.0, false, true},
    {"1.5D+1", 3, 0, 15.0, false, true},
    {"1.5e-1", 3, 0, 0.15, false, true},
    {"1e2", 3, 0, 0.1, false, true},  // implied decimals apply to the mantissa
    {"12.E1", 3, 0, 120.0, false, true},
    {"1.5E", 3, 0, 1.5, false, false},  // a letter without exponent digits is not part of it
    {"1.5E+", 3, 0, 1.5, false, false},
    {"1.5+", 3, 0, 1.5, false, false},
    {"1.2.3", 3, 0, 1.2, false, false},
    {"abc", 3, 0, 0.0, false, false},
    {"+", 0, 0, 0.0, false, false},
    {".5", 0, 0, 0.0, false, false},  // the scanner supplies the leading "0"
    {std::string("1\0", 2), 0, 0, 1.0, false, false},
    {"1.E38", 3, 0, 1e38, false, true},
    {"9E9999", 3, 0, 0.0, true, true},
    {"1E-50", 3, 0, 1e-53, false, true},
    {"-1E-400", 0, 0, negative_zero, false, true},
    // Scale factor only without exponent digits; a written point overrides d.
    {"1.5", 3, 2, 0.015, false, true},
    {"1.5E0", 3, 2, 1.5, false, true},
    {"15", 1, -2, 150.0, false, true},
    // Power of ten beyond 5200 either way, after trailing zeros are dropped.
    {"1E5201", 0, 0, 0.0, true, true},
    {"100E5199", 0, 0, 0.0, true, true},
    {"-1E-5201", 0, 0, negative_zero, false, true},
    {"0E99999", 0, 0, 0.0, false, true},  // no nonzero digit: zero, whatever the power
    {"99999999999E99999999999999999999", 0, 0, 0.0, true, true},
    {"1E-99999999999999999999", 0, 0, 0.0, false, true},
    {"1", 2147483647, 0, 0.0, false, true},
    {"1", 0, -2147483647 - 1, 0.0, true, true},
    {"1", -2147483647 - 1, 0, 0.0, true, true},
    {"1", -2147483647 - 1, 2147483647, 10.0, false, true},
    // The edges of the Real64 range.
    {"4.9406564584124654E-324", 0, 0, smallest_subnormal, false, true},
    {"2.4703282292062328E-324", 0, 0, smallest_subnormal, false, true},
    {"2.4703282292062327E-324", 0, 0, 0.0, false, true},
    {"2.2250738585072014E-308", 0, 0, DBL_MIN, false, true},
    {"1.7976931348623157E308", 0, 0, largest_real64, false, true},
    {"1.7976931348623158E308", 0, 0, largest_real64, false, true},
    {"1.7976931348623159E308", 0, 0, 0.0, true, true},
    {"1E309", 0, 0, 0.0, true, true},
    // Exact cases that the short path handles, and just beyond it.
    {"9007199254740993", 0, 0, 9007199254740992.0, false, true},  // 2^53 + 1: tie to even
    {"9007199254740995", 0, 0, 9007199254740996.0, false, true},
    {"1E22", 0, 0, 1e22, false, true},
    {"1E23", 0, 0, 1e23, false, true},
    {"123456789012345678901234567890", 0, 0, 1.2345678901234568e29, false, true},
};

TEST(ParseRealText, GrammarValueAndUse)
{
    for (const RealCase& c : real_cases) {
        SCOPED_TRACE(c.text + " d=" + std::to_string(c.d) + " k=" + std::to_string(c.k));
        RealText parsed = parse(c.text, c.d, c.k);
        EXPECT_EQ(parsed.overflowed, c.overflowed);
        EXPECT_EQ(parsed.fully_used, c.fully_used);
        if (!c.overflowed) {
            EXPECT_EQ(bits_of(parsed.value), bits_of(c.value)) << parsed.value;
        }
    }
}

TEST(ParseRealText, PowerBelowLimitIsZeroEvenWhenTheDigitsAreMany)
{
    // 5001 digits times 10^-5300: about 1e-300 as a number, but the power of
    // ten is beyond the limit.
    std::string text = "1" + std::string(5000, '1') + "E-5300";
    RealText parsed = parse(text);
    EXPECT_TRUE(parsed.fully_used);
    EXPECT_EQ(bits_of(parsed.value), 0u);
    // The same digits with a power inside the limit convert normally.
    parsed = parse("1" + std::string(5000, '1') + "E-5100");
    EXPECT_EQ(parsed.value, 1.1111111111111111e-100);
}

// ---------------------------------------------------------------------------
// Exact decimal texts of binary values and of the halfway points between
// them: a slow twin built on plain decimal arithmetic.

class Decimal {
public:
    explicit Decimal(std::uint64_t value)
    {
        for (; value != 0; value /= BASE)
            limbs.push_back(static_cast<std::uint32_t>(value % BASE));
    }

    void multiply(std::uint32_t factor)
    {
        std::uint64_t carry = 0;
        for (std::uint32_t& limb : limbs) {
            std::uint64_t product = static_cast<std::uint64_t>(limb) * factor + carry;
            limb = static_cast<std::uint32_t>(product % BASE);
            carry = product / BASE;
        }
        if (carry != 0)
            limbs.push_back(static_cast<std::uint32_t>(carry));
    }

    std::string digits() const
    {
        if (limbs.empty())
            return "0";
        std::string text = std::to_string(limbs.back());
        for (size_t i = limbs.size() - 1; i-- > 0;) {
            std::string part = std::to_string(limbs[i]);
            text += std::string(9 - part.size(), '0') + part;
        }
        return text;
    }

private:
    static constexpr std::uint64_t BASE = 1000000000;
    std::vector<std::uint32_t> limbs;
};

// mantissa * 2^exponent as a digit string and a power of ten.
struct ExactText {
    std::string digits;
    int power;
    std::string text() const { return digits + "E" + std::to_string(power); }
};

ExactText exact_text(std::uint64_t mantissa, int exponent)
{
    Decimal value(mantissa);
    for (int i = 0; i < std::abs(exponent); ++i)
        value.multiply(exponent > 0 ? 2 : 5);
    return ExactText{value.digits(), exponent > 0 ? 0 : exponent};
}

// The digit string less one unit in its last place (no leading zero left).
std::string one_less(std::string digits)
{
    size_t i = digits.size();
    while (digits[--i] == '0')
        digits[i] = '9';
    --digits[i];
    if (digits.size() > 1 && digits[0] == '0')
        digits.erase(0, 1);
    return digits;
}

// The value just above a Real64 of these bits, as mantissa * 2^exponent.
struct Binary {
    std::uint64_t mantissa;
    int exponent;
};

Binary binary_of(std::uint64_t bits)
{
    int biased = static_cast<int>(bits >> 52);
    std::uint64_t fraction = bits & 0xFFFFFFFFFFFFFULL;
    if (biased == 0)
        return Binary{fraction, -1074};
    return Binary{fraction | 1ULL << 52, biased - 1075};
}

void check_halfway_above(std::uint64_t bits)
{
    SCOPED_TRACE(bits);
    Binary below = binary_of(bits);
    ExactText halfway = exact_text(2 * below.mantissa + 1, below.exponent - 1);
    bool next_overflows = bits + 1 >= 0x7FF0000000000000ULL;
    std::uint64_t even = (bits & 1) == 0 ? bits : bits + 1;

    RealText tie = parse(halfway.text());
    EXPECT_EQ(tie.overflowed, even == 0x7FF0000000000000ULL);
    if (!tie.overflowed) {
        EXPECT_EQ(bits_of(tie.value), even);
    }

    RealText above = parse(halfway.digits + "000001E" + std::to_string(halfway.power - 6));
    EXPECT_EQ(above.overflowed, next_overflows);
    if (!above.overflowed) {
        EXPECT_EQ(bits_of(above.value), bits + 1);
    }

    RealText under = parse(one_less(halfway.digits + "000000") + "E" +
                           std::to_string(halfway.power - 6));
    EXPECT_FALSE(under.overflowed);
    EXPECT_EQ(bits_of(under.value), bits);

    ExactText exact = exact_text(below.mantissa, below.exponent);
    EXPECT_EQ(bits_of(parse(exact.text()).value), bits);
}

TEST(ParseRealText, RoundsHalfwayPointsToEven)
{
    std::vector<std::uint64_t> samples = {
        0, 1, 2, 3,                        // below the smallest subnormal and up
        0x000FFFFFFFFFFFFFULL,             // largest subnormal
        0x0010000000000000ULL,             // smallest normal
        0x3FF0000000000000ULL,             // 1
        0x3FF0000000000001ULL,
        0x7FEFFFFFFFFFFFFEULL,
        0x7FEFFFFFFFFFFFFFULL,             // largest: its halfway point overflows
        0x47EFFFFFE0000000ULL,             // largest Real32
        REAL32_INPUT_LIMIT_BITS,
    };
    for (std::uint64_t biased = 1; biased < 0x7FF; biased += 23)
        samples.push_back(biased << 52);   // powers of two across the range
    std::mt19937_64 random(20240611);
    for (int i = 0; i < 150; ++i)
        samples.push_back(random() % 0x7FF0000000000000ULL);
    for (std::uint64_t bits : samples)
        check_halfway_above(bits);
}

TEST(ParseRealText, LongDigitStringsRoundAcrossATie)
{
    // 1 + 2^-53 exactly, the halfway point between 1 and the next Real64.
    const std::string halfway = "100000000000000011102230246251565404236316680908203125";
    std::string tie = halfway + std::string(500 - halfway.size(), '0');
    EXPECT_EQ(parse(tie.substr(0, 1) + "." + tie.substr(1)).value, 1.0);
    std::string above = tie.substr(0, 499) + "1";
    EXPECT_EQ(bits_of(parse(above.substr(0, 1) + "." + above.substr(1)).value),
              0x3FF0000000000001ULL);
    std::string below = "0." + std::string(100, '0') + one_less(tie);
    EXPECT_EQ(bits_of(parse(below + "E101").value), 0x3FF0000000000000ULL);
    // Far more digits than any halfway point holds.
    std::string many = halfway + std::string(3000, '0') + "1";
    EXPECT_EQ(bits_of(parse(many.substr(0, 1) + "." + many.substr(1)).value),
              0x3FF0000000000001ULL);
}

// Texts on a halfway point between two Real64 values, and just above and
// below it by a unit far past the 19 leading digits: the estimate from
// those digits must leave these to the exact path, or round them right.
struct HalfwayCase {
    std::uint64_t odd;  // the halfway point is odd * 2^exponent
    int exponent;
    std::uint64_t tie;  // the nearest Real64 of each text, or OVERFLOWS
    std::uint64_t above;
    std::uint64_t below;
};

constexpr std::uint64_t OVERFLOWS = ~0ULL;  // a NaN pattern, never a result

// Columns: the halfway point as odd * 2^exponent; the nearest Real64 of the
// text on it, of the texts just above it and of those just below it.
const HalfwayCase halfway_cases[] = {
    // 1 + 2^-53 and 1 + 3 * 2^-53: ties go to the even neighbour
    {0x20000000000001ULL, -53, 0x3FF0000000000000ULL, 0x3FF0000000000001ULL, 0x3FF0000000000000ULL},
    {0x20000000000003ULL, -53, 0x3FF0000000000002ULL, 0x3FF0000000000002ULL, 0x3FF0000000000001ULL},
    // 2^53 + 1 and 2^54 + 2: integers, the power of ten exact
    {0x20000000000001ULL, 0, 0x4340000000000000ULL, 0x4340000000000001ULL, 0x4340000000000000ULL},
    {0x20000000000001ULL, 1, 0x4350000000000000ULL, 0x4350000000000001ULL, 0x4350000000000000ULL},
    // 10^23, itself a halfway point
    {0x2A5A058FC295EDULL, 23, 0x44B52D02C7E14AF6ULL, 0x44B52D02C7E14AF7ULL, 0x44B52D02C7E14AF6ULL},
    // past the largest Real64: the tie and above overflow
    {0x3FFFFFFFFFFFFFULL, 970, OVERFLOWS, OVERFLOWS, 0x7FEFFFFFFFFFFFFFULL},
    // half the smallest subnormal, and between the largest subnormal and
    // the smallest normal
    {0x1ULL, -1075, 0x0ULL, 0x1ULL, 0x0ULL},
    {0x1FFFFFFFFFFFFFULL, -1075, 0x10000000000000ULL, 0x10000000000000ULL, 0xFFFFFFFFFFFFFULL},
};

void expect_nearest(const std::string& text, std::uint64_t bits)
{
    bool long_text = text.size() > 80;
    SCOPED_TRACE(long_text ? text.substr(0, 40) + "..." + text.substr(text.size() - 20) : text);
    RealText parsed = parse(text);
    EXPECT_TRUE(parsed.fully_used);
    EXPECT_EQ(parsed.overflowed, bits == OVERFLOWS);
    if (bits != OVERFLOWS) {
        EXPECT_EQ(bits_of(parsed.value), bits);
    }
}

TEST(ParseRealText, TextsOnAndNextToAHalfwayPoint)
{
    for (const HalfwayCase& c : halfway_cases) {
        ExactText halfway = exact_text(c.odd, c.exponent);
        SCOPED_TRACE(halfway.text().substr(0, 40));
        expect_nearest(halfway.text(), c.tie);
        // 900 digits reach beyond the 800 that the exact path keeps.
        for (int trailing : {30, 900}) {
            std::string zeros(static_cast<size_t>(trailing), '0');
            expect_nearest(halfway.digits + zeros + "1E" +
                               std::to_string(halfway.power - trailing - 1),
                           c.above);
            expect_nearest(one_less(halfway.digits + zeros) + "E" +
                               std::to_string(halfway.power - trailing),
                           c.below);
        }
    }
}

void expect_same_as_exact_path(const std::string& text)
{
    SCOPED_TRACE(text);
    RealText fast = parse(text);
    RealText exact = parse_real_text_exact_path(text.data(), static_cast<int>(text.size()), 0, 0);
    EXPECT_EQ(fast.overflowed, exact.overflowed);
    EXPECT_EQ(fast.fully_used, exact.fully_used);
    EXPECT_EQ(bits_of(fast.value), bits_of(exact.value));
}

// Random long texts across the whole range, subnormals and overflow
// included, some behind leading zeros that use up the first 19 digits.
TEST(ParseRealText, LeadingDigitsDecideAsTheExactPathDoes)
{
    std::mt19937_64 random(1913);
    for (int i = 0; i < 30000; ++i) {
        int digit_count = 17 + static_cast<int>(random() % 40);
        std::string text(random() % 3 == 0 ? random() % 30 : 0, '0');
        text += static_cast<char>('1' + random() % 9);
        for (int j = 1; j < digit_count; ++j)
            text += static_cast<char>('0' + random() % 10);
        if (random() % 2 == 0)
            text.insert(1 + random() % (text.size() - 1), ".");
        text += 'E';
        text += std::to_string(static_cast<int>(random() % 700) - 370);
        expect_same_as_exact_path(text);
        double expected = std::strtod(text.c_str(), nullptr);
        if (!std::isinf(expected)) {
            EXPECT_EQ(bits_of(parse(text).value), bits_of(expected)) << text;
        }
    }
}

// The closest calls: the leading digits of a halfway point, cut after 17 to
// 40 digits and moved by a unit in the last place kept, or left as they are.
TEST(ParseRealText, LeadingDigitsNearAHalfwayPointDecideAsTheExactPathDoes)
{
    std::mt19937_64 random(2087);
    for (int i = 0; i < 1500; ++i) {
        Binary below = binary_of(random() % 0x7FF0000000000000ULL);
        ExactText halfway = exact_text(2 * below.mantissa + 1, below.exponent - 1);
        size_t kept = 17 + random() % 24;
        if (kept >= halfway.digits.size())
            continue;
        std::string digits = halfway.digits.substr(0, kept);
        int power = halfway.power + static_cast<int>(halfway.digits.size() - kept);
        for (const std::string& moved : {digits, one_less(digits), one_less(digits) + "9"}) {
            int moved_power = power - static_cast<int>(moved.size() - kept);
            expect_same_as_exact_path(moved + "E" + std::to_string(moved_power));
        }
        // The 19 leading digits of the halfway point and then all nines: above
        // it, by less than a unit of the leading digits.
        std::string leading = halfway.digits.substr(0, 19) + std::string(16, '9');
        expect_same_as_exact_path(leading + "E" + std::to_string(halfway.power +
                                  static_cast<int>(halfway.digits.size()) -
                                  static_cast<int>(leading.size())));
        std::string up = digits;
        size_t last = up.size();
        while (last > 0 && up[last - 1] == '9')
            up[--last] = '0';
        if (last > 0) {
            ++up[last - 1];
            expect_same_as_exact_path(up + "E" + std::to_string(power));
        }
    }
}

// Digits are taken 8 at a time where 8 are at hand, in the leading digits
// and beyond them: every byte value at every position of a 40-digit text
// must end the number there (or, as a digit, take part in it) exactly as
// a byte-by-byte reading would.
TEST(ParseRealText, EveryByteEndsOrJoinsTheDigitsWhereverItStands)
{
    const std::string digits = "3141592653589793238462643383279502884197";
    const std::string grammar_bytes = ".EeDd+-";
    for (size_t position = 0; position < digits.size(); ++position) {
        for (int byte = 0; byte < 256; ++byte) {
            char c = static_cast<char>(byte);
            if (grammar_bytes.find(c) != std::string::npos)
                continue;
            std::string text = digits;
            text[position] = c;
            SCOPED_TRACE(std::to_string(position) + " " + std::to_string(byte));
            RealText parsed = parse(text);
            bool digit = byte >= '0' && byte <= '9';
            EXPECT_EQ(parsed.fully_used, digit);
            std::string number = digit ? text : text.substr(0, position);
            double expected = number.empty() ? 0.0 : std::strtod(number.c_str(), nullptr);
            EXPECT_EQ(bits_of(parsed.value), bits_of(expected));
        }
    }
}

// strtod is correctly rounded here, so it serves as a reference on the
// texts that both grammars read alike.
TEST(ParseRealText, AgreesWithTheStandardConversion)
{
    std::mt19937_64 random(7);
    for (int i = 0; i < 20000; ++i) {
        int digit_count = 1 + static_cast<int>(random() % 30);
        std::string text;
        for (int j = 0; j < digit_count; ++j)
            text += static_cast<char>('0' + random() % 10);
        if (random() % 2 == 0)
            text.insert(1 + random() % digit_count, ".");
        if (random() % 4 != 0)
            text += "E" + std::to_string(static_cast<int>(random() % 700) - 350);
        if (random() % 3 == 0)
            text = "-" + text;
        SCOPED_TRACE(text);
        double expected = std::strtod(text.c_str(), nullptr);
        RealText parsed = parse(text);
        EXPECT_TRUE(parsed.fully_used);
        EXPECT_EQ(parsed.overflowed, std::isinf(expected));
        if (!parsed.overflowed) {
            EXPECT_EQ(bits_of(parsed.value), bits_of(expected));
        }
    }
}

// ---------------------------------------------------------------------------
// Real32 store

TEST(RoundToReal32, MatchesTheHardwareConversionWithinRange)
{
    std::vector<double> samples = {0.0, negative_zero, 1.0, 1.234, FLT_MAX, -FLT_MAX,
                                   FLT_MIN, 0x1p-149, 0x1p-150, 0x1.8p-150, 0x1p-151,
                                   0x1.000001p0, 0x1.000003p0, 0x1.0000018p0, 1e-50};
    std::mt19937_64 random(11);
    for (int i = 0; i < 100000; ++i) {
        std::uint64_t bits = random();
        // Exponents from below the subnormal range to the top of the Real32 range.
        std::uint64_t biased = 1023 - 160 + random() % 288;
        samples.push_back(std::bit_cast<double>((bits & 0x800FFFFFFFFFFFFFULL) | biased << 52));
    }
    for (double value : samples) {
        SCOPED_TRACE(value);
        EXPECT_EQ(std::bit_cast<std::uint32_t>(round_to_real32(value)),
                  std::bit_cast<std::uint32_t>(static_cast<float>(value)));
    }
}

TEST(RoundToReal32, ClampsAboveTheLargestReal32)
{
    const double limit = std::bit_cast<double>(REAL32_INPUT_LIMIT_BITS);
    EXPECT_EQ(round_to_real32(limit), FLT_MAX);
    EXPECT_EQ(round_to_real32(-limit), -FLT_MAX);
    EXPECT_EQ(round_to_real32(1e300), FLT_MAX);
}

// ---------------------------------------------------------------------------
// Digits in place

// The byte loop the eight-byte steps stand for: the digits from i before
// end, at most largest_count of them in all, and whether a digit past
// them is not 0.
struct DigitRunCase {
    int stop;
    std::uint64_t value;
    int digit_count;
};

DigitRunCase gathered_byte_by_byte(const std::string& text, int i, int end, int largest_count, int digit_count)
{
    std::uint64_t value = 0;
    for (; i < end && digit_count < largest_count && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + static_cast<unsigned>(text[i] - '0');
        ++digit_count;
    }
    return DigitRunCase{i, value, digit_count};
}

// Every byte value at every place of the eight, behind digits and before
// any bytes: the count stops at the first byte that is not a digit, and
// the value of the digits before it is theirs, whatever follows.
TEST(DigitsInPlace, EveryByteStopsTheRunOrJoinsItWhereverItStands)
{
    std::mt19937_64 random(11);
    for (int place = 0; place < 8; ++place) {
        for (int byte = 0; byte < 256; ++byte) {
            std::string text(8, '0');
            for (int i = 0; i < 8; ++i)
                text[static_cast<size_t>(i)] = i < place ? static_cast<char>('0' + random() % 10)
                                                         : static_cast<char>(random() % 256);
            text[static_cast<size_t>(place)] = static_cast<char>(byte);
            SCOPED_TRACE(std::to_string(place) + " " + std::to_string(byte));
            std::uint64_t chunk = eight_bytes(text.data());
            DigitRunCase expected = gathered_byte_by_byte(text, 0, 8, 8, 0);
            EXPECT_EQ(leading_digit_count(chunk), expected.stop);
            if (expected.stop > 0) {
                EXPECT_EQ(leading_digits_value(chunk, expected.stop), expected.value);
            }
        }
    }
}

// Runs of every length from every start, cut by the end, the count allowed
// and the bytes that may be read, against the byte loop.
TEST(DigitsInPlace, RunsGatherAndPassAsTheByteLoopDoes)
{
    std::mt19937_64 random(12);
    for (int trial = 0; trial < 20000; ++trial) {
        int length = 1 + static_cast<int>(random() % 40);
        std::string text;
        for (int i = 0; i < length; ++i)
            text += random() % 6 == 0 ? ".E -"[random() % 4] : static_cast<char>('0' + random() % 10);
        if (random() % 3 == 0) {  // runs of zeros
            for (char& c : text) {
                if (c != '0' && random() % 2 == 0)
                    c = '0';
            }
        }
        int readable = 1 + static_cast<int>(random() % static_cast<unsigned>(length));
        int end = 1 + static_cast<int>(random() % static_cast<unsigned>(readable));
        int i = static_cast<int>(random() % static_cast<unsigned>(end));
        int before = static_cast<int>(random() % 20);
        int largest_count = before + static_cast<int>(random() % (20 - static_cast<unsigned>(before)));
        SCOPED_TRACE(text + " " + std::to_string(i) + " " + std::to_string(end) + " " +
                     std::to_string(readable) + " " + std::to_string(largest_count));
        DigitRunCase expected = gathered_byte_by_byte(text, i, end, largest_count, before);
        std::uint64_t value = 0;
        int digit_count = before;
        EXPECT_EQ(gather_digit_run(text.data(), i, end, readable, largest_count, value, digit_count), expected.stop);
        EXPECT_EQ(value, expected.value);
        EXPECT_EQ(digit_count, expected.digit_count);

        DigitRunCase passed = gathered_byte_by_byte(text, i, end, 1 << 30, 0);
        bool nonzero_expected = text.substr(static_cast<size_t>(i), static_cast<size_t>(passed.stop - i))
                                    .find_first_not_of('0') != std::string::npos;
        bool nonzero = false;
        EXPECT_EQ(pass_digit_run(text.data(), i, end, readable, nonzero), passed.stop);
        EXPECT_EQ(nonzero, nonzero_expected);
    }
}

// A mantissa with its point is what the run before the point and the run
// after it give, wherever the point, the end, the readable bytes and the
// count allowed cut it.
TEST(DigitsInPlace, MantissaGathersAsTheRunsBesideItsPointDo)
{
    std::mt19937_64 random(13);
    for (int trial = 0; trial < 200000; ++trial) {
        int length = 1 + static_cast<int>(random() % 48);
        std::string text;
        for (int i = 0; i < length; ++i)
            text += random() % 5 == 0 ? "..E -\n"[random() % 6] : static_cast<char>('0' + random() % 10);
        int readable = 1 + static_cast<int>(random() % static_cast<unsigned>(length));
        int end = 1 + static_cast<int>(random() % static_cast<unsigned>(readable));
        int i = static_cast<int>(random() % static_cast<unsigned>(end));
        int largest_count = random() % 2 == 0 ? 19 + static_cast<int>(random() % 2) : static_cast<int>(random() % 20);
        SCOPED_TRACE(text + " " + std::to_string(i) + " " + std::to_string(end) + " " +
                     std::to_string(readable) + " " + std::to_string(largest_count));
        std::uint64_t value = 0;
        int digit_count = 0;
        int stop = gather_digit_run(text.data(), i, end, readable, largest_count, value, digit_count);
        bool point = stop < end && text[static_cast<size_t>(stop)] == '.';
        int fraction_digits = 0;
        if (point) {
            int integer_digits = digit_count;
            stop = gather_digit_run(text.data(), stop + 1, end, readable, largest_count, value, digit_count);
            fraction_digits = digit_count - integer_digits;
        }
        MantissaRun run = gather_mantissa(text.data(), i, end, readable, largest_count);
        EXPECT_EQ(run.stop, stop);
        EXPECT_EQ(run.value, value);
        EXPECT_EQ(run.digit_count, digit_count);
        EXPECT_EQ(run.point, point);
        EXPECT_EQ(run.fraction_digits, fraction_digits);
    }
}

// The fixed steps of the common mantissa give what the general steps give,
// wherever the point stands among up to 24 digits and whatever byte, or
// second point, ends them; they decline only eight leading digits.
TEST(DigitsInPlace, ShortMantissaGathersAsTheGeneralStepsDo)
{
    std::mt19937_64 random(14);
    const char stops[] = " ,/\n\r\t.eE+-*x:\x80\xff";
    for (int trial = 0; trial < 200000; ++trial) {
        int digits = static_cast<int>(random() % 25);
        std::string text;
        for (int i = 0; i < digits; ++i)
            text += static_cast<char>('0' + random() % 10);
        int point = static_cast<int>(random() % 11);  // 9 and 10: none
        if (point <= 8 && point <= digits)
            text.insert(static_cast<size_t>(point), 1, '.');
        text += stops[random() % (sizeof stops - 1)];
        while (text.size() < static_cast<size_t>(SHORT_MANTISSA_READABLE))
            text += random() % 2 == 0 ? static_cast<char>('0' + random() % 10) : stops[random() % (sizeof stops - 1)];
        SCOPED_TRACE(text);
        int length = static_cast<int>(text.size());
        MantissaRun general = gather_mantissa(text.data(), 0, length, length, 20);
        MantissaRun run{-1, 0, -1, false, -1};
        if (!gather_short_mantissa(text.data(), 0, run)) {
            EXPECT_EQ(leading_digit_count(eight_bytes(text.data())), 8);
            continue;
        }
        if (general.digit_count > 19) {
            EXPECT_GT(run.digit_count, 19);
            continue;
        }
        EXPECT_EQ(run.stop, general.stop);
        EXPECT_EQ(run.value, general.value);
        EXPECT_EQ(run.digit_count, general.digit_count);
        EXPECT_EQ(run.point, general.point);
        EXPECT_EQ(run.fraction_digits, general.fraction_digits);
    }
}

}  // namespace
