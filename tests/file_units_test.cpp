// Numbered units on real files in a temporary folder: the file calls, the
// records they hold, and the errors each call can return.
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <cstdio>
#include <functional>
#include <iterator>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "console_capture.h"
#include "unit_folder.h"
#include "errors.h"
#include "file_connections.h"
#include "iolib.h"
#include "platform.h"

namespace {

constexpr Int32 RETURN = RETURN_ON_FILE_ERROR;

TextArgument text(const char* value)
{
    return TextArgument{value, -1};
}

// The first status that the statements of a test step returned: each asks
// for every condition back, so a test can look at what the unit was left
// with.
constexpr Int32 ALL_READ_CONDITIONS = RETURN_ON_END_OF_FILE | RETURN_ON_END_OF_RECORD | RETURN_ON_READ_ERROR;
Int32 first_status = 0;

Int32 noted(Int32 status)
{
    if (first_status == 0)
        first_status = status;
    return status;
}

Int32 status_of(const std::function<void()>& statements)
{
    first_status = 0;
    statements();
    return first_status;
}

Int32 write_records(Int32 unit, const char* format, std::initializer_list<std::string> records)
{
    return status_of([&] {
        for (const std::string& record : records) {
            noted(begin_write(unit, format, -1, nullptr, 0, RETURN_ON_WRITE_ERROR));
            noted(put_item(record.data(), static_cast<Int32>(record.size())));
            noted(end_write());
        }
    });
}

Int32 write_record(Int32 unit, const std::string& record)
{
    return write_records(unit, "(A)", {record});
}

// One record read under (A) into a field of the given width.
Int32 read_record(Int32 unit, std::string& record, int width = 40)
{
    record.assign(static_cast<size_t>(width), '?');
    return status_of([&] {
        noted(begin_read(unit, "(A)", -1, nullptr, 0, nullptr, ALL_READ_CONDITIONS));
        noted(get_item(record.data(), width));
        noted(end_read());
    });
}

std::string read_record(Int32 unit, int width = 40)
{
    std::string record;
    Int32 status = read_record(unit, record, width);
    if (status != 0)
        return "status " + std::to_string(status);
    while (!record.empty() && record.back() == ' ')
        record.pop_back();
    return record;
}

bool at_end_of_file(Int32 unit)
{
    bool at_end = false;
    EXPECT_EQ(query_end_of_file(unit, &at_end, RETURN), 0);
    return at_end;
}

class FileUnits : public UnitFolder {
protected:
    Int32 open_unit(Int32 unit, const std::string& name, OpenSpecifiers specifiers = {})
    {
        specifiers.file = TextArgument{name.data(), static_cast<Int32>(name.size())};
        return open_file(unit, specifiers, RETURN);
    }

    // A new file, its records ending as console lines do or in LF.
    Int32 open_replaced(Int32 unit, const std::string& name, bool carriage_control)
    {
        OpenSpecifiers specifiers{};
        specifiers.status = text("REPLACE");
        specifiers.console_carriage_control = carriage_control;
        return open_unit(unit, name, specifiers);
    }

