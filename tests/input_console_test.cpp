// Formatted input statements read through the real console input unit:
// standard input holds the typed bytes, the format is compiled and walked,
// and each item is stored or the statement ends with its error report.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <unistd.h>

#include "console_capture.h"
#include "format_compile.h"
#include "formatted_read.h"
#include "input_editing.h"
#include "console_unit.h"
#include "reported_raise.h"

namespace {

template <typename T>
InputItem item_for(ItemType type, T* destination, Int32 length = 0)
{
    return InputItem{type, destination, length};
}

InputItem real_item(Real32* destination)
{
    return item_for(ItemType::Real32, destination);
}

InputItem integer_item(Int32* destination)
{
    return item_for(ItemType::Int32, destination);
}

std::string report_pattern(int number)
{
    return "run-time error F" + std::to_string(number) + ": READ\\(CON\\)";
}

// The statement in body ends the process with the report of error.
template <typename Body>
void expect_report(Body body, int error, const std::string& before = "")
{
    EXPECT_EXIT(body(), ::testing::ExitedWithCode(1), before + report_pattern(error));
}

std::uint32_t bits_of(Real32 value)
{
    return std::bit_cast<std::uint32_t>(value);
}

// A row either reads both items or fails with error on the first one
// (error 0: no error).
struct RealRow {
    std::string line;
    Real32 first;
    Real32 second;
    int error;
};

void check_real_rows(const char* format, const std::vector<RealRow>& rows)
{
    for (const RealRow& row : rows) {
        SCOPED_TRACE(std::string(format) + " «" + row.line + "»");
        if (row.error != 0) {
            expect_report(
                [&] {
                    ConsoleCapture console(row.line + "\n");
                    Real32 first = 0, second = 0;
                    read_statement(format, {real_item(&first), real_item(&second)});
                },
                row.error);
            continue;
        }
        ConsoleCapture console(row.line + "\n");
        Real32 first = 99.0f, second = 99.0f;
        read_statement(format, {real_item(&first), real_item(&second)});
        EXPECT_EQ(bits_of(first), bits_of(row.first)) << first;
        EXPECT_EQ(bits_of(second), bits_of(row.second)) << second;
    }
}

TEST(FormattedInput, TwoRealsUnderF6Point3)
{
    check_real_rows("(2F6.3)", {
        {"  1.5   2.25", 1.5f, 2.25f, 0},
        {"1500  2250", 1.5f, 2.25f, 0},
        {"1.5,2.25", 1.5f, 2.25f, 0},
        {"  1.5", 1.5f, 0.0f, 0},
        {"", 0.0f, 0.0f, 0},
        {"abc", 0, 0, 6103},
        {"1.E38", 1.0e38f, 0.0f, 0},
        {"1.E39", 0, 0, 6104},
        {"9E9999", 0, 0, 6102},
        {"1,5", 0.001f, 0.005f, 0},
        {"-.5", -0.5f, 0.0f, 0},
        {"-", -0.0f, 0.0f, 0},
        {"1.5+2", 150.0f, 0.0f, 0},
        {"1.5d1", 15.0f, 0.0f, 0},
        {"1 . 5", 1.5f, 0.0f, 0},
        {"1.2.3", 0, 0, 6103},
        {"1.5E", 0, 0, 6103},
        {"1E-50", 0.0f, 0.0f, 0},
        {"  -1.5 -2.25", -1.5f, -2.25f, 0},
        {" 1.5   2.5   3.5", 1.5f, 2.5f, 0},
        {" 1.5  2.5  3.5", 1.5f, 2.53f, 0},
        {"1e2", 0.1f, 0.0f, 0},
        {"      ", 0.0f, 0.0f, 0},
        {"\t1.5", 1.5f, 0.0f, 0},
        {"123456789012", 123.456f, 789.012f, 0},  // six columns a field, with no separator
    });
}

TEST(FormattedInput, TwoRealsUnderF5Point3)
{
    check_real_rows("(F5.3,F5.3)", {
        {"1.2345.678", 1.234f, 5.678f, 0},
        {"12345", 12.345f, 0.0f, 0},
        {"99999", 99.999f, 0.0f, 0},
        {"  1.5 2.25", 1.5f, 2.25f, 0},
    });
}

struct IntegerRow {
    std::string line;
    Int32 first;
    Int32 second;
    int error;  // raised by the first item
};

TEST(FormattedInput, TwoIntegersUnderI6)
{
    const IntegerRow rows[] = {
        {" 12345 67890", 12345, 67890, 0},
        {"12345", 12345, 0, 0},
        {"1 2 3", 123, 0, 0},
        {"-5,7", -5, 7, 0},
        {"99999999999", 999999, 99999, 0},
        {"123456,7", 123456, 0, 0},
        {"16#FF", 255, 0, 0},
        {"#FFFFF", 1048575, 0, 0},
        {"007", 7, 0, 0},
        {"+", 0, 0, 0},
        {"      ", 0, 0, 0},
        {"1#1", 0, 0, 6303},
        {"2#12", 0, 0, 6101},
        {"1.5", 0, 0, 6101},
        {"abc", 0, 0, 6101},
        {"#F#F", 0, 0, 6302},
    };
    for (const IntegerRow& row : rows) {
        SCOPED_TRACE("«" + row.line + "»");
        if (row.error != 0) {
            expect_report(
                [&] {
                    ConsoleCapture console(row.line + "\n");
                    Int32 first = 0, second = 0;
                    read_statement("(I6,I6)", {integer_item(&first), integer_item(&second)});
                },
                row.error);
            continue;
        }
        ConsoleCapture console(row.line + "\n");
        Int32 first = -1, second = -1;
        read_statement("(I6,I6)", {integer_item(&first), integer_item(&second)});
        EXPECT_EQ(first, row.first);
        EXPECT_EQ(second, row.second);
    }
}

// The first item keeps its new value when the second fails.
TEST(FormattedInput, ItemsBeforeAFailingOneAreStored)
{
    expect_report(
        [] {
            ConsoleCapture console("12345 abc\n");
            Int32 first = 0, second = 0;
            RecordUnit& unit = console_input_unit();
            report_raised_conditions(unit, [&] {
                unit.start_input_statement(false);
                FormatProgram program = compile_format("(I6,I6)", 7);
                FormatCursor cursor;
                start_format(cursor, program, true, false, unit);
                read_formatted_item(cursor, integer_item(&first));
                std::fprintf(stderr, "first=%d\n", first);
                read_formatted_item(cursor, integer_item(&second));
            });
        },
        6101, "first=12345\n(.|\n)*");
}

// A single item under its own format, from one typed line.
template <typename T>
T read_one(const std::string& format, const std::string& input, ItemType type, T initial = T{})
{
    ConsoleCapture console(input);
    T value = initial;
    read_statement(format, {item_for(type, &value)});
    return value;
}

void expect_read_error(const std::string& format, const std::string& input, ItemType type,
                       int error)
{
    SCOPED_TRACE(format + " «" + input + "»");
    expect_report(
        [&] {
            ConsoleCapture console(input);
            Real64 storage[4] = {};
            read_statement(format, {item_for(type, storage, 8)});
        },
        error);
}

TEST(FormattedInput, ZeroByteEndsAnIntegerButSpoilsAReal)
{
    EXPECT_EQ(read_one<Int32>("(I6)", std::string("12\0" "45\n", 6), ItemType::Int32), 12);
    expect_read_error("(F6.3)", std::string("1.5\0" "5\n", 6), ItemType::Real32, 6103);
}

TEST(FormattedInput, SkippedPositionsStopAtTheRecordEnd)
{
    EXPECT_EQ(read_one<Int32>("(2X,I3)", "ab123\n", ItemType::Int32), 123);
    EXPECT_EQ(read_one<Int32>("(5X,I6)", "12\n", ItemType::Int32, -1), 0);
    EXPECT_EQ(read_one<Int32>("(I2,3X,I2)", "12\n", ItemType::Int32), 12);
}

TEST(FormattedInput, CarriageReturnEndsTheFieldsOfARecordFromAFile)
{
    ConsoleCapture console("1.500\r2.500\n3.000\n");
    Real32 first = 9, second = 9, third = 9;
    read_statement("(2F6.3)", {real_item(&first), real_item(&second)});
    read_statement("(F6.3)", {real_item(&third)});
    EXPECT_EQ(first, 1.5f);
    EXPECT_EQ(second, 0.0f);
    EXPECT_EQ(third, 3.0f);  // the record end skipped to the LF
}

TEST(FormattedInput, ReversionReadsTheNextRecord)
{
    ConsoleCapture console("1 2\n3\n");
    Int32 first = 0, second = 0;
    read_statement("(I2)", {integer_item(&first), integer_item(&second)});
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 3);
}

