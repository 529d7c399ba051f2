// Q on input: the count of characters left in the record from the
// position, stored in an integer item, taking none of them; the same on
// the console, on a file unit and in records in memory.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <variant>
#include <vector>

#include <zentra/io.h>

#include "console_capture.h"
#include "iolib.h"
#include "unit_folder.h"

namespace {

// An Int32 read under Q (its expected count), or a Char item of the
// expected text's length.
using Item = std::variant<Int32, std::string>;

struct Case {
    const char* format;
    std::string records;
    std::vector<Item> items;
};

const std::vector<Case> CASES = {
    {"(Q)", "abcdef\n", {6}},
    {"(A2,Q)", "abcdef\n", {std::string("ab"), 4}},
    {"(A2,Q,A3)", "abcdef\n", {std::string("ab"), 4, std::string("cde")}},
    {"(A6,Q)", "abcdef\n", {std::string("abcdef"), 0}},
    {"(Q,A3,Q)", "abcdef\n", {6, std::string("abc"), 3}},  // Q takes nothing
    {"(Q,Q)", "abc\n", {3, 3}},
    {"(T3,Q)", "abcdef\n", {4}},
    {"(3X,Q)", "abcdef\n", {3}},
    {"(A4,TL3,Q,A2)", "abcdef\n", {std::string("abcd"), 5, std::string("bc")}},
    {"(T9,Q)", "abcdef\n", {0}},  // past the end
    {"(A8,Q)", "abcdef\n", {std::string("abcdef  "), 0}},
    {"(Q)", "\n", {0}},
    {"(A2,/,Q,A1)", "ab\ncdefg\n", {std::string("ab"), 5, std::string("c")}},
    {"(Q,A4)", "ab\r\nxy\n", {2, std::string("ab  ")}},  // the CR before LF is no character
    {"(Q)", "last", {4}},                                  // a last line without LF
};

class Reader {
public:
    explicit Reader(const Case& c)
    {
        for (const Item& item : c.items)
            got.push_back(std::holds_alternative<Int32>(item) ? Item(Int32{-1})
                                                               : Item(std::string(std::get<std::string>(item).size(), '?')));
    }
    void read_items()
    {
        for (Item& item : got) {
            if (Int32* count = std::get_if<Int32>(&item))
                get_item(count);
            else
                get_item(std::get<std::string>(item).data(), static_cast<Int32>(std::get<std::string>(item).size()));
        }
    }
    std::vector<Item> got;
};

std::vector<Item> read_unit(Int32 unit, const Case& c)
{
    Reader reader(c);
    EXPECT_EQ(begin_read(unit, c.format, -1, nullptr, 0, nullptr, RETURN_ON_READ_ERROR), 0);
    reader.read_items();
    EXPECT_EQ(end_read(), 0);
    return reader.got;
}

TEST(CharactersLeft, OnTheConsole)
{
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.format + (" on " + c.records));
        ConsoleCapture console(c.records);
        EXPECT_EQ(read_unit(DEFAULT_INPUT_UNIT, c), c.items);
    }
}

class CharactersLeftOnFiles : public UnitFolder {
protected:
    void open_with(Int32 unit, const std::string& bytes)
    {
        std::ofstream(path("in.txt"), std::ios::binary) << bytes;
        OpenSpecifiers specifiers{};
        std::string file = path("in.txt");
        specifiers.file = TextArgument{file.c_str(), -1};
        ASSERT_EQ(open_file(unit, specifiers, RETURN_ON_FILE_ERROR), 0);
    }
};

TEST_F(CharactersLeftOnFiles, OnAFileUnit)
{
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.format + (" on " + c.records));
        open_with(21, c.records);
        EXPECT_EQ(read_unit(21, c), c.items);
        close_file(21, TextArgument{nullptr, 0}, 0);
    }
}

TEST(CharactersLeft, OnTheLinesOfAText)
{
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.format + (" on " + c.records));
        Reader reader(c);
        ASSERT_EQ(begin_read_lines(c.records.data(), static_cast<Int32>(c.records.size()), c.format, -1,
                                   RETURN_ON_READ_ERROR),
                  0);
        reader.read_items();
        EXPECT_EQ(end_read(), 0);
        EXPECT_EQ(reader.got, c.items);
    }
}

// A fixed-length record in memory is its whole length, blanks included.
TEST(CharactersLeft, InAnAreaOfRecords)
{
    const char area[] = "ab      cdefghij";
    std::int32_t first = -1;
    std::int32_t second = -1;
    std::string text(3, '?');
    zentra::read_from(std::span<const char>(area, 16), 8, "(Q,/,A3,Q)", first, text, second);
    EXPECT_EQ(first, 8);
    EXPECT_EQ(text, "cde");
    EXPECT_EQ(second, 5);
}

