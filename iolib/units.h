// Console units and records: how standard input is cut into records and
// how output records are written under first-character carriage control.
//
// The units live in units.cpp. A statement selects one of them at set-up;
// the record operations below then work on that current unit.
#pragma once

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
    bool end_of_file_seen;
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

// No numbered unit can be connected: selecting one ends the statement with
// this error, the report naming the unit number.
constexpr Int32 UNIT_NOT_CONNECTED = 6416;
[[noreturn]] void raise_unconnected_unit(Int32 number, StatementKind kind);
const char* current_unit_name();

// A raised error resets the current console unit: end of file cleared, the
// unwritten part of an output record dropped, a shared buffer emptied.
void reset_unit_after_error();

// Output records.
void put_text(int blanks, const char* text, int length);
void end_output_record();
Int32 output_record_length();

// Input records. next_input_char returns the byte as 0..255.
int next_input_char();
void unread_input_char();
bool is_record_end(int c);  // CR or LF: a field stops before it
int take_field(int w, char* field);  // returns the count collected
// The unread bytes of the current buffer, for a scanner that walks a run
// of them at once: the next record is read first when none is left, as
// next_input_char would. consume_input passes over count of them.
struct InputRun {
    const char* bytes;
    int length;
};
InputRun peek_input_run();
void consume_input(int count);
int skip_input(int n);  // returns the count passed
void end_input_record();
Int32 input_record_position();  // characters taken from the current record
