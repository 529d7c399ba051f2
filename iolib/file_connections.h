// The numbered units connected to files: the table of connections, and
// the work of the file calls on it (open, close, positioning, inquiries).
#pragma once

#include "errors.h"
#include "file_unit.h"

// The unit the thread last found, so that a statement on the unit of the
// statement before it finds it without the table: checked under the
// unit's lock, for it may have been disconnected or connected anew since.
// Its object is never given back while the process runs.
extern constinit thread_local FileUnit* last_found_unit;
// The number it was found under, which the thread may compare with no
// lock: it is the thread's own.
extern constinit thread_local Int32 last_found_number;

// The same, when the unit last found is not the one: looked up in the
// table.
FileUnit* hold_file_unit_by_table(Int32 number);

// The unit connected under the number, held for the caller (another
// thread's statement or file call on it is waited for; the thread's own
// is not), or null when none is.
inline FileUnit* hold_file_unit(Int32 number)
{
    FileUnit* unit = last_found_unit;
    if (unit != nullptr) {
        unit->hold();
        if (unit->connected && unit->number == number)
            return unit;
        // Disconnected while this thread waited, or another unit than the
        // one last found.
        unit->release();
        last_found_unit = nullptr;
    }
    return hold_file_unit_by_table(number);
}

using HeldFileUnit = Held<FileUnit>;

// Statement set-up on a numbered unit: its file unit, held for the
// statement, which lets it go when it ends; or 6300 when it is
// not connected, 6419 for output on a unit opened for reading only, 6420
// for input on one opened for writing only.
// held: the unit the statement held since its begin, or null; its hold
// passes to the statement or is let go.
FileUnit& select_file_unit(Int32 number, StatementKind kind, FileUnit* held);
// Most statements find the unit they held ready: that is decided inline.
inline FileUnit& file_unit_for_statement(Int32 number, StatementKind kind, FileUnit* held)
{
    if (held != nullptr && held->ready_for(kind))
        return *held;
    return select_file_unit(number, kind, held);
}

// The file calls' work; each raises its conditions.
void open_unit(Int32 number, const OpenSpecifiers& specifiers);
void close_unit(Int32 number, TextArgument status);
void rewind_unit(Int32 number);
void backspace_unit(Int32 number);
void end_file_of_unit(Int32 number);
bool unit_at_end_of_file(Int32 number);
void flush_unit(Int32 number, bool to_device);
void inquire_by_unit(Int32 number, FileInquiry* inquiry);
void inquire_by_name(TextArgument file, FileInquiry* inquiry);

// Shutdown: writes every buffer and closes every connected unit, SCRATCH
// files deleted. At the end of the process, a unit that another thread
// still holds after the wait for it is left as it is. A failure is reported with the CLOSE heading and the
// other units are still closed. Returns false when any failure was
// reported.
bool close_all_file_units();

// Before a run-time report ends the process (its owner calls it): every
// buffer is written, so that no data depends on the report's own writes
// succeeding; a unit another thread still holds after the wait is left. A failure
// is kept for the unit's close to report.
void write_file_buffers();
