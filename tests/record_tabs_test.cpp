// Tn, TLn, TRn and nX as moves in a record held with its position: left
// and right, over what is there and past the end, on the console and on
// file units, writing and reading.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <variant>
#include <vector>

#include "console_capture.h"
#include "unit_folder.h"
#include "file_connections.h"
#include "iolib.h"

namespace {

using Item = std::variant<std::string, Int32>;

void put(const Item& item)
{
    if (const auto* text = std::get_if<std::string>(&item))
        put_item(text->data(), static_cast<Int32>(text->size()));
    else
        put_item(std::get<Int32>(item));
}

Int32 write_statement(Int32 unit, const char* format, const std::vector<Item>& items, const char* advance = nullptr)
{
    Int32 advance_length = advance != nullptr ? static_cast<Int32>(std::strlen(advance)) : 0;
    Int32 status = begin_write(unit, format, -1, advance, advance_length, RETURN_ON_WRITE_ERROR);
    for (const Item& item : items)
        put(item);
    Int32 end = end_write();
    return status != 0 ? status : end;
}

class TabFiles : public UnitFolder {
protected:
    void open(Int32 unit, const char* name, bool carriage_control = false)
    {
        std::string file = folder + "/" + name;
        OpenSpecifiers specifiers{};
        specifiers.file = TextArgument{file.c_str(), -1};
        specifiers.console_carriage_control = carriage_control;
        ASSERT_EQ(open_file(unit, specifiers, RETURN_ON_FILE_ERROR), 0);
    }
    std::string contents(const char* name) const
    {
        std::ifstream in(folder + "/" + name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    void make_file(const char* name, const std::string& bytes) const
    {
        std::ofstream(folder + "/" + name, std::ios::binary) << bytes;
    }
};

struct OutputCase {
    const char* format;
    std::vector<Item> items;
    std::string records;  // as a file unit without carriage control writes them
};

const std::vector<OutputCase> OUTPUT_CASES = {
    {"('abcdef',T3,'XY')", {}, "abXYef\n"},
    {"(T10,'a',TL5,'b')", {}, "     b   a\n"},
    {"('abcdefgh',T3,'x',TR10)", {}, "abxdefgh\n"},
    {"(5X,'')", {}, "     \n"},
    {"('abc',TL10,'X')", {}, "Xbc\n"},  // never before column 1
    {"('abc',T20)", {}, "abc\n"},       // passed, never written: nothing
    {"('abcdef',T2,I3)", {Int32{7}}, "a  7ef\n"},  // a field's blanks replace
    {"('abcdef',T2,A4)", {std::string("xy")}, "a  xyf\n"},
    {"('abcdef',T3,2X,'Z')", {}, "abcdZf\n"},   // positions passed keep theirs
    {"('abcdef',T2,TR1,'Z')", {}, "abZdef\n"},
    {"('abc',T6,'Z',T5,'Y')", {}, "abc YZ\n"},  // a hole left by a skip is blank
    {"('abc'/'defgh',T2,'X')", {}, "abc\ndXfgh\n"},
    {"(A,T1,'-')", {std::string("ab"), std::string("cd")}, "-b\n-d\n"},  // after reversion
    {"(I4,TL2,'*')", {Int32{1234}}, "12*4\n"},
};

TEST_F(TabFiles, OutputMovesLeftAndRightInTheRecord)
{
    for (const OutputCase& c : OUTPUT_CASES) {
        SCOPED_TRACE(c.format);
        open(7, "out.txt");
        EXPECT_EQ(write_statement(7, c.format, c.items), 0);
        EXPECT_EQ(close_file(7, TextArgument{nullptr, 0}, RETURN_ON_FILE_ERROR), 0);
        EXPECT_EQ(contents("out.txt"), c.records);
        std::filesystem::remove(folder + "/out.txt");
    }
}

// Under carriage control the prefix is chosen by column 1 as it stands when
// the record ends, after every move.
TEST_F(TabFiles, CarriageControlFollowsTheFinalFirstColumn)
{
    open(8, "cc.txt", true);
    EXPECT_EQ(write_statement(8, "(' abc',T1,'1')", {}), 0);
    EXPECT_EQ(write_statement(8, "('0xy',T1,' ',T3,'Z')", {}), 0);
    close_file(8, TextArgument{nullptr, 0}, 0);
    EXPECT_EQ(contents("cc.txt"), "\r\n\f\r \rabc\r\nxZ\r\n");
}

// Non-advancing output: a later statement moves only within its own part,
// since what went before is already in the file or on the terminal.
TEST_F(TabFiles, ContinuationMovesOnlyInItsOwnPart)
{
    open(9, "open.txt");
    EXPECT_EQ(write_statement(9, "('abc')", {}, "NO"), 0);
    EXPECT_EQ(write_statement(9, "(T1,'x',TL5,'y',T8,'z')", {}), 0);
    close_file(9, TextArgument{nullptr, 0}, 0);
    EXPECT_EQ(contents("open.txt"), "abcy   z\n");
}

// A record that must be held whole grows past the file buffer.
TEST_F(TabFiles, ARecordLongerThanTheBufferIsHeldWhole)
{
    open(10, "long.txt");
    EXPECT_EQ(write_statement(10, "(T100000,'y',T1,'x')", {}), 0);
    close_file(10, TextArgument{nullptr, 0}, 0);
    EXPECT_EQ(contents("long.txt"), "x" + std::string(99998, ' ') + "y\n");
}

TEST_F(TabFiles, RecordLimitCountsTheFarthestColumn)
{
    std::string file = folder + "/limit.txt";
    OpenSpecifiers specifiers{};
    specifiers.file = TextArgument{file.c_str(), -1};
    specifiers.record_length_limit = 5;
    ASSERT_EQ(open_file(11, specifiers, RETURN_ON_FILE_ERROR), 0);
    EXPECT_EQ(write_statement(11, "('abcde',T2,'X')", {}), 0);
    EXPECT_EQ(write_statement(11, "('abc',T6,'X')", {}), 6408);
    EXPECT_EQ(write_statement(11, "('abc',T9)", {}), 0);
    close_file(11, TextArgument{nullptr, 0}, 0);
    EXPECT_EQ(contents("limit.txt"), "aXcde\nabc\n");
}

struct InputCase {
    const char* format;
    const char* records;
    std::vector<std::string> fields;  // each item an A field of its own width
};

const std::vector<InputCase> INPUT_CASES = {
    {"(T4,A2,T1,A3)", "abcdef\n", {"de", "abc"}},
    {"(A2,TL5,A1)", "abcdef\n", {"ab", "a"}},        // never before column 1
    {"(A3,TR1,A1,TL3,A2)", "abcdef\n", {"abc", "e", "cd"}},
    {"(A3,/,T2,A2)", "abc\ndefg\n", {"abc", "ef"}},
    {"(T8,A2,T2,A2)", "abcdef\n", {"  ", "bc"}},     // beyond the end: blanks
    {"(A2,T1,A2)", "ab\r\n", {"ab", "ab"}},
    {"(A3,T1,A3)", "ab\r\nxy\n", {"ab ", "ab "}},  // the CR before LF is dropped again
};

std::vector<std::string> read_fields(Int32 unit, const InputCase& c, Int32* status)
{
    std::vector<std::string> fields;
    for (const std::string& expected : c.fields)
        fields.emplace_back(expected.size(), '?');
    *status = begin_read(unit, c.format, -1, nullptr, 0, nullptr, RETURN_ON_READ_ERROR | RETURN_ON_END_OF_FILE);
    for (std::string& field : fields)
        get_item(field.data(), static_cast<Int32>(field.size()));
    Int32 end = end_read();
    if (*status == 0)
        *status = end;
    return fields;
}

TEST_F(TabFiles, InputReadsColumnsAgain)
{
    for (const InputCase& c : INPUT_CASES) {
        SCOPED_TRACE(c.format);
        make_file("in.txt", c.records);
        open(12, "in.txt");
        Int32 status = -1;
        EXPECT_EQ(read_fields(12, c, &status), c.fields);
        EXPECT_EQ(status, 0);
        close_file(12, TextArgument{nullptr, 0}, 0);
    }
}

TEST_F(TabFiles, IntegerReadTwiceThroughTL)
{
    make_file("n.txt", "123\n");
    open(13, "n.txt");
    Int32 first = 0, second = 0;
    ASSERT_EQ(begin_read(13, "(I3,TL3,I3)", -1, nullptr, 0, nullptr, 0), 0);
    get_item(&first);
    get_item(&second);
    EXPECT_EQ(end_read(), 0);
    EXPECT_EQ(first, 123);
    EXPECT_EQ(second, 123);
}

// A non-advancing read leaves its record to the next statement, which may
// tab back over the columns taken before; the size target counts what is
// read again.
TEST_F(TabFiles, NonAdvancingInputKeepsTheRecordForTabsBack)
{
    make_file("na.txt", "abcdef\nxyz\n");
    open(14, "na.txt");
    char first[2], again[3], next[3];
    Int32 size = -1;
    ASSERT_EQ(begin_read(14, "(A2)", -1, "NO", 2, &size, 0), 0);
    get_item(first, 2);
    EXPECT_EQ(end_read(), 0);
    EXPECT_EQ(size, 2);
    ASSERT_EQ(begin_read(14, "(T1,A3,TL3,A3)", -1, "NO", 2, &size, 0), 0);
    get_item(again, 3);
    get_item(again, 3);
    EXPECT_EQ(end_read(), 0);
    EXPECT_EQ(size, 6);
    ASSERT_EQ(begin_read(14, "(A3)", -1, nullptr, 0, nullptr, 0), 0);
    get_item(next, 3);
    EXPECT_EQ(end_read(), 0);
    EXPECT_EQ(std::string(first, 2), "ab");
    EXPECT_EQ(std::string(again, 3), "abc");
    EXPECT_EQ(std::string(next, 3), "def");  // on from where the last move left the position
}

TEST_F(TabFiles, AnInputRecordLongerThanTheBufferIsKeptForTabsBack)
{
    std::string record(70000, '.');
    record.replace(0, 3, "abc");
    record.replace(69990, 3, "xyz");
    make_file("long.txt", record + "\nnext\n");
    open(15, "long.txt");
    InputCase c{"(T69991,A3,T1,A3)", "", {"xyz", "abc"}};
    Int32 status = -1;
    EXPECT_EQ(read_fields(15, c, &status), c.fields);
    EXPECT_EQ(status, 0);
    InputCase after{"(A4)", "", {"next"}};
    EXPECT_EQ(read_fields(15, after, &status), after.fields);
}

// ---------------------------------------------------------------------------
// The console: column 1 is carriage control, and records go out at their end.

TEST(ConsoleTabs, OutputMovesAsOnFiles)
{
    struct Case {
        const char* format;
        std::string bytes;
    };
    const Case cases[] = {
        {"(' abcdef',T4,'XY')", "abXYef\r\n"},
        {"(T10,'a',TL5,'b')", "    b   a\r\n"},
        {"(' abc'/' defgh',T3,'X')", "abc\r\ndXfgh\r\n"},
        // Held whole past the console's 132 columns, and written in one piece.
        {"(T200,'y',T2,'z')", "z" + std::string(197, ' ') + "y\r\n"},
        // Without a move left, a long record goes out as before.
        {"(T200,'y')", std::string(198, ' ') + "y\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        ConsoleCapture console;
        EXPECT_EQ(write_statement(DEFAULT_OUTPUT_UNIT, c.format, {}), 0);
        EXPECT_EQ(console.output_at_exit(), c.bytes);
    }
}

TEST(ConsoleTabs, ContinuationStopsAtItsOwnPart)
{
    ConsoleCapture console;
    EXPECT_EQ(write_statement(DEFAULT_OUTPUT_UNIT, "(' ab')", {}, "NO"), 0);
    EXPECT_EQ(write_statement(DEFAULT_OUTPUT_UNIT, "(T1,'x')", {}), 0);
    EXPECT_EQ(console.output_at_exit(), "abx\r\n");
}

TEST(ConsoleTabs, InputReadsColumnsAgain)
{
    for (const InputCase& c : INPUT_CASES) {
        SCOPED_TRACE(c.format);
        ConsoleCapture console(c.records);
        Int32 status = -1;
        EXPECT_EQ(read_fields(DEFAULT_INPUT_UNIT, c, &status), c.fields);
        EXPECT_EQ(status, 0);
    }
}

// A record longer than one read of the console is kept from its column 1.
TEST(ConsoleTabs, ALongInputRecordIsKeptForTabsBack)
{
    std::string record(300, '.');
    record.replace(0, 3, "abc");
    record.replace(289, 3, "xyz");
    ConsoleCapture console(record + "\nnext\n");
    InputCase c{"(T290,A3,T1,A3)", "", {"xyz", "abc"}};
    Int32 status = -1;
    EXPECT_EQ(read_fields(DEFAULT_INPUT_UNIT, c, &status), c.fields);
    EXPECT_EQ(status, 0);
    InputCase after{"(A4)", "", {"next"}};
    EXPECT_EQ(read_fields(DEFAULT_INPUT_UNIT, after, &status), after.fields);
}

}  // namespace
