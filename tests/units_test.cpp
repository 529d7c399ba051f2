// The record layer in-process: how bytes from standard input become
// records and how records reach standard output.
#include <gtest/gtest.h>

#include <string>

#include "console_capture.h"
#include "console_unit.h"

namespace {

// One input statement that takes the record's bytes up to its end.
std::string read_record()
{
    RecordUnit& unit = console_input_unit();
    unit.start_input_statement(false);
    char field[RECORD_BUFFER_SIZE];
    int length = unit.take_field(RECORD_BUFFER_SIZE, field);
    unit.end_input_record();
    return std::string(field, static_cast<size_t>(length));
}

void write_record(const std::string& text)
{
    RecordUnit& unit = console_output_unit();
    unit.start_output_statement(false);
    unit.put_text(0, 0, text.data(), static_cast<int>(text.size()));
    unit.end_output_record();
}

TEST(InputRecords, BytesAfterALineFeedWaitForTheNextRecord)
{
    ConsoleCapture console("first\nsecond\r\nthird");
    EXPECT_EQ(read_record(), "first");
    EXPECT_EQ(read_record(), "second");  // the field stops before the CR
    EXPECT_EQ(read_record(), "third");   // closed by an LF of its own
}

TEST(InputRecords, RecordLongerThanOneReadContinuesInTheNext)
{
    std::string line(300, 'x');
    ConsoleCapture console(line + "\nnext\n");
    RecordUnit& unit = console_input_unit();
    unit.start_input_statement(false);
    int taken = 0;
    while (unit.next_input_char() == 'x')
        ++taken;
    unit.unread_input_char();  // the LF stays for the record end
    EXPECT_EQ(taken, 300);
    unit.end_input_record();
    EXPECT_EQ(read_record(), "next");
}

TEST(InputRecords, SkipAndColumnStopAtTheRecordEnd)
{
    ConsoleCapture console("ab\nline two\n");
    EXPECT_EQ(read_record(), "ab");
    RecordUnit& unit = console_input_unit();
    unit.start_input_statement(false);
    unit.skip_input(5);
    EXPECT_EQ(unit.input_record_position(), 5);  // counted from the record's start
    unit.skip_input(100);
    EXPECT_EQ(unit.next_input_char(), LF);
    unit.unread_input_char();
    char field[8];
    EXPECT_EQ(unit.take_field(8, field), 0);
}

TEST(OutputRecords, BlanksAndTextFillTheRecordInPieces)
{
    ConsoleCapture console;
    RecordUnit& unit = console_output_unit();
    unit.start_output_statement(false);
    unit.put_text(3, 0, "ab", 2);
    EXPECT_EQ(unit.output_record_length(), 5);
    unit.put_text(200, 0, nullptr, 0);
    EXPECT_EQ(console.output(), std::string(2, ' ') + "ab" + std::string(127, ' '));
    unit.end_output_record();
    write_record(" z");
    EXPECT_EQ(console.output_at_exit(), std::string(2, ' ') + "ab" + std::string(200, ' ') + "\r\nz\r\n");
}

TEST(OutputRecords, ErrorResetDropsTheUnwrittenRecord)
{
    ConsoleCapture console;
    write_record(" kept");
    RecordUnit& unit = console_output_unit();
    unit.start_output_statement(false);
    unit.put_text(0, 0, " dropped", 8);
    unit.reset_after_report();
    EXPECT_EQ(console.output_at_exit(), "kept\r\n");
}

}  // namespace