// Records longer than one read: the count reads on through refills and
// the field after it still starts where Q stood.
TEST_F(CharactersLeftOnFiles, ARecordLongerThanTheBuffer)
{
    std::string record(70000, '.');
    record.replace(0, 3, "abc");
    open_with(22, record + "\nnext\n");
    Int32 count = -1;
    char start[3] = {};
    char next[4] = {};
    ASSERT_EQ(begin_read(22, "(A1,Q,A2,/,A4)", -1, nullptr, 0, nullptr, 0), 0);
    get_item(start, 1);
    get_item(&count);
    get_item(start + 1, 2);
    get_item(next, 4);
    EXPECT_EQ(end_read(), 0);
    EXPECT_EQ(count, 69999);
    EXPECT_EQ(std::string(start, 3), "abc");
    EXPECT_EQ(std::string(next, 4), "next");
}

TEST(CharactersLeft, ALongConsoleRecord)
{
    ConsoleCapture console(std::string(299, 'x') + "y\nnext\n");
    Int32 count = -1;
    char last = '?';
    char next[4] = {};
    ASSERT_EQ(begin_read(DEFAULT_INPUT_UNIT, "(Q,T300,A1,/,A4)", -1, nullptr, 0, nullptr, 0), 0);
    get_item(&count);
    get_item(&last, 1);
    get_item(next, 4);
    EXPECT_EQ(end_read(), 0);
    EXPECT_EQ(count, 300);
    EXPECT_EQ(last, 'y');
    EXPECT_EQ(std::string(next, 4), "next");
}

// Q at the end of a non-advancing read is no end of record, and its count
// is no characters taken for the size target; the next statement goes on
// where the last field left the position.
TEST(CharactersLeft, NonAdvancingReadsNeitherEndTheRecordNorCountIt)
{
    ConsoleCapture console("abcdef\n");
    Int32 count = -1;
    Int32 size = -1;
    char field[2] = {};
    ASSERT_EQ(begin_read(DEFAULT_INPUT_UNIT, "(A2,Q)", -1, "NO", 2, &size, RETURN_ON_END_OF_RECORD), 0);
    EXPECT_EQ(get_item(field, 2), 0);
    EXPECT_EQ(get_item(&count), 0);
    EXPECT_EQ(end_read(), 0);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(size, 2);
    ASSERT_EQ(begin_read(DEFAULT_INPUT_UNIT, "(Q,A2)", -1, "NO", 2, &size, RETURN_ON_END_OF_RECORD), 0);
    EXPECT_EQ(get_item(&count), 0);
    EXPECT_EQ(get_item(field, 2), 0);
    EXPECT_EQ(end_read(), 0);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(std::string(field, 2), "cd");
    EXPECT_EQ(size, 2);
}

// Every integer item takes the count, one too small for it is out of
// range, and a real, a text or a logical is refused as under I; on output
// Q serves no item. At a record past the last one Q meets end of file.
TEST(CharactersLeft, ItemTypes)
{
    std::int8_t small = -1;
    std::int16_t medium = -1;
    std::int32_t large = -1;
    std::string a(1, ' ');
    std::string b(1, ' ');
    zentra::read_from("abc", "(Q,A1,Q,A1,Q)", small, a, medium, b, large);
    EXPECT_EQ(small, 3);
    EXPECT_EQ(medium, 2);
    EXPECT_EQ(large, 1);
    EXPECT_EQ(zentra::try_read_from(std::string(200, 'x'), zentra::runtime_format("(Q)"), small).number(), 6100);
    float real = 0;
    bool logical = false;
    std::string text(2, ' ');
    EXPECT_EQ(zentra::try_read_from("abc", zentra::runtime_format("(Q)"), real).number(), 6206);
    EXPECT_EQ(zentra::try_read_from("abc", zentra::runtime_format("(Q)"), logical).number(), 6208);
    EXPECT_EQ(zentra::try_read_from("abc", zentra::runtime_format("(Q)"), text).number(), 6205);
    EXPECT_EQ(zentra::try_read_from("abc", zentra::runtime_format("(A3,/,Q)"), text, large).number(), 6501);
    char area[8];
    EXPECT_EQ(zentra::try_format_to(area, zentra::runtime_format("(Q)"), std::int32_t{1}).status.number(), 6207);
}

}  // namespace
