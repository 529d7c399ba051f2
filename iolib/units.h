// Console units and records: how standard input is cut into records and
// how output records are written under first-character carriage control.
//
// The units live in units.cpp. A statement selects one of them at set-up;
// the record operations below then work on that current unit.
#pragma once

#include <cstddef>
#include <cstring>

#include "errors.h"

// One typed console line with its line end; also the size of one read.
constexpr int RECORD_BUFFER_SIZE = 132;

constexpr int CR = 0x0D;
constexpr int LF = 0x0A;
constexpr int CTRL_Z = 0x1A;

struct Unit {
    const char* name;
    int handle;  // the descriptor of the stream now bound
    char buffer[RECORD_BUFFER_SIZE];
    Int32 position;  // next byte to read or to fill
    Int32 data_end;  // input: last valid byte, -1 when empty
    bool line_open;
    bool record_continued;
    bool write_fault_reported;  // a failed write on its stream has had its report
};

// Start-up: one shared unit when both streams are character devices, else
// one unit for each. Shutdown: the CR LF still owed to standard output.
void create_console_units(bool input_is_character_device, bool output_is_character_device);
void write_pending_line_end();

// Statement set-up: bind the unit that serves a default designator and make
// it current. Output starts an empty record.
void select_output_unit();
void select_input_unit();
void start_input_statement();

// A numbered unit: while no console unit is current, the record
// operations below pass to the current file unit (file_units.h). A file
// call deselects the console for its own reports and puts back what it
// returned when it ends.
Unit* deselect_console_unit();
void reselect_console_unit(Unit* unit);
const char* current_unit_name();


// A raised error resets the current console unit: the unwritten part of
// an output record dropped, a shared buffer emptied.
void reset_unit_after_error();

// The bytes that first-character carriage control writes in front of a
// record, for its first character and whether the line before it is owed
// its end.
struct CarriagePrefix {
    const char* bytes;
    int length;
};
CarriagePrefix carriage_prefix(char control, bool line_open);

// A count of characters as the Int32 the calls report: 0 to 2^31 - 1,
// records and positions beyond that shown as the largest.
inline Int32 saturated_count(long long count)
{
    constexpr long long LARGEST = 2147483647;
    return static_cast<Int32>(count < 0 ? 0 : count < LARGEST ? count : LARGEST);
}

// The error number of a failed write of record bytes, by the system's
// cause; console and file units report alike.
Int32 write_fault_number(int error);

// Puts n bytes of an output record into a buffer: the next n of text, which
// then moves past them, or n blanks when text is null. Console and file
// units fill their buffers through it.
inline void put_text_or_blanks(char* to, const char*& text, std::size_t n)
{
    if (text != nullptr) {
        std::memcpy(to, text, n);
        text += n;
    } else {
        std::memset(to, ' ', n);
    }
}

// Non-advancing transfer. After the last record of a non-advancing output
// statement has gone out, continue_output_record leaves it open: the next
// output statement on the unit continues it with no carriage control and
// no line end between. A non-advancing input statement ends with
// keep_input_record instead of end_input_record: the next input statement
// goes on at the same position of the same record.
void continue_output_record();
void keep_input_record();

// The end of a statement whose condition is returned to the program.
// Output: the record being built is not written; the unit's next record
// starts with its own carriage control, and its line is open as it was
// before that record, or open when a piece of it already went out.
// Input: drop_input_record drops the rest of the current record, reading on
// past its LF from a file or a pipe; reset_input_unit empties the buffer
// and clears end of file, so that a further read reads anew (after end of
// file or a failed read, when there is nothing to read on to).
void abandon_output_record();
void drop_input_record();
void reset_input_unit();

// A field that steps back over the record's end was cut short by it: the
// end-of-record condition of non-advancing input. watch_for_record_end
// starts watching for it, before an item.
void watch_for_record_end();
bool record_end_met();

// Characters taken from the input by fields since the statement's unit was
// selected: bytes of next_input_char and take_field less those stepped back
// over. skip_input passes positions and takes none, and neither do record
// ends.
Int32 characters_taken();

// Output records.
void put_text(int blanks, const char* text, int length);
void end_output_record();
Int32 output_record_length();

// Input records. next_input_char returns the byte as 0..255.
int next_input_char();
// The same, for a value that runs on into the next record: end of file
// raises end_of_file_error in place of 6501.
int next_input_char(Int32 end_of_file_error);
void unread_input_char();
bool is_record_end(int c);  // CR or LF: a field stops before it
int take_field(int w, char* field);  // returns the count collected
// The unread bytes of the current input record, for a scanner that walks
// a run of them at once instead of calling next_input_char per byte.
// peek_input_run reads the next record first when none is left, as
// next_input_char would; buffered_input only looks (empty when the next
// byte needs a read). Taking the first count of them with consume_input
// is the same as that many calls of next_input_char. A file unit hands
// over its plain bytes as a run, and a CR or a byte that needs a refill on
// its own.
struct InputRun {
    const char* bytes;
    int length;
};
InputRun peek_input_run();
InputRun buffered_input();
void consume_input(int count);
int skip_input(int n);  // returns the count passed
// The same for characters a field takes and does not keep (the left part
// of an A field wider than its item, the rest of a wide L field): they
// count as taken from the record.
int drop_field_input(int n);
void end_input_record();
Int32 input_record_position();  // characters taken from the current record
