// Run-time errors: the one way a statement reports a condition it cannot
// handle. The report goes to standard error and the process ends with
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

// Never returns to the statement that detected the condition.
[[noreturn]] void raise_error(Int32 number, StatementKind kind);

// Writes the report. Ends the process with status 1 unless the shutdown
// routine is already running, in which case it returns.
void write_error_report(const RunTimeError& error);

// The message text of a library error number; "" for a number outside the
// blocks in use.
const char* message_text(Int32 number);
