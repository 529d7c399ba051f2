/*
 * Checks the text and record layout of list-directed output against exact expected strings. Two
 * tests call the real-number editing functions directly and compare the returned text. The others
 * build typed items, run them as one output statement under a console capture, and compare the
 * captured bytes with expected records. Those records are written with their carriage-control
 * column, which is dropped and replaced by line ends before the comparison, so column counts in
 * the tables include that first column.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "console_capture.h"
#include "list_output.h"
#include "statement.h"

namespace {

// Builds the value from its exact bit pattern, which decimal literals cannot do for infinities,
// signed NaNs or the neighbours of a boundary.
float real32_of(std::uint32_t bits) { return std::bit_cast<float>(bits); }
double real64_of(std::uint64_t bits) { return std::bit_cast<double>(bits); }

// The string is built from the returned length, not from a terminator, so a wrong count makes the
// comparison fail even when the characters are right.
std::string text_of(float value)
{
    char text[LIST_TEXT_SIZE];
    return std::string(text, static_cast<size_t>(edit_list_real(value, text)));
}

std::string text_of64(double value)
{
    char text[LIST_TEXT_SIZE];
    return std::string(text, static_cast<size_t>(edit_list_real64(value, text)));
}

struct RealTextCase {
    float value;
    const char* text;
};

// Fixed form covers magnitudes from 1 to the seven-digit 9999999; 0.5 and 12345678 both get an
// exponent. The choice comes before rounding: 0x3F7FFFFF is about 0.99999994, which six decimals
// would show as 1.000000, yet it stays 9.999999E-01. Zero takes exponent form and loses its sign.
// Infinities and NaNs are padded with dots to 13 characters, and the sign bit separates IND from
// QNAN.
TEST(EditListReal, ChoosesFixedOrExponentFormOnTheUnroundedExponent)
{
    const RealTextCase cases[] = {
        {1.5f, "1.500000"},
        {-2.25f, "-2.250000"},
        {0.0f, "0.000000E+00"},
        {-0.0f, "0.000000E+00"},
        {0.5f, "5.000000E-01"},
        {-0.5f, "-5.000000E-01"},
        {0.1f, "1.000000E-01"},
        {123.456f, "123.456000"},  // seven significant digits, then zeros
        {99999.99f, "99999.990000"},
        {1234567.0f, "1234567.000000"},
        {9999999.0f, "9999999.000000"},
        {-9999999.0f, "-9999999.000000"},  // the longest text
        {12345678.0f, "1.234568E+07"},
        {1.0e10f, "1.000000E+10"},
        {1.0e-5f, "1.000000E-05"},  // just below 1.0E-5: rounding carries
        {real32_of(0x3F7FFFFF), "9.999999E-01"},  // just below 1: exponent form
        {3.4e38f, "3.400000E+38"},
        {1.0e38f, "1.000000E+38"},
        {real32_of(0x7F7FFFFF), "3.402823E+38"},
        {real32_of(0x00000001), "1.401298E-45"},
        {-1.0e-40f, "-9.999946E-41"},
        {real32_of(0x7F800000), "1#INF........"},
        {real32_of(0xFF800000), "1#INF........"},  // no sign
        {real32_of(0xFFC00000), "1#IND........"},
        {real32_of(0x7FC00000), "1#QNAN......."},
    };
    for (const RealTextCase& c : cases) {
        // Names the failing row in the report; EXPECT_EQ lets the remaining rows run.
        SCOPED_TRACE(c.text);
        EXPECT_EQ(text_of(c.value), c.text);
    }
}

TEST(EditListReal64, UsesTheWiderLayout)
{
    struct Case {
        double value;
        const char* text;
    };
    // Sixteen significant digits, fifteen decimals and a three-digit exponent. Digits beyond the
    // sixteenth are zeros, as in 1234567.000000000000000.
    const Case cases[] = {
        {1.5, "1.500000000000000"},
        {-0.1, "-1.000000000000000E-001"},
        {1.0 / 3.0, "3.333333333333333E-001"},
        {1234567.0, "1234567.000000000000000"},
        {12345678.0, "1.234567800000000E+007"},  // the same bound as for Real32
        {0.0, "0.000000000000000E+000"},
        {real64_of(0x7FEFFFFFFFFFFFFF), "1.797693134862316E+308"},
        {real64_of(0x0000000000000001), "4.940656458412465E-324"},
        {real64_of(0xFFF0000000000000), "1#INF................."},
        {real64_of(0xFFF8000000000000), "1#IND................."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(text_of64(c.value), c.text);
    }
}

IoItem integer(Int32 value)
{
    IoItem item{};
    item.type = ItemType::Int32;
    item.int32 = value;
    return item;
}

IoItem real(Real32 value)
{
    IoItem item{};
    item.type = ItemType::Real32;
    item.real32[0] = value;
    return item;
}

// A negative length means measure the text with strlen; zero is kept as a real, empty item. Pass
// text that outlives the statement, since the item may hold only the pointer.
IoItem chars(const char* text, Int32 length = -1)
{
    IoItem item{};
    item.type = ItemType::Char;
    item.chars.text = text;
    item.chars.length = length < 0 ? static_cast<Int32>(std::strlen(text)) : length;
    return item;
}

std::string blanks(int count) { return std::string(static_cast<size_t>(count), ' '); }

// Standard output of one list-directed statement run to the end of the
// process.
std::string run_statement(const std::vector<IoItem>& items)
{
    ConsoleCapture console;
    RecordUnit& unit = console_output_unit();
    unit.start_output_statement(false);
    run_list_directed_output(items.data(), static_cast<int>(items.size()), unit);
    return console.output_at_exit();
}

// What standard output holds for these records: each without its
// carriage-control character, each line ended by CR LF.
std::string console_bytes(const std::vector<std::string>& records)
{
    std::string bytes;
    // Each record needs at least its carriage-control character, because substr(1) throws on an
    // empty string. A record of one blank becomes a bare CR LF.
    for (const std::string& record : records)
        bytes += record.substr(1) + "\r\n";
    return bytes;
}

struct RecordCase {
    const char* name;
    std::vector<IoItem> items;
    std::vector<std::string> records;
};

TEST(ListDirectedOutput, RightJustifiesNumbersInTheirFields)
{
    // An integer field is 12 columns wide and a Real32 field 16, so 12345 gets 7 blanks and
    // -2.250000 gets 7. The lowest integer has 11 characters and still keeps one blank before it.
    // It is written as a subtraction because 2147483648 does not fit a 32-bit int.
    const RecordCase cases[] = {
        {"two integers", {integer(12345), integer(-7)},
         {blanks(7) + "12345" + blanks(10) + "-7"}},
        {"widest integer", {integer(0), integer(-2147483647 - 1)},
         {blanks(11) + "0" + blanks(1) + "-2147483648"}},
        {"two reals", {real(1.5f), real(-2.25f)},
         {blanks(8) + "1.500000" + blanks(7) + "-2.250000"}},
        {"zero and fixed", {real(0.0f), real(123.456f)},
         {blanks(4) + "0.000000E+00" + blanks(6) + "123.456000"}},
        {"two exponents", {real(1.0e10f), real(1.0e-5f)},
         {blanks(4) + "1.000000E+10" + blanks(4) + "1.000000E-05"}},
        {"negative zero", {real(3.4e38f), real(-0.0f)},
         {blanks(4) + "3.400000E+38" + blanks(4) + "0.000000E+00"}},
        {"both forms", {real(0.5f), real(9999999.0f)},
         {blanks(4) + "5.000000E-01" + blanks(2) + "9999999.000000"}},
    };
    for (const RecordCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(run_statement(c.items), console_bytes(c.records));
    }
}

TEST(ListDirectedOutput, BreaksBeforeANumberThatLeavesNoColumnFree)
{
    // Four fields of 16 use 64 columns. A fifth would end exactly at column 80, the full record,
    // and still moves to a new record.
    std::string four_reals;
    for (const char* text : {"1.000000", "2.000000", "3.000000", "4.000000"})
        four_reals += blanks(8) + text;
    // Six fields of 12 use 72 columns, so a seventh would need 84.
    std::string six_integers;
    for (const char* text : {"1", "2", "3", "4", "5", "6"})
        six_integers += blanks(11) + text;
    const RecordCase cases[] = {
        {"five reals", {real(1), real(2), real(3), real(4), real(5)},
         {four_reals, blanks(8) + "5.000000"}},
        {"seven integers",
         {integer(1), integer(2), integer(3), integer(4), integer(5), integer(6), integer(7)},
         {six_integers, blanks(11) + "7"}},
    };
    for (const RecordCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(run_statement(c.items), console_bytes(c.records));
    }
}

TEST(ListDirectedOutput, WritesCharacterItemsWithoutBlanksAndCutsThemAtTheLineWidth)
{
    const std::string letters100 = [] {
        std::string text;
        for (int i = 0; i < 100; ++i)
            text += static_cast<char>('a' + i % 26);
        return text;
    }();
    // With the carriage-control column, 79 letters fill the 80-column record exactly.
    const std::string letters79 = letters100.substr(0, 79);
    // After four reals 16 columns remain, so 16 letters finish the record and 4 continue on the
    // next one, behind a new carriage-control blank.
    const std::string letters20 = letters100.substr(0, 20);
    std::string four_reals;
    for (const char* text : {"1.000000", "2.000000", "3.000000", "4.000000"})
        four_reals += blanks(8) + text;
    // Character text is split wherever the record fills up, unlike numbers, which move whole. A
    // record filled exactly is ended at once, so 79 letters leave a blank record behind them,
    // which a following integer then uses. A number after a character item gets one blank fewer:
    // the 5 after x= takes 11 columns, not 12. An empty item has this effect too, and a statement
    // without items still writes one blank record.
    const RecordCase cases[] = {
        {"prompt", {chars("Uneti dva broja u formatu F6.3")}, {" Uneti dva broja u formatu F6.3"}},
        {"mixed", {chars("x="), integer(5), chars("a"), real(1.5f)},
         {" x=" + blanks(10) + "5a" + blanks(7) + "1.500000"}},
        {"100 characters", {chars(letters100.c_str())},
         {" " + letters100.substr(0, 79), " " + letters100.substr(79)}},
        {"79 characters", {chars(letters79.c_str())}, {" " + letters79, " "}},
        {"cut after numbers", {real(1), real(2), real(3), real(4), chars(letters20.c_str())},
         {four_reals + letters20.substr(0, 16), " " + letters20.substr(16)}},
        {"number after a cut", {chars(letters79.c_str()), integer(5)},
         {" " + letters79, blanks(11) + "5"}},
        {"empty character item", {chars("", 0)}, {" "}},
        {"empty item between numbers", {integer(1), chars("", 0), integer(2)},
         {blanks(11) + "1" + blanks(10) + "2"}},
        {"no items", {}, {" "}},
    };
    for (const RecordCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(run_statement(c.items), console_bytes(c.records));
    }
}

TEST(ListDirectedOutput, LaysOutLogicalAndComplexValuesAsNumbers)
{
    // Both logical kinds carry their value in int32 and print as T or F in a field of two columns.
    IoItem yes{};
    yes.type = ItemType::Bool32;
    yes.int32 = 1;
    IoItem no{};
    no.type = ItemType::Bool8;
    no.int32 = 0;
    // The parenthesised pair is justified as one unit in 34 columns, two Real32 fields plus two:
    // 20 characters after 14 blanks.
    IoItem complex{};
    complex.type = ItemType::Complex64;
    complex.real32[0] = 1.5f;
    complex.real32[1] = -2.25f;
    IoItem wide{};
    wide.type = ItemType::Real64;
    wide.real64[0] = 0.5;
    // Each part picks its own form, so 1.5 is fixed while -0.25 has an exponent within the same
    // parentheses.
    IoItem wide_complex{};
    wide_complex.type = ItemType::Complex128;
    wide_complex.real64[0] = 1.5;
    wide_complex.real64[1] = -0.25;
    const RecordCase cases[] = {
        {"logicals", {yes, no, integer(3)}, {" T F" + blanks(11) + "3"}},
        {"complex", {complex, complex},
         {blanks(14) + "(1.500000,-2.250000)" + blanks(14) + "(1.500000,-2.250000)"}},
        {"eight-byte real", {wide, real(1.5f)},
         {blanks(3) + "5.000000000000000E-001" + blanks(8) + "1.500000"}},
        // A field of 51 columns: the integer after it still fits the record.
        {"eight-byte complex", {wide_complex, integer(3)},
         {blanks(9) + "(1.500000000000000,-2.500000000000000E-001)" + blanks(11) + "3"}},
    };
    for (const RecordCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(run_statement(c.items), console_bytes(c.records));
    }
}

}  // namespace