    static std::string contents(const std::string& name)
    {
        std::ifstream in(name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    static void make_file(const std::string& name, const std::string& bytes)
    {
        std::ofstream(name, std::ios::binary) << bytes;
    }

};

TEST_F(FileUnits, WrittenRecordsReadBackAfterReopening)
{
    std::string name = path("data");
    ASSERT_EQ(open_unit(7, name), 0);
    ASSERT_EQ(status_of([] {
        for (Real32 value : {1.5f, -2.25f}) {
            noted(begin_write(7, "(2F10.2)", -1, nullptr, 0, RETURN_ON_WRITE_ERROR));
            noted(put_item(value));
            noted(put_item(value * 2));
            noted(end_write());
        }
    }), 0);
    EXPECT_EQ(contents(name), "");  // buffered until close
    ASSERT_EQ(close_file(7, TextArgument{}, RETURN), 0);
    EXPECT_EQ(contents(name), "      1.50      3.00\n     -2.25     -4.50\n");

    OpenSpecifiers old{};
    old.status = text("old");
    old.action = text("READ  ");
    ASSERT_EQ(open_unit(8, name, old), 0);
    Real32 a = 0, b = 0;
    for (Real32 expected : {1.5f, -2.25f}) {
        ASSERT_EQ(status_of([&] {
            noted(begin_read(8, "(2F10.2)", -1, nullptr, 0, nullptr, ALL_READ_CONDITIONS));
            noted(get_item(&a));
            noted(get_item(&b));
            noted(end_read());
        }), 0);
        EXPECT_EQ(a, expected);
        EXPECT_EQ(b, expected * 2);
    }
    EXPECT_TRUE(at_end_of_file(8));
    EXPECT_EQ(read_record(8), "status 6501");
    EXPECT_EQ(read_record(8), "status 6501");  // met again by every further read
}

TEST_F(FileUnits, ListDirectedRecordsBeginWithTheirBlank)
{
    std::string console_line;
    {
        ConsoleCapture console;
        noted(begin_write(DEFAULT_OUTPUT_UNIT, nullptr, 0, nullptr, 0, RETURN_ON_WRITE_ERROR));
        noted(put_item(Int32{42}));
        noted(put_item(1.5f));
        noted(end_write());
        console_line = console.output();
    }
    std::string name = path("list");
    ASSERT_EQ(open_unit(7, name), 0);
    ASSERT_EQ(status_of([] {
        noted(begin_write(7, nullptr, 0, nullptr, 0, RETURN_ON_WRITE_ERROR));
        noted(put_item(Int32{42}));
        noted(put_item(1.5f));
        noted(end_write());
    }), 0);
    ASSERT_EQ(close_file(7, TextArgument{}, RETURN), 0);
    // The console takes the blank as carriage control; a file keeps it.
    EXPECT_EQ(contents(name), " " + console_line + "\n");
}

TEST_F(FileUnits, ListDirectedInputReadsWhatListOutputWrote)
{
    std::string name = path("list");
    make_file(name, " 42 1.500000\n");
    ASSERT_EQ(open_unit(7, name), 0);
    Int32 i = 0;
    Real32 x = 0;
    ASSERT_EQ(status_of([&] {
        noted(begin_read(7, nullptr, 0, nullptr, 0, nullptr, ALL_READ_CONDITIONS));
        noted(get_item(&i));
        noted(get_item(&x));
        noted(end_read());
    }), 0);
    EXPECT_EQ(i, 42);
    EXPECT_EQ(x, 1.5f);
}

// Only LF ends a record of a file, so a CR anywhere else in it is not a
// record end; between list-directed values it separates as a blank does.
TEST_F(FileUnits, ListDirectedInputTakesALoneCarriageReturnAsABlank)
{
    struct LoneReturn {
        const char* what;
        std::string file;
        std::vector<Int32> values;
    };
    const LoneReturn cases[] = {
        {"after the first value", "3\r 4 5\n6\n", {3, 4, 5, 6}},
        {"between two values", "7 5\r3\n", {7, 5, 3}},
        {"before a comma and after one", "1\r,\r2\n", {1, 2}},
        {"at the end of the first read", std::string(65532, ' ') + "7 5\r3\n", {7, 5, 3}},
        {"before the line feed", "8\r\n9\n", {8, 9}},
    };
    for (const LoneReturn& c : cases) {
        SCOPED_TRACE(c.what);
        std::string name = path("returns");
        make_file(name, c.file);
        ASSERT_EQ(open_unit(7, name), 0);
        std::vector<Int32> values(c.values.size(), -1);
        EXPECT_EQ(status_of([&] {
            noted(begin_read(7, nullptr, 0, nullptr, 0, nullptr, ALL_READ_CONDITIONS));
            for (Int32& value : values)
                noted(get_item(&value));
            noted(end_read());
        }), 0);
        EXPECT_EQ(values, c.values);
        ASSERT_EQ(close_file(7, TextArgument{}, RETURN), 0);
    }
}

// A text in quotes that the end of the file leaves open is the same fault
// on a file as at the console.
TEST_F(FileUnits, ListDirectedTextOpenAtTheEndIsItsOwnFault)
{
    std::string name = path("open_text");
    make_file(name, "'abc\ndef\n");
    ASSERT_EQ(open_unit(7, name), 0);
    char text[8];
    ASSERT_EQ(status_of([&] {
        noted(begin_read(7, nullptr, 0, nullptr, 0, nullptr, ALL_READ_CONDITIONS));
        noted(get_item(text, 8));
        noted(end_read());
    }), 6510);
    EXPECT_EQ(read_record(7), "status 6501");
}

TEST_F(FileUnits, InputRecordsAreLinesOfAnyLength)
{
    std::string name = path("lines");
    std::string long_line(200000, 'x');
    make_file(name, "ab\r\ncd\re\n\n" + long_line + "\nlast");
    ASSERT_EQ(open_unit(7, name), 0);
    EXPECT_EQ(read_record(7), "ab");      // the CR before the LF is dropped
    EXPECT_EQ(read_record(7), "cd\re");   // any other CR is data
    EXPECT_EQ(read_record(7), "");
    std::string field;
    ASSERT_EQ(read_record(7, field, 200000), 0);
    EXPECT_EQ(field, long_line);
    EXPECT_EQ(read_record(7), "last");    // a last line without LF is a record
    EXPECT_EQ(read_record(7), "status 6501");
}

TEST_F(FileUnits, LineEndSplitAcrossTwoReadsIsOneLineEnd)
{
    // The CR is the last byte of one read and the LF the first of the next.
    std::string name = path("split");
    std::string first(65535, 'y');
    std::string second(65534, 'z');  // its CR ends the second read
    make_file(name, first + "\r\n" + second + "\r\nnext\n");
    ASSERT_EQ(open_unit(7, name), 0);
    EXPECT_EQ(read_record(7, 3), "yyy");  // the rest passed over in bulk
    std::string field;
    ASSERT_EQ(read_record(7, field, 65535), 0);  // byte by byte
    EXPECT_EQ(field, second + " ");
    EXPECT_EQ(read_record(7), "next");
}

TEST_F(FileUnits, AppendWritesAfterWhatTheFileHolds)
{
    std::string name = path("log");
    make_file(name, "first\n");
    OpenSpecifiers append{};
    append.position = text("APPEND");
    ASSERT_EQ(open_unit(7, name, append), 0);
    ASSERT_EQ(write_record(7, "second"), 0);
    ASSERT_EQ(close_file(7, TextArgument{}, RETURN), 0);
    EXPECT_EQ(contents(name), "first\nsecond\n");

    // Without APPEND a write starts at the start and ends the file there.
    ASSERT_EQ(open_unit(7, name), 0);
    ASSERT_EQ(write_record(7, "only"), 0);
    ASSERT_EQ(close_file(7, TextArgument{}, RETURN), 0);
    EXPECT_EQ(contents(name), "only\n");
}

TEST_F(FileUnits, RewindAndBackspaceMoveOverRecords)
{
    std::string name = path("records");
    ASSERT_EQ(open_unit(7, name), 0);
    ASSERT_EQ(write_records(7, "(A)", {"one", "two", "three"}), 0);
    ASSERT_EQ(backspace_file(7, RETURN), 0);  // writes the buffer, then steps back
    EXPECT_EQ(contents(name), "one\ntwo\nthree\n");
    EXPECT_EQ(read_record(7), "three");
    ASSERT_EQ(rewind_file(7, RETURN), 0);
    EXPECT_EQ(read_record(7), "one");
    EXPECT_EQ(read_record(7), "two");
    ASSERT_EQ(backspace_file(7, RETURN), 0);
    ASSERT_EQ(backspace_file(7, RETURN), 0);
    ASSERT_EQ(backspace_file(7, RETURN), 0);  // at the start: nothing
    EXPECT_EQ(read_record(7), "one");
    // A write after a read makes its record the last.
    ASSERT_EQ(write_record(7, "TWO"), 0);
    ASSERT_EQ(rewind_file(7, RETURN), 0);
    EXPECT_EQ(read_record(7), "one");
    EXPECT_EQ(read_record(7), "TWO");
    EXPECT_TRUE(at_end_of_file(7));
}

TEST_F(FileUnits, BackspaceFindsALastLineWithoutLineEnd)
{
    std::string name = path("partial");
    make_file(name, "a\nbc");
    ASSERT_EQ(open_unit(7, name), 0);
    EXPECT_EQ(read_record(7), "a");
    EXPECT_EQ(read_record(7), "bc");
    ASSERT_EQ(backspace_file(7, RETURN), 0);
    EXPECT_EQ(read_record(7), "bc");
}

TEST_F(FileUnits, EndFileRemovesWhatFollowsThePosition)
{
    std::string name = path("cut");
    make_file(name, "keep\ndrop\ndrop too\n");
    ASSERT_EQ(open_unit(7, name), 0);
    EXPECT_FALSE(at_end_of_file(7));
    EXPECT_EQ(read_record(7), "keep");
    EXPECT_FALSE(at_end_of_file(7));
    ASSERT_EQ(end_file(7, RETURN), 0);
    EXPECT_TRUE(at_end_of_file(7));
    EXPECT_EQ(contents(name), "keep\n");
    EXPECT_EQ(read_record(7), "status 6501");
}

TEST_F(FileUnits, ScratchFileHasNoNameAndGoesAtClose)
{
    OpenSpecifiers scratch{};
    scratch.status = text("SCRATCH");
    ASSERT_EQ(open_file(7, scratch, RETURN), 0);
    ASSERT_EQ(write_records(7, "(A)", {"temporary"}), 0);
    ASSERT_EQ(rewind_file(7, RETURN), 0);
    EXPECT_EQ(read_record(7), "temporary");
    FileInquiry inquiry{};
    ASSERT_EQ(inquire_unit(7, &inquiry, RETURN), 0);
    EXPECT_TRUE(inquiry.connected);
    EXPECT_EQ(inquiry.name_length, 0);
    EXPECT_STREQ(inquiry.action, "READWRITE");
    EXPECT_EQ(close_file(7, text("KEEP"), RETURN), 6789);
    EXPECT_EQ(close_file(7, TextArgument{}, RETURN), 0);
}

// The names the SCRATCH fallback of this process made in /tmp.
int scratch_names_in_tmp()
{
    std::string prefix = "iolib-scratch-" + std::to_string(getpid()) + "-";
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/tmp"))
        count += entry.path().filename().string().rfind(prefix, 0) == 0 ? 1 : 0;
    return count;
}

struct UnnamedTemporariesRefused {
    explicit UnnamedTemporariesRefused(bool refused) { platform::refuse_unnamed_temporaries_for_tests(refused); }
    ~UnnamedTemporariesRefused() { platform::refuse_unnamed_temporaries_for_tests(false); }
};

// Where the system cannot make a file without a name, SCRATCH makes a named
// one and removes the name at once: two units each get a file of their
// own, and no name is left in /tmp while they are open or after.
TEST_F(FileUnits, ScratchFilesLeaveNoNameWithOrWithoutUnnamedFiles)
{
    for (bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "named fallback" : "unnamed file");
        UnnamedTemporariesRefused refusal(refused);
        OpenSpecifiers scratch{};
        scratch.status = text("SCRATCH");
        ASSERT_EQ(open_file(7, scratch, RETURN), 0);
        ASSERT_EQ(open_file(8, scratch, RETURN), 0);
        ASSERT_EQ(write_record(7, "seven"), 0);
        ASSERT_EQ(write_record(8, "eight"), 0);
        EXPECT_EQ(scratch_names_in_tmp(), 0);
        ASSERT_EQ(rewind_file(7, RETURN), 0);
        ASSERT_EQ(rewind_file(8, RETURN), 0);
        EXPECT_EQ(read_record(7), "seven");
        EXPECT_EQ(read_record(8), "eight");
        EXPECT_EQ(close_file(7, TextArgument{}, RETURN), 0);
        EXPECT_EQ(close_file(8, text("DELETE"), RETURN), 0);
        EXPECT_EQ(scratch_names_in_tmp(), 0);
    }
}

TEST_F(FileUnits, CarriageControlWritesTheConsolesBytes)
{
    std::string name = path("printer");
    OpenSpecifiers console_like{};
    console_like.console_carriage_control = true;
    ASSERT_EQ(open_unit(7, name, console_like), 0);
    ASSERT_EQ(write_records(7, "(A)", {"1top", " abc", "0def", "+ghi", ""}), 0);
    ASSERT_EQ(close_file(7, TextArgument{}, RETURN), 0);  // the owed line end
    EXPECT_EQ(contents(name), "\r\n\f\r \rtop\r\nabc\r\n\r\ndef\rghi\r\n\r\n");
}

TEST_F(FileUnits, ClosingWithDeleteRemovesTheFile)
{
    std::string name = path("gone");
    ASSERT_EQ(open_unit(7, name), 0);
    EXPECT_EQ(close_file(7, text("delete"), RETURN), 0);
    EXPECT_FALSE(std::filesystem::exists(name));
    EXPECT_EQ(close_file(7, TextArgument{}, RETURN), 0);  // not connected: no error
}

TEST_F(FileUnits, ReopeningTheSameFileChangesNothing)
{
    std::string name = path("same");
    make_file(name, "one\ntwo\n");
    ASSERT_EQ(open_unit(7, name), 0);
    EXPECT_EQ(read_record(7), "one");
    ASSERT_EQ(open_unit(7, name), 0);
    EXPECT_EQ(read_record(7), "two");  // the position is kept
    OpenSpecifiers read_only{};
    read_only.action = text("READ");
    EXPECT_EQ(open_unit(7, name, read_only), 6796);
    // Another file on the unit closes the first.
    ASSERT_EQ(open_unit(7, path("other")), 0);
    EXPECT_EQ(open_unit(8, name), 0);
}

TEST_F(FileUnits, InquiryAnswersByUnitAndByName)
{
    std::string name = path("asked");
    ASSERT_EQ(open_unit(9, name), 0);
    char buffer[256];
    FileInquiry by_unit{};
    by_unit.name = buffer;
    by_unit.name_capacity = sizeof buffer;
    ASSERT_EQ(inquire_unit(9, &by_unit, RETURN), 0);
    EXPECT_TRUE(by_unit.connected);
    EXPECT_TRUE(by_unit.exists);
    EXPECT_EQ(by_unit.unit, 9);
    EXPECT_EQ(std::string(buffer), name);
    EXPECT_STREQ(by_unit.action, "READWRITE");

    std::string padded = name + "   ";
    FileInquiry by_name{};
    ASSERT_EQ(inquire_file(TextArgument{padded.data(), static_cast<Int32>(padded.size())}, &by_name, RETURN), 0);
    EXPECT_TRUE(by_name.connected);
    EXPECT_EQ(by_name.unit, 9);
    EXPECT_EQ(by_name.name_length, static_cast<Int32>(name.size()));

    FileInquiry absent{};
    ASSERT_EQ(inquire_file(text(path("absent").c_str()), &absent, RETURN), 0);
    EXPECT_FALSE(absent.exists);
    EXPECT_FALSE(absent.connected);
    FileInquiry idle{};
    ASSERT_EQ(inquire_unit(10, &idle, RETURN), 0);
    EXPECT_FALSE(idle.connected);
    EXPECT_STREQ(idle.action, "UNDEFINED");
}

TEST_F(FileUnits, WithoutAnActionAFileIsOpenedForWhatItAllows)
{
    // Root may write anything but this, which only it may read.
    std::string name = geteuid() == 0 ? "/sys/kernel/notes" : path("read-only");
    if (geteuid() != 0) {
        make_file(name, "text\n");
        chmod(name.c_str(), 0444);
    }
    ASSERT_EQ(open_unit(7, name), 0);
    FileInquiry inquiry{};
    ASSERT_EQ(inquire_unit(7, &inquiry, RETURN), 0);
    EXPECT_STREQ(inquiry.action, "READ");
    EXPECT_EQ(write_record(7, "x"), 6419);
}

TEST_F(FileUnits, RecordsBeyondTheMaximumLengthAreRefused)
{
    std::string name = path("limited");
    make_file(name, "12345\n123456\nnext\n");
    OpenSpecifiers limited{};
    limited.record_length_limit = 5;
    ASSERT_EQ(open_unit(7, name, limited), 0);
    EXPECT_EQ(read_record(7), "12345");
    EXPECT_EQ(read_record(7), "status 6408");
    EXPECT_EQ(read_record(7), "next");  // a failed read resumes after its record
    EXPECT_EQ(write_record(7, "123456"), 6408);
    ASSERT_EQ(write_record(7, "fits"), 0);
    ASSERT_EQ(close_file(7, TextArgument{}, RETURN), 0);
    EXPECT_EQ(contents(name), "12345\n123456\nnext\nfits\n");  // the refused record left nothing
}

// Numeric fields under a limit of 12: the bytes up to the limit are read
// as from any file, in runs or byte by byte, and the first character past
// it is refused, whether a field or the rest of the record reaches it.
struct LimitedReadCase {
    const char* records;
    const char* format;
    const char* expected;  // the values read, or the status
};

TEST_F(FileUnits, FieldsUnderARecordLengthLimitReadUpToIt)
{
    const LimitedReadCase cases[] = {
        {"    12   2.5\n", "(I6,F6.1)", "12 2.5"},
        {"    12   2.5\r\n", "(I6,F6.1)", "12 2.5"},
        {"   -12  -2.5\n", "(I6,F6.1)", "-12 -2.5"},
        {"    12   2.5", "(I6,F6.1)", "12 2.5"},                  // no LF at the end
        {"    12   25\n", "(I6,F20.1)", "12 2.5"},               // a field cut by the record end
        {"    12   2.5x\n", "(I6,F6.1)", "status 6408"},         // the rest is past the limit
        {"    12   2.5x\n", "(I6,F8.1)", "status 6408"},         // the field is
        {"    12   2.5\r\r\n", "(I6,F6.1)", "status 6408"},      // a CR kept as data
        {"    12\n   2.5\n", "(I6,/,F6.1)", "12 2.5"},           // each record counts alone
        {"    12   2.5\n 7 8\n", "(I6,F6.1)", "12 2.5"},
    };
    std::string name = path("limited_fields");
    for (const LimitedReadCase& c : cases) {
        SCOPED_TRACE(std::string(c.format) + " on " + c.records);
        make_file(name, c.records);
        OpenSpecifiers limited{};
        limited.record_length_limit = 12;
        ASSERT_EQ(open_unit(7, name, limited), 0);
        Int32 n = 0;
        Real64 x = 0;
        Int32 status = status_of([&] {
            noted(begin_read(7, c.format, -1, nullptr, 0, nullptr, ALL_READ_CONDITIONS));
            noted(get_item(&n));
            noted(get_item(&x));
            noted(end_read());
        });
        char got[64];
        std::snprintf(got, sizeof got, "%d %g", n, x);
        EXPECT_EQ(status != 0 ? "status " + std::to_string(status) : std::string(got), c.expected);
        ASSERT_EQ(close_file(7, TextArgument{}, RETURN), 0);
    }
}

// A CR kept as data is the last byte of the first read, and the record
// runs one character past its limit of 100. The read that brings the bytes
// after the CR must still stop the field at the limit: the field is
// refused where it passes it, and keeps nothing.
TEST_F(FileUnits, ACarriageReturnAtTheBufferEndLetsNoCharacterPastTheLimit)
{
    constexpr int LIMIT = 100;
    constexpr int RECORDS_BEFORE = (FILE_BUFFER_SIZE - 1) / LIMIT;
    const int before_cr = FILE_BUFFER_SIZE - 1 - RECORDS_BEFORE * LIMIT;
    std::string bytes;
    for (int i = 0; i < RECORDS_BEFORE; ++i)
        bytes += std::string(LIMIT - 1, 'x') + "\n";
    bytes += std::string(static_cast<size_t>(before_cr), 'a') + "\r";
    ASSERT_EQ(bytes.size(), static_cast<size_t>(FILE_BUFFER_SIZE));
    bytes += std::string(static_cast<size_t>(LIMIT - before_cr), 'b') + "\nnext\n";
    std::string name = path("cr_at_buffer_end");
    make_file(name, bytes);
    OpenSpecifiers limited{};
    limited.record_length_limit = LIMIT;
    ASSERT_EQ(open_unit(7, name, limited), 0);
    for (int i = 0; i < RECORDS_BEFORE; ++i)
        ASSERT_EQ(read_record(7, 1), "x");
    std::string field(LIMIT + 1, '?');
    std::string format = "(A" + std::to_string(LIMIT + 1) + ")";
    ASSERT_EQ(begin_read(7, format.c_str(), -1, nullptr, 0, nullptr, RETURN_ON_READ_ERROR), 0);
    EXPECT_EQ(get_item(field.data(), LIMIT + 1), 6408);
    EXPECT_EQ(end_read(), 6408);
    EXPECT_EQ(field, std::string(LIMIT + 1, '?'));
    EXPECT_EQ(read_record(7), "next");
}

TEST_F(FileUnits, FailedRecordLongerThanTheBufferLeavesNothing)
{
    std::string name = path("dropped");
    ASSERT_EQ(open_unit(7, name), 0);
    ASSERT_EQ(write_record(7, "kept"), 0);
    // A record that outgrows the buffer, then an item its format cannot take.
    std::string big(200000, 'b');
    EXPECT_EQ(status_of([&] {
        noted(begin_write(7, "(A,I5)", -1, nullptr, 0, RETURN_ON_WRITE_ERROR));
        noted(put_item(big.data(), static_cast<Int32>(big.size())));
        noted(put_item(1.5f));
        noted(end_write());
    }), 6206);
    ASSERT_EQ(write_record(7, "after"), 0);
    ASSERT_EQ(close_file(7, TextArgument{}, RETURN), 0);
    EXPECT_EQ(contents(name), "kept\nafter\n");
}

// A text left in place writes what its copy writes: longer than the
// buffer, beside copied texts, empty, and as an unformatted record's bytes.
TEST_F(FileUnits, TextsLeftInPlaceWriteWhatTheirCopiesWrite)
{
    std::string big(200000, 'p');
    big[100000] = 'q';
    std::string name = path("in_place");
    ASSERT_EQ(open_unit(7, name), 0);
    ASSERT_EQ(status_of([&] {
        noted(begin_write(7, "(A,'|',A,'|',A)", -1, nullptr, 0, RETURN_ON_WRITE_ERROR));
        noted(put_text_in_place(big.data(), static_cast<Int32>(big.size())));
        noted(put_item("copied", 6));
        noted(put_text_in_place(nullptr, 0));
        noted(end_write());
    }), 0);
    ASSERT_EQ(close_file(7, TextArgument{}, RETURN), 0);
    EXPECT_EQ(contents(name), big + "|copied|\n");

    OpenSpecifiers binary{};
    binary.status = text("REPLACE");
    binary.form = text("UNFORMATTED");
    binary.byte_order = text("LITTLE_ENDIAN");
    ASSERT_EQ(open_unit(8, path("in_place.bin"), binary), 0);
    ASSERT_EQ(status_of([&] {
        noted(begin_write_unformatted(8, RETURN_ON_WRITE_ERROR));
        noted(put_text_in_place("abc", 3));
        noted(put_item("de", 2));
        noted(end_write());
    }), 0);
    ASSERT_EQ(close_file(8, TextArgument{}, RETURN), 0);
    EXPECT_EQ(contents(path("in_place.bin")), std::string("\5\0\0\0abcde\5\0\0\0", 13));
}

struct CallError {
    const char* what;
    std::function<Int32(const std::string& folder)> call;
    Int32 number;
};

OpenSpecifiers named(const std::string& name, const char* status = nullptr, const char* action = nullptr)
{
    // The texts live as long as the test's table.
    static std::string kept[8];
    static int next = 0;
    std::string& copy = kept[next++ % 8];
    copy = name;
    OpenSpecifiers specifiers{};
    specifiers.file = TextArgument{copy.data(), static_cast<Int32>(copy.size())};
    specifiers.status = status != nullptr ? text(status) : TextArgument{};
    specifiers.action = action != nullptr ? text(action) : TextArgument{};
    return specifiers;
}

TEST_F(FileUnits, EachFaultReturnsItsOwnNumber)
{
    make_file(path("exists"), "x\n");
    make_file(path("free"), "x\n");
    ASSERT_EQ(open_unit(20, path("connected")), 0);
    ASSERT_EQ(open_unit(21, path("exists"), named("", nullptr, "READ")), 0);
    ASSERT_EQ(open_unit(22, path("write-only"), named("", nullptr, "WRITE")), 0);
    OpenSpecifiers scratch{};
    scratch.status = text("SCRATCH");
    ASSERT_EQ(open_file(23, scratch, RETURN), 0);

    const CallError cases[] = {
        {"old missing", [](const std::string& f) { return open_file(7, named(f + "/missing", "OLD"), RETURN); }, 6400},
        {"new existing", [](const std::string& f) { return open_file(7, named(f + "/free", "NEW"), RETURN); }, 6401},
        {"zero byte", [](const std::string&) { return open_file(7, named(std::string("a\0b", 3)), RETURN); }, 6403},
        {"name too long", [](const std::string& f) { return open_file(7, named(f + "/" + std::string(5000, 'n')), RETURN); }, 6403},
        {"no name", [](const std::string&) { return open_file(7, named("   "), RETURN); }, 6787},
        {"denied", [](const std::string&) { return open_file(7, named("/sys/iolib-denied", nullptr, "WRITE"), RETURN); }, 6404},
        {"directory", [](const std::string& f) { return open_file(7, named(f), RETURN); }, 6418},
        {"bad status", [](const std::string& f) { return open_file(7, named(f + "/a", "OLDER"), RETURN); }, 6304},
        {"leading blank", [](const std::string& f) { return open_file(7, named(f + "/a", " OLD"), RETURN); }, 6304},
        {"bad action", [](const std::string& f) { return open_file(7, named(f + "/a", nullptr, "APPEND"), RETURN); }, 6310},
        {"bad position", [](const std::string& f) {
             OpenSpecifiers s = named(f + "/a");
             s.position = text("END");
             return open_file(7, s, RETURN);
         }, 6313},
        {"negative limit", [](const std::string& f) {
             OpenSpecifiers s = named(f + "/a");
             s.record_length_limit = -1;
             return open_file(7, s, RETURN);
         }, 6308},
        {"scratch named", [](const std::string& f) { return open_file(7, named(f + "/a", "SCRATCH"), RETURN); }, 6319},
        {"unit range", [](const std::string& f) { return open_file(32768, named(f + "/a"), RETURN); }, 6314},
        {"other unit", [](const std::string& f) { return open_file(7, named(f + "/connected"), RETURN); }, 6301},
        {"close status", [](const std::string&) { return close_file(20, text("PURGE"), RETURN); }, 6790},
        {"close console", [](const std::string&) { return close_file(DEFAULT_OUTPUT_UNIT, TextArgument{}, RETURN); }, 6791},
        {"delete read-only", [](const std::string&) { return close_file(21, text("DELETE"), RETURN); }, 6788},
        {"keep scratch", [](const std::string&) { return close_file(23, text("KEEP"), RETURN); }, 6789},
        {"rewind idle unit", [](const std::string&) { return rewind_file(30, RETURN); }, 6300},
        {"backspace idle unit", [](const std::string&) { return backspace_file(30, RETURN); }, 6300},
        {"end-file idle unit", [](const std::string&) { return end_file(30, RETURN); }, 6300},
        {"query idle unit", [](const std::string&) { bool b; return query_end_of_file(30, &b, RETURN); }, 6300},
        {"rewind range", [](const std::string&) { return rewind_file(40000, RETURN); }, 6314},
        {"backspace range", [](const std::string&) { return backspace_file(40000, RETURN); }, 6314},
        {"end-file range", [](const std::string&) { return end_file(-40000, RETURN); }, 6314},
        {"query range", [](const std::string&) { bool b; return query_end_of_file(40000, &b, RETURN); }, 6314},
        {"flush range", [](const std::string&) { return flush_file(40000, RETURN); }, 6314},
        {"rewind a pipe", [](const std::string& f) {
             std::string fifo = f + "/fifo";
             mkfifo(fifo.c_str(), 0600);
             int writer = open(fifo.c_str(), O_RDWR);  // so that the unit's open does not wait
             open_file(26, named(fifo), RETURN);
             Int32 status = rewind_file(26, RETURN);
             close_file(26, TextArgument{}, RETURN);
             close(writer);
             return status;
         }, 6410},
        {"end-file read-only", [](const std::string&) { return end_file(21, RETURN); }, 6419},
        {"end-file on a device", [](const std::string&) {
             open_file(24, named("/dev/null", nullptr, "WRITE"), RETURN);
             return end_file(24, RETURN);
         }, 6411},
        {"delete a removed file", [](const std::string& f) {
             open_file(25, named(f + "/removed"), RETURN);
             std::filesystem::remove(f + "/removed");
             return close_file(25, text("DELETE"), RETURN);
         }, 6417},
        {"backspace write-only", [](const std::string&) {
             write_record(22, "x");
             return backspace_file(22, RETURN);
         }, 6409},
        {"inquire range", [](const std::string&) { FileInquiry q{}; return inquire_unit(-40000, &q, RETURN); }, 6785},
        {"inquire no name", [](const std::string&) { FileInquiry q{}; return inquire_file(text(""), &q, RETURN); }, 6787},
        {"write idle unit", [](const std::string&) { return write_record(30, "x"); }, 6300},
        {"write read-only", [](const std::string&) { return write_record(21, "x"); }, 6419},
        {"read write-only", [](const std::string&) {
             std::string r;
             return read_record(22, r);
         }, 6420},
    };
    for (const CallError& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.call(folder), c.number);
    }
}

TEST_F(FileUnits, NoSpaceIsReportedWhenTheBufferIsWritten)
{
    ASSERT_EQ(open_unit(7, "/dev/full", named("", nullptr, "WRITE")), 0);
    ASSERT_EQ(write_record(7, "lost"), 0);  // still in the buffer
    EXPECT_EQ(close_file(7, TextArgument{}, RETURN), 6422);
    FileInquiry inquiry{};
    ASSERT_EQ(inquire_unit(7, &inquiry, RETURN), 0);
    EXPECT_FALSE(inquiry.connected);  // closed all the same

    ASSERT_EQ(open_unit(7, "/dev/full", named("", nullptr, "WRITE")), 0);
    std::string big(100000, 'x');  // more than a buffer: written during the statement
    EXPECT_EQ(write_record(7, big), 6422);
    EXPECT_EQ(close_file(7, TextArgument{}, RETURN), 0);
}

TEST_F(FileUnits, FileBeyondTheSizeLimitIsTooLarge)
{
    std::string name = path("large");
    // Beyond the limit a write fails instead of raising the signal.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit limit{1000, saved.rlim_max};
    setrlimit(RLIMIT_FSIZE, &limit);
    ASSERT_EQ(open_unit(7, name), 0);
    Int32 status = write_record(7, std::string(100000, 'x'));
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, SIG_DFL);
    EXPECT_EQ(status, 6424);
}