TEST(FormattedInput, BlankModeScaleFactorAndImpliedDecimals)
{
    EXPECT_EQ(read_one<Int32>("(BZ,I6)", " 1 2 \n", ItemType::Int32), 1020);
    EXPECT_EQ(read_one<Int32>("(BZ,BN,I6)", " 1 2 \n", ItemType::Int32), 12);
    EXPECT_EQ(read_one<Real32>("(BZ,F6.3)", "1 5\n", ItemType::Real32), 0.105f);
    EXPECT_EQ(read_one<Real32>("(BZ,F6.1)", "1.5E 1\n", ItemType::Real32), 15.0f);
    EXPECT_EQ(read_one<Real32>("(2P,F6.1)", "1.5\n", ItemType::Real32), 0.015f);
    EXPECT_EQ(read_one<Real32>("(2P,F6.1)", "1.5E1\n", ItemType::Real32), 15.0f);
    EXPECT_EQ(read_one<Real32>("(E10.2)", "150\n", ItemType::Real32), 1.5f);
    EXPECT_EQ(read_one<Real32>("(G10.2)", "150\n", ItemType::Real32), 1.5f);
    EXPECT_EQ(read_one<Int32>("(G6.2)", "150\n", ItemType::Int32), 150);
}

TEST(FormattedInput, Real32LimitStoresTheLargestReal32)
{
    // The limit itself, exactly, and the Real64 just above it.
    EXPECT_EQ(read_one<Real32>("(F60.0)", "340282346638528897590636046441678635008.\n",
                               ItemType::Real32),
              FLT_MAX);
    EXPECT_EQ(read_one<Real32>("(F30.0)", "-3.402823466385289E38\n", ItemType::Real32),
              -FLT_MAX);
    expect_read_error("(F60.0)", "340282346638528935369567909398840344576.\n",
                      ItemType::Real32, 6104);
    expect_read_error("(F30.0)", "-3.40282346638529E38\n", ItemType::Real32, 6104);
    EXPECT_EQ(bits_of(read_one<Real32>("(F30.0)", "1E-46\n", ItemType::Real32)), 0u);
    EXPECT_EQ(bits_of(read_one<Real32>("(F30.0)", "-1E-45\n", ItemType::Real32)),
              0x80000001u);  // the smallest subnormal, with its sign
}

