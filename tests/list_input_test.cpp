// List-directed input statements through the statement calls and the
// console input unit: standard input holds the typed bytes, and each row
// checks what the items hold afterwards, what the next statement reads,
// or the error that ends the statement.
#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "console_capture.h"
#include "iolib.h"
#include "number_text.h"

namespace {

// The item calls of one statement: its items are read in order, each into
// its own slot of the same kind.
void begin_list_read()
{
    begin_read(DEFAULT_INPUT_UNIT, nullptr, 0, nullptr, 0, nullptr, 0);
}

// A statement of three Int32 items, then one of a single Int32 item, which
// shows where the first one left the input.
struct SeparatorRow {
    std::string input;
    Int32 first;
    Int32 second;
    Int32 third;
    Int32 next_statement;
};

constexpr Int32 KEPT = -1;  // the value every item holds before the statement

TEST(ListDirectedInput, SeparatorsNullsRepeatsAndSlash)
{
    const SeparatorRow rows[] = {
        {"1 2 3\n42\n", 1, 2, 3, 42},
        {"1,2,3\n42\n", 1, 2, 3, 42},
        {"  1 ,  2  ,3  \n42\n", 1, 2, 3, 42},
        {"1\t2\t3\n42\n", 1, 2, 3, 42},
        {"1\n2\n3\n42\n", 1, 2, 3, 42},  // values across records
        {"\n\n  \n1 2 3\n42\n", 1, 2, 3, 42},  // empty records hold no value
        {"1 2,\n3\n42\n", 1, 2, 3, 42},  // a comma at the record end separates
        {"1 2 3 4 5\n42\n", 1, 2, 3, 42},  // the rest of the last record is dropped
        {"1\r9 9\n2 3\n42\n", 1, 2, 3, 42},  // a CR ends the record
        // A record from a file longer than one read: a value across the reads.
        {std::string(128, ' ') + "12345 6 7\n42\n", 12345, 6, 7, 42},
        {"1,,3\n42\n", 1, KEPT, 3, 42},
        {"1, ,3\n42\n", 1, KEPT, 3, 42},
        {"1,\n,3\n42\n", 1, KEPT, 3, 42},  // a record end between commas is a blank
        {",2,3\n42\n", KEPT, 2, 3, 42},
        {",,,\n42\n", KEPT, KEPT, KEPT, 42},
        {"3*7\n42\n", 7, 7, 7, 42},
        {"2*7 9\n42\n", 7, 7, 9, 42},
        {"5*7 9\n42\n", 7, 7, 7, 42},  // copies beyond the items are dropped
        {"1 2*\n42\n", 1, KEPT, KEPT, 42},
        {"2*,9\n42\n", KEPT, KEPT, 9, 42},
        {"2* 9\n42\n", KEPT, KEPT, 9, 42},
        {"2*\n9\n42\n", KEPT, KEPT, 9, 42},
        {"0002*5,01\n42\n", 5, 5, 1, 42},
        {"1*5 1*6 1*7\n42\n", 5, 6, 7, 42},
        {"99999999999*4\n42\n", 4, 4, 4, 42},
        {"1/\n42\n", 1, KEPT, KEPT, 42},
        {"1,2/3\n42\n", 1, 2, KEPT, 42},
        {"1 2 / 3\n42\n", 1, 2, KEPT, 42},
        {"1,/\n42\n", 1, KEPT, KEPT, 42},
        {"1\n/\n42\n", 1, KEPT, KEPT, 42},
        {"/ 1 2 3\n42\n", KEPT, KEPT, KEPT, 42},
        {"2*/\n42\n", KEPT, KEPT, KEPT, 42},
        {"1 2 3/\n42\n", 1, 2, 3, 42},
    };
    for (const SeparatorRow& row : rows) {
        SCOPED_TRACE("«" + row.input + "»");
        Int32 values[3] = {KEPT, KEPT, KEPT};
        Int32 next = KEPT;
        {
            ConsoleCapture console(row.input);
            begin_list_read();
            for (Int32& value : values)
                get_item(&value);
            end_read();
            begin_list_read();
            get_item(&next);
            end_read();
        }
        EXPECT_EQ(values[0], row.first);
        EXPECT_EQ(values[1], row.second);
        EXPECT_EQ(values[2], row.third);
        EXPECT_EQ(next, row.next_statement);
    }
}

TEST(ListDirectedInput, AStatementWithoutItemsConsumesOneRecord)
{
    Int32 value = 0;
    {
        ConsoleCapture console("1 2\n3\n");
        begin_list_read();
        end_read();
        begin_list_read();
        get_item(&value);
        end_read();
    }
    EXPECT_EQ(value, 3);
}

template <typename T>
T read_one(const std::string& input, T initial)
{
    ConsoleCapture console(input);
    T value = initial;
    begin_list_read();
    get_item(&value);
    end_read();
    return value;
}

std::string read_text(const std::string& input, Int32 length)
{
    std::string text(static_cast<size_t>(length) + 2, '#');
    {
        ConsoleCapture console(input);
        begin_list_read();
        get_item(text.data() + 1, length);
        end_read();
    }
    // The guards on both sides must be untouched.
    EXPECT_EQ(text.front(), '#');
    EXPECT_EQ(text.back(), '#');
    return text.substr(1, static_cast<size_t>(length));
}

TEST(ListDirectedInput, IntegerItemsTakeWhatIInputAccepts)
{
    struct Row {
        const char* input;
        Int32 expected;
    };
    const Row rows[] = {
        {"12345\n", 12345},
        {"-7\n", -7},
        {"+7\n", 7},
        {"007\n", 7},
        {"-2147483648\n", -2147483647 - 1},
        {"2147483647\n", 2147483647},
        {"16#FF\n", 255},
        {"#ff\n", 255},
        {"00#FF\n", 255},  // leading zeros are dropped before the radix is read
        {"2#101\n", 5},
        {"+\n", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.input);
        EXPECT_EQ(read_one<Int32>(row.input, KEPT), row.expected);
    }
    EXPECT_EQ(read_one<Int8>("-128\n", 0), -128);
    EXPECT_EQ(read_one<Int16>("32767\n", 0), 32767);
}

std::uint32_t bits_of(Real32 value)
{
    return std::bit_cast<std::uint32_t>(value);
}

TEST(ListDirectedInput, RealItemsTakeWhatFInputAcceptsWithoutImpliedDecimals)
{
    struct Row {
        const char* input;
        Real32 expected;
    };
    const Row rows[] = {
        {"1.5\n", 1.5f},
        {"1500\n", 1500.0f},  // no implied decimals
        {"1e2\n", 100.0f},
        {"-.5\n", -0.5f},
        {".25\n", 0.25f},
        {"1.5+2\n", 150.0f},
        {"1.5d1\n", 15.0f},
        {"2.\n", 2.0f},
        {"-\n", -0.0f},
        {".\n", 0.0f},
        {"1E-50\n", 0.0f},
        {"1.234\n", 1.234f},
        {"3.4028234663852886E38\n", FLT_MAX},
        {"-1E-45\n", -1.4e-45f},  // the smallest subnormal
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.input);
        EXPECT_EQ(bits_of(read_one<Real32>(row.input, 99.0f)), bits_of(row.expected));
    }
    EXPECT_EQ(read_one<Real64>("1.7976931348623157E308\n", 0.0), DBL_MAX);
    EXPECT_EQ(read_one<Real64>("0.1\n", 0.0), 0.1);
}