TEST_F(FileUnits, PipeWithNoReaderIsReportedAsOnTheConsole)
{
    std::string name = path("fifo");
    ASSERT_EQ(mkfifo(name.c_str(), 0600), 0);
    int reader = open(name.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    ASSERT_EQ(open_unit(7, name, named("", nullptr, "WRITE")), 0);
    ASSERT_EQ(write_record(7, "lost"), 0);  // still in the buffer
    close(reader);
    std::signal(SIGPIPE, SIG_IGN);
    Int32 status = close_file(7, TextArgument{}, RETURN);
    std::signal(SIGPIPE, SIG_DFL);
    EXPECT_EQ(status, 6782);
}


// Non-advancing transfer and returned conditions on file units.

enum class Then { CLOSE, REWIND, BACKSPACE, END_FILE, READ, SHUTDOWN };

struct Piece {
    const char* format;
    const char* text;
    bool advancing;
};

struct OpenRecordCase {
    const char* what;
    bool carriage_control;
    std::initializer_list<Piece> pieces;
    Then then;
    const char* expected;
};

Int32 write_piece(Int32 unit, const Piece& piece)
{
    return status_of([&] {
        noted(begin_write(unit, piece.format, -1, piece.advancing ? nullptr : "NO", 2, RETURN_ON_WRITE_ERROR));
        noted(put_item(piece.text, static_cast<Int32>(std::strlen(piece.text))));
        noted(end_write());
    });
}

TEST_F(FileUnits, NonAdvancingOutputLeavesTheRecordOpenUntilTheUnitMoves)
{
    const OpenRecordCase cases[] = {
        {"continued", false, {{"(A)", "Name? ", false}, {"(A)", "Ann", true}}, Then::CLOSE, "Name? Ann\n"},
        {"owed at close", false, {{"(A)", "a", true}, {"(A)", "b", false}}, Then::CLOSE, "a\nb\n"},
        {"three pieces", false, {{"(A)", "a", false}, {"(A)", "b", false}, {"(A)", "c", true}}, Then::CLOSE, "abc\n"},
        {"columns go on", false, {{"(A)", "ab", false}, {"(T5,A)", "x", true}}, Then::CLOSE, "ab  x\n"},
        {"dollar", false, {{"(A,$)", "p", true}, {"(A)", "q", true}}, Then::CLOSE, "pq\n"},
        {"empty record left open", false, {{"(A)", "", false}, {"(A)", "z", true}}, Then::CLOSE, "z\n"},
        {"rewind", false, {{"(A)", "abc", false}}, Then::REWIND, "abc\n"},
        {"backspace", false, {{"(A)", "abc", false}}, Then::BACKSPACE, "abc\n"},
        {"end-file", false, {{"(A)", "abc", false}}, Then::END_FILE, "abc\n"},
        {"read", false, {{"(A)", "abc", false}}, Then::READ, "abc\n"},
        {"shutdown", false, {{"(A)", "abc", false}}, Then::SHUTDOWN, "abc\n"},
        // The continuation's first character is data, not carriage control.
        {"carriage control", true, {{"(A)", " Name? ", false}, {"(A)", "1Ann", true}}, Then::CLOSE,
         "Name? 1Ann\r\n"},
        {"carriage control first page", true, {{"(A)", "1top", false}, {"(A)", "0x", true}, {"(A)", " y", true}},
         Then::CLOSE, "\r\n\f\r \rtop0x\r\ny\r\n"},
        {"carriage control at read", true, {{"(A)", " abc", false}}, Then::READ, "abc\r\n"},
    };
    for (const OpenRecordCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::string name = path("open");
        ASSERT_EQ(open_replaced(7, name, c.carriage_control), 0);
        for (const Piece& piece : c.pieces)
            ASSERT_EQ(write_piece(7, piece), 0);
        std::string record;
        switch (c.then) {
        case Then::CLOSE:
            break;
        case Then::REWIND:
            ASSERT_EQ(rewind_file(7, RETURN), 0);
            break;
        case Then::BACKSPACE:
            ASSERT_EQ(backspace_file(7, RETURN), 0);
            break;
        case Then::END_FILE:
            ASSERT_EQ(end_file(7, RETURN), 0);
            break;
        case Then::READ:
            EXPECT_EQ(read_record(7, record), 6501);
            break;
        case Then::SHUTDOWN:
            ASSERT_TRUE(close_all_file_units());
            break;
        }
        EXPECT_EQ(close_file(7, TextArgument{}, RETURN), 0);
        EXPECT_EQ(contents(name), c.expected);  // nothing lost, nothing twice
    }
}

TEST_F(FileUnits, FailedContinuationLeavesTheOpenPartEndedOnItsOwnLine)
{
    for (bool carriage_control : {false, true}) {
        SCOPED_TRACE(carriage_control ? "carriage control" : "records end in LF");
        std::string name = path("dropped");
        ASSERT_EQ(open_replaced(7, name, carriage_control), 0);
        ASSERT_EQ(write_piece(7, {"(A)", " prompt", false}), 0);
        std::string big(100000, 'b');  // a piece of it is written before the fault
        EXPECT_EQ(status_of([&] {
            noted(begin_write(7, "(A,I5)", -1, nullptr, 0, RETURN_ON_WRITE_ERROR));
            noted(put_item(big.data(), static_cast<Int32>(big.size())));
            noted(put_item(1.5f));
            noted(end_write());
        }), 6206);
        ASSERT_EQ(write_piece(7, {"(A)", " next", true}), 0);
        ASSERT_EQ(close_file(7, TextArgument{}, RETURN), 0);
        EXPECT_EQ(contents(name), carriage_control ? "prompt\r\nnext\r\n" : " prompt\n next\n");
    }
}

// After a returned output condition the next record starts afresh: a
// record that a non-advancing statement left open keeps what it holds and
// gets its line end, and the empty record of a "()" that follows is a line
// of its own, wherever in the failing statement the condition came.
TEST_F(FileUnits, ReturnedOutputErrorEndsTheOpenRecordBeforeTheNext)
{
    struct FailingWrite {
        const char* what;
        const char* format;
        const char* advance;
        Int32 number;
    };
    const FailingWrite failures[] = {
        {"item refused by the format", "(I5)", nullptr, 6205},
        {"item refused, non-advancing", "(I5)", "NO", 6205},
        {"bad advance value at the begin", "(A)", "MAYBE", 6999},
        {"non-advancing without a format", nullptr, "NO", 6802},
    };
    for (bool carriage_control : {false, true}) {
        for (const FailingWrite& failure : failures) {
            SCOPED_TRACE(std::string(failure.what) + (carriage_control ? ", carriage control" : ""));
            std::string name = path("open");
            ASSERT_EQ(open_replaced(7, name, carriage_control), 0);
            ASSERT_EQ(write_piece(7, {"(A)", " abc", false}), 0);
            EXPECT_EQ(status_of([&] {
                noted(begin_write(7, failure.format, -1, failure.advance,
                                  failure.advance != nullptr ? static_cast<Int32>(std::strlen(failure.advance)) : 0,
                                  RETURN_ON_WRITE_ERROR));
                noted(put_item("x", 1));
                noted(end_write());
            }), failure.number);
            EXPECT_EQ(status_of([] {
                noted(begin_write(7, "()", -1, nullptr, 0, RETURN_ON_WRITE_ERROR));
                noted(end_write());
            }), 0);
            ASSERT_EQ(write_record(7, " z"), 0);
            ASSERT_EQ(close_file(7, TextArgument{}, RETURN), 0);
            EXPECT_EQ(contents(name), carriage_control ? "abc\r\n\r\nz\r\n" : " abc\n\n z\n");
        }
    }
}

struct ReadStep {
    const char* format;
    Int32 width;            // of the Char item
    const char* advance;    // null: none given
    const char* value;      // what the item holds after the statement
    Int32 status;
    Int32 size;             // -1: nothing stored through the size target
};

struct NonAdvancingReadCase {
    const char* what;
    const char* file;
    std::initializer_list<ReadStep> steps;
};

TEST_F(FileUnits, NonAdvancingInputGoesOnWhereItStopped)
{
    const NonAdvancingReadCase cases[] = {
        {"three pieces", "abcdefgh\nnext\n",
         {{"(A3)", 3, "NO", "abc", 0, 3}, {"(A3)", 3, "NO", "def", 0, 3}, {"(A3)", 3, "NO", "gh ", 6502, 2},
          {"(A4)", 4, nullptr, "next", 0, -1}}},
        {"positions passed are not counted", "abcdef\n", {{"(2X,A2)", 2, "NO", "cd", 0, 2}, {"(A2)", 2, nullptr, "ef", 0, -1}}},
        {"advancing statement drops the rest", "abcd\nnext\n",
         {{"(A2)", 2, "NO", "ab", 0, 2}, {"(A1)", 1, nullptr, "c", 0, -1}, {"(A4)", 4, "NO", "next", 0, 4}}},
        {"record break inside", "ab\ncdef\n", {{"(2X,/,A2)", 2, "NO", "cd", 0, 2}, {"(A2)", 2, "NO", "ef", 0, 2}}},
        {"empty record", "\nnext\n", {{"(A3)", 3, "NO", "   ", 6502, 0}, {"(A4)", 4, "NO", "next", 0, 4}}},
        {"CR LF", "ab\r\nnext\n", {{"(A3)", 3, "NO", "ab ", 6502, 2}, {"(A4)", 4, "NO", "next", 0, 4}}},
        {"lone CR is data", "a\rb\n", {{"(A3)", 3, "NO", "a\rb", 0, 3}}},
        {"last line without LF", "ab", {{"(A3)", 3, "NO", "ab ", 6502, 2}, {"(A1)", 1, "NO", "?", 6501, 0}}},
        {"exact fit then nothing", "abc\nd\n",
         {{"(A3)", 3, "NO", "abc", 0, 3}, {"(A1)", 1, "NO", " ", 6502, 0}, {"(A1)", 1, "NO", "d", 0, 1}}},
        {"skip reaching the end", "ab\nc\n", {{"(3X,A1)", 1, "NO", " ", 6502, 0}, {"(A1)", 1, "NO", "c", 0, 1}}},
    };
    for (const NonAdvancingReadCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::string name = path("pieces");
        make_file(name, c.file);
        ASSERT_EQ(open_unit(7, name), 0);
        int step_number = 0;
        for (const ReadStep& step : c.steps) {
            SCOPED_TRACE(++step_number);
            std::string value(static_cast<size_t>(step.width), '?');
            Int32 size = -1;
            Int32 status = status_of([&] {
                noted(begin_read(7, step.format, -1, step.advance, step.advance != nullptr ? 2 : 0,
                                 step.advance != nullptr ? &size : nullptr, ALL_READ_CONDITIONS));
                noted(get_item(value.data(), step.width));
                noted(end_read());
            });
            EXPECT_EQ(status, step.status);
            EXPECT_EQ(value, step.value);
            EXPECT_EQ(size, step.size);
        }
        ASSERT_EQ(close_file(7, TextArgument{}, RETURN), 0);
    }
}

TEST_F(FileUnits, NumericFieldCutShortIsStoredThenEndsTheRecord)
{
    std::string name = path("numbers");
    make_file(name, "  1 23\n  4\n");
    ASSERT_EQ(open_unit(7, name), 0);
    Int32 first = 0;
    Int32 second = 0;
    Int32 size = 0;
    EXPECT_EQ(status_of([&] {
        noted(begin_read(7, "(I3,I5)", -1, "NO", 2, &size, ALL_READ_CONDITIONS));
        noted(get_item(&first));
        noted(get_item(&second));
        noted(get_item(&first));  // not reached: the statement is over
        noted(end_read());
    }), 6502);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 23);  // stored before the condition
    EXPECT_EQ(size, 6);
    EXPECT_EQ(status_of([&] {  // the next statement starts at the next record
        noted(begin_read(7, "(I3)", -1, "NO", 2, &size, RETURN_ON_END_OF_RECORD));
        noted(get_item(&first));
        noted(end_read());
    }), 0);
    EXPECT_EQ(first, 4);
    EXPECT_EQ(size, 3);
}