TEST(FormattedInput, Real64TakesTheWholeRange)
{
    EXPECT_EQ(read_one<Real64>("(F30.0)", "1.7976931348623157E308\n", ItemType::Real64), DBL_MAX);
    EXPECT_EQ(read_one<Real64>("(F30.0)", "1E39\n", ItemType::Real64), 1e39);
    expect_read_error("(F30.0)", "1E309\n", ItemType::Real64, 6102);
}

TEST(FormattedInput, SmallIntegerDestinationsCheckTheirRange)
{
    EXPECT_EQ(read_one<Int8>("(I6)", "-128\n", ItemType::Int8), -128);
    EXPECT_EQ(read_one<Int8>("(I4)", "127\n", ItemType::Int8), 127);
    EXPECT_EQ(read_one<Int16>("(I6)", "32767\n", ItemType::Int16), 32767);
    expect_read_error("(I6)", "128\n", ItemType::Int8, 6100);
    expect_read_error("(I6)", "-32769\n", ItemType::Int16, 6100);
}

TEST(FormattedInput, ItemTypeMustMatchTheDescriptor)
{
    expect_read_error("(F6.3)", "1\n", ItemType::Int32, 6207);
    expect_read_error("(I6)", "1\n", ItemType::Real32, 6206);
    expect_read_error("(A6)", "1\n", ItemType::Int32, 6207);
    expect_read_error("(Z6)", "1\n", ItemType::Real64, 6206);
    expect_read_error("(I6)", "1\n", ItemType::Char, 6205);
    expect_read_error("(I6)", "1\n", ItemType::Bool32, 6208);
    expect_read_error("(I6,I6)", "1\n", ItemType::Complex64, 6209);
    // No data edit descriptor left after the reversion target.
    expect_report(
        [] {
            ConsoleCapture console("1 2\n");
            Int32 first = 0, second = 0;
            read_statement("(I6,(3X))", {integer_item(&first), integer_item(&second)});
        },
        6207);
}

