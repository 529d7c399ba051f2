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

// The classes of condition that a call can ask to get back as its status
// instead of a report (the bit values of begin_read's options).
constexpr int CATCH_END_OF_FILE = 1;    // 6501
constexpr int CATCH_END_OF_RECORD = 2;  // 6502
constexpr int CATCH_ERROR = 4;          // every other number

// What raise_error throws when the call in progress asked for the
// condition's class. It never leaves the library: only the public calls
// catch it, turn it into their status and leave the state ready for the
// next call.
struct ReturnedCondition {
    Int32 number;
};

// Set by a public call for its own duration; 0 means every condition ends
// the process with its report. The call that catches a condition puts its
// unit back itself: raise_error touches no unit on that path.
void set_returnable_conditions(int classes);
int returnable_conditions();

// A report has been written in this run: the process is on its way out
// because of it, so whatever it interrupted is no new fault.
bool error_reported();

// Never returns to the statement that detected the condition: the process
// ends after the report, or ReturnedCondition is thrown.
[[noreturn]] void raise_error(Int32 number, StatementKind kind);

// Writes the report. Ends the process with status 1 unless the shutdown
// routine is already running, in which case it returns.
void write_error_report(const RunTimeError& error);

// The message text of a library error number; "" for a number outside the
// blocks in use.
const char* message_text(Int32 number);