TEST_F(FileUnits, ReturnedReadErrorKeepsValuesAndDropsTheRestOfTheRecord)
{
    std::string name = path("bad");
    make_file(name, "  1.5  x.0  9.9\n  3.0  4.0\n");
    ASSERT_EQ(open_unit(7, name), 0);
    Real32 a = 0;
    Real32 b = -1;
    EXPECT_EQ(status_of([&] {
        noted(begin_read(7, "(3F5.1)", -1, nullptr, 0, nullptr, RETURN_ON_READ_ERROR));
        noted(get_item(&a));
        noted(get_item(&b));
        noted(get_item(&b));
        noted(end_read());
    }), 6103);
    EXPECT_EQ(a, 1.5f);
    EXPECT_EQ(b, -1.0f);  // the failing destination keeps its old value
    EXPECT_EQ(status_of([&] {
        noted(begin_read(7, "(2F5.1)", -1, nullptr, 0, nullptr, RETURN_ON_READ_ERROR));
        noted(get_item(&a));
        noted(get_item(&b));
        noted(end_read());
    }), 0);
    EXPECT_EQ(a, 3.0f);
    EXPECT_EQ(b, 4.0f);
    EXPECT_EQ(read_record(7), "status 6501");
    EXPECT_EQ(read_record(7), "status 6501");
}