TEST(ListDirectedInput, ComplexItemsTakeAParenthesisedPair)
{
    struct Row {
        const char* input;
        Real32 real;
        Real32 imaginary;
    };
    const Row rows[] = {
        {"(1.5,2.5)\n", 1.5f, 2.5f},
        {"( -1.5 , .25 )\n", -1.5f, 0.25f},
        {"(1.5,\n2.5)\n", 1.5f, 2.5f},
        {"(\n1.5\n\n,\n2.5\n)\n", 1.5f, 2.5f},
        {"(1,2)/\n", 1.0f, 2.0f},
        {"(1e2,-3)\n", 100.0f, -3.0f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.input);
        Complex64 value = read_one<Complex64>(row.input, Complex64{9, 9});
        EXPECT_EQ(value.real, row.real);
        EXPECT_EQ(value.imaginary, row.imaginary);
    }
    Complex128 wide = read_one<Complex128>("(0.1,-0.2)\n", Complex128{});
    EXPECT_EQ(wide.real, 0.1);
    EXPECT_EQ(wide.imaginary, -0.2);
}

TEST(ListDirectedInput, LogicalItemsTakeTOrFAfterAnOptionalPoint)
{
    struct Row {
        const char* input;
        Bool32 expected;
    };
    const Row rows[] = {
        {".TRUE.\n", Bool32::True}, {"t\n", Bool32::True},  {"T,F\n", Bool32::True},
        {".f\n", Bool32::False},    {"F\n", Bool32::False}, {"fine\n", Bool32::False},
        {"Tx/\n", Bool32::True},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.input);
        EXPECT_EQ(read_one<Bool32>(row.input, Bool32{7}), row.expected);
    }
    EXPECT_EQ(read_one<Bool8>(".true.\n", Bool8::False), Bool8::True);
    EXPECT_EQ(read_one<Bool16>("F\n", Bool16::True), Bool16::False);
}

