#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "console_capture.h"
#include "format_walk.h"
#include "iolib.h"
#include "console_unit.h"
#include "reported_raise.h"

namespace {

std::string repeated(const std::string& piece, int count)
{
    std::string text;
    for (int k = 0; k < count; ++k)
        text += piece;
    return text;
}

FormatProgram compile(const char* format)
{
    return compile_format(format, static_cast<Int32>(std::strlen(format)));
}

// A tiny output driver: item k is a field of w copies of the letter 'a' + k.
// An item left without a descriptor gets "#" and ends the statement, where
// the real driver would fail its type check. In the fault cases each field
// placed is noted on standard error, so that the report is seen to follow.
bool note_fields = false;

void write_statement(RecordUnit& unit, const char* format, int item_count)
{
    FormatCursor cursor;
    start_format(cursor, compile(format), false, false, unit);
    for (int k = 0; k < item_count; ++k) {
        next_edit_descriptor(cursor);
        if (!is_data_edit_descriptor(cursor.kind)) {
            write_text(cursor, "#", 1);
            unit.end_output_record();
            return;
        }
        std::string field(static_cast<size_t>(cursor.w), static_cast<char>('a' + k));
        write_text(cursor, field.data(), static_cast<int>(field.size()));
        if (note_fields)
            std::fprintf(stderr, "[field %d]", k + 1);
    }
    finish_format(cursor);
    unit.end_output_record();
}

std::string output_of(const char* format, int item_count)
{
    ConsoleCapture console;
    RecordUnit& unit = console_output_unit();
    unit.start_output_statement(false);
    write_statement(unit, format, item_count);
    return console.output_at_exit();
}

struct WalkCase {
    const char* format;
    int item_count;
    const char* output;  // records without their first character, CR LF before each later one
};

const WalkCase walk_cases[] = {
    // Reversion ends the record and goes back to the target.
    {"(1X,2F3.1)", 3, "aaabbb\r\nccc\r\n"},
    {"(1X,I2,I2)", 3, "aabb\r\ncc\r\n"},
    // The reverted group's count applies again on every pass.
    {"(1X,I1,2(' ',I1))", 4, "a b c\r\nd \r\n"},
    {"(1X,I1,2(' ',I1))", 6, "a b c\r\nd e\r\nf \r\n"},
    {"(1X,2(I1,'-'),I1)", 3, "a-b-c\r\n"},
    // What follows the last descriptor used is executed at the end, up to
    // the next stop: a descriptor left without an item, a colon, the end.
    {"(1X,F2.0,' end')", 1, "aa end\r\n"},
    {"(1X,2F2.0,' end')", 1, "aa\r\n"},
    {"(1X,I1,:,' +',I1)", 1, "a\r\n"},
    {"(1X,I1,:,' +',I1)", 2, "a +b\r\n"},
    {"(1X,I1,' +',I1)", 1, "a +\r\n"},
    // No items: the format runs from its start to its first data descriptor.
    {"(' ','c=',F10.2)", 0, "c=\r\n"},
    {"(' ','c=',:,F10.2)", 0, "c=\r\n"},
    // Positions skipped at the end of a record never become blanks; an
    // empty literal still writes what is pending before it.
    {"(F5.2,3X)", 1, "aaaa\r\n"},
    {"(5X,'')", 0, "    \r\n"},
    {"(1X,I1,5X/1X,I1)", 2, "a\r\nb\r\n"},
    // A count of 0 before a data descriptor serves one item.
    {"(1X,0I1,' ',I1)", 2, "a b\r\n"},
    // n/ ends n records, / and 0/ end one.
    {"(1X,I1,2/1X,I1)", 2, "a\r\n\r\nb\r\n"},
    {"(1X,I1,0/1X,I1)", 2, "a\r\nb\r\n"},
    {"(1X,I1,/)", 1, "a\r\n\r\n"},
    // Tn and TLn move to a column, left over what is written too, and a
    // text there replaces it (column 1 is carriage control).
    {"(1X,I1,T6,I1)", 2, "a   b\r\n"},
    {"(1X,I3,T2,I1)", 2, "baa\r\n"},
    {"(1X,I1,3X,TL2,I1)", 2, "a b\r\n"},
    {"(1X,I1,1X,TL5,I1)", 2, "a\r\n"},
    // After the reversion target no data descriptor: the item finds none,
    // once the literal is in the record.
    {"(1X,F2.0,('abc'))", 2, "aaabc#\r\n"},
    {"(1X,' ')", 1, " #\r\n"},
    // Faults beyond the walk's stop are never raised.
    {"(1X,F2.0,:,K)", 1, "aa\r\n"},
    {"(1X,2F2.0,K)", 1, "aa\r\n"},
    {"(1X,I1,'x',F5.2,^X)", 1, "ax\r\n"},
    // A colon inside huge counts stops the walk at its first pass.
    {"(1X,I1,2147483647(2147483647(:X)))", 1, "a\r\n"},
    {"(1X,I1,3('ab'))", 1, "aababab\r\n"},
};

TEST(FormatWalk, OutputFollowsTheFormat)
{
    for (const WalkCase& c : walk_cases) {
        SCOPED_TRACE(std::string(c.format) + " with " + std::to_string(c.item_count) + " items");
        EXPECT_EQ(output_of(c.format, c.item_count), c.output);
    }
}

std::string numbered_lines(int count)
{
    std::string lines;
    for (int k = 0; k < count; ++k)
        lines += std::to_string(k) + "\n";
    return lines;
}

// Long stretches of work between two items are done in full: every record,
// literal byte and position.
TEST(FormatWalk, LongWorkBetweenItemsIsDoneInFull)
{
    {
        ConsoleCapture console;
        begin_write(DEFAULT_OUTPUT_UNIT, "(1X,I1,10000/,1X,I1)", -1, nullptr, 0, 0);
        put_item(Int32{1});
        put_item(Int32{2});
        end_write();
        std::string records = console.output_at_exit();
        EXPECT_EQ(records, "1\r\n" + repeated("\r\n", 9999) + "2\r\n");
    }
    {
        ConsoleCapture console;
        begin_write(DEFAULT_OUTPUT_UNIT, "(1X,300000('ab'),I1)", -1, nullptr, 0, 0);
        put_item(Int32{7});
        end_write();
        std::string record = console.output_at_exit();
        EXPECT_EQ(record.size(), 600003u);
        EXPECT_EQ(record, repeated("ab", 300000) + "7\r\n");
    }
    {
        ConsoleCapture console(numbered_lines(20000));
        Int32 value = -1;
        begin_read(DEFAULT_INPUT_UNIT, "(10000/,I5)", -1, nullptr, 0, nullptr, 0);
        get_item(&value);
        end_read();
        EXPECT_EQ(value, 10000);
    }
    {
        ConsoleCapture console(std::string(600000, ' ') + "12345\n");
        Int32 value = -1;
        begin_read(DEFAULT_INPUT_UNIT, "(600000(1X),I5)", -1, nullptr, 0, nullptr, 0);
        get_item(&value);
        end_read();
        EXPECT_EQ(value, 12345);
    }
}

// The walk's work between two items reaches 2^31 units exactly here: the
// group opening, two passes of an X and its positions, the closing twice,
// the I1. On input the positions cost nothing beyond the record end.
TEST(FormatWalk, WorkUpToTheBoundIsAllowed)
{
    ConsoleCapture console("7\n");
    Int32 value = -1;
    begin_read(DEFAULT_INPUT_UNIT, "(2(1073741821X),I1)", -1, nullptr, 0, nullptr, 0);
    get_item(&value);
    end_read();
    EXPECT_EQ(value, 0);  // the field lies beyond the record: blanks
}

TEST(FormatWalk, ControlsSetTheCursorState)
{
    ConsoleCapture console;
    RecordUnit& unit = console_output_unit();
    unit.start_output_statement(false);
    FormatCursor cursor;
    start_format(cursor, compile("(SP,2P,I4.2,F6.1,SS,-1P,BZ,E10.3E4,BN,S,G7.2,EN9.2,A)"), false, true, unit);
    EXPECT_TRUE(cursor.blank_zero);
    next_edit_descriptor(cursor);
    EXPECT_EQ(cursor.kind, EDIT_I);
    EXPECT_EQ(cursor.w, 4);
    EXPECT_EQ(cursor.d, 2);
    EXPECT_TRUE(cursor.plus_sign);
    EXPECT_EQ(cursor.scale_factor, 2);
    next_edit_descriptor(cursor);
    EXPECT_EQ(cursor.kind, EDIT_F);
    EXPECT_EQ(cursor.e, 2);  // not given
    next_edit_descriptor(cursor);
    EXPECT_EQ(cursor.kind, EDIT_E);
    EXPECT_EQ(cursor.e, 4);
    EXPECT_FALSE(cursor.plus_sign);
    EXPECT_EQ(cursor.scale_factor, -1);
    EXPECT_TRUE(cursor.blank_zero);
    next_edit_descriptor(cursor);
    EXPECT_EQ(cursor.kind, EDIT_G);
    EXPECT_FALSE(cursor.blank_zero);
    next_edit_descriptor(cursor);
    EXPECT_EQ(cursor.kind, EDIT_EXTENDED);
    EXPECT_EQ(cursor.sub_kind, EXTENDED_EN);
    next_edit_descriptor(cursor);
    EXPECT_EQ(cursor.kind, EDIT_A);
    EXPECT_EQ(cursor.w, 0);
    EXPECT_EQ(cursor.d, 1);
}

// The record stays open after $: its pending positions are kept.
TEST(FormatWalk, NoAdvanceKeepsPendingPositions)
{
    ConsoleCapture console;
    RecordUnit& unit = console_output_unit();
    unit.start_output_statement(false);
    FormatCursor cursor;
    start_format(cursor, compile("(I1,3X,$)"), false, false, unit);
    next_edit_descriptor(cursor);
    finish_format(cursor);
    EXPECT_EQ(cursor.pending_skip, 3);
    EXPECT_TRUE(cursor.no_advance_passed);
    start_format(cursor, compile("(I1,3X,$)"), false, false, unit);
    finish_format(cursor);  // stops at I1, before the $
    EXPECT_EQ(cursor.pending_skip, 0);
    EXPECT_FALSE(cursor.no_advance_passed);
}

TEST(FormatWalk, InputSkipsAndEndsRecords)
{
    ConsoleCapture console("abc\ndef\nghi\n");
    RecordUnit& unit = console_input_unit();
    unit.start_input_statement(false);
    FormatCursor cursor;
    start_format(cursor, compile("(2X,I1,T5,I1)"), true, false, unit);
    next_edit_descriptor(cursor);
    EXPECT_EQ(cursor.pending_skip, 2);
    unit.skip_input(cursor.pending_skip);
    cursor.pending_skip = 0;
    EXPECT_EQ(unit.next_input_char(), 'c');
    next_edit_descriptor(cursor);
    EXPECT_EQ(cursor.pending_skip, 1);  // T5 from position 3
    // Reversion ends the record: the next field starts on the next line.
    next_edit_descriptor(cursor);
    EXPECT_EQ(cursor.kind, EDIT_I);
    EXPECT_EQ(cursor.pending_skip, 2);
    cursor.pending_skip = 0;
    EXPECT_EQ(unit.next_input_char(), 'd');
}

struct FaultCase {
    const char* format;
    bool input;
    int item_count;
    const char* report;  // regular expression over standard error
};

const FaultCase fault_cases[] = {
    {"F5.2", false, 1, "^\\s*run-time error F6981: WRITE\\(CON\\)"},
    {"(F5.2,K)", false, 1, "^\\[field 1\\]\\s*run-time error F6989: WRITE\\(CON\\)"},
    {"(F5.2", false, 1, "^\\[field 1\\]\\s*run-time error F6988: WRITE\\(CON\\)"},
    {"(F5.2,K)", false, 2, "^\\[field 1\\]\\s*run-time error F6989: WRITE\\(CON\\)"},
    {"(1X,^X,I1)", false, 1, "^\\s*run-time error F6992: WRITE\\(CON\\)"},
    {"(I1,ES10.3E0)", true, 2, "^\\s*run-time error F6972: READ\\(CON\\)"},
    {"(I1,' ',I1)", true, 2, "^\\s*run-time error F6509: READ\\(CON\\)"},
    {"(I1,'')", true, 1, "^\\s*run-time error F6509: READ\\(CON\\)"},
    // More work between two items than the bound, found where it is passed:
    // at an X's positions, on a group's second pass, in nested huge counts,
    // and in the work after the last item.
    {"(1X,2147483647X,I1)", false, 1, "^\\s*run-time error F6713: WRITE\\(CON\\)\r\n- format asks "
                                      "for more work between two items than the bound of 2147483648"},
    {"(2(1073741822X),I1)", true, 1, "^\\s*run-time error F6713: READ\\(CON\\)"},
    {"(I1,2147483647(2147483647(1000000X)),I5)", true, 2, "^\\s*run-time error F6713: READ\\(CON\\)"},
    {"(F5.2,T2147483647,10X)", false, 1, "^\\[field 1\\]\\s*run-time error F6713: WRITE\\(CON\\)"},
};

void run_fault_case(const FaultCase& c)
{
    ConsoleCapture console("12345\n");
    note_fields = true;
    FormatCursor cursor;
    if (c.input) {
        RecordUnit& unit = console_input_unit();
        report_raised_conditions(unit, [&] {
            unit.start_input_statement(false);
            start_format(cursor, compile(c.format), true, false, unit);
            for (int k = 0; k < c.item_count; ++k)
                next_edit_descriptor(cursor);
            finish_format(cursor);
        });
    } else {
        RecordUnit& unit = console_output_unit();
        report_raised_conditions(unit, [&] {
            unit.start_output_statement(false);
            write_statement(unit, c.format, c.item_count);
        });
    }
    std::exit(0);
}

TEST(FormatWalkDeathTest, FaultsAreRaisedWhenTheWalkReachesThem)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const FaultCase& c : fault_cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EXIT(run_fault_case(c), testing::ExitedWithCode(1), c.report);
    }
}

}  // namespace