// An item that its descriptor refuses ends the statement before it takes
// a character: the record it would have read is the next read's.
TEST_F(FileUnits, ReadRefusedBeforeItsRecordLeavesTheRecordToTheNextRead)
{
    std::string name = path("records");
    make_file(name, "11\n22\n33\n");
    ASSERT_EQ(open_unit(7, name), 0);
    EXPECT_EQ(read_record(7, 8), "11");
    char field[8];
    EXPECT_EQ(status_of([&] {
        noted(begin_read(7, "(I8)", -1, nullptr, 0, nullptr, ALL_READ_CONDITIONS));
        noted(get_item(field, 8));
        noted(end_read());
    }), 6205);
    EXPECT_EQ(read_record(7, 8), "22");
    ASSERT_EQ(close_file(7, TextArgument{}, RETURN), 0);

    // A format with no descriptor at all ends in the same place.
    make_file(name, "1.\n2.\n3.\n");
    ASSERT_EQ(open_unit(7, name), 0);
    Real64 refused = -1;
    Real32 next = -1;
    EXPECT_EQ(read_record(7, 2), "1.");
    EXPECT_EQ(status_of([&] {
        noted(begin_read(7, "()", -1, nullptr, 0, nullptr, ALL_READ_CONDITIONS));
        noted(get_item(&refused));
        noted(end_read());
    }), 6206);
    EXPECT_EQ(status_of([&] {
        noted(begin_read(7, "(F5.0)", -1, nullptr, 0, nullptr, ALL_READ_CONDITIONS));
        noted(get_item(&next));
        noted(end_read());
    }), 0);
    EXPECT_EQ(refused, -1.0);
    EXPECT_EQ(next, 2.0f);
}