TEST(ListDirectedInput, CharItemsTakeADelimitedOrAnUndelimitedText)
{
    struct Row {
        const char* input;
        Int32 length;
        const char* expected;
    };
    const Row rows[] = {
        {"'abc'\n", 5, "abc  "},
        {"\"abc\"\n", 5, "abc  "},
        {"'it''s'\n", 4, "it's"},
        {"\"say \"\"hi\"\"\"\n", 8, "say \"hi\""},
        {"'say \"hi\"'\n", 8, "say \"hi\""},  // the other delimiter is a plain character
        {"'a, b/c'\n", 6, "a, b/c"},
        {"'ab\ncd'\n", 6, "abcd  "},  // the record end is not part of the text
        {"'ab\r\ncd'\n", 6, "abcd  "},
        {"''\n", 3, "   "},
        {"'abcdefgh'\n", 3, "abc"},  // cut on the right
        {"abc\n", 5, "abc  "},
        {"abc,def\n", 5, "abc  "},
        {"abc/def\n", 5, "abc  "},
        {"ab'c\n", 5, "ab'c "},  // an apostrophe inside a word is a character
        {"12'ab'\n", 6, "12'ab'"},
        {"abcdefgh\n", 4, "abcd"},
        {"2*xy\n", 3, "xy "},
        // An asterisk makes a repeat only after a count of digits alone.
        {"*abc\n", 4, "*abc"},
        {"x*y\n", 3, "x*y"},
        {"2a*5\n", 4, "2a*5"},
        {"'x'\n", 0, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.input);
        EXPECT_EQ(read_text(row.input, row.length), row.expected);
    }
}

// Nulls and a slash leave every kind of item as it was; a repeated
// constant is converted by the type of each item it serves.
TEST(ListDirectedInput, NullValuesKeepEveryTypeOfItem)
{
    for (const char* input : {",,,,,\n", "5*\n", "/\n", ",/\n", "1*,4*\n"}) {
        SCOPED_TRACE(input);
        Int32 integer = 5;
        Real32 real = 2.5f;
        Complex64 complex{1, 2};
        Bool32 logical = Bool32::True;
        char text[3] = {'a', 'b', 'c'};
        {
            ConsoleCapture console(input);
            begin_list_read();
            get_item(&integer);
            get_item(&real);
            get_item(&complex);
            get_item(&logical);
            get_item(text, 3);
            end_read();
        }
        EXPECT_EQ(integer, 5);
        EXPECT_EQ(real, 2.5f);
        EXPECT_EQ(complex.real, 1.0f);
        EXPECT_EQ(complex.imaginary, 2.0f);
        EXPECT_EQ(logical, Bool32::True);
        EXPECT_EQ(std::string(text, 3), "abc");
    }
}

