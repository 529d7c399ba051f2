#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "exact_exponent.h"
#include "exact_fixed.h"
#include "real_editing.h"

namespace {

// The unplaced text, or "<520>" for the 520-asterisk signal.
std::string real_text(Real32 value, int w, int d, int scale_factor = 0, bool plus_sign = false)
{
    char field[EDIT_BUFFER_SIZE];
    int length = edit_real(value, w, d, scale_factor, plus_sign, field);
    if (length == TOO_MANY_DIGITS)
        return "<520>";
    return std::string(field, static_cast<std::size_t>(length));
}

std::string real_field(Real32 value, int w, int d)
{
    return exact::placed(real_text(value, w, d), w);
}

struct FixedRow {
    Real32 value;
    const char* f6_3;
    const char* f10_2;
    const char* f5_2;
    const char* f4_1;
    const char* f5_3;
    const char* f3_0;
};

const FixedRow fixed_rows[] = {
    {1.5f,         " 1.500", "      1.50", " 1.50", " 1.5", "1.500", " 2."},
    {-1.5f,        "-1.500", "     -1.50", "-1.50", "-1.5", "*****", "-2."},
    {12.345f,      "12.345", "     12.35", "12.35", "12.3", "*****", "12."},
    {0.5f,         "  .500", "       .50", "  .50", "  .5", " .500", " 1."},
    {-0.5f,        " -.500", "      -.50", " -.50", " -.5", "-.500", "-1."},
    {0.125f,       "  .125", "       .13", "  .13", "  .1", " .125", " 0."},
    {-0.001f,      " -.001", "       .00", "  .00", "  .0", "-.001", " 0."},
    {0.0005f,      "  .001", "       .00", "  .00", "  .0", " .001", " 0."},
    {-0.0005f,     " -.001", "       .00", "  .00", "  .0", "-.001", " 0."},
    {0.0004f,      "  .000", "       .00", "  .00", "  .0", " .000", " 0."},
    {99.999f,      "99.999", "    100.00", "*****", "****", "*****", "***"},
    {9.9996f,      "10.000", "     10.00", "10.00", "10.0", "*****", "10."},
    {123.456f,     "******", "    123.46", "*****", "****", "*****", "***"},
    {1234.567f,    "******", "   1234.57", "*****", "****", "*****", "***"},
    {123456.789f,  "******", " 123456.80", "*****", "****", "*****", "***"},
    {999998.0625f, "******", " 999998.10", "*****", "****", "*****", "***"},
    {1.0E10f,      "******", "**********", "*****", "****", "*****", "***"},
    {0.0f,         "  .000", "       .00", "  .00", "  .0", " .000", " 0."},
    {-0.0f,        "  .000", "       .00", "  .00", "  .0", " .000", " 0."},
    {3.75f,        " 3.750", "      3.75", " 3.75", " 3.8", "3.750", " 4."},
    {3.375f,       " 3.375", "      3.38", " 3.38", " 3.4", "3.375", " 3."},
};

TEST(EditReal, BuildsEveryFieldOfTheFixedTable)
{
    for (const FixedRow& row : fixed_rows) {
        SCOPED_TRACE(row.value);
        EXPECT_EQ(real_field(row.value, 6, 3), row.f6_3);
        EXPECT_EQ(real_field(row.value, 10, 2), row.f10_2);
        EXPECT_EQ(real_field(row.value, 5, 2), row.f5_2);
        EXPECT_EQ(real_field(row.value, 4, 1), row.f4_1);
        EXPECT_EQ(real_field(row.value, 5, 3), row.f5_3);
        EXPECT_EQ(real_field(row.value, 3, 0), row.f3_0);
    }
}

TEST(EditReal, ShowsNoMoreThanSevenSignificantDigits)
{
    EXPECT_EQ(real_field(123456789.0f, 15, 2), "   123456800.00");
    EXPECT_EQ(real_field(16777216.0f, 12, 3), "16777220.000");
}

TEST(EditReal, WritesAPlusSignOnlyWhenAsked)
{
    EXPECT_EQ(real_text(1.5f, 6, 3, 0, true), "+1.500");
    EXPECT_EQ(real_text(0.0f, 6, 3, 0, true), "+.000");
    EXPECT_EQ(real_text(-1.5f, 6, 3, 0, true), "-1.500");
    EXPECT_EQ(real_text(-0.0001f, 6, 3, 0, true), "+.000");
}

TEST(EditReal, ScaleFactorMovesThePoint)
{
    EXPECT_EQ(real_text(1.5f, 8, 3, 1), "15.000");
    EXPECT_EQ(real_text(1.5f, 8, 3, -1), ".150");
    EXPECT_EQ(real_text(5.0f, 8, 3, -3), ".005");
    EXPECT_EQ(real_text(5.0f, 8, 3, -4), ".001");  // rounding to no digits carries
    EXPECT_EQ(real_text(5.0f, 8, 3, -5), ".000");  // below the last place: no rounding
    EXPECT_EQ(real_text(-5.0f, 8, 3, -5), ".000");
}

struct SpecialCase {
    std::uint32_t bits;
    int w;
    const char* expected;
};

const SpecialCase special_cases[] = {
    {0x7F800000, 10, "1#INF....."},
    {0xFF800000, 10, "1#INF....."},  // no sign for either infinity
    {0xFFC00000, 10, "1#IND....."},  // the default not-a-number
    {0x7FC00000, 10, "1#QNAN...."},
    {0xFFC00001, 10, "1#QNAN...."},
    {0x7F800001, 10, "1#QNAN...."},  // signalling
    {0x7FC00000, 4, "1#QN"},
    {0x7F800000, 5, "1#INF"},
    {0x7F800000, 0, "1#INF"},  // the narrowest field: the text alone
    {0x7FC00000, 0, "1#QNAN"},
    {0x7F800000, -3, ""},
};

TEST(EditReal, WritesSpecialTextsCutOrPaddedToTheWidth)
{
    for (const SpecialCase& c : special_cases) {
        SCOPED_TRACE(c.bits);
        EXPECT_EQ(real_text(std::bit_cast<Real32>(c.bits), c.w, 2), c.expected);
    }
    EXPECT_EQ(real_text(std::bit_cast<Real32>(0x7F800000u), EDIT_BUFFER_SIZE, 3),
              "1#INF" + std::string(EDIT_BUFFER_SIZE - 5, '.'));
    EXPECT_EQ(real_text(std::bit_cast<Real32>(0x7F800000u), EDIT_BUFFER_SIZE + 1, 2), "<520>");
}

// Fields at the size of the buffer: 520 digits or more, or a text that
// would not fit the buffer, become the 520-asterisk signal; everything
// else is built in full.
TEST(EditReal, NeverOutgrowsTheFieldBuffer)
{
    EXPECT_EQ(real_text(0.0f, 600, 519).size(), 520u);
    EXPECT_EQ(real_text(0.0f, 600, 520), "<520>");
    EXPECT_EQ(real_text(1.5f, 600, 518), "1.5" + std::string(517, '0'));
    EXPECT_EQ(real_text(-1.5f, 600, 518), "<520>");  // 519 digits, 521 characters
    EXPECT_EQ(real_text(1.0e-30f, 600, 500),
              "." + std::string(29, '0') + "1" + std::string(470, '0'));
    EXPECT_EQ(real_text(1.0e-30f, 600, 20), "." + std::string(20, '0'));
    EXPECT_EQ(real_text(1.0e-30f, 600, 530), "<520>");
    EXPECT_EQ(real_text(1.0e38f, 600, 10).size(), 50u);
    EXPECT_EQ(real_text(1.5f, 10, 2, INT_MAX), "<520>");
    EXPECT_EQ(real_text(1.5f, 10, 2, INT_MIN), ".00");
    EXPECT_EQ(real_text(1.5f, 10, INT_MAX), "<520>");
    EXPECT_EQ(real_text(1.5f, 10, INT_MAX, INT_MIN), "<520>");
    EXPECT_EQ(real_text(1.5f, 10, INT_MAX, INT_MAX), "<520>");
}

TEST(EditReal64, KeepsSixteenSignificantDigits)
{
    char field[EDIT_BUFFER_SIZE];
    auto text = [&](Real64 value, int d) {
        int length = edit_real64(value, 40, d, 0, false, field);
        return std::string(field, static_cast<std::size_t>(length));
    };
    EXPECT_EQ(text(123456789.0, 2), "123456789.00");
    EXPECT_EQ(text(0.1, 17), ".10000000000000000");
    EXPECT_EQ(text(1.0 / 3.0, 18), ".333333333333333300");
    EXPECT_EQ(text(-2.5, 0), "-3.");
    EXPECT_EQ(text(std::bit_cast<Real64>(0xFFF8000000000000ull), 2), "1#IND" + std::string(35, '.'));
}

// Random values of every exponent and values near the places the fields
// show, each under Fw.d for every w up to 20 and d up to 10, against the
// exact reference.
std::vector<Real32> sample_values()
{
    std::mt19937 random(20240611);
    std::vector<Real32> values;
    for (int k = 0; k < 3000; ++k) {
        std::uint32_t bits = random();
        if ((bits & 0x7F800000) == 0x7F800000)
            bits &= 0xBFFFFFFF;  // keep them finite
        values.push_back(std::bit_cast<Real32>(bits));
    }
    // Exponents where fields under d <= 10 show something: about 1e-11 to 1e9.
    std::uniform_int_distribution<std::uint32_t> biased(127 - 40, 127 + 30);
    for (int k = 0; k < 6000; ++k) {
        std::uint32_t bits = (random() & 0x807FFFFF) | (biased(random) << 23);
        values.push_back(std::bit_cast<Real32>(bits));
    }
    // Decimal halves such as 0.125 or 2.5e-4: ties on the digit string.
    std::uniform_int_distribution<int> small(0, 99999);
    for (int k = 0; k < 2000; ++k) {
        float half = (static_cast<float>(small(random)) + 0.5f) / static_cast<float>(1 << (k % 12));
        values.push_back(k % 2 == 0 ? half : -half);
    }
    return values;
}

TEST(ExactReference, BuildsTheFixedTableToo)
{
    auto field = [](Real32 value, int w, int d) {
        return exact::placed(exact::fixed_text(exact::seventeen_digits(value), d), w);
    };
    for (const FixedRow& row : fixed_rows) {
        SCOPED_TRACE(row.value);
        EXPECT_EQ(field(row.value, 6, 3), row.f6_3);
        EXPECT_EQ(field(row.value, 10, 2), row.f10_2);
        EXPECT_EQ(field(row.value, 5, 2), row.f5_2);
        EXPECT_EQ(field(row.value, 4, 1), row.f4_1);
        EXPECT_EQ(field(row.value, 5, 3), row.f5_3);
        EXPECT_EQ(field(row.value, 3, 0), row.f3_0);
    }
    EXPECT_EQ(field(123456789.0f, 15, 2), "   123456800.00");
}

TEST(EditReal, AgreesWithTheExactReference)
{
    int mismatches = 0;
    for (Real32 value : sample_values()) {
        exact::Decimal digits = exact::seventeen_digits(value);
        for (int d = 0; d <= 10; ++d) {
            std::string expected_text = exact::fixed_text(digits, d);
            std::string text = real_text(value, 20, d);
            for (int w = 0; w <= 20; ++w) {
                if (exact::placed(text, w) != exact::placed(expected_text, w) && ++mismatches <= 10)
                    ADD_FAILURE() << std::hexfloat << value << " F" << w << "." << d << ": \""
                                  << exact::placed(text, w) << "\" expected \""
                                  << exact::placed(expected_text, w) << "\"";
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
}

// A Real32 under Fw.d with d up to 12 is rounded once, from its exact
// value, where the digit string rounds twice (to 17 digits, then to the
// digits shown). The two agree only if no Real32 lies just below a half of
// the last place shown: the values nearest those halves, and their
// neighbours, at every d on either side of that limit and with up to three
// places beyond the seventh digit, against the exact reference.
TEST(EditReal, RoundsOnceWhereTheDigitStringRoundsTwice)
{
    int mismatches = 0;
    for (int d = 0; d <= 13; ++d) {
        for (int beyond = 0; beyond <= 3; ++beyond) {
            for (long k = 0; k < 3000000; k += k < 2000 ? 1 : 997) {
                float value = static_cast<float>((static_cast<double>(k) + 0.5) * std::pow(10.0, beyond - d));
                for (float v : {std::nextafter(value, 0.0f), value, std::nextafter(value, 1e30f)}) {
                    char field[EDIT_BUFFER_SIZE];
                    int length = edit_plain_fixed(-v, 60, d, field);
                    std::string expected = exact::fixed_text(exact::seventeen_digits(-v), d);
                    if (std::string(field, static_cast<std::size_t>(length)) != expected && ++mismatches <= 10)
                        ADD_FAILURE() << std::hexfloat << -v << " F60." << d << ": \""
                                      << std::string(field, static_cast<std::size_t>(length)) << "\" expected \""
                                      << expected << "\"";
                }
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
}

// F texts are built two ways: as one integer while the value times 10^d
// has at most 19 digits, from the digit string beyond that. Both types,
// every d up to 25, the plus sign, and values on either side of that limit
// and at the places where rounding carries, against the exact reference.
TEST(EditReal, AgreesWithTheExactReferenceOnBothSidesOfTheIntegerPath)
{
    std::mt19937 random(20261222);
    int mismatches = 0;
    auto check = [&](double value, bool real64, int d, bool plus_sign) {
        char field[EDIT_BUFFER_SIZE];
        int length = real64 ? edit_real64(value, 60, d, 0, plus_sign, field)
                            : edit_real(static_cast<float>(value), 60, d, 0, plus_sign, field);
        std::string text(field, static_cast<std::size_t>(length));
        exact::Decimal x = real64 ? exact::seventeen_digits64(value)
                                  : exact::seventeen_digits(static_cast<float>(value));
        std::string expected = exact::fixed_text(x, d, real64 ? 16 : 7);
        if (plus_sign && expected[0] != '-')
            expected = "+" + expected;
        if (text != expected && ++mismatches <= 10)
            ADD_FAILURE() << std::hexfloat << value << (real64 ? " Real64" : " Real32") << " F60." << d
                          << (plus_sign ? " SP" : "") << ": \"" << text << "\" expected \"" << expected << "\"";
    };
    auto check_all_d = [&](double value, bool real64) {
        for (int d = 0; d <= 25; ++d)
            check(value, real64, d, d % 3 == 0);
    };
    std::uniform_int_distribution<int> binary_exponent(-80, 70);
    for (int k = 0; k < 3000; ++k) {
        double value = std::ldexp(std::generate_canonical<double, 64>(random) + 0.5, binary_exponent(random));
        check_all_d(k % 2 == 0 ? value : -value, true);
        check_all_d(k % 2 == 0 ? value : -value, false);
    }
    for (int power = -22; power <= 22; ++power) {
        double near = std::pow(10.0, power);
        for (double value : {near, std::nextafter(near, 0.0), std::nextafter(near, 1e300), 0.5 * near,
                             9.5 * near, 0.95 * near, 0.995 * near, 0.9999999 * near}) {
            check_all_d(value, true);
            check_all_d(-value, false);
        }
    }
    for (double value : {0.0, -0.0, 1e-300, -4.9e-324, 1.7e308, 9999999999999999999.0, 1e19, 123456789012.5})
        check_all_d(value, true);
    EXPECT_EQ(mismatches, 0);
}

}  // namespace
