// Run-time errors: the one way a statement or a file call reports a
// condition it cannot handle. raise_error throws; the public call that
// catches it decides, in one place, whether the condition goes back to the
// program as its status or is reported, after which the process ends with
// status 1 through the normal exit path.
#pragma once

#include "iolib.h"

// Indexes the heading table of the report.
enum StatementKind : int {
    KIND_NONE = 0,
    KIND_CLOSE = 1,
    KIND_WRITE = 2,
    KIND_ENDFILE = 3,
    KIND_INQUIRE = 4,
    KIND_LOCKING = 5,
    KIND_OPEN = 6,
    KIND_READ = 7,
    KIND_REWIND = 8,
    KIND_BACKSPACE = 9,
    KIND_EOF = 10,
    KIND_DEBUG = 11,
    KIND_ALLOCATE = 12,
    KIND_DEALLOCATE = 13,
    KIND_BEGINTHREAD = 14,
    KIND_MATH = 15,
    KIND_BEGIN = 16,  // checks at statement begin, memory exhaustion
    KIND_WINDOW = 17,  // reserved, never raised
};

// The message is formatted into a fixed area, so a report can be written
// even when memory is exhausted.
constexpr int MESSAGE_AREA_SIZE = 1000;

struct RunTimeError {
    Int32 number;
    StatementKind statement_kind;
    const char* unit_name;  // null when the kind carries no unit name
    const char* message;  // may be empty
};

// The classes of condition that a call can ask to get back as its status
// instead of a report (the bit values of begin_read's options).
constexpr int CATCH_END_OF_FILE = 1;    // 6501
constexpr int CATCH_END_OF_RECORD = 2;  // 6502
constexpr int CATCH_ERROR = 4;          // every other number
constexpr int CATCH_EVERY_CONDITION = CATCH_END_OF_FILE | CATCH_END_OF_RECORD | CATCH_ERROR;

// The numbers that more than one layer raises.
constexpr Int32 UNIT_NOT_CONNECTED = 6300;
constexpr Int32 UNIT_OUT_OF_RANGE = 6314;
constexpr Int32 RECORD_TOO_LONG = 6408;
constexpr Int32 READ_FAILED = 6500;
constexpr Int32 END_OF_FILE = 6501;
constexpr Int32 END_OF_RECORD = 6502;
constexpr Int32 STORE_REFUSED = 6700;
constexpr Int32 WRITE_NO_SPACE = 6422;

// What raise_error throws. It never leaves the library: only the public
// calls (and the shutdown) catch it.
struct RaisedCondition {
    Int32 number;
    StatementKind kind;
};

// The class of a condition's number, as the options name them.
inline int condition_class(Int32 number)
{
    if (number == END_OF_FILE)
        return CATCH_END_OF_FILE;
    if (number == END_OF_RECORD)
        return CATCH_END_OF_RECORD;
    return CATCH_ERROR;
}

inline bool is_returned(const RaisedCondition& condition, int returnable_classes)
{
    return (returnable_classes & condition_class(condition.number)) != 0;
}

// Ends the statement or call that detected the condition.
[[noreturn]] void raise_error(Int32 number, StatementKind kind);

// Writes the report of a condition, its message copied into a fixed area
// first. The caller ends the process after it.
// subject, when given, is what the condition is about (a file's name),
// written behind the message.
void write_condition_report(const RaisedCondition& condition, const char* unit_name,
                            TextArgument subject = TextArgument{nullptr, 0});
void write_error_report(const RunTimeError& error);

// Report lines end in LF alone from now on (the console is plain).
void end_report_lines_with_lf();

// A report has been written in this run: the process is on its way out
// because of it, so whatever it interrupted is no new fault.
bool error_reported();

// The message text of a library error number; "" for a number outside the
// blocks in use.
const char* message_text(Int32 number);
