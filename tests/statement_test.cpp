// The statement calls in-process, through the console units on files: which
// condition each return option catches, what a returned condition leaves
// behind, non-advancing transfer, and the calls that come out of order.
// A condition that is not returned ends the process, so those rows are
// death tests.
#include <gtest/gtest.h>

#include <algorithm>

#include <cstdlib>
#include <cstring>
#include <string>

#include "console_capture.h"
#include "errors.h"
#include "iolib.h"

namespace {

constexpr Int32 NO_OPTIONS = 0;

std::string statement_report(Int32 number, const char* heading)
{
    return "run-time error F" + std::to_string(number) + heading;
}

std::string begin_report(Int32 number)
{
    return "run-time error F" + std::to_string(number) + "\\s+- " + message_text(number);
}

struct ReadOutcome {
    Int32 item_status;
    Int32 end_status;
    Int32 value;
};

// One statement that reads one Int32 under format, its destination holding
// -1 before.
ReadOutcome read_one(const char* format, const char* advance, Int32 options, Int32* size = nullptr)
{
    ReadOutcome outcome{0, 0, -1};
    begin_read(DEFAULT_INPUT_UNIT, format, -1, advance, advance != nullptr ? 2 : 0, size, options);
    outcome.item_status = get_item(&outcome.value);
    outcome.end_status = end_read();
    return outcome;
}

void write_literal(const char* format, const char* advance = nullptr, Int32 options = NO_OPTIONS)
{
    begin_write(DEFAULT_OUTPUT_UNIT, format, -1, advance, advance != nullptr ? 2 : 0, options);
    end_write();
}

// A condition, how to meet it, and the option bit that catches it.
struct ConditionCase {
    const char* name;
    const char* input;
    const char* format;
    const char* advance;
    Int32 number;
    Int32 catching_option;
    Int32 value_stored;  // what the destination holds after the item call
};

const ConditionCase condition_cases[] = {
    {"end of file", "", "(I5)", nullptr, 6501, RETURN_ON_END_OF_FILE, -1},
    {"ctrl-z in a field", "1\x1a\r\n", "(I5)", nullptr, 6501, RETURN_ON_END_OF_FILE, -1},
    {"end of record", "12\n", "(I5)", "NO", 6502, RETURN_ON_END_OF_RECORD, 12},  // stored, then raised
    {"bad integer", "abc\n", "(I5)", nullptr, 6101, RETURN_ON_READ_ERROR, -1},
    {"type mismatch", "12\n", "(F5.2)", nullptr, 6207, RETURN_ON_READ_ERROR, -1},
    {"format fault", "12\n", "(I5,K)", nullptr, 6989, RETURN_ON_READ_ERROR, 12},  // at the end call
    {"literal in input", "12\n", "('x',I5)", nullptr, 6509, RETURN_ON_READ_ERROR, -1},
};

const Int32 all_read_options[] = {0, 1, 2, 3, 4, 5, 6, 7};

TEST(ReturnOptionsDeathTest, EachReadOptionCatchesItsOwnCondition)
{
    for (const ConditionCase& c : condition_cases) {
        for (Int32 options : all_read_options) {
            SCOPED_TRACE(std::string(c.name) + ", options " + std::to_string(options));
            ConsoleCapture console(c.input);
            if ((options & c.catching_option) == 0) {
                EXPECT_EXIT(read_one(c.format, c.advance, options), testing::ExitedWithCode(1),
                            statement_report(c.number, ": READ\\(CON\\)"));
                continue;
            }
            ReadOutcome outcome = read_one(c.format, c.advance, options);
            bool at_end_call = c.number == 6989;
            EXPECT_EQ(outcome.item_status, at_end_call ? 0 : c.number);
            EXPECT_EQ(outcome.end_status, c.number);
            EXPECT_EQ(outcome.value, c.value_stored);
        }
    }
}

TEST(ReturnOptionsDeathTest, WriteOptionCatchesErrorsOnly)
{
    for (Int32 options : all_read_options) {
        SCOPED_TRACE("options " + std::to_string(options));
        ConsoleCapture console;
        if ((options & RETURN_ON_WRITE_ERROR) == 0) {
            EXPECT_EXIT(write_literal("(' a',K)", nullptr, options), testing::ExitedWithCode(1),
                        statement_report(6989, ": WRITE\\(CON\\)"));
            continue;
        }
        begin_write(DEFAULT_OUTPUT_UNIT, "(' a',K)", -1, nullptr, 0, options);
        EXPECT_EQ(end_write(), 6989);
    }
}

// The checks at begin are errors too: option 4 of a read, 1 of a write.
struct BeginCase {
    const char* name;
    Int32 unit;
    const char* format;
    const char* advance;
    bool size_given;
    Int32 number;
};

const BeginCase begin_cases[] = {
    {"unit out of range", 40000, "(I5)", nullptr, false, 6314},
    {"advance value", DEFAULT_INPUT_UNIT, "(I5)", "maybe", false, 6999},
    {"size with YES", DEFAULT_INPUT_UNIT, "(I5)", "YES", true, 6800},
    {"list-directed NO", DEFAULT_INPUT_UNIT, nullptr, "NO", false, 6802},
};

TEST(ReturnOptionsDeathTest, BeginChecksAreReturnedAsErrors)
{
    for (const BeginCase& c : begin_cases) {
        SCOPED_TRACE(c.name);
        ConsoleCapture console("7\n");
        Int32 size = -1;
        Int32 value = -1;
        auto begin = [&](Int32 options) {
            Int32 advance_length = c.advance != nullptr ? static_cast<Int32>(std::strlen(c.advance)) : 0;
            return begin_read(c.unit, c.format, -1, c.advance, advance_length, c.size_given ? &size : nullptr,
                              options);
        };
        EXPECT_EXIT(begin(RETURN_ON_END_OF_FILE | RETURN_ON_END_OF_RECORD), testing::ExitedWithCode(1),
                    begin_report(c.number));
        EXPECT_EQ(begin(RETURN_ON_READ_ERROR), c.number);
        // Over for transfer: the item stores nothing and reads nothing.
        EXPECT_EQ(get_item(&value), c.number);
        EXPECT_EQ(value, -1);
        EXPECT_EQ(end_read(), c.number);
        EXPECT_EQ(read_one("(I5)", nullptr, NO_OPTIONS).value, 7);
    }
    ConsoleCapture console;
    EXPECT_EQ(begin_write(40000, nullptr, 0, nullptr, 0, RETURN_ON_WRITE_ERROR), 6314);
    EXPECT_EQ(put_item(5), 6314);
    EXPECT_EQ(end_write(), 6314);
    EXPECT_EQ(console.output_at_exit(), "");
}

TEST(ReturnedInput, EarlierItemsKeepTheirValuesAndTheRecordIsDropped)
{
    ConsoleCapture console("  12 abc   9\n  34\n");
    Int32 first = -1;
    Int32 second = -1;
    Int32 third = -1;
    begin_read(DEFAULT_INPUT_UNIT, "(3I4)", -1, nullptr, 0, nullptr, RETURN_ON_READ_ERROR);
    EXPECT_EQ(get_item(&first), 0);
    EXPECT_EQ(get_item(&second), 6101);
    EXPECT_EQ(get_item(&third), 6101);  // stores nothing, reads nothing
    EXPECT_EQ(end_read(), 6101);
    EXPECT_EQ(first, 12);
    EXPECT_EQ(second, -1);
    EXPECT_EQ(third, -1);
    // The rest of the first record, «   9», is gone.
    EXPECT_EQ(read_one("(I4)", nullptr, NO_OPTIONS).value, 34);
}

TEST(ReturnedInputDeathTest, EndOfFileIsMetAgainByAFurtherRead)
{
    ConsoleCapture console("5\n");
    EXPECT_EQ(read_one("(I5)", nullptr, NO_OPTIONS).value, 5);
    EXPECT_EQ(read_one("(I5)", nullptr, RETURN_ON_END_OF_FILE).end_status, 6501);
    EXPECT_EQ(read_one("(I5)", nullptr, RETURN_ON_END_OF_FILE).end_status, 6501);
    EXPECT_EXIT(read_one("(I5)", nullptr, NO_OPTIONS), testing::ExitedWithCode(1),
                statement_report(6501, ": READ\\(CON\\)"));
}

TEST(ReturnedInput, ALongRecordIsDroppedAcrossReads)
{
    // The failing field comes first; the rest of the record is three
    // buffers long and is read on, never read twice, up to its LF.
    std::string line = "xx" + std::string(400, '7') + "\n42\n";
    ConsoleCapture console(line);
    EXPECT_EQ(read_one("(I2)", nullptr, RETURN_ON_READ_ERROR).end_status, 6101);
    EXPECT_EQ(read_one("(I2)", nullptr, NO_OPTIONS).value, 42);
}

struct OutputCase {
    const char* name;
    const char* before;          // a statement before the failing one, or null
    const char* before_advance;  // its advance value
    const char* failing;         // a format whose walk fails
    const char* expected;        // standard output at exit, after a last record « z»
};

const OutputCase output_cases[] = {
    // Records the statement completed are written; the one being built is
    // not, and the next starts with its own carriage control.
    {"after a completed record", nullptr, nullptr, "(' one'/' two',K)", "one\r\nz\r\n"},
    // Nothing went out: the line stays closed and nothing is owed.
    {"first record of the run", nullptr, nullptr, "(' x',K)", "z\r\n"},
    {"after an earlier statement", "(' a')", nullptr, "(' x',K)", "a\r\nz\r\n"},
    // A non-advancing record that failed to continue is ended by the next.
    {"continuing an open record", "(' Name? ')", "NO", "('x',K)", "Name? \r\nz\r\n"},
};

TEST(ReturnedOutput, CompletedRecordsStayAndTheNextRecordStartsAfresh)
{
    for (const OutputCase& c : output_cases) {
        SCOPED_TRACE(c.name);
        ConsoleCapture console;
        if (c.before != nullptr)
            write_literal(c.before, c.before_advance);
        begin_write(DEFAULT_OUTPUT_UNIT, c.failing, -1, nullptr, 0, RETURN_ON_WRITE_ERROR);
        EXPECT_EQ(end_write(), 6989);
        write_literal("(' z')");
        EXPECT_EQ(console.output_at_exit(), c.expected);
    }
}

TEST(ReturnedOutput, APieceThatWentOutLeavesTheLineOpen)
{
    ConsoleCapture console;
    begin_write(DEFAULT_OUTPUT_UNIT, "(1X,200('a'),K)", -1, nullptr, 0, RETURN_ON_WRITE_ERROR);
    EXPECT_EQ(end_write(), 6989);
    write_literal("(' z')");
    EXPECT_EQ(console.output_at_exit(), std::string(131, 'a') + "\r\nz\r\n");
}

TEST(NonAdvancing, OutputIsContinuedByTheNextStatement)
{
    ConsoleCapture console;
    write_literal("(' Name? ')", "NO");
    // No carriage control is taken from a continuing record.
    write_literal("('Bob,')", "no");
    write_literal("(' Ann')");
    write_literal("(' next')");
    EXPECT_EQ(console.output_at_exit(), "Name? Bob, Ann\r\nnext\r\n");
}

TEST(NonAdvancing, DollarOrBackslashAtTheEndLeavesTheRecordOpen)
{
    ConsoleCapture console;
    write_literal("(' Name? ',$)");
    write_literal("('Bob')");
    write_literal("(' Age? '\\)");
    write_literal("('42')");
    // A $ that the walk does not reach at the end leaves nothing open.
    write_literal("(' a',:,$)");
    write_literal("(' b')");
    EXPECT_EQ(console.output_at_exit(), "Name? Bob\r\nAge? 42\r\na\r\nb\r\n");
}

TEST(NonAdvancing, ColumnsOfAContinuedRecordCountFromItsStart)
{
    ConsoleCapture console;
    write_literal("(' ab')", "NO");
    write_literal("(T6,'x')");
    EXPECT_EQ(console.output_at_exit(), "ab  x\r\n");
}

TEST(NonAdvancing, InputGoesOnWhereThePreviousStatementStopped)
{
    ConsoleCapture console("abcdef\nnext\n");
    char first[2];
    char rest[4];
    begin_read(DEFAULT_INPUT_UNIT, "(A2)", -1, "NO", 2, nullptr, NO_OPTIONS);
    get_item(first, 2);
    EXPECT_EQ(end_read(), 0);
    // T counts columns from the record's start, not from the statement's.
    begin_read(DEFAULT_INPUT_UNIT, "(T3,A4)", -1, nullptr, 0, nullptr, NO_OPTIONS);
    get_item(rest, 4);
    EXPECT_EQ(end_read(), 0);
    EXPECT_EQ(std::string(first, 2), "ab");
    EXPECT_EQ(std::string(rest, 4), "cdef");
    EXPECT_EQ(read_one("(I4)", nullptr, RETURN_ON_READ_ERROR).end_status, 6101);  // «next»
}

struct SizeCase {
    const char* input;
    const char* format;
    Int32 options;
    Int32 size;
    Int32 status;
};

const SizeCase size_cases[] = {
    {"123456\n", "(I3)", 0, 3, 0},
    {"123456\n", "(2X,I3)", 0, 3, 0},     // positions passed are not taken
    {"12\n", "(I5)", 2, 2, 6502},         // blanks beyond the record's end are not counted
    {"1,2\n", "(I5)", 0, 2, 0},           // the comma that ends the field is taken with it
    {"abc\n", "(I3)", 4, 3, 6101},        // stored also when a condition ends the statement
    {"\n", "(I3)", 2, 0, 6502},
};

TEST(NonAdvancing, SizeTargetCountsWhatTheFieldsTook)
{
    for (const SizeCase& c : size_cases) {
        SCOPED_TRACE(std::string(c.format) + " " + c.input);
        ConsoleCapture console(c.input);
        Int32 size = -1;
        ReadOutcome outcome = read_one(c.format, "NO", c.options, &size);
        EXPECT_EQ(outcome.end_status, c.status);
        EXPECT_EQ(size, c.size);
    }
    // The characters an A or L field takes and does not keep are taken too.
    struct WideFieldCase {
        const char* format;
        Int32 size;
    };
    for (const WideFieldCase& c : {WideFieldCase{"(A5)", 5}, WideFieldCase{"(L600)", 600}}) {
        SCOPED_TRACE(c.format);
        ConsoleCapture console(" T" + std::string(120, 'x') + "\n");
        Int32 size = -1;
        char text[2];
        Bool8 logical{};
        begin_read(DEFAULT_INPUT_UNIT, c.format, -1, "NO", 2, &size, RETURN_ON_END_OF_RECORD);
        if (c.format[1] == 'A')
            get_item(text, 2);
        else
            get_item(&logical);
        end_read();
        EXPECT_EQ(size, std::min(c.size, 122));
    }
    // An advancing statement stores nothing through its size target.
    ConsoleCapture console("12\n");
    Int32 size = -1;
    read_one("(I3)", nullptr, NO_OPTIONS, &size);
    EXPECT_EQ(size, -1);
}

TEST(NonAdvancingDeathTest, EndOfRecordNotAskedForIsReported)
{
    ConsoleCapture console("12\n");
    EXPECT_EXIT(read_one("(I5)", "NO", RETURN_ON_READ_ERROR), testing::ExitedWithCode(1),
                statement_report(6502, ": READ\\(CON\\)\\s+- ") + message_text(6502));
}

// Calls out of order are the program's bug: always reported, with the
// kind 16 heading, whatever the statement asked to get back.
struct OrderCase {
    const char* name;
    void (*calls)();
    Int32 number;
};

const OrderCase order_cases[] = {
    {"second begin", [] { begin_write(DEFAULT_OUTPUT_UNIT, nullptr, 0, nullptr, 0, 1);
                          begin_read(DEFAULT_INPUT_UNIT, "(I5)", -1, nullptr, 0, nullptr, 7); }, 6738},
    {"begin after a returned condition",
     [] { begin_write(40000, nullptr, 0, nullptr, 0, 1);
          begin_write(DEFAULT_OUTPUT_UNIT, nullptr, 0, nullptr, 0, 1); }, 6738},
    {"put with no statement", [] { put_item(1); }, 6737},
    {"end_write with no statement", [] { end_write(); }, 6737},
    {"get with no statement", [] { Int32 value; get_item(&value); }, 6737},
    {"end_read with no statement", [] { end_read(); }, 6737},
    {"get in a write", [] { begin_write(DEFAULT_OUTPUT_UNIT, nullptr, 0, nullptr, 0, 1);
                            Int32 value; get_item(&value); }, 6737},
    {"end_read of a write", [] { begin_write(DEFAULT_OUTPUT_UNIT, nullptr, 0, nullptr, 0, 1); end_read(); }, 6737},
    {"put in a read", [] { begin_read(DEFAULT_INPUT_UNIT, "(I5)", -1, nullptr, 0, nullptr, 7); put_item(1); }, 6737},
    {"end_write of a read", [] { begin_read(DEFAULT_INPUT_UNIT, "(I5)", -1, nullptr, 0, nullptr, 7); end_write(); },
     6737},
    {"null destination", [] { begin_read(DEFAULT_INPUT_UNIT, "(I5)", -1, nullptr, 0, nullptr, 0);
                              get_item(static_cast<Int32*>(nullptr)); }, 6711},
    {"null text destination", [] { begin_read(DEFAULT_INPUT_UNIT, "(A5)", -1, nullptr, 0, nullptr, 0);
                                   get_item(static_cast<char*>(nullptr), 5); }, 6711},
};

TEST(CallOrderDeathTest, CallsOutOfOrderAreReported)
{
    for (const OrderCase& c : order_cases) {
        SCOPED_TRACE(c.name);
        ConsoleCapture console("12\n");
        EXPECT_EXIT({ c.calls(); std::exit(0); }, testing::ExitedWithCode(1), begin_report(c.number));
    }
}

TEST(CallOrder, NullDestinationIsAnErrorThatCanBeReturned)
{
    ConsoleCapture console("12\n34\n");
    Int32 value = -1;
    begin_read(DEFAULT_INPUT_UNIT, "(I5)", -1, nullptr, 0, nullptr, RETURN_ON_READ_ERROR);
    EXPECT_EQ(get_item(static_cast<Int32*>(nullptr)), 6711);
    EXPECT_EQ(get_item(&value), 6711);
    EXPECT_EQ(end_read(), 6711);
    EXPECT_EQ(value, -1);
    // Nothing was read: the next statement takes the first record.
    EXPECT_EQ(read_one("(I5)", nullptr, NO_OPTIONS).value, 12);
}

// Output has no such error: a null text is an empty one, whatever its length
// says.
TEST(CallOrder, NullOutputTextIsEmpty)
{
    ConsoleCapture console;
    begin_write(DEFAULT_OUTPUT_UNIT, "(1X,A)", -1, nullptr, 0, NO_OPTIONS);
    EXPECT_EQ(put_item(nullptr, 5), 0);
    EXPECT_EQ(end_write(), 0);
    EXPECT_EQ(console.output_at_exit(), "\r\n");
}

}  // namespace