TEST(FormattedInput, TheRealDescriptorCheckComesAfterTheField)
{
    // Ctrl-Z inside the field is met before the check could fail.
    expect_read_error("(I6)", "1\x1a" "22\n", ItemType::Real32, 6501);
    expect_read_error("(F6.3)", "1\x1a" "22\n", ItemType::Real32, 6501);
}

TEST(FormattedInput, WideFieldsAreConsumedAndCheckedAgainstTheTextBuffer)
{
    // Kept characters count, not positions: 600 blanks keep nothing.
    EXPECT_EQ(read_one<Real32>("(F602.0)", std::string(600, ' ') + "2.\n", ItemType::Real32),
              2.0f);
    expect_read_error("(F600.0)", std::string(600, '1') + "\n", ItemType::Real64, 6097);
    expect_read_error("(I600)", std::string(520, '1') + "\n", ItemType::Int32, 6097);
    // 519 kept characters still convert.
    EXPECT_EQ(read_one<Real64>("(F600.0)", "1." + std::string(517, '0') + "\n", ItemType::Real64),
              1.0);
}

TEST(FormattedInput, CharacterLogicalAndComplexItems)
{
    {
        ConsoleCapture console("abcdefgh\n");
        char text[4] = {'x', 'x', 'x', 'x'};
        read_statement("(A6)", {item_for(ItemType::Char, text, 4)});
        EXPECT_EQ(std::string(text, 4), "cdef");  // the rightmost characters of the field
    }
    {
        ConsoleCapture console("ab\n");
        char text[4] = {'x', 'x', 'x', 'x'};
        read_statement("(A)", {item_for(ItemType::Char, text, 4)});
        EXPECT_EQ(std::string(text, 4), "ab  ");
    }
    {
        ConsoleCapture console("  .true  F\n");
        Bool32 first = Bool32::False;
        Bool8 second = Bool8::True;
        read_statement("(L7,L3)", {item_for(ItemType::Bool32, &first),
                                   item_for(ItemType::Bool8, &second)});
        EXPECT_EQ(first, Bool32::True);
        EXPECT_EQ(second, Bool8::False);
    }
    expect_read_error("(L6)", "   x\n", ItemType::Bool32, 6098);
    {
        ConsoleCapture console("  1.5   2.25\n");
        Complex64 value{};
        read_statement("(2F6.3)", {item_for(ItemType::Complex64, &value)});
        EXPECT_EQ(value.real, 1.5f);
        EXPECT_EQ(value.imaginary, 2.25f);
    }
}

// What one record of real fields gives through the console: each value's
// bits (as Real64) or the statement's status, the characters an A8 after
// them takes, and the next record, which shows where the statement left
// standard input.
struct SplitReading {
    std::vector<std::uint64_t> bits;
    Int32 status;
    std::string rest;
    std::string next;
    Int32 next_status;
    Int32 size;
    bool operator==(const SplitReading&) const = default;
};

void PrintTo(const SplitReading& reading, std::ostream* out)
{
    *out << "status " << reading.status << ", bits";
    for (std::uint64_t bits : reading.bits)
        *out << " " << std::hex << bits << std::dec;
    *out << ", rest «" << reading.rest << "», next «" << reading.next << "» status " << reading.next_status
         << ", size " << reading.size;
}

constexpr Int32 RETURN_ON_EVERY_CONDITION = RETURN_ON_END_OF_FILE | RETURN_ON_END_OF_RECORD | RETURN_ON_READ_ERROR;

