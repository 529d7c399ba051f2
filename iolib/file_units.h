// Numbered units connected to files: the connections, their buffers, the
// file calls and the record operations on a file unit.
//
// The record operations of units.h pass here while a file unit is
// current; the editing code never calls these directly.
#pragma once

#include <cstring>

#include "errors.h"
#include "units.h"

// A unit number that no unit can have.
bool outside_unit_range(Int32 number);

// Specifier texts, as the calls pass them: a null text is not given, a
// length of -1 runs to the zero byte. A specifier is a word compared in
// either case with trailing blanks allowed (the advance value of a
// statement too); trimmed_length is its length without them.
inline Int32 measured_length(TextArgument value)
{
    if (value.text == nullptr)
        return 0;
    if (value.length == -1)
        return static_cast<Int32>(std::strlen(value.text));
    return value.length < 0 ? 0 : value.length;
}
Int32 trimmed_length(TextArgument value);
bool specifier_is(TextArgument value, const char* word);

// Statement set-up on a numbered unit: makes its file unit current, or
// raises 6300 when it is not connected, 6419 for output on a unit opened
// for reading only, 6420 for input on one opened for writing only.
void select_file_unit(Int32 number, StatementKind kind);

// Shutdown: writes every buffer and closes every connected unit, SCRATCH
// files deleted. A failure is reported with the CLOSE heading and the
// other units are still closed. Returns false when any failure was
// reported.
bool close_all_file_units();

// Before a run-time report ends the process: every buffer is written, so
// that no data depends on the report's own writes succeeding. A failure
// is kept for the unit's close to report.
void write_file_buffers();

// The record operations on the current file unit.
const char* file_unit_name();
void reset_file_unit_after_error();
void file_put_text(int blanks, const char* text, int length);
void file_end_output_record();
Int32 file_output_record_length();
int file_next_input_char();
int file_next_input_char(Int32 end_of_file_error);
// The plain bytes ahead (no CR among them, so none needs the byte path's
// decisions), for a scanner that walks a run at once; empty when the next
// byte must go through file_next_input_char. Taking count of them with
// file_consume_input is the same as that many calls of it.
InputRun file_peek_input_run();
void file_consume_input(int count);
void file_unread_input_char();
int file_take_field(int w, char* field);
int file_skip_input(int n);
void file_end_input_record();
Int32 file_input_record_position();
void file_start_input_statement();

// Non-advancing transfer on the current file unit. The record just ended
// is left open: its LF is taken back and owed until the next output
// statement on the unit ends the record, or until close, rewind,
// backspace, end-file, a read of the unit or shutdown writes it.
void file_continue_output_record();
void file_watch_for_record_end();
bool file_record_end_met();
Int32 file_characters_taken();
