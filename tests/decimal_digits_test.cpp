/*
 * Converts reals to decimal digits, rounds those digits, writes integers as text and counts
 * digits, and compares each result with a known answer. Two kinds of check alternate: tables of
 * chosen inputs with their expected text, and sweeps over bit patterns or integers. A sweep over
 * reals feeds a SampleCheck, which sets the conversion against the reference in exact_decimal.h
 * and gives its verdict when it goes out of scope. The sweeps over integers take their expected
 * digits from std::to_string. Random inputs come from fixed seeds, so a failing value turns up
 * again on the next run.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "decimal_digits.h"
#include "exact_decimal.h"
#include "sanitized.h"

namespace {

// Building a value from its bits reaches the subnormals and the separate not-a-number patterns,
// which decimal literals cannot spell reliably.
float real32_of(std::uint32_t bits) { return std::bit_cast<float>(bits); }
double real64_of(std::uint64_t bits) { return std::bit_cast<double>(bits); }

// The digits are a fraction behind the point, so 1.5 reads +0.15E1. Both overloads print the same
// form, so that the got and want of a mismatch can be compared by eye.
std::string describe(const DecimalDigits& d)
{
    if (d.special != nullptr)
        return d.special;
    return std::string(d.negative ? "-" : "+") + "0." + d.digits + "E" + std::to_string(d.exponent);
}

// Here an empty string marks a finite value, where DecimalDigits uses a null pointer.
std::string describe(const exact::Digits& d)
{
    if (!d.special.empty())
        return d.special;
    return std::string(d.negative ? "-" : "+") + "0." + d.digits + "E" + std::to_string(d.exponent);
}


// Checks many values; reports the first few mismatches only, so that a
// fault does not bury the output under a million lines.
class SampleCheck {
public:
    void check32(std::uint32_t bits)
    {
        float value = real32_of(bits);
        record(bits, real_to_digits(value), exact::reference_real32(value));
    }

    void check64(std::uint64_t bits)
    {
        double value = real64_of(bits);
        record(bits, real64_to_digits(value), exact::reference_real64(value));
    }

    // The verdict falls once, after the last value. It shows the full number of mismatches,
    // including those that record counted but did not print.
    ~SampleCheck() { EXPECT_EQ(mismatches, 0) << "of " << checked << " values"; }

private:
    void record(std::uint64_t bits, const DecimalDigits& got, const exact::Digits& want)
    {
        ++checked;
        if (exact::same(got, want))
            return;
        // The count goes up before the comparison, so mismatches after the tenth are still
        // counted. std::hex stays in force for the rest of the message, but describe returns
        // finished text and its exponents stay decimal.
        if (++mismatches <= 10)
            ADD_FAILURE() << "bits 0x" << std::hex << bits << ": got " << describe(got) << ", want "
                          << describe(want);
    }

    long checked = 0;
    long mismatches = 0;
};

// The value expected is 0.DIGITS times ten to the exponent, with no trailing zeros: 1.0e10 is the
// single digit 1 with exponent 11.
struct DigitsCase {
    float value;
    bool negative;
    int exponent;
    const char* digits;
};

TEST(RealToDigits, GivesTheExactValueRoundedAtTheSeventeenthDigit)
{
    // A float's exact expansion may run past 17 digits, and the rest is rounded off. For 0.1f the
    // first 17 are 10000000149011611 and the 18th is 9, so the last digit becomes 2.
    const DigitsCase cases[] = {
        {1.5f, false, 1, "15"},
        {-2.25f, true, 1, "225"},
        {0.1f, false, 0, "10000000149011612"},  // 0.100000001490116119384765625
        {0.0f, false, 0, "0"},
        {-0.0f, false, 0, "0"},  // negative zero is plain zero
        {1.0f, false, 1, "1"},
        {1.0e10f, false, 11, "1"},
        {1.0e-5f, false, -5, "99999997473787516"},  // just below 1.0E-5
        {16777216.0f, false, 8, "16777216"},
        {real32_of(0x7F7FFFFF), false, 39, "34028234663852886"},  // largest finite
        {real32_of(0x00000001), false, -44, "14012984643248171"},  // smallest subnormal
        {real32_of(0x007FFFFF), false, -37, "11754942106924411"},  // largest subnormal
        {real32_of(0x00800000), false, -37, "11754943508222875"},  // smallest normal
        // 2^-25 is 2.98023223876953125E-8: its 18th digit is 5, so up.
        {real32_of(0x33000000), false, -7, "29802322387695313"},
    };
    for (const DigitsCase& c : cases) {
        DecimalDigits d = real_to_digits(c.value);
        SCOPED_TRACE(describe(d));
        EXPECT_EQ(d.special, nullptr);
        EXPECT_EQ(d.negative, c.negative);
        EXPECT_EQ(d.exponent, c.exponent);
        EXPECT_STREQ(d.digits, c.digits);
        // The count and the terminator describe the same length and must agree, since readers may
        // use either.
        EXPECT_EQ(d.digit_count, static_cast<int>(std::strlen(c.digits)));
    }
}

TEST(RealToDigits, NamesValuesThatAreNotFinite)
{
    struct SpecialCase {
        std::uint32_t bits32;
        std::uint64_t bits64;
        const char* text;
    };
    // Each row holds the same kind of value in both widths. Only the negative quiet pattern with
    // no further bit set is 1#IND: one more bit, or a clear sign, makes it 1#QNAN. Both infinities
    // share one text.
    const SpecialCase cases[] = {
        {0x7F800000, 0x7FF0000000000000, "1#INF"},
        {0xFF800000, 0xFFF0000000000000, "1#INF"},
        {0xFFC00000, 0xFFF8000000000000, "1#IND"},   // the default not-a-number
        {0x7FC00000, 0x7FF8000000000000, "1#QNAN"},  // its positive twin
        {0xFFC00001, 0xFFF8000000000001, "1#QNAN"},
        {0x7F800001, 0x7FF0000000000001, "1#QNAN"},  // signalling
        {0xFFFFFFFF, 0xFFFFFFFFFFFFFFFF, "1#QNAN"},
    };
    for (const SpecialCase& c : cases) {
        SCOPED_TRACE(c.text);
        DecimalDigits d32 = real_to_digits(real32_of(c.bits32));
        DecimalDigits d64 = real64_to_digits(real64_of(c.bits64));
        ASSERT_NE(d32.special, nullptr);
        ASSERT_NE(d64.special, nullptr);
        EXPECT_STREQ(d32.special, c.text);
        EXPECT_STREQ(d64.special, c.text);
    }
}

// The digit count comes from an estimate of the decimal exponent made
// from the binary one; the lowest and highest value of every binade is
// where an estimate off by one would show.
TEST(RealToDigits, MatchesTheExactExpansionAtEveryPowerOfTwo)
{
    SampleCheck sample;
    // Biased exponent 255 belongs to infinities and not-a-numbers, so the loop stops at 254. At
    // 127 the ends are 0x3F800000, which is 1, and 0x3FFFFFFF, just below 2.
    for (std::uint32_t biased = 0; biased < 255; ++biased) {
        for (std::uint32_t sign : {0u, 0x80000000u}) {
            std::uint32_t low = sign | biased << 23;
            sample.check32(low);
            sample.check32(low | 1);
            sample.check32(low | 0x7FFFFF);
            sample.check32(low | 0x7FFFFE);
        }
    }
    // With a biased exponent of 0 the highest set bit gives the magnitude, so the loop above met
    // only the ends of that range. Bit 0 is 2^-149 and bit 22 is 2^-127.
    for (int bit = 0; bit < 23; ++bit)  // subnormal powers of two
        sample.check32(1u << bit);
    for (std::uint64_t biased = 0; biased < 2047; ++biased) {
        std::uint64_t low = biased << 52;
        sample.check64(low);
        sample.check64(low | 1);
        sample.check64(low | ((std::uint64_t{1} << 52) - 1));
    }
    for (int bit = 0; bit < 52; ++bit)
        sample.check64(std::uint64_t{1} << bit);
}

TEST(RealToDigits, MatchesTheExactExpansionNearEveryPowerOfTen)
{
    SampleCheck sample;
    char text[16];
    // The ends lie outside the range of a float on purpose of the neighbours: 1e-46 becomes zero
    // and 1e39 infinity, and the finite patterns beside them are still checked.
    for (int k = -46; k <= 39; ++k) {
        std::snprintf(text, sizeof text, "1e%d", k);
        std::uint32_t nearest = std::bit_cast<std::uint32_t>(std::strtof(text, nullptr));
        // For a nearest value of zero the start wraps round to 0xFFFFFFFD, so the loop must end on
        // inequality; a less-than test would run no pass at all. The wrapped patterns are
        // not-a-numbers, which the test on the exponent bits skips.
        for (std::uint32_t bits = nearest - 3; bits != nearest + 4; ++bits)
            if ((bits & 0x7FFFFFFF) < 0x7F800000)
                sample.check32(bits);
    }
    // 1e-324 rounds to zero and wraps in the same way, while 1e308 is still finite.
    for (int k = -324; k <= 308; ++k) {
        std::snprintf(text, sizeof text, "1e%d", k);
        std::uint64_t nearest = std::bit_cast<std::uint64_t>(std::strtod(text, nullptr));
        for (std::uint64_t bits = nearest - 2; bits != nearest + 3; ++bits)
            if ((bits & 0x7FFFFFFFFFFFFFFF) < 0x7FF0000000000000)
                sample.check64(bits);
    }
}

TEST(RealToDigits, MatchesTheExactExpansionOnRandomBitPatterns)
{
    SampleCheck sample;
    std::mt19937_64 random(20240611);
    const long count32 = SANITIZED ? 200000 : 3000000;
    // Nothing is filtered here: about one 32-bit pattern in 256 is an infinity or a not-a-number,
    // so the special texts are compared with the reference too.
    for (long i = 0; i < count32; ++i)
        sample.check32(static_cast<std::uint32_t>(random()));
    const long count64 = SANITIZED ? 5000 : 100000;
    for (long i = 0; i < count64; ++i)
        sample.check64(random());
}

// The text must fit the digits array with its terminator; the longest used below has 17 digits.
// The null special marks the value as finite.
DecimalDigits digits_from_text(const char* text, int exponent, bool negative = false)
{
    DecimalDigits d{negative, exponent, static_cast<int>(std::strlen(text)), {}, nullptr};
    std::strcpy(d.digits, text);
    return d;
}

// keep counts digits from the first one and may be zero or negative. carry tells that rounding ran
// past the first digit, which raises the exponent by one.
struct RoundCase {
    const char* digits;
    bool negative;
    int keep;
    const char* expected;
    bool carry;
    bool negative_after;
};

TEST(RoundDigits, RoundsHalfAwayFromZeroAtTheFirstDroppedDigit)
{
    // A carry leaves one digit more than keep, so that the last decimal place stays where it was.
    // With exponent 3, 9999999 is 999.9999; keeping 6 digits gives 1000.000, which is 1000000 with
    // exponent 4. The minus sign goes only when no digit is left.
    const RoundCase cases[] = {
        {"10000000149011612", false, 7, "1000000", false, false},  // zeros kept
        {"9999999", false, 6, "1000000", true, false},             // all nines
        {"5", false, 0, "1", true, false},                         // no digit kept, up
        {"4", true, 0, "", false, false},                          // -0.4 to nothing: plus
        {"125", false, 2, "13", false, false},
        {"125", true, 2, "13", false, true},                        // away from zero
        {"2499999", false, 1, "2", false, false},                  // one dropped digit decides
        {"1995", false, 3, "200", false, false},                   // carry stops inside
        {"15", true, 5, "15", false, true},                         // short enough already
        {"99999999999999999", true, 16, "10000000000000000", true, true},
        {"123", true, -1, "", false, false},  // every digit below the last place kept
    };
    for (const RoundCase& c : cases) {
        SCOPED_TRACE(std::string(c.digits) + " keep " + std::to_string(c.keep));
        DecimalDigits d = digits_from_text(c.digits, 3, c.negative);
        // round_digits changes d in place, so the checks on its fields must follow this call.
        EXPECT_EQ(round_digits(d, c.keep), c.carry);
        EXPECT_STREQ(d.digits, c.expected);
        EXPECT_EQ(d.digit_count, static_cast<int>(std::strlen(c.expected)));
        EXPECT_EQ(d.exponent, c.carry ? 4 : 3);
        EXPECT_EQ(d.negative, c.negative_after);
    }
}

struct IntegerCase {
    Int32 value;
    int m;
    bool plus_sign;
    const char* text;
};

TEST(EditInteger, WritesSignZerosAndDigits)
{
    // m is the least number of digits and does not count the sign: -5 with m 3 is -005. A negative
    // m still leaves 7 as 7. The lowest Int32 is included because its magnitude does not fit the
    // type, so it cannot simply be negated.
    const IntegerCase cases[] = {
        {0, 1, false, "0"},
        {0, 0, false, ""},  // Iw.0 of zero: no digits at all
        {0, 0, true, ""},   // nor a plus sign
        {0, 1, true, "+0"},
        {-5, 1, false, "-5"},
        {5, 3, false, "005"},
        {-5, 3, false, "-005"},
        {5, 3, true, "+005"},
        {12345, 2, false, "12345"},
        {2147483647, 1, false, "2147483647"},
        {-2147483647 - 1, 1, false, "-2147483648"},
        {-2147483647 - 1, 12, false, "-002147483648"},
        {7, -3, false, "7"},
    };
    for (const IntegerCase& c : cases) {
        SCOPED_TRACE(c.text);
        char text[32];
        int length = edit_integer(c.value, c.m, c.plus_sign, text);
        // The text is taken by the returned length, so the check does not depend on a terminator.
        EXPECT_EQ(std::string(text, static_cast<size_t>(length)), c.text);
    }
}

// The digit count estimates from the bit width: it is checked at both
// sides of every power of ten, where the estimate turns, and on random
// values of every width.
TEST(DecimalDigitCount, AgreesWithThePrintedDigitsAtEveryPowerOfTen)
{
    std::vector<std::uint64_t> values = {0, 1, 9, UINT64_MAX, UINT64_MAX - 1};
    std::uint64_t power = 1;
    // 10^19 is the last power of ten that fits 64 bits; one more step would wrap.
    for (int k = 1; k <= 19; ++k) {
        power *= 10;
        values.insert(values.end(), {power - 1, power, power + 1});
    }
    std::mt19937_64 random(20261226);
    // Shifts of 0 to 63 spread the values over the bit widths. Unshifted, nearly all would have 19
    // or 20 digits.
    for (int n = 0; n < 100000; ++n)
        values.push_back(random() >> (n % 64));
    for (std::uint64_t value : values) {
        SCOPED_TRACE(value);
        // Zero counts as no digits here, although it prints as one.
        int expected = value == 0 ? 0 : static_cast<int>(std::to_string(value).size());
        EXPECT_EQ(decimal_digit_count(value), expected);
    }
}

// The eight-digit word splits its lanes by multiplications: its bytes are
// the digits, zeros in front, at both sides of every power of ten and on
// random values; and the digits it shows are counted from those zeros,
// zero showing one digit.
TEST(EightDigitWord, HoldsTheDigitsAndCountsThoseShown)
{
    std::vector<std::uint32_t> values = {0, 1, 5, 9, 99999999};
    // Powers stop at 10^7 because the word holds eight digits, and 99999999 is listed by hand as
    // the upper end. The last value of each group is one and a half times the power, such as 150
    // for 100.
    for (std::uint32_t power = 10; power < 100000000; power *= 10)
        values.insert(values.end(), {power - 1, power, power + 1, power / 2 * 3});
    std::mt19937 random(20261226);
    for (int n = 0; n < 100000; ++n)
        values.push_back(static_cast<std::uint32_t>(random() % 100000000));
    for (std::uint32_t value : values) {
        SCOPED_TRACE(value);
        std::uint64_t word = eight_digit_word(value);
        char bytes[sizeof word];
        store_digit_word(word, 0, bytes);
        std::string digits = std::to_string(value);
        // For 150 the bytes are 00000150 and three digits are shown. The array has no room for a
        // terminator, hence the explicit size.
        EXPECT_EQ(std::string(bytes, sizeof bytes), std::string(8 - digits.size(), '0') + digits);
        EXPECT_EQ(shown_word_digits(word), static_cast<int>(digits.size()));
    }
}

TEST(WriteDigitsExactly, KeepsTheLowestDigitsWithZerosInFront)
{
    struct Case {
        std::uint64_t value;
        int count;
        const char* text;
    };
    // count both pads and cuts: 7 in three digits is 007, while 1234 in two is 34. It may exceed
    // the 20 digits of the largest value.
    const Case cases[] = {
        {0, 0, ""}, {0, 1, "0"}, {7, 3, "007"}, {1234, 4, "1234"}, {1234, 2, "34"}, {98765, 5, "98765"},
        {UINT64_MAX, 20, "18446744073709551615"}, {5, 22, "0000000000000000000005"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        char text[32] = {};
        char* end = write_digits_exactly(c.value, c.count, text);
        // The returned pointer stands just past the last digit, so a count of 0 must give back the
        // start of the buffer.
        EXPECT_EQ(std::string(text, end), c.text);
    }
}

}  // namespace