// A read on the console begins, sets up its first item and ends by short
// ways when it is advancing with no size target; an advance value sends
// its begin the general way, a size target its end. The same reads, among
// prompts left open, non-advancing reads, reads with no item, errors and
// ends of file, run once each way over the same input must give the same
// statuses, values and output, and take the same bytes of standard input.
TEST(ConsoleReads, GiveTheSameByTheShortAndTheGeneralWays)
{
    const std::string block = "1.5\n  2.25  ,3\nx\n\n4*\n7.0/\n1e400\n" + std::string(300, '8') + "\n-0.5 8\n 9.25\r\n"
                              + "\x1a\r\n3*2\n,,\n12345\n5.5 6.5 7.5\n";
    const std::string input = block + block + block + block + block;
    struct Form {
        const char* format;  // null: list-directed
        int items;
        bool prompt;      // a non-advancing write before it
        bool advancing;   // false: a non-advancing read
    };
    const Form forms[] = {{nullptr, 1, false, true}, {nullptr, 2, false, true},  {"(F5.1)", 1, false, true},
                          {"(2F4.1)", 2, true, true},  {"(F3.0)", 1, false, true}, {"(T3,F4.0)", 1, false, true},
                          {nullptr, 0, true, true},    {"(F2.0)", 1, false, false}, {"(F4.0)", 0, false, true}};
    const Int32 conditions = RETURN_ON_END_OF_FILE | RETURN_ON_END_OF_RECORD | RETURN_ON_READ_ERROR;
    auto run = [&](bool general) {
        ConsoleCapture console(input);
        std::string seen;
        unsigned pick = 2026;
        for (int i = 0; i < 70; ++i) {
            pick = pick * 1103515245u + 12345u;
            const Form& form = forms[(pick >> 16) % std::size(forms)];
            if (form.prompt)
                write_literal("('>')", "NO");
            const char* advance = !form.advancing ? "NO" : general && i % 2 == 0 ? "YES" : nullptr;
            Int32 size = -1;
            Int32* size_target = !form.advancing || (general && i % 2 == 1) ? &size : nullptr;
            Real64 values[2] = {-7, -7};
            Int32 advance_length = advance != nullptr ? static_cast<Int32>(std::strlen(advance)) : 0;
            begin_read(DEFAULT_INPUT_UNIT, form.format, -1, advance, advance_length, size_target, conditions);
            Int32 item_status[2] = {0, 0};
            for (int k = 0; k < form.items; ++k)
                item_status[k] = get_item(&values[k]);
            Int32 status = end_read();
            seen += std::to_string(i) + ": " + std::to_string(item_status[0]) + " " + std::to_string(item_status[1])
                    + " " + std::to_string(status) + " " + std::to_string(values[0]) + " "
                    + std::to_string(values[1]) + (form.advancing ? "" : " " + std::to_string(size)) + "\n";
        }
        seen += "taken " + std::to_string(lseek(0, 0, SEEK_CUR)) + "\n" + console.output_at_exit();
        return seen;
    };
    std::string short_way = run(false);
    EXPECT_NE(short_way.find(" 6501 "), std::string::npos);  // the reads reach the end of the input
    EXPECT_EQ(short_way, run(true));
}