// The inquiries answer in the middle of a read, which goes on with its
// items where it was.
TEST_F(FileUnits, InquiryBetweenTheItemsOfAReadLeavesItGoingOn)
{
    std::string name = path("read");
    make_file(name, " 1 2\n 3\n");
    ASSERT_EQ(open_unit(7, name), 0);
    ASSERT_EQ(open_unit(8, path("other")), 0);
    Int32 first = 0;
    Int32 second = 0;
    FileInquiry by_unit{};
    FileInquiry by_name{};
    EXPECT_EQ(status_of([&] {
        noted(begin_read(7, "(2I2)", -1, nullptr, 0, nullptr, ALL_READ_CONDITIONS));
        noted(get_item(&first));
        EXPECT_EQ(inquire_unit(8, &by_unit, RETURN), 0);
        EXPECT_EQ(inquire_file(TextArgument{name.data(), static_cast<Int32>(name.size())}, &by_name, RETURN), 0);
        noted(get_item(&second));
        noted(end_read());
    }), 0);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
    EXPECT_TRUE(by_unit.connected);
    EXPECT_EQ(by_name.unit, 7);
    EXPECT_EQ(read_record(7), " 3");
}

// With standard input closed the system hands the file descriptor 0: the
// unit works on it, moved above the standard streams so that it never
// stands in for one.
TEST_F(FileUnits, FileOpensWhileStandardInputIsClosed)
{
    int saved_input = dup(STDIN_FILENO);
    ASSERT_GE(saved_input, 0);
    close(STDIN_FILENO);
    Int32 opened = open_unit(7, path("data"));
    bool input_still_closed = fcntl(STDIN_FILENO, F_GETFD) < 0;
    dup2(saved_input, STDIN_FILENO);
    close(saved_input);
    ASSERT_EQ(opened, 0);
    EXPECT_TRUE(input_still_closed);
    ASSERT_EQ(write_record(7, "kept"), 0);
    ASSERT_EQ(rewind_file(7, RETURN), 0);
    EXPECT_EQ(read_record(7), "kept");
}

}  // namespace

