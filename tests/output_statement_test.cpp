#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "console_capture.h"
#include "format_compile.h"
#include "iolib.h"
#include "output_editing.h"
#include "statement.h"
#include "console_unit.h"
#include "reported_raise.h"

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

IoItem real64(Real64 value)
{
    IoItem item{};
    item.type = ItemType::Real64;
    item.real64[0] = value;
    return item;
}

IoItem complex64(Real32 real, Real32 imaginary)
{
    IoItem item{};
    item.type = ItemType::Complex64;
    item.real32[0] = real;
    item.real32[1] = imaginary;
    return item;
}

// A Char item whose text goes on in memory past its length.
IoItem characters_cut(const char* text, Int32 length)
{
    IoItem item = characters(text);
    item.chars.length = length;
    return item;
}

// One formatted output statement on the console output unit, and the bytes
// standard output holds at exit.
std::string statement_output(const char* format, const std::vector<IoItem>& items)
{
    ConsoleCapture console;
    RecordUnit& unit = console_output_unit();
    unit.start_output_statement(false);
    FormatProgram program = compile_format(format, static_cast<Int32>(std::char_traits<char>::length(format)));
    run_formatted_output(program, items.data(), static_cast<int>(items.size()), unit);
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

// Each real descriptor as a format writes it reaches its own form, with
// the exponent letter and digits it asks for; the scale factor acts on E,
// D and G in E form only.
TEST(FormattedOutput, EditsRealsInTheFormOfTheirDescriptor)
{
    const Real32 infinity = std::bit_cast<Real32>(0x7F800000u);
    const RecordCase cases[] = {
        {"(' ',E10.3)", {real(1.5f)}, "   .150E+01"},
        {"(' ',D10.3)", {real(1.5f)}, "   .150D+01"},
        {"(' ',E11.3E3)", {real(1.5f)}, "   .150E+001"},
        {"(' ',E11.3D3)", {real(1.5f)}, "   .150D+001"},
        {"(' ',G10.3)", {real(1.5f)}, "   1.50    "},
        {"(' ',G11.3E3)", {real(1.5f)}, "   1.50     "},
        {"(' ',G10.3D2)", {real(0.099f)}, "   .990D-01"},
        {"(' ',EN10.3)", {real(12345.0f)}, " 12.345E+03"},
        {"(' ',ES10.3)", {real(12345.0f)}, "  1.235E+04"},
        {"(' ',1PE10.3)", {real(1.5f)}, "  1.500E+00"},
        {"(' ',1P,D10.3,E10.3)", {real(1.5f), real(1.5f)}, "  1.500D+00 1.500E+00"},
        {"(' ',1PES10.3,1PEN10.3)", {real(1.5f), real(1.5f)}, "  1.500E+00 1.500E+00"},
        {"(' ',2PG10.3,G10.3)", {real(1.5f), real(1.0e10f)}, "   1.50     10.00E+09"},
        {"(' ',SP,E10.3,SS,E10.3)", {real(1.5f), real(1.5f)}, "  +.150E+01  .150E+01"},
        {"(' ',E10.3)", {real64(1.0e100)}, "   .100+101"},
        {"(' ',E10.3E2)", {real64(1.0e100)}, " **********"},
        {"(' ',2ES10.3)", {complex64(1.5f, -1.5f)}, "  1.500E+00-1.500E+00"},
        {"(' ',E8.3)", {real(-1.5f)}, " ********"},
        {"(' ',E10.3)", {real(infinity)}, " 1#INF....."},
        {"(' ',ES4.3)", {real(infinity)}, " 1#IN"},
    };
    for (const RecordCase& c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(record_of(c.format, c.items), c.record);
    }
    // The special text fills the whole width, however wide the field.
    EXPECT_EQ(record_of("(' ',F520.3)", {real(infinity)}), " 1#INF" + std::string(515, '.'));
}

// Blanks pending from an X are written by the next write, even when it
// writes nothing of its own (I0.0 of zero); at the record end they are
// dropped.
TEST(FormattedOutput, WritesPendingBlanksOnlyBeforeText)
{
    const RecordCase cases[] = {
        {"(' ',3X,F0.0)", {real(1.5f)}, "    2."},
        {"(' ',3X,I0)", {integer(5)}, "    5"},
        {"(' ',3X,F0.2,'|')", {real(0.0f)}, "    .00|"},
        {"(' ',3X,I0.0,'|')", {integer(0)}, "    |"},
        {"(' ',3X,I0.0)", {integer(0)}, "    "},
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

IoItem wide(Int64 value)
{
    IoItem item{};
    item.type = ItemType::Int64;
    item.int64 = value;
    return item;
}

IoItem unsigned_item(UInt64 value)
{
    IoItem item{};
    item.type = ItemType::UInt64;
    item.uint64 = value;
    return item;
}

// A format that runs straight is written by its plan; the same format
// behind an SS, which changes nothing but is no entry a plan holds, is
// walked. Both must write the same bytes, whatever the items.
TEST(FormattedOutput, APlanWritesWhatTheWalkWrites)
{
    struct PlanCase {
        const char* body;  // the format without its opening parenthesis
        std::vector<IoItem> items;
    };
    const PlanCase cases[] = {
        {"' ','c=',F10.2,2X,'d=',F10.2,I7)", {real(3.75f), real(-18.5175f), integer(-42)}},
        {"' ','c=',F10.2,2X,'d=',F10.2,I7)", {real(3.75f)}},  // stops before the next field
        {"' ','c=',F10.2,2X,'d=',F10.2,I7)", {}},
        {"' ',3F6.2,2X,'|')", {real(1.0f), real(2.5f), real(-0.004f)}},
        {"' ',3F6.2,2X,'|')", {real(1.0f), real(2.5f)}},
        {"' ',2X,F5.2,4X)", {real(1.5f)}},                   // blanks at the end are dropped
        {"5X,'',I3)", {integer(7)}},                         // an empty literal writes the blanks
        {"' ',3X,F0.2,'|',I0,'|',I0.0,'|')", {real(0.0f), integer(12), integer(0)}},
        {"' ',F4.1,I2,F6.1)", {real(1e9f), integer(-100), real(-1.0f / 0.0f)}},  // asterisks, a special
        {"' ',E12.4,D12.3,EN12.3,ES12.3,G12.4)",
         {real64(1234.5678), real64(-0.00012), real(1e-30f), real64(6.02e23), real(0.5f)}},
        {"' ',E12.4E3,G14.5E1,I6.4,G5.1)", {real(123.0f), real64(1e150), wide(-12), integer(3)}},
        {"' ',I25,I3.2,G9.3)", {unsigned_item(18446744073709551615ULL), wide(-9), wide(1234567890123LL)}},
        {"' ',F600.2,I600.520)", {real(1.5f), integer(5)}},  // wider than the field buffer
        {"' ',F30.25,F6.2)", {real(0.1f), real64(99.995)}},
        {"' ',F10.2)", {real(1.0f), real(2.0f)}},            // reverts: both walk
        {"' ','c=',F5.1,G6.2,I3)", {real(1.5f), characters("ab"), integer(1)}},  // G takes text as A
        {"' ',F3.1,'x',G4.1)", {real(99.0f), logical(true)}},  // asterisks, then G as L
        {"'ab',F3.1,'cd',I2,'ef')", {real(99.0f), integer(123)}},  // asterisks behind a text
        {"' ',F12.2,F20.12,F20.13,F3.0)", {real(123456789.0f), real(0.1f), real(0.1f), real(-0.4f)}},
    };
    for (const PlanCase& c : cases) {
        SCOPED_TRACE(c.body);
        std::string planned = std::string("(") + c.body;
        std::string walked = std::string("(SS,") + c.body;
        EXPECT_EQ(statement_output(planned.c_str(), c.items), statement_output(walked.c_str(), c.items));
    }
}

// The plan writes the commonest fields where they stand in the record,
// right-justified over blanks and over the bytes that the texts and fields
// before them left past their ends. Random Real32 and Int32 items, under F
// and I of random widths, d, m and moves, between texts, some records
// stopping before their last field: each as the walk writes it.
TEST(FormattedOutput, APlanPlacesRandomFieldsAsTheWalkDoes)
{
    std::mt19937 random(20261226);
    auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    auto real_value = [&]() -> Real32 {
        Real32 sign = pick(0, 1) == 0 ? 1.0f : -1.0f;
        switch (pick(0, 3)) {
        case 0:
            return std::bit_cast<Real32>(static_cast<std::uint32_t>(random()));
        case 1:  // the ties of the digits shown
            return sign * (static_cast<Real32>(pick(0, 999999)) + 0.5f) / std::pow(10.0f, static_cast<Real32>(pick(0, 8)));
        case 2:
            return sign * static_cast<Real32>(pick(0, 200000)) * 0.37f;
        default:
            return sign * std::ldexp(static_cast<Real32>(pick(1 << 23, (1 << 24) - 1)), pick(-60, 10));
        }
    };
    auto integer_value = [&]() -> Int32 {
        if (pick(0, 20) == 0)
            return pick(0, 1) == 0 ? INT_MIN : INT_MAX;
        int digits = pick(0, 9);
        int magnitude = digits == 0 ? 0 : pick(0, static_cast<int>(std::pow(10.0, digits)) - 1);
        return pick(0, 1) == 0 ? magnitude : -magnitude;
    };
    int mismatches = 0;
    for (int n = 0; n < 3000 && mismatches < 10; ++n) {
        std::string body = "' '";
        std::vector<IoItem> items;
        for (int f = pick(1, 4); f > 0; --f) {
            if (pick(0, 2) == 0)
                body += ",'" + std::string(static_cast<std::size_t>(pick(0, 3)), 'x') + "'";
            if (pick(0, 2) == 0)
                body += "," + std::to_string(pick(1, 6)) + "X";
            if (pick(0, 1) == 0) {
                body += ",F" + std::to_string(pick(0, 16)) + "." + std::to_string(pick(0, 10));
                items.push_back(real(real_value()));
            } else {
                int w = pick(0, 12);
                body += ",I" + std::to_string(w);
                if (pick(0, 1) == 0)
                    body += "." + std::to_string(pick(0, w == 0 ? 10 : w));  // m above w is refused
                items.push_back(integer(integer_value()));
            }
        }
        if (pick(0, 1) == 0)
            body += ",'|'";
        body += ")";
        if (pick(0, 5) == 0)
            items.pop_back();
        std::string planned = statement_output(("(" + body).c_str(), items);
        std::string walked = statement_output(("(SS," + body).c_str(), items);
        if (planned != walked && ++mismatches)
            ADD_FAILURE() << "(" << body << ": \"" << planned << "\" walked \"" << walked << "\"";
    }
    EXPECT_EQ(mismatches, 0);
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

struct GridRow {
    IoItem item;
    std::vector<const char*> fields;
};

// Each item alone under each descriptor, written as "(' ',descriptor,'|')":
// the bar shows where the field ends and that nothing follows it.
void check_grid(const std::vector<const char*>& descriptors, const std::vector<GridRow>& rows)
{
    for (const GridRow& row : rows) {
        for (std::size_t c = 0; c < descriptors.size(); ++c) {
            std::string format = std::string("(' ',") + descriptors[c] + ",'|')";
            SCOPED_TRACE(format);
            EXPECT_EQ(record_of(format.c_str(), {row.item}), std::string(" ") + row.fields[c] + "|");
        }
    }
}

// Aw: w-len blanks and the text, or its first w characters. G serves a
// Char item as A with its width.
TEST(FormattedOutput, EditsCharactersUnderAAndG)
{
    check_grid({"A", "A1", "A3", "A5", "G5.1", "G2.1", "G4.1D2"},
               {
                   {characters("abc"), {"abc", "a", "abc", "  abc", "  abc", "ab", " abc"}},
                   {characters(""), {"", " ", "   ", "     ", "     ", "  ", "    "}},
                   {characters("abcdef"), {"abcdef", "a", "abc", "abcde", "abcde", "ab", "abcd"}},
                   {characters_cut("abcdef", 2), {"ab", "a", " ab", "   ab", "   ab", "ab", "  ab"}},
               });
}

// Lw: w-1 blanks and T or F. G serves a logical item as L.
TEST(FormattedOutput, EditsLogicalsUnderLAndG)
{
    check_grid({"L1", "L3", "G4.1", "G2.1D1", "L0"},
               {
                   {logical(true), {"T", "  T", "   T", " T", "T"}},
                   {logical(false), {"F", "  F", "   F", " F", "F"}},
               });
}

// Under A a real item gives its bytes, under Z, O and B its bits, and
// nothing else; a Char item under Z gives the bytes of its text only.
TEST(FormattedOutput, WritesTheBytesAndBitsOfItemsUnderAZOAndB)
{
    IoItem letters = real(std::bit_cast<Real32>(0x64636261u));  // "abcd" in memory
    IoItem wide_letters = real64(std::bit_cast<Real64>(0x6867666564636261ull));
    check_grid({"A", "A2", "A6", "Z", "O", "B", "Z10"},
               {
                   {letters, {"abcd", "ab", "  abcd", "64636261", "14430661141",
                              "1100100011000110110001001100001", "  64636261"}},
                   {wide_letters, {"abcdefgh", "ab", "abcdef", "6867666564636261",
                                   "641473146254430661141",
                                   "110100001100111011001100110010101100100011000110110001001100001",
                                   "**********"}},
               });
    // More digits than w: asterisks.
    check_grid({"Z1", "O1", "B1", "Z2", "B8"},
               {
                   {integer(255), {"*", "*", "*", "FF", "11111111"}},
                   {integer(1), {"1", "1", "1", " 1", "       1"}},
               });
    check_grid({"Z", "Z6", "Z3"},
               {
                   {characters_cut("ABCD", 2), {"4142", "  4142", "***"}},
                   {characters("A"), {"41", "    41", " 41"}},
               });
}

// A field that needs 520 digits or more is 520 asterisks, whatever w is.
TEST(FormattedOutput, SignalsTooManyDigitsWithFiveHundredTwentyAsterisks)
{
    EXPECT_EQ(record_of("(' ',F10.520)", {real(1.5f)}), " " + std::string(520, '*'));
    EXPECT_EQ(record_of("(' ',I600.590)", {integer(5)}), " " + std::string(520, '*'));
    EXPECT_EQ(record_of("(' ',I530.517)", {integer(5)}), " " + std::string(13, ' ') +
                                                           std::string(516, '0') + "5");
}

// Through the statement calls, with a Real32 and a Real64 of each value:
// both must write the same record.
TEST(FormattedOutput, EditsRoundingUnderAScaleFactorAndTheWidestTextThatFits)
{
    struct Row {
        const char* format;
        Real64 value;
        std::string bytes;
    };
    const Row rows[] = {
        // 1P makes .096, which rounds up to its only shown digit: no 0
        // before the point.
        {"(1X,1PF6.1)", 0.0096, "    .1\r\n"},
        // 520 characters, the size of the field buffer: the text itself,
        // not the 520-asterisk signal.
        {"(1X,F520.517)", -1.0, "-1." + std::string(517, '0') + "\r\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.format);
        for (bool single : {true, false}) {
            SCOPED_TRACE(single ? "Real32" : "Real64");
            ConsoleCapture console;
            EXPECT_EQ(begin_write(DEFAULT_OUTPUT_UNIT, row.format, -1, nullptr, 0, 0), 0);
            EXPECT_EQ(single ? put_item(static_cast<Real32>(row.value)) : put_item(row.value), 0);
            EXPECT_EQ(end_write(), 0);
            EXPECT_EQ(console.output_at_exit(), row.bytes);
        }
    }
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
        {"(E10.3)", {logical(true)}, "run-time error F6208: WRITE\\(CON\\)"},
        {"(EN10.3)", {characters("x")}, "run-time error F6205: WRITE\\(CON\\)"},
        {"(L2)", {real(1.5f)}, "run-time error F6206: WRITE\\(CON\\)"},
    };
    for (const MismatchCase& c : cases) {
        SCOPED_TRACE(c.format);
        ConsoleCapture console;
        EXPECT_EXIT(
            {
                RecordUnit& unit = console_output_unit();
                report_raised_conditions(unit, [&] {
                    unit.start_output_statement(false);
                    FormatProgram program =
                        compile_format(c.format, static_cast<Int32>(std::char_traits<char>::length(c.format)));
                    run_formatted_output(program, c.items.data(), static_cast<int>(c.items.size()), unit);
                });
            },
            testing::ExitedWithCode(1), c.report);
        EXPECT_EQ(console.output(), "");
    }
}

}  // namespace
