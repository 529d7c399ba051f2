// A width written as 0: on output the narrowest field that holds the value,
// which is the text a wide field shows without its leading blanks; on input
// Z, O and B have no field to read and end the statement.
#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cmath>
#include <complex>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <zentra/io.h>

namespace {

// Wide enough for every text the forms below make of any value: the
// longest is a Real64 near its largest under F with a scale factor.
constexpr int WIDE = 520;

// A descriptor as prefix, letter, w, suffix: "(SP,1PF0.3)" and
// "(SP,1PF520.3)" are one form at the two widths.
struct Form {
    const char* prefix;
    const char* letter;
    const char* suffix;
};

std::string format_text(const Form& form, int w)
{
    return std::string("(") + form.prefix + form.letter + std::to_string(w) + form.suffix + ")";
}

// The reference: the wide text without its leading blanks. A field the form
// cannot fill at any width is one asterisk; a special value's padding of
// periods goes; G's blanks in place of an exponent go, as they hold nothing.
std::string narrowest_of(const std::string& wide, bool special, bool general)
{
    std::string text = wide.substr(wide.find_first_not_of(' ') == std::string::npos ? wide.size()
                                                                                     : wide.find_first_not_of(' '));
    if (!text.empty() && text.find_first_not_of('*') == std::string::npos)
        return "*";
    if (special)
        text.erase(text.find_last_not_of('.') + 1);
    if (general)
        text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

template <class Real>
std::vector<Real> tricky_values()
{
    using limits = std::numeric_limits<Real>;
    std::vector<Real> values = {
        Real(0), -Real(0), Real(0.5), Real(-0.5), Real(1.5), Real(-3.14159), Real(0.125), Real(0.05),
        Real(9.9996), Real(99.95), Real(999.96), Real(0.99995), Real(123456.789), Real(-0.000123), Real(1e10),
        Real(1e-30), Real(1e30), limits::min(), limits::denorm_min(), limits::max(), -limits::max(),
        limits::quiet_NaN(), -limits::quiet_NaN(), limits::infinity(), -limits::infinity(),
    };
    if constexpr (sizeof(Real) == 8) {
        values.push_back(1e-300);
        values.push_back(-1e300);
        values.push_back(0.1 + 0.2);
    }
    return values;
}

const Form real_forms[] = {
    {"", "F", ".2"},      {"", "F", ".0"},       {"", "F", ".6"},         {"1P", "F", ".3"},
    {"-2P", "F", ".3"},   {"3P", "F", ".0"},     {"", "E", ".3"},         {"", "E", ".0"},
    {"", "E", ".5E4"},    {"", "E", ".2E1"},     {"2P", "E", ".4"},       {"-1P", "E", ".4"},
    {"", "D", ".3"},      {"", "E", ".3D3"},     {"", "EN", ".3"},        {"", "EN", ".0E4"},
    {"", "ES", ".3"},     {"", "ES", ".0"},      {"", "ES", ".6E3"},      {"", "G", ".3"},
    {"", "G", ".1"},      {"", "G", ".5E3"},     {"", "G", ".4D2"},       {"1P", "G", ".3"},
    {"", "G", ".0"},      {"SP,", "F", ".2"},    {"SP,", "E", ".3"},      {"SP,", "EN", ".3"},
    {"SP,", "ES", ".3"},  {"SP,", "G", ".3"},    {"SP,2P", "F", ".1"},
};

template <class Real>
void check_real_forms()
{
    for (const Form& form : real_forms) {
        std::string zero_format = format_text(form, 0);
        std::string wide_format = format_text(form, WIDE);
        zentra::runtime_format_text zero = zentra::runtime_format(zero_format);
        zentra::runtime_format_text wide = zentra::runtime_format(wide_format);
        bool general = std::string(form.letter) == "G";
        for (Real value : tricky_values<Real>()) {
            SCOPED_TRACE(zero_format + " of " + std::to_string(static_cast<double>(value)) + " bits "
                         + std::to_string(std::bit_cast<std::conditional_t<sizeof(Real) == 4, std::uint32_t,
                                                                               std::uint64_t>>(value)));
            std::string wide_text = zentra::format(wide, value);
            ASSERT_EQ(wide_text.size(), static_cast<std::size_t>(WIDE));
            EXPECT_EQ(zentra::format(zero, value), narrowest_of(wide_text, !std::isfinite(value),
                                                                general));
        }
    }
}

TEST(ZeroWidthOutput, RealIsTheWideTextWithoutItsLeadingBlanks)
{
    check_real_forms<float>();
    check_real_forms<double>();
}

TEST(ZeroWidthOutput, IntegerLogicalAndBitsAreTheWideTextWithoutItsLeadingBlanks)
{
    const Form forms[] = {
        {"", "I", ""},   {"", "I", ".3"},  {"", "I", ".0"},    {"SP,", "I", ""}, {"SP,", "I", ".0"},
        {"", "G", ".3"}, {"", "Z", ""},    {"", "Z", ".6"},    {"", "O", ".4"},  {"", "B", ".12"},
    };
    const std::int32_t values[] = {0, 7, 42, -42, 100000, INT_MAX, INT_MIN};
    for (const Form& form : forms) {
        std::string zero_format = format_text(form, 0);
        std::string wide_format = format_text(form, 60);
        zentra::runtime_format_text zero = zentra::runtime_format(zero_format);
        for (std::int32_t value : values) {
            SCOPED_TRACE(zero_format + " of " + std::to_string(value));
            std::string wide = zentra::format(zentra::runtime_format(wide_format), value);
            EXPECT_EQ(zentra::format(zero, value), narrowest_of(wide, false, false));
        }
    }
    for (bool value : {true, false}) {
        EXPECT_EQ(zentra::format(zentra::runtime_format("(L0)"), value),
                  narrowest_of(zentra::format(zentra::runtime_format("(L60)"), value), false, false));
        EXPECT_EQ(zentra::format(zentra::runtime_format("(G0.2)"), value), value ? "T" : "F");
    }
}

TEST(ZeroWidthOutput, WritesTheNarrowestFieldsInARecord)
{
    auto of = [](const char* format, auto... values) { return zentra::format(zentra::runtime_format(format), values...); };
    EXPECT_EQ(of("(I0)", std::int32_t{42}), "42");
    EXPECT_EQ(of("(F0.2)", -3.14159), "-3.14");
    EXPECT_EQ(of("(F0.2)", 0.5f), ".50");
    EXPECT_EQ(of("(L0)", true), "T");
    EXPECT_EQ(of("(I0.3)", std::int32_t{7}), "007");
    EXPECT_EQ(of("(ES0.3,1X,EN0.3)", 12345.0, 12345.0), "1.235E+04 12.345E+03");
    EXPECT_EQ(of("(G0.3,'|',G0.3)", 1.0f, 1.0e10f), "1.00|.100E+11");
    EXPECT_EQ(of("(G0.4,'|',E0.4,'|',ES0.2)", 9.9996, 123.4, 12345.0), "10.00|.1234E+03|1.23E+04");
    EXPECT_EQ(of("(E0.0)", 1.5), "*");
    EXPECT_EQ(of("(F0.2,F0.2)", std::numeric_limits<float>::infinity(), -std::numeric_limits<double>::quiet_NaN()),
              "1#INF1#IND");
    // Blanks passed by X before a field are written; A, Z, O and B write
    // their whole text, as without a width.
    EXPECT_EQ(of("(I0,2X,I0,',',A0,',',Z0,',',B0)", std::int32_t{1}, std::int32_t{-2}, std::string_view("abc"),
                 std::int32_t{255}, std::int32_t{5}),
              "1  -2,abc,FF,101");
    EXPECT_EQ(of("(1X,2F0.1,I0,L0)", std::complex<float>{1.5f, -2.0f}, std::int8_t{-8}, false), " 1.5-2.0-8F");
}

// On input, A without a width takes the item's length; Z, O and B have no
// field to read and end the statement with 6985.
TEST(ZeroWidthInput, ZOAndBWithoutAWidthEndTheStatement)
{
    for (const char* format : {"(Z)", "(Z0)", "(O)", "(O0)", "(B)", "(B0)", "(I2,B0.3)"}) {
        SCOPED_TRACE(format);
        std::int32_t first = -1;
        std::int32_t second = -1;
        zentra::status status = zentra::try_read_from("11 11", zentra::runtime_format(format), first, second);
        EXPECT_EQ(status.number(), 6985);
        EXPECT_EQ(second, -1);
    }
    std::int32_t bits = 0;
    std::string text(3, '?');
    EXPECT_TRUE(zentra::try_read_from("FFabcd", zentra::runtime_format("(Z2,A0)"), bits, text));
    EXPECT_EQ(bits, 255);
    EXPECT_EQ(text, "abc");
    EXPECT_STREQ(error_message(6985), "format error: Z, O or B on input needs a field width greater than zero");
}

}  // namespace