TEST(ListDirectedInput, ARepeatedConstantServesItemsOfEachType)
{
    Int32 integer = 0;
    Real64 real = 0;
    char text[3] = {};
    char quoted[4] = {};
    char again[2] = {};
    {
        ConsoleCapture console("3*1 2*'a b'\n");
        begin_list_read();
        get_item(&integer);
        get_item(&real);
        get_item(text, 3);
        get_item(quoted, 4);
        get_item(again, 2);
        end_read();
    }
    EXPECT_EQ(integer, 1);
    EXPECT_EQ(real, 1.0);
    EXPECT_EQ(std::string(text, 3), "1  ");
    EXPECT_EQ(std::string(quoted, 4), "a b ");
    EXPECT_EQ(std::string(again, 2), "a ");
}

// The items before the failing one keep their new values.
enum class Item { INT8, INT32, REAL32, REAL64, COMPLEX64, BOOL32, CHAR };

void read_items(const std::vector<Item>& items)
{
    begin_list_read();
    for (Item item : items) {
        Int8 int8 = 0;
        Int32 int32 = 0;
        Real32 real32 = 0;
        Real64 real64 = 0;
        Complex64 complex{};
        Bool32 logical{};
        char text[4];
        switch (item) {
        case Item::INT8: get_item(&int8); break;
        case Item::INT32: get_item(&int32); break;
        case Item::REAL32: get_item(&real32); break;
        case Item::REAL64: get_item(&real64); break;
        case Item::COMPLEX64: get_item(&complex); break;
        case Item::BOOL32: get_item(&logical); break;
        case Item::CHAR: get_item(text, 4); break;
        }
    }
    end_read();
}

struct ErrorRow {
    std::string input;
    std::vector<Item> items;
    int error;
};

TEST(ListDirectedInput, EachFaultEndsTheStatementWithItsNumber)
{
    const ErrorRow rows[] = {
        {"abc\n", {Item::INT32}, 6101},
        {"1.5\n", {Item::INT32}, 6101},
        {"1 2\n", {Item::INT32}, 0},  // no fault: the row shows the others are real
        {"99999999999\n", {Item::INT32}, 6100},
        {"128\n", {Item::INT8}, 6100},
        {"1#1\n", {Item::INT32}, 6303},
        {"#F#F\n", {Item::INT32}, 6302},
        {"abc\n", {Item::REAL32}, 6103},
        {"1.5E\n", {Item::REAL32}, 6103},
        {"1.2.3\n", {Item::REAL32}, 6103},
        {"'1.5'\n", {Item::REAL32}, 6103},
        {"1.E39\n", {Item::REAL32}, 6104},
        {"9E9999\n", {Item::REAL32}, 6102},
        {"1E309\n", {Item::REAL64}, 6102},
        {"E2\n", {Item::REAL64}, 6103},  // an exponent needs a number before it
        {std::string(5000, '1') + "\n", {Item::REAL64}, 6097},
        {"x\n", {Item::BOOL32}, 6098},
        {".\n", {Item::BOOL32}, 6098},
        {"1\n", {Item::BOOL32}, 6098},
        {"1.5\n", {Item::COMPLEX64}, 6511},
        {"(1.5)\n", {Item::COMPLEX64}, 6511},
        {"(,2)\n", {Item::COMPLEX64}, 6511},
        {"(1,)\n", {Item::COMPLEX64}, 6511},
        {"(1,2,3)\n", {Item::COMPLEX64}, 6511},
        {"(a,2)\n", {Item::COMPLEX64}, 6511},
        {"(1 2)\n", {Item::COMPLEX64}, 6511},
        {"2(1,2)\n", {Item::COMPLEX64}, 6511},
        {"(1E39,0)\n", {Item::COMPLEX64}, 6104},
        {"(1,2)x\n", {Item::COMPLEX64}, 6507},
        {"'abc'x\n", {Item::CHAR}, 6507},
        {"'abc'(\n", {Item::CHAR}, 6507},
        {"'abc\n", {Item::CHAR}, 6510},
        {"'abc\ndef\n", {Item::CHAR}, 6510},
        {"\"abc'\n", {Item::CHAR}, 6510},
        {"0*5\n", {Item::INT32}, 6508},
        {"000*\n", {Item::INT32}, 6508},
        {"", {Item::INT32}, 6501},
        {"\n\n", {Item::INT32}, 6501},
        {"1,\n", {Item::INT32, Item::INT32}, 6501},
        {"1\x1a" "23\n", {Item::INT32}, 6501},
        {"(1,\n", {Item::COMPLEX64}, 6501},
        {"2*\n", {Item::INT32, Item::INT32, Item::INT32}, 6501},
        {"1,2,x\n", {Item::INT32, Item::REAL32, Item::INT32}, 6101},
    };
    for (const ErrorRow& row : rows) {
        SCOPED_TRACE("«" + row.input.substr(0, 40) + "»");
        if (row.error == 0) {
            ConsoleCapture console(row.input);
            read_items(row.items);
            continue;
        }
        auto statement = [&] {
            ConsoleCapture console(row.input);
            read_items(row.items);
        };
        EXPECT_EXIT(statement(), ::testing::ExitedWithCode(1),
            "run-time error F" + std::to_string(row.error) + ": READ\\(CON\\)");
    }
}