namespace {

TEST_F(FileUnits, ClosingTheUnitOfAStatementInProgressEndsItsTransfer)
{
    std::string name = path("closed-under");
    make_file(name, "1 2\n");
    ASSERT_EQ(open_unit(7, name), 0);
    Int32 first = 0;
    Int32 second = 0;
    EXPECT_EQ(status_of([&] {
        noted(begin_read(7, "(2I2)", -1, nullptr, 0, nullptr, ALL_READ_CONDITIONS));
        noted(get_item(&first));
        EXPECT_EQ(close_file(7, TextArgument{}, RETURN), 0);
        noted(get_item(&second));
        noted(end_read());
    }), 6300);
    EXPECT_EQ(first, 1);
    // A file call between the items of a console statement leaves the
    // console unit selected.
    ConsoleCapture console("3 4\n");
    EXPECT_EQ(status_of([&] {
        noted(begin_read(DEFAULT_INPUT_UNIT, "(2I2)", -1, nullptr, 0, nullptr, ALL_READ_CONDITIONS));
        noted(get_item(&first));
        EXPECT_EQ(rewind_file(8, RETURN), 6300);
        noted(get_item(&second));
        noted(end_read());
    }), 0);
    EXPECT_EQ(first, 3);
    EXPECT_EQ(second, 4);
}

}  // namespace

namespace {

// A statement first tries the unit its thread found last, and must see
// through every change of the connections since: another unit between, a
// close, an object reused for another number, a reopen under the same
// number on another file.
TEST_F(FileUnits, AStatementFindsItsUnitThroughEveryChangeOfConnections)
{
    make_file(path("a"), "a1\na2\na3\n");
    make_file(path("b"), "b1\nb2\n");
    make_file(path("c"), "c1\n");
    make_file(path("d"), "d1\n");
    // Each step: a file call (open, close or none), then a read and what
    // it gives.
    struct Step {
        char call;  // 'o' open, 'c' close, '-' none
        Int32 unit;
        const char* file;
        Int32 read_unit;
        const char* expected;
    };
    const Step steps[] = {
        {'o', 7, "a", 7, "a1"},
        {'o', 8, "b", 8, "b1"},
        {'-', 0, nullptr, 7, "a2"},  // the other unit between
        {'-', 0, nullptr, 8, "b2"},
        {'c', 7, nullptr, 7, "status 6300"},  // the unit last found closed
        {'o', 9, "c", 7, "status 6300"},      // its object may serve 9 now
        {'-', 0, nullptr, 9, "c1"},
        {'o', 7, "d", 7, "d1"},  // reopened under the same number
        {'c', 8, nullptr, 8, "status 6300"},
        {'o', 8, "a", 8, "a1"},  // a new connection reads from the start
        {'-', 0, nullptr, 8, "a2"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string(1, step.call) + " " + std::to_string(step.unit) + ", read "
                     + std::to_string(step.read_unit));
        if (step.call == 'o') {
            ASSERT_EQ(open_unit(step.unit, path(step.file)), 0);
        } else if (step.call == 'c') {
            ASSERT_EQ(close_file(step.unit, TextArgument{}, RETURN), 0);
        }
        EXPECT_EQ(read_record(step.read_unit), step.expected);
    }
}

// Most records end at an LF in the run of plain bytes, which has its own
// short way; records that end in CR LF, at the end of a buffer or of the
// file, or without an LF, take the long one. Each value read, one record a
// statement, list-directed and under a format alike, across buffers.
TEST_F(FileUnits, RecordsEndAtTheirLineEndsWhereverTheyStand)
{
    std::string bytes;
    constexpr Int32 RECORDS = 30000;
    for (Int32 i = 0; i < RECORDS; ++i)
        bytes += std::to_string(i) + (i % 7 == 3 ? "\r\n" : i == RECORDS - 1 ? "" : "\n");
    std::string name = path("records");
    make_file(name, bytes);
    for (const char* format : {static_cast<const char*>(nullptr), "(I8)"}) {
        SCOPED_TRACE(format == nullptr ? "list-directed" : format);
        ASSERT_EQ(open_unit(7, name), 0);
        Int32 wrong = 0;
        for (Int32 i = 0; i < RECORDS; ++i) {
            Int32 value = -1;
            Int32 status = status_of([&] {
                noted(begin_read(7, format, -1, nullptr, 0, nullptr, ALL_READ_CONDITIONS));
                noted(get_item(&value));
                noted(end_read());
            });
            if ((status != 0 || value != i) && wrong++ < 3)
                ADD_FAILURE() << "record " << i << ": status " << status << ", value " << value;
        }
        EXPECT_EQ(read_record(7), "status 6501");
        ASSERT_EQ(close_file(7, TextArgument{}, RETURN), 0);
    }
}

}  // namespace

namespace {

// A statement of one list-directed value sets its file unit up inline at
// its item and ends its record inline at an LF; everything else (a unit
// left to repair by an error, one of another form or access, a file call
// between the calls of the statement, a record not ended at the value)
// must go the long way and come out as it would. Each row: the file, what
// happens between the begin and the item and between the item and the
// end, the first statement's status and value, then the next one's.
TEST_F(FileUnits, OneValueStatementsEndTheirRecordWhereverTheValueLeavesIt)
{
    enum Between { NOTHING, CLOSE, FAILED_BEFORE, NO_ADVANCE_BEFORE };
    struct Row {
        const char* bytes;
        const char* form;  // of the open; null: formatted in sequence
        Between before_item;
        Between before_end;
        Int32 status;
        Real64 value;
        Int32 next_status;
        Real64 next_value;
    };
    constexpr Real64 KEPT = 77;
    const Row rows[] = {
        {"1.5\n2.5\n", nullptr, NOTHING, NOTHING, 0, 1.5, 0, 2.5},
        {"1.5 9 9\n2.5\n", nullptr, NOTHING, NOTHING, 0, 1.5, 0, 2.5},  // values beyond the items
        {"1.5,\n2.5\n", nullptr, NOTHING, NOTHING, 0, 1.5, 0, 2.5},
        {"1.5   \n2.5\n", nullptr, NOTHING, NOTHING, 0, 1.5, 0, 2.5},
        {",\n2.5\n", nullptr, NOTHING, NOTHING, 0, KEPT, 0, 2.5},  // a null value
        {"/\n2.5\n", nullptr, NOTHING, NOTHING, 0, KEPT, 0, 2.5},
        {"1.5/ 9\n2.5\n", nullptr, NOTHING, NOTHING, 0, 1.5, 0, 2.5},
        {"3*1.5\n2.5\n", nullptr, NOTHING, NOTHING, 0, 1.5, 0, 2.5},  // a repeat left over
        {"1.5\r\n2.5\n", nullptr, NOTHING, NOTHING, 0, 1.5, 0, 2.5},
        {"\n1.5\n", nullptr, NOTHING, NOTHING, 0, 1.5, END_OF_FILE, KEPT},  // the value on the next record
        {"1.5\n2.5", nullptr, NOTHING, NOTHING, 0, 1.5, 0, 2.5},           // the last LF missing
        {"1.5", nullptr, NOTHING, NOTHING, 0, 1.5, END_OF_FILE, KEPT},
        {"1.5\n", nullptr, NOTHING, NOTHING, 0, 1.5, END_OF_FILE, KEPT},
        {"", nullptr, NOTHING, NOTHING, END_OF_FILE, KEPT, END_OF_FILE, KEPT},
        {"x 9\n2.5\n", nullptr, NOTHING, NOTHING, 6103, KEPT, 0, 2.5},  // the rest of a failed record passed
        {"1.5\n2.5\n", nullptr, CLOSE, NOTHING, UNIT_NOT_CONNECTED, KEPT, UNIT_NOT_CONNECTED, KEPT},
        {"1.5\n2.5\n", nullptr, NOTHING, CLOSE, UNIT_NOT_CONNECTED, 1.5, UNIT_NOT_CONNECTED, KEPT},
        // The unit left to repair: the failed record's rest is passed at the
        // next statement's set-up.
        {"x 9\n1.5\n2.5\n", nullptr, FAILED_BEFORE, NOTHING, 0, 1.5, 0, 2.5},
        // The record a non-advancing statement left open goes on.
        {"1.5 3.5\n2.5\n", nullptr, NO_ADVANCE_BEFORE, NOTHING, 0, 3.5, 0, 2.5},
        {"1.5\n2.5\n", "UNFORMATTED", NOTHING, NOTHING, 6200, KEPT, 6200, KEPT},
    };
    std::string name = path("one-value");
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.bytes) + (row.form != nullptr ? " " : "") + (row.form ? row.form : "")
                     + " between " + std::to_string(row.before_item) + "/" + std::to_string(row.before_end));
        make_file(name, row.bytes);
        OpenSpecifiers specifiers{};
        specifiers.status = text("OLD");
        if (row.form != nullptr)
            specifiers.form = text(row.form);
        ASSERT_EQ(open_unit(7, name, specifiers), 0);
        if (row.before_item == FAILED_BEFORE) {
            Real64 failed = KEPT;
            EXPECT_EQ(status_of([&] {
                noted(begin_read(7, nullptr, 0, nullptr, 0, nullptr, ALL_READ_CONDITIONS));
                noted(get_item(&failed));
                noted(end_read());
            }), 6103);
        } else if (row.before_item == NO_ADVANCE_BEFORE) {
            Real64 first = KEPT;
            EXPECT_EQ(status_of([&] {
                noted(begin_read(7, "(F4.1)", -1, "NO", 2, nullptr, ALL_READ_CONDITIONS));
                noted(get_item(&first));
                noted(end_read());
            }), 0);
            EXPECT_EQ(first, 1.5);
        }
        Real64 value = KEPT;
        EXPECT_EQ(status_of([&] {
            noted(begin_read(7, nullptr, 0, nullptr, 0, nullptr, ALL_READ_CONDITIONS));
            if (row.before_item == CLOSE) {
                EXPECT_EQ(close_file(7, TextArgument{}, RETURN), 0);
            }
            noted(get_item(&value));
            if (row.before_end == CLOSE) {
                EXPECT_EQ(close_file(7, TextArgument{}, RETURN), 0);
            }
            noted(end_read());
        }), row.status);
        EXPECT_EQ(value, row.value);
        Real64 next = KEPT;
        EXPECT_EQ(status_of([&] {
            noted(begin_read(7, nullptr, 0, nullptr, 0, nullptr, ALL_READ_CONDITIONS));
            noted(get_item(&next));
            noted(end_read());
        }), row.next_status);
        EXPECT_EQ(next, row.next_value);
        close_file(7, TextArgument{}, RETURN);
    }
}

}  // namespace