// The record is read after a first record of pad bytes, which the
// console's first read of RECORD_BUFFER_SIZE bytes takes with the first
// cut bytes of this one; none when cut is negative. Non-advancing, a field
// cut short by the record end is the end-of-record condition, and the size
// target counts the characters the fields took.
SplitReading read_cut_record(const std::string& format, const std::string& record, int reals, bool single,
                             bool advancing, int cut)
{
    std::string input;
    if (cut >= 0)
        input = std::string(static_cast<size_t>(RECORD_BUFFER_SIZE - 1 - cut), 'x') + "\n";
    ConsoleCapture console(input + record + "\nnext\n");
    if (cut >= 0) {
        char pad = ' ';
        begin_read(DEFAULT_INPUT_UNIT, "(A1)", -1, nullptr, 0, nullptr, RETURN_ON_EVERY_CONDITION);
        get_item(&pad, 1);
        EXPECT_EQ(end_read(), 0);
    }
    SplitReading reading{};
    char rest[8] = {};
    reading.size = -1;
    begin_read(DEFAULT_INPUT_UNIT, format.c_str(), -1, advancing ? nullptr : "NO", advancing ? 0 : 2,
               advancing ? nullptr : &reading.size, RETURN_ON_EVERY_CONDITION);
    for (int i = 0; i < reals; ++i) {
        Real64 value = 7.0;
        Real32 value32 = 7.0f;
        if (single)
            get_item(&value32);
        else
            get_item(&value);
        reading.bits.push_back(std::bit_cast<std::uint64_t>(single ? Real64{value32} : value));
    }
    get_item(rest, 8);
    reading.status = end_read();
    reading.rest.assign(rest, 8);
    // End of file empties the console's buffer, so what a later read finds
    // depends on where the reads ended.
    if (reading.status == 6501)
        return reading;
    char next[4] = {};
    begin_read(DEFAULT_INPUT_UNIT, "(A4)", -1, nullptr, 0, nullptr, RETURN_ON_EVERY_CONDITION);
    get_item(next, 4);
    reading.next_status = end_read();
    reading.next.assign(next, 4);
    return reading;
}

// A console read ends inside a record at every position of it: each field
// reads as it reads whole, values, reports and the input consumed alike.
TEST(FormattedInput, RealFieldsCutByAReadAtEveryPositionReadAsWhole)
{
    struct CutCase {
        const char* format;
        std::string record;
        int reals;
        bool single;
    };
    const std::string digits = "1234567890123456789012345678901234567890";
    const std::vector<CutCase> cases = {
        {"(F60.0,A8)", "-1234567890123456789012345.678E-17", 1, false},
        {"(F60.0,A8)", "+.0000000000000000000000012345678901234567890D+300", 1, false},
        // The first 19 digits leave these open: read again to 38.
        {"(F60.0,A8)", "-11707310321.83964524480255677E+37", 1, false},
        {"(F60.0,A8)", " 10820883314364176867888998405371888000.01E22", 1, false},
        {"(F60.5,A8)", digits, 1, false},
        {"(F60.0,A8)", "  " + digits + ".5e-3  ", 1, false},
        {"(BZ,F60.0,A8)", "  12345678901234567890123.45  ", 1, false},
        {"(F60.0,A8)", "12345678901234567890123.5-3", 1, false},
        {"(F60.0,A8)", "1.5+3", 1, false},
        {"(F60.0,A8)", "1234567890123456789012345E0000000000000000000000000001", 1, false},
        {"(F60.0,A8)", "1 2345678901234567890123 45.6", 1, false},
        {"(BZ,F60.0,A8)", "1 2345678901234567890123 45.6", 1, false},
        {"(F60.0,A8)", "12345678901234567890\t12345.5", 1, false},
        {"(F30.2,A8)", digits + "abcdefgh", 1, false},
        {"(2F60.0,A8)", "123456789012345678901234.5,-987654321098765432109876.5E-3", 2, false},
        {"(F60.0,A8)", "1797693134862315708145274237317043567981E269", 1, false},  // beyond the largest
        {"(F60.0,A8)", "2.4703282292062327208828439643411068618252990130716238221279284125033775364E-324", 1, false},
        {"(F60.0,A8)", "12345678901234567890123.4.5", 1, false},
        {"(F60.0,A8)", "1234567890123456789012E", 1, false},
        {"(F60.0,A8)", "123456789012345678901234\x1a" "5", 1, false},
        {"(F60.0,A8)", "123456789012345678901234\r5", 1, false},
        {"(F60.0,A8)", "\r123456789012345678901234", 1, false},  // a record end in column 1
        {"(F60.0,A8)", "3.4028235677973366163753E38", 1, true},   // above the Real32 input limit
        {"(F60.0,A8)", "3.40282356779733661637E38", 1, true},
        {"(F300.0,A8)", std::string(200, '9') + ".5E-150", 1, false},  // across two reads
    };
    for (const CutCase& c : cases) {
        for (bool advancing : {true, false}) {
            SCOPED_TRACE(std::string(c.format) + (advancing ? "" : " non-advancing") + " «" + c.record + "»");
            SplitReading whole = read_cut_record(c.format, c.record, c.reals, c.single, advancing, -1);
            for (int cut = 0; cut <= static_cast<int>(c.record.size()) + 1 && cut < RECORD_BUFFER_SIZE; ++cut) {
                // A read whose third-last byte is Ctrl-Z is end of file
                // itself, as the Ctrl-Z CR LF typed at a console is.
                if (cut >= 3 && c.record[static_cast<size_t>(cut - 3)] == '\x1a')
                    continue;
                SCOPED_TRACE("cut after " + std::to_string(cut) + " bytes");
                ASSERT_EQ(read_cut_record(c.format, c.record, c.reals, c.single, advancing, cut), whole);
            }
        }
    }
}

