#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console_capture.h"
#include "format_compile.h"
#include "output_editing.h"
#include "statement.h"
#include "units.h"

namespace {

IoItem real(Real32 value)
{
    IoItem item{};
    item.type = ItemType::Real32;
    item.real32[0] = value;
    return item;
}

IoItem integer(Int32 value)
{
    IoItem item{};
    item.type = ItemType::Int32;
    item.int32 = value;
    return item;
}

IoItem characters(const char* text)
{
    IoItem item{};
    item.type = ItemType::Char;
    item.chars.text = text;
    item.chars.length = static_cast<Int32>(std::char_traits<char>::length(text));
    return item;
}

IoItem logical(bool value)
{
    IoItem item{};
    item.type = ItemType::Bool32;
    item.int32 = value ? 1 : 0;
    return item;
}

// One formatted output statement on the console output unit, and the bytes
// standard output holds at exit.
std::string statement_output(const char* format, const std::vector<IoItem>& items)
{
    ConsoleCapture console;
    select_output_unit();
    FormatProgram program = compile_format(format, static_cast<Int32>(std::char_traits<char>::length(format)));
    run_formatted_output(program, items.data(), static_cast<int>(items.size()));
    return console.output_at_exit();
}

// The record as built, for formats that begin with a blank: the carriage
// control takes the blank and the one line gets its CR LF at exit.
std::string record_of(const char* format, const std::vector<IoItem>& items)
{
    std::string bytes = statement_output(format, items);
    EXPECT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
    return " " + bytes.substr(0, bytes.size() - 2);
}

struct RecordCase {
    const char* format;
    std::vector<IoItem> items;
    const char* record;
};

TEST(FormattedOutput, BuildsTheRecordsOfTheProgramsFormats)
{
    const char* c_and_d = "(' ','c=',F10.2,2X,'d=',F10.2)";
    const char* short_c_and_d = "(' ','c=',F4.1,2X,'d=',F5.3)(x, f5.3, 2x, f5.2)";
    const RecordCase cases[] = {
        {"(x,f6.3,2x,f6.3)", {real(1.5f), real(2.25f)}, "  1.500   2.250"},
        {"(x,f6.3,2x,f6.3)", {real(-1.5f), real(12.345f)}, " -1.500  12.345"},
        {"(x,f6.3,2x,f6.3)", {real(999.999f), real(999.999f)}, " ******  ******"},
        {c_and_d, {real(3.75f), real(3.375f)}, " c=      3.75  d=      3.38"},
        {c_and_d, {real(10.845f), real(-18.5175f)}, " c=     10.85  d=    -18.52"},
        {c_and_d, {real(1999.998f), real(999998.0625f)}, " c=   2000.00  d= 999998.10"},
        {"('',F5.2,2X,F5.2)", {real(1.5f), real(2.25f)}, " 1.50   2.25"},
        {short_c_and_d, {real(1.5f), real(2.25f)}, " c= 1.5  d=2.250"},
        {short_c_and_d, {real(-1.5f), real(12.345f)}, " c=-1.5  d=*****"},
        {"(x, f5.3, 2x, f5.2)", {real(1.5f), real(2.25f)}, " 1.500   2.25"},
        {"(x, f5.3, 2x, f5.2)", {real(-1.5f), real(12.345f)}, " *****  12.35"},
    };
    for (const RecordCase& c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(record_of(c.format, c.items), c.record);
    }
}

// The first character of the record is the first F5.2 field's own: here a
// minus sign, which as carriage control means a new line.
TEST(FormattedOutput, AFieldCanBeTheCarriageControl)
{
    EXPECT_EQ(statement_output("('',F5.2,2X,F5.2)", {real(-1.5f), real(12.345f)}),
              "1.50  12.35\r\n");
}

TEST(FormattedOutput, EditsIntegersUnderIwAndIwm)
{
    const RecordCase cases[] = {
        {"(' ',I6)", {integer(0)}, "      0"},
        {"(' ',I6)", {integer(5)}, "      5"},
        {"(' ',I6)", {integer(-5)}, "     -5"},
        {"(' ',I6)", {integer(12345)}, "  12345"},
        {"(' ',I6)", {integer(-12345)}, " -12345"},
        {"(' ',I6)", {integer(123456)}, " 123456"},
        {"(' ',I6)", {integer(-123456)}, " ******"},
        {"(' ',I6)", {integer(1234567)}, " ******"},
        {"(' ',I6)", {integer(2147483647)}, " ******"},
        {"(' ',I6)", {integer(-2147483647 - 1)}, " ******"},
        {"(' ',I6.3)", {integer(5)}, "    005"},
        {"(' ',I6.3)", {integer(-5)}, "   -005"},
        {"(' ',I6.0,'|')", {integer(0)}, "       |"},
        {"(' ',SP,I6)", {integer(0)}, "     +0"},
        {"(' ',SP,F6.3)", {real(1.5f)}, " +1.500"},
        {"(' ',SP,F6.3,SS,F6.3)", {real(1.5f), real(1.5f)}, " +1.500 1.500"},
        {"(' ',I12)", {integer(-2147483647 - 1)}, "  -2147483648"},
    };
    for (const RecordCase& c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(record_of(c.format, c.items), c.record);
    }
}

// Blanks pending from an X are written by the next write, even when it
// writes nothing of its own; at the record end they are dropped.
TEST(FormattedOutput, WritesPendingBlanksOnlyBeforeText)
{
    const RecordCase cases[] = {
        {"(' ',3X,F0.0)", {real(1.5f)}, "    "},
        {"(' ',3X,I0)", {integer(5)}, "    "},
        {"(' ',3X,F0.2,'|')", {real(0.0f)}, "    |"},
        {"(' ',F5.2,3X)", {real(1.5f)}, "  1.50"},
        {"(' ',2X,F5.2,4X)", {real(1.5f)}, "    1.50"},
    };
    for (const RecordCase& c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(record_of(c.format, c.items), c.record);
    }
    // The empty literal still writes the pending positions: five blanks, of
    // which the first is the carriage control.
    EXPECT_EQ(statement_output("(5X,'')", {}), "    \r\n");
    EXPECT_EQ(statement_output("(' ','c=',F10.2)", {}), "c=\r\n");
}

TEST(FormattedOutput, EditsCharactersAndLogicals)
{
    const RecordCase cases[] = {
        {"(' ',A)", {characters("abc")}, " abc"},
        {"(' ',A2)", {characters("abc")}, " ab"},
        {"(' ',A5)", {characters("abc")}, "   abc"},
        {"(' ',A,'|')", {characters("")}, " |"},
        {"(' ',L3,L1)", {logical(true), logical(false)}, "   TF"},
        {"(' ',Z4)", {integer(255)}, "   FF"},
        {"(' ',Z8.8)", {integer(-1)}, " FFFFFFFF"},
        {"(' ',O4)", {integer(8)}, "   10"},
        {"(' ',B6.4)", {integer(5)}, "   0101"},
        {"(' ',Z)", {real(1.0f)}, " 3F800000"},
    };
    for (const RecordCase& c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(record_of(c.format, c.items), c.record);
    }
}

// A field that needs 520 digits or more is 520 asterisks, whatever w is.
TEST(FormattedOutput, SignalsTooManyDigitsWithFiveHundredTwentyAsterisks)
{
    EXPECT_EQ(record_of("(' ',F10.520)", {real(1.5f)}), " " + std::string(520, '*'));
    EXPECT_EQ(record_of("(' ',I600.590)", {integer(5)}), " " + std::string(520, '*'));
    EXPECT_EQ(record_of("(' ',I530.517)", {integer(5)}), " " + std::string(13, ' ') +
                                                           std::string(516, '0') + "5");
}

struct MismatchCase {
    const char* format;
    std::vector<IoItem> items;
    const char* report;
};

// The report names the output statement and the unit. The record holding
// the fields placed before the failing item is never written: the child's
// standard output is the capture's file, which stays empty.
TEST(FormattedOutputDeathTest, RaisesATypeMismatchAtTheItem)
{
    GTEST_FLAG_SET(death_test_style, "fast");
    const MismatchCase cases[] = {
        {"(F6.3,I6)", {real(1.5f), real(2.5f)}, "run-time error F6206: WRITE\\(CON\\)"},
        {"(I6)", {real(1.5f)}, "run-time error F6206: WRITE\\(CON\\)"},
        {"(F6.3,F6.3)", {real(1.5f), integer(2)}, "run-time error F6207: WRITE\\(CON\\)"},
        {"(F5.2,('abc'))", {integer(1)}, "run-time error F6207: WRITE\\(CON\\)"},
        {"(F5.2,('abc'))", {real(1.5f), real(2.5f)}, "run-time error F6206: WRITE\\(CON\\)"},
        {"(I6)", {characters("x")}, "run-time error F6205: WRITE\\(CON\\)"},
        {"('abc')", {characters("x")}, "run-time error F6205: WRITE\\(CON\\)"},
        {"(I6)", {logical(true)}, "run-time error F6208: WRITE\\(CON\\)"},
    };
    for (const MismatchCase& c : cases) {
        SCOPED_TRACE(c.format);
        ConsoleCapture console;
        EXPECT_EXIT(
            {
                select_output_unit();
                FormatProgram program =
                    compile_format(c.format, static_cast<Int32>(std::char_traits<char>::length(c.format)));
                run_formatted_output(program, c.items.data(), static_cast<int>(c.items.size()));
            },
            testing::ExitedWithCode(1), c.report);
        EXPECT_EQ(console.output(), "");
    }
}

}  // namespace
