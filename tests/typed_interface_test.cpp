// The typed interface: values of C++ types reach the statement calls as
// the items their types name, and statuses come back from the try_ forms.
#include <gtest/gtest.h>

#include <array>
#include <complex>
#include <string>

#include <zentra/io.h>

#include "console_capture.h"

namespace {

// Types the interface must refuse rather than narrow; 64-bit and unsigned
// integers and plain char have items of their own.
static_assert(!zentra::output_value<long double> && !zentra::input_value<long double>);
static_assert(zentra::output_value<long> && zentra::output_value<unsigned> && zentra::output_value<char>);
static_assert(zentra::input_value<std::uint16_t&> && zentra::input_value<std::size_t&>);
// An int8_t counts as a number, unlike plain char: the -7 written below under I4 comes out as
// digits.
static_assert(zentra::output_value<std::int8_t> && zentra::output_value<bool>);
static_assert(zentra::input_value<std::string> && zentra::input_value<std::complex<double>>);
static_assert(zentra::output_value<std::string> && zentra::output_value<char*>);

TEST(TypedWrite, EachTypeReachesItsItem)
{
    ConsoleCapture console;
    zentra::write("(1X,I4,I6,I8,L2,F6.2,F8.3)", std::int8_t{-7}, std::int16_t{300}, std::int32_t{-70000}, true,
                  1.25f, 2.5);
    // The complex value uses up both F5.1 fields, real part first, so the four texts start at the
    // first A.
    zentra::write("(1X,2F5.1,1X,A,'|',A,'|',A,'|',A)", std::complex<float>{1.5f, -2.0f}, std::string_view("view"),
                  "literal", static_cast<const char*>("pointer"), std::string("string"));
    char buffer[16] = "buffer";  // the text ends at its zero, not at the array's end
    zentra::write("(1X,A,'|')", buffer);
    // The first character of each record is carriage control and isn't printed. The blank from 1X
    // is spent on it, so the first line opens with the four columns of I4.
    EXPECT_EQ(console.output_at_exit(), "  -7   300  -70000 T  1.25   2.500\r\n"
                                        "  1.5 -2.0 view|literal|pointer|string\r\n"
                                        "buffer|\r\n");
}

TEST(TypedWrite, ListDirectedValues)
{
    // Declared outside the block so that the text outlives the capture, which is destroyed before
    // the comparison.
    std::string output;
    {
        ConsoleCapture console;
        zentra::write_list(std::int32_t{42}, "text");
        output = console.output_at_exit();
    }
    // The integer's field is 12 columns wide; its first blank goes to carriage control, leaving
    // nine before 42. The text follows with no separator.
    EXPECT_EQ(output, "         42text\r\n");
}

TEST(TypedRead, ReferencesHoldTheValuesRead)
{
    // The fields split as "  12", " 1.5", "  T", one skipped blank, "abcd", then "  2.0" and "
    // -1.0" for the two parts of the complex value.
    ConsoleCapture console("  12 1.5  T abcd  2.0 -1.0\n");
    std::int32_t number = 0;
    float real = 0.0f;
    bool logical = false;
    // The string must have its length before the read, since an empty destination is refused.
    std::string text(4, ' ');
    std::complex<double> pair;
    zentra::read("(I4,F4.1,L3,1X,A4,2F5.1)", number, real, logical, text, pair);
    EXPECT_EQ(number, 12);
    EXPECT_EQ(real, 1.5f);
    EXPECT_TRUE(logical);
    EXPECT_EQ(text, "abcd");
    EXPECT_EQ(pair, std::complex<double>(2.0, -1.0));
}

TEST(TypedRead, SpanTakesItsLength)
{
    ConsoleCapture console("abcdef\n");
    std::array<char, 3> bytes{};
    zentra::read("(A3)", std::span<char>(bytes));
    EXPECT_EQ(std::string(bytes.data(), 3), "abc");
}

TEST(TypedStatus, ConditionsComeBackAndLeaveValues)
{
    // One record for each of the first two reads. The failed read still uses up "12x", so the next
    // starts at "  34" and the third meets the end of the input.
    ConsoleCapture console("12x\n  34\n");
    std::int32_t number = 5;
    zentra::status bad = zentra::try_read("(I4)", number);
    EXPECT_FALSE(bad);
    EXPECT_EQ(bad.number(), 6101);
    EXPECT_STREQ(bad.message(), error_message(6101));
    EXPECT_EQ(number, 5);
    zentra::status good = zentra::try_read("(I4)", number);
    EXPECT_TRUE(good);
    EXPECT_EQ(number, 34);
    zentra::status end = zentra::try_read("(I4)", number);
    EXPECT_TRUE(end.end_of_file());
    EXPECT_EQ(number, 34);
}

TEST(TypedFormat, RunTimeFormatIsCheckedWhenItRuns)
{
    ConsoleCapture console;
    std::string text = "(1X,I3)";
    zentra::write(zentra::runtime_format(text), std::int32_t{7});
    EXPECT_EQ(console.output_at_exit(), "  7\r\n");
    // An integer under F ends the program, so the statement runs in a child process.
    EXPECT_EXIT(zentra::write(zentra::runtime_format("(1X,F5.1)"), std::int32_t{7}),
                testing::ExitedWithCode(1), "");
}

}  // namespace