// The bytes of standard input read once a pad record and then a
// non-advancing statement of the format's one real field have run.
long long bytes_read_by_field(const std::string& input, const char* format)
{
    ConsoleCapture console(input);
    char first = ' ';
    begin_read(DEFAULT_INPUT_UNIT, "(A1)", -1, nullptr, 0, nullptr, RETURN_ON_EVERY_CONDITION);
    get_item(&first, 1);
    end_read();
    Real64 value = 0;
    begin_read(DEFAULT_INPUT_UNIT, format, -1, "NO", 2, nullptr, RETURN_ON_EVERY_CONDITION);
    get_item(&value);
    end_read();
    return lseek(0, 0, SEEK_CUR);
}

// Standard input is read only while a statement still wants a character:
// a field cut by a read reads on unless a byte before the cut ends it or
// its width is reached, and no further.
TEST(FormattedInput, AFieldCutByAReadReadsOnOnlyWhileItWantsACharacter)
{
    struct OnCase {
        const char* format;
        int w;
        std::string record;
    };
    const std::vector<OnCase> cases = {
        {"(F60.0)", 60, "-123456789012345678901234.5E-3,7"},
        {"(F60.0)", 60, "12345678901234567890123\r45"},
        {"(F60.0)", 60, "12345678901234567890\t12345.5"},
        {"(F60.0)", 60, "  1234567890123456789012345  "},
        {"(F20.0)", 20, "12345678901234567890123456789"},
    };
    for (const OnCase& c : cases) {
        SCOPED_TRACE(std::string(c.format) + " «" + c.record + "»");
        std::string line = c.record + "\n";
        // The last index the statement asks for: the field's last, or the
        // comma that ends it; a record end that cuts it short is the
        // end-of-record condition, which drops the record to its LF.
        int needed = c.w - 1;
        for (int i = 0; i < c.w && i < static_cast<int>(line.size()); ++i) {
            char byte = line[static_cast<size_t>(i)];
            if (byte == ',' || byte == '\r' || byte == '\n') {
                needed = byte == ',' ? i : static_cast<int>(line.find('\n'));
                break;
            }
        }
        for (int cut = 0; cut <= static_cast<int>(c.record.size()); ++cut) {
            SCOPED_TRACE("cut after " + std::to_string(cut) + " bytes");
            std::string pad = std::string(static_cast<size_t>(RECORD_BUFFER_SIZE - 1 - cut), 'x') + "\n";
            std::string input = pad + line + "next\n";
            long long rest = static_cast<long long>(input.size()) - RECORD_BUFFER_SIZE;
            long long expected = RECORD_BUFFER_SIZE + (needed >= cut ? std::min<long long>(rest, RECORD_BUFFER_SIZE) : 0);
            EXPECT_EQ(bytes_read_by_field(input, c.format), expected);
        }
    }
}

TEST(FormattedInput, EndOfFileBeforeTheField)
{
    expect_read_error("(I6)", "", ItemType::Int32, 6501);
}

}  // namespace