namespace {

// A list-directed read of the unit the thread used last begins, sets up
// and ends without a look at anything but the unit's own state; a file
// call or a statement on another unit between two reads changes that
// state, and the next read must see it. Each step: what comes before the
// read, the unit read, and the value it gives (KEPT for none).
TEST_F(FileUnits, ListReadsOnTheUnitUsedLastSeeEveryCallBetweenThem)
{
    enum Before { NOTHING, REWIND, BACKSPACE, WRITE_OTHER, NO_ITEMS, END_FILE };
    struct Step {
        Before before;
        Int32 unit;
        Int32 status;
        Real64 value;
    };
    constexpr Real64 KEPT = 77;
    const Step steps[] = {
        {NOTHING, 7, 0, 1.5},    {NOTHING, 7, 0, 2.5},    {REWIND, 7, 0, 1.5},
        {NOTHING, 8, 0, 10},     {NOTHING, 7, 0, 2.5},    {BACKSPACE, 7, 0, 2.5},
        {WRITE_OTHER, 7, 0, 3.5}, {NOTHING, 8, 0, 20},    {NO_ITEMS, 7, 0, 5.5},
        {NOTHING, 7, END_OF_FILE, KEPT}, {REWIND, 7, 0, 1.5}, {END_FILE, 7, END_OF_FILE, KEPT},
    };
    std::string first = path("first");
    std::string second = path("second");
    make_file(first, "1.5\n2.5\n3.5\n4.5\n5.5\n");
    make_file(second, "10\n20\n");
    ASSERT_EQ(open_unit(7, first), 0);
    ASSERT_EQ(open_unit(8, second), 0);
    ASSERT_EQ(open_unit(9, path("written")), 0);
    for (const Step& step : steps) {
        SCOPED_TRACE(std::to_string(static_cast<int>(&step - steps)));
        if (step.before == REWIND) {
            ASSERT_EQ(rewind_file(7, 0), 0);
        }
        if (step.before == BACKSPACE) {
            ASSERT_EQ(backspace_file(7, 0), 0);
        }
        if (step.before == WRITE_OTHER) {
            ASSERT_EQ(begin_write(9, nullptr, 0, nullptr, 0, 0), 0);
            put_item(Int32{42});
            ASSERT_EQ(end_write(), 0);
        }
        if (step.before == NO_ITEMS) {  // passes a record
            ASSERT_EQ(begin_read(7, nullptr, 0, nullptr, 0, nullptr, ALL_READ_CONDITIONS), 0);
            ASSERT_EQ(end_read(), 0);
        }
        if (step.before == END_FILE) {
            Real64 skipped = KEPT;
            ASSERT_EQ(begin_read(7, nullptr, 0, nullptr, 0, nullptr, ALL_READ_CONDITIONS), 0);
            get_item(&skipped);
            ASSERT_EQ(end_read(), 0);
            ASSERT_EQ(end_file(7, 0), 0);
        }
        Real64 value = KEPT;
        EXPECT_EQ(status_of([&] {
            noted(begin_read(step.unit, nullptr, 0, nullptr, 0, nullptr, ALL_READ_CONDITIONS));
            noted(get_item(&value));
            noted(end_read());
        }), step.status);
        EXPECT_EQ(value, step.value);
    }
    close_file(7, TextArgument{}, RETURN);
    close_file(8, TextArgument{}, RETURN);
    close_file(9, TextArgument{}, RETURN);
    EXPECT_EQ(contents(path("written")), "          42\n");
}

}  // namespace

namespace {

// The short ways of a read's begin and end must give what the general
// ways give: the same statements are run over the same records twice,
// once back to back, and once with a read of another unit before each
// (so that the begin goes the general way) and a size target (so that the
// end does); statuses and values must agree, read after read.
TEST_F(FileUnits, ReadsGiveTheSameByTheShortAndTheGeneralWays)
{
    const char* records = "1.5\n  2.25  ,3\nx\n\n4*\n7.0/\n1e400\n12345678901\n-0.5 8\n 9.25\r\n3*2\n,,\n5.5";
    struct Form {
        const char* format;  // null: list-directed
        int items;
    };
    const Form forms[] = {{nullptr, 1}, {nullptr, 2}, {"(F5.1)", 1}, {"(2F4.1)", 2}, {"(F3.0)", 1}};
    auto run = [&](bool general) {
        make_file(path("records"), records);
        make_file(path("other"), std::string(400, '\n'));
        EXPECT_EQ(open_unit(7, path("records")), 0);
        EXPECT_EQ(open_unit(8, path("other")), 0);
        std::vector<std::string> seen;
        unsigned pick = 12345;
        for (int i = 0; i < 60; ++i) {
            pick = pick * 1103515245u + 12345u;
            const Form& form = forms[(pick >> 16) % std::size(forms)];
            if (general) {
                EXPECT_EQ(begin_read(8, nullptr, 0, nullptr, 0, nullptr, ALL_READ_CONDITIONS), 0);
                EXPECT_EQ(end_read(), 0);
            }
            Int32 size = -1;
            Real64 values[2] = {-7, -7};
            Int32 status = status_of([&] {
                noted(begin_read(7, form.format, -1, nullptr, 0, general ? &size : nullptr, ALL_READ_CONDITIONS));
                for (int k = 0; k < form.items; ++k)
                    noted(get_item(&values[k]));
                noted(end_read());
            });
            seen.push_back(std::to_string(status) + " " + std::to_string(values[0]) + " "
                           + std::to_string(values[1]));
            if (status == END_OF_FILE) {
                EXPECT_EQ(rewind_file(7, 0), 0);
            }
        }
        close_file(7, TextArgument{}, RETURN);
        close_file(8, TextArgument{}, RETURN);
        return seen;
    };
    std::vector<std::string> short_way = run(false);
    std::vector<std::string> general_way = run(true);
    ASSERT_EQ(short_way.size(), general_way.size());
    for (size_t i = 0; i < short_way.size(); ++i)
        EXPECT_EQ(short_way[i], general_way[i]) << "read " << i;
}

}  // namespace