TEST(ListDirectedInput, ItemsBeforeAFailingOneKeepTheirValues)
{
    auto statement = [] {
        ConsoleCapture console("12 (1,2)x\n");
        Int32 first = 0;
        Complex64 second{5, 5};
        begin_list_read();
        get_item(&first);
        std::fprintf(stderr, "first=%d\n", first);
        get_item(&second);
    };
    EXPECT_EXIT(statement(), ::testing::ExitedWithCode(1), "first=12\n(.|\n)*F6507");
}

// A text longer than the value buffer keeps its first characters; the
// rest of it is still read, so the next value is found.
TEST(ListDirectedInput, AVeryLongTextIsCutAndReadToItsEnd)
{
    char text[3];
    Int32 after = 0;
    {
        ConsoleCapture console("'" + std::string(6000, 'x') + "' 7\n");
        begin_list_read();
        get_item(text, 3);
        get_item(&after);
        end_read();
    }
    EXPECT_EQ(std::string(text, 3), "xxx");
    EXPECT_EQ(after, 7);
}

}  // namespace

namespace {

// Real values read where they stand in a file's run of bytes and those the
// word scan takes must come out alike: each row's line is read from a file
// unit by one statement of two Real64 items and one of two Real32 items,
// and the first value is held against the exact conversion of its word.
struct InPlaceRealRow {
    const char* line;
    const char* word;  // the first value's text, as the word scan keeps it
    Int32 error;
};

TEST(ListDirectedInput, RealsReadInPlaceAreTheExactConversionOfTheirWord)
{
    const InPlaceRealRow rows[] = {
        {"1.5 2", "1.5", 0},
        {"-0,2", "-0", 0},
        {"-.5/", "-0.5", 0},
        {"+7.\t2", "+7.", 0},
        {"1234567890123456789 2", "1234567890123456789", 0},    // 19 digits
        {"12345678901234567891 2", "12345678901234567891", 0},  // 20: the word scan
        {"9007199254740993 2", "9007199254740993", 0},          // halfway, to even
        {"0.000000000000000000012345 2", "0.000000000000000000012345", 0},
        {"16777217 2", "16777217", 0},                          // a Real32 halfway
        {"1.5e3 2", "1.5e3", 0},
        {"1.5D-3 2", "1.5D-3", 0},
        {"2*1.5", "1.5", 0},
        {"1.5\n2", "1.5", 0},                                   // the record end
        {"1.5\r\n2", "1.5", 0},
        {"1.5x 2", "", 6103},
        {"1.5.2 2", "", 6103},
        {"3e38 2", "3e38", 0},
        {"1e39 2", "1e39", 0},                                  // beyond a Real32
    };
    char name[] = "/tmp/list_in_place_XXXXXX";
    int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    close(fd);
    for (const InPlaceRealRow& row : rows) {
        SCOPED_TRACE(row.line);
        std::string contents = std::string(row.line) + "\n" + row.line + "\n";
        FILE* file = std::fopen(name, "w");
        ASSERT_NE(file, nullptr);
        std::fputs(contents.c_str(), file);
        std::fclose(file);
        OpenSpecifiers specifiers{};
        specifiers.file = TextArgument{name, -1};
        specifiers.status = TextArgument{"OLD", -1};
        ASSERT_EQ(open_file(7, specifiers, RETURN_ON_FILE_ERROR), 0);
        Real64 wide[2] = {77, 77};
        Real32 narrow[2] = {77, 77};
        Int32 wide_status = begin_read(7, nullptr, 0, nullptr, 0, nullptr, RETURN_ON_READ_ERROR);
        if (wide_status == 0) {
            get_item(&wide[0]);
            get_item(&wide[1]);
            wide_status = end_read();
        }
        Int32 narrow_status = begin_read(7, nullptr, 0, nullptr, 0, nullptr, RETURN_ON_READ_ERROR);
        if (narrow_status == 0) {
            get_item(&narrow[0]);
            get_item(&narrow[1]);
            narrow_status = end_read();
        }
        ASSERT_EQ(close_file(7, TextArgument{}, RETURN_ON_FILE_ERROR), 0);
        EXPECT_EQ(wide_status, row.error);
        if (row.error != 0)
            continue;
        std::string word = row.word;
        RealText exact = parse_real_text_exact_path(word.data(), static_cast<int>(word.size()), 0, 0);
        EXPECT_EQ(std::bit_cast<std::uint64_t>(wide[0]), std::bit_cast<std::uint64_t>(exact.value));
        bool beyond = beyond_real32_input_limit(exact.value);
        EXPECT_EQ(narrow_status, beyond ? 6104 : 0);
        if (!beyond) {
            EXPECT_EQ(std::bit_cast<std::uint32_t>(narrow[0]),
                      std::bit_cast<std::uint32_t>(round_to_real32(exact.value)));
        }
    }
    unlink(name);
}

// A record of random plain reals (signs, points anywhere, up to 25 digits,
// now and then an exponent) between random separators (blanks, tabs, CRs,
// commas, nulls), with the words it holds: an empty word is a null.
struct RandomRecord {
    std::string text;
    std::vector<std::string> words;
};

std::string random_real_word(std::mt19937_64& random)
{
    std::string word;
    if (random() % 2 == 0)
        word += "+-"[random() % 2];
    int digits = random() % 8 == 0 ? 16 + static_cast<int>(random() % 10) : static_cast<int>(random() % 17);
    int point = static_cast<int>(random() % static_cast<unsigned>(digits + 3));  // past the digits: none
    for (int i = 0; i < digits; ++i) {
        if (i == point)
            word += '.';
        word += random() % 5 == 0 ? '0' : static_cast<char>('0' + random() % 10);
    }
    if (point == digits)
        word += '.';
    if (digits == 0 && word.empty())
        word = "0";
    if (digits > 0 && random() % 10 == 0)
        word += std::string("eEdD"[random() % 4] + std::string(random() % 2 == 0 ? "-" : "")) +
                std::to_string(random() % 20);
    return word;
}

RandomRecord random_real_record(std::mt19937_64& random)
{
    const char* blank_runs[] = {"", " ", "  ", "\t", " \t ", "        ", "         ", "            ", "\r"};
    auto blanks = [&] { return std::string(blank_runs[random() % (sizeof blank_runs / sizeof blank_runs[0])]); };
    RandomRecord record;
    int count = 1 + static_cast<int>(random() % 8);
    for (int k = 0; k < count; ++k)
        record.words.push_back(k + 1 < count && random() % 12 == 0 ? "" : random_real_word(random));
    record.text = blanks();
    if (record.text == "\r")
        record.text = " ";
    for (int k = 0; k < count; ++k) {
        bool null_beside = record.words[k].empty() || (k > 0 && record.words[k - 1].empty());
        if (k > 0) {
            std::string separator = blanks();
            if (null_beside || separator.empty() || random() % 3 == 0)
                separator += "," + blanks();
            record.text += separator;
        }
        record.text += record.words[k];
    }
    if (random() % 4 == 0)
        record.text += random() % 2 == 0 ? " " : " , ";
    return record;
}

// The word as the F field scanner keeps it, converted by the exact path.
Real64 exact_value_of_word(const std::string& word)
{
    std::string normalized = word;
    if (!word.empty() && (word[0] == '+' || word[0] == '-'))
        normalized.insert(1, "0");
    else if (!word.empty() && word[0] == '.')
        normalized.insert(0, "0");
    RealText exact = parse_real_text_exact_path(normalized.data(), static_cast<int>(normalized.size()), 0, 0);
    EXPECT_TRUE(exact.fully_used) << word;
    return exact.value;
}

// Many random records, read from a file (whose runs of bytes hold many
// records and end at its buffer's end) and from lines in memory (a run
// ends with its record), into Real64 and Real32 items: every value is the
// exact conversion of its word, every null keeps its item, and each
// statement leaves the next record for the next one.
TEST(ListDirectedInput, RandomRecordsOfRealsReadAsTheExactConversionOfTheirWords)
{
    constexpr Int32 RETURNED = RETURN_ON_END_OF_FILE | RETURN_ON_READ_ERROR;
    std::mt19937_64 random(20261226);
    std::vector<RandomRecord> records;
    std::string contents;
    while (contents.size() < 3 * 65536 + 1000) {
        records.push_back(random_real_record(random));
        contents += records.back().text + "\n";
    }
    char name[] = "/tmp/list_random_reals_XXXXXX";
    int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    // The file goes when the test ends, also by a failed assertion.
    struct Removed {
        const char* name;
        ~Removed() { unlink(name); }
    } removed{name};
    ASSERT_EQ(write(fd, contents.data(), contents.size()), static_cast<ssize_t>(contents.size()));
    close(fd);
    auto check = [&](const RandomRecord& record, const std::vector<Real64>& wide,
                     const std::vector<Real32>& narrow) {
        SCOPED_TRACE(record.text);
        for (size_t k = 0; k < record.words.size(); ++k) {
            if (record.words[k].empty()) {
                EXPECT_EQ(wide[k], 77.0);
                EXPECT_EQ(narrow[k], 77.0f);
                continue;
            }
            Real64 exact = exact_value_of_word(record.words[k]);
            EXPECT_EQ(std::bit_cast<std::uint64_t>(wide[k]), std::bit_cast<std::uint64_t>(exact))
                << record.words[k];
            EXPECT_EQ(std::bit_cast<std::uint32_t>(narrow[k]), std::bit_cast<std::uint32_t>(round_to_real32(exact)))
                << record.words[k];
        }
    };
    auto read_items = [](size_t count, std::vector<Real64>& wide, std::vector<Real32>& narrow, bool narrow_items) {
        for (size_t k = 0; k < count; ++k) {
            if (narrow_items)
                get_item(&narrow[k]);
            else
                get_item(&wide[k]);
        }
        return end_read();
    };
    OpenSpecifiers specifiers{};
    specifiers.file = TextArgument{name, -1};
    specifiers.status = TextArgument{"OLD", -1};
    std::vector<std::vector<Real64>> file_wide;
    std::vector<std::vector<Real32>> file_narrow;
    for (bool narrow_items : {false, true}) {
        ASSERT_EQ(open_file(7, specifiers, RETURN_ON_FILE_ERROR), 0);
        for (size_t r = 0; r < records.size(); ++r) {
            if (!narrow_items) {
                file_wide.emplace_back(records[r].words.size(), 77.0);
                file_narrow.emplace_back(records[r].words.size(), 77.0f);
            }
            ASSERT_EQ(begin_read(7, nullptr, 0, nullptr, 0, nullptr, RETURNED), 0);
            ASSERT_EQ(read_items(records[r].words.size(), file_wide[r], file_narrow[r], narrow_items), 0)
                << records[r].text;
        }
        ASSERT_EQ(close_file(7, TextArgument{}, RETURN_ON_FILE_ERROR), 0);
    }
    for (size_t r = 0; r < records.size(); ++r) {
        check(records[r], file_wide[r], file_narrow[r]);
        std::vector<Real64> wide(records[r].words.size(), 77.0);
        std::vector<Real32> narrow(records[r].words.size(), 77.0f);
        for (bool narrow_items : {false, true}) {
            const std::string& text = records[r].text;
            ASSERT_EQ(begin_read_lines(text.data(), static_cast<Int32>(text.size()), nullptr, 0, RETURNED), 0);
            ASSERT_EQ(read_items(records[r].words.size(), wide, narrow, narrow_items), 0) << text;
        }
        check(records[r], wide, narrow);
    }
}

}  // namespace
