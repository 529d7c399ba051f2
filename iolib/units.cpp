#include "units.h"

#include <cstring>

#include "errors.h"
#include "file_units.h"
#include "platform.h"

namespace {

// The reports of a failed write, by cause.
constexpr Int32 WRITE_ACCESS_DENIED = 6421;
constexpr Int32 WRITE_NO_SPACE = 6422;
constexpr Int32 WRITE_DEVICE_FAULT = 6423;
constexpr Int32 WRITE_NOT_OPEN = 6777;
constexpr Int32 WRITE_READER_GONE = 6782;

// input_unit serves both designators when output_unit_present is false:
// it is then the shared console unit.
Unit input_unit;
Unit output_unit;
bool output_unit_present = false;
bool input_is_character_device = false;

Unit* current = nullptr;
// Characters put into the current output record. Wide enough that no
// count of positions a format can ask for overflows it.
long long record_length = 0;
// The length of the record last ended, and of a record left open for the
// next statement: its columns go on from there.
long long ended_record_length = 0;
long long open_record_length = 0;
// Characters taken from the current input record; a record from a file
// need not start at the beginning of the buffer. A non-advancing statement
// leaves the record, and its column, to the next statement.
Int32 input_column = 0;
// A byte of the current input record has been taken, so its LF is still to
// be passed when the record is dropped.
bool input_record_started = false;
// A scanner stepped back over the record's end since watch_for_record_end.
bool record_end_seen = false;
// Characters that fields took since the statement's unit was selected.
Int32 field_characters = 0;

// A scanner's run over a file unit is its plain bytes in place; where the
// next byte needs the byte path (a CR, a refill, the end of the data), it
// is one byte, taken when peeked.
char file_byte = 0;
bool file_byte_peeked = false;

InputRun peek_file_run()
{
    InputRun run = file_peek_input_run();
    if (run.length > 0)
        return run;
    file_byte = static_cast<char>(file_next_input_char());
    file_byte_peeked = true;
    return InputRun{&file_byte, 1};
}

// With two units, a non-advancing prompt's line is ended by the answer's
// Enter, as on the shared unit: the input statement that answers it takes
// the record off the output unit, and when the input record ends the line
// needs no CR LF of its own.
bool prompt_answered_by_input = false;

// What a returned condition on output needs to put the unit back: whether
// the line was open before the record being built, and whether a piece of
// that record has gone out since.
bool line_open_before_record = false;
bool record_piece_out = false;

Unit console_unit(int handle)
{
    Unit unit{};
    unit.name = "CON";
    unit.handle = handle;
    unit.position = 0;
    unit.data_end = -1;
    return unit;
}

bool shared_console()
{
    return !output_unit_present;
}


// The unit whose stream refused bytes is current when its error is raised,
// so that the report names it. The record being written ends there: the
// next one, should the program go on, starts with its own carriage
// control. A report written for a stream is not repeated for the line end
// still owed to it at exit.
[[noreturn]] void raise_write_fault(Unit& unit, int error, StatementKind kind)
{
    current = &unit;
    unit.record_continued = false;
    if ((returnable_conditions() & CATCH_ERROR) == 0)
        unit.write_fault_reported = true;
    raise_error(write_fault_number(error), kind);
}

// Writes all the bytes: a short write is carried on from the byte where it
// stopped, and a stream that takes no bytes for now is waited for. On
// failure, error is the errno value (0 when a write moved nothing and gave
// no cause).
bool write_all(int handle, const char* bytes, long length, int& error)
{
    while (length > 0) {
        platform::Transfer done = platform::write_once(handle, bytes, length);
        if (done.bytes > 0) {
            bytes += done.bytes;
            length -= done.bytes;
            continue;
        }
        error = done.error;
        if (done.bytes < 0 && platform::name_of_error(error) == platform::SystemError::WOULD_BLOCK) {
            error = platform::wait_until_writable(handle);
            if (error == 0)
                continue;
        }
        return false;
    }
    return true;
}

void write_checked(Unit& unit, const char* bytes, long length, StatementKind kind)
{
    int error = 0;
    if (!write_all(unit.handle, bytes, length, error))
        raise_write_fault(unit, error, kind);
}

}  // namespace

// What a failed write means for the program. None is passed over: the
// bytes it was writing are lost, so the run cannot end as if they were out.
Int32 write_fault_number(int error)
{
    using platform::SystemError;
    switch (platform::name_of_error(error)) {
    case SystemError::NONE:  // nothing moved and no cause given
    case SystemError::NO_SPACE:
    case SystemError::QUOTA_EXCEEDED:
    case SystemError::FILE_TOO_LARGE:
        return WRITE_NO_SPACE;
    case SystemError::ACCESS_DENIED:
    case SystemError::NOT_PERMITTED:
    case SystemError::READ_ONLY_FILE_SYSTEM:
    case SystemError::FILE_BUSY:
    case SystemError::LOCK_FAILED:
        return WRITE_ACCESS_DENIED;
    case SystemError::BROKEN_PIPE:
    case SystemError::CONNECTION_RESET:
    case SystemError::NOT_CONNECTED:
        return WRITE_READER_GONE;
    case SystemError::BAD_DESCRIPTOR:
    case SystemError::UNSUITABLE_OBJECT:
        return WRITE_NOT_OPEN;
    case SystemError::WOULD_BLOCK:  // waited out before it comes here
    case SystemError::INPUT_OUTPUT:
    case SystemError::OTHER:
        return WRITE_DEVICE_FAULT;
    }
    return WRITE_DEVICE_FAULT;
}

// The bytes written in front of a record, chosen by its first character
// and by whether the line before it is still owed its end.
CarriagePrefix carriage_prefix(char control, bool line_open)
{
    switch (control) {
    case '+':
        return {"\r", 1};
    case '0':
        return {"\r\n\r\n", line_open ? 4 : 2};
    case '1':
        return {"\r\n\f\r \r", 6};
    default:
        return {"\r\n", line_open ? 2 : 0};
    }
}

namespace {

// The longest carriage-control prefix: CR LF FF CR blank CR.
constexpr int MAX_PREFIX_LENGTH = 6;

// Writes the first length bytes of the buffer as one piece of the record:
// the first piece without its carriage-control character, behind its
// prefix, both in one write; later pieces whole. Prefix and body are
// copied together and go out in one plain write: a gathering write of the
// two costs the kernel more per call than the copy of a record costs here.
void write_piece(Unit& unit, int length)
{
    if (unit.record_continued) {
        unit.position = 0;
        return write_checked(unit, unit.buffer, length, KIND_WRITE);
    }
    CarriagePrefix prefix = carriage_prefix(unit.buffer[0], unit.line_open);
    char record[MAX_PREFIX_LENGTH + RECORD_BUFFER_SIZE];
    std::memcpy(record, prefix.bytes, static_cast<size_t>(prefix.length));
    int body_length = length > 0 ? length - 1 : 0;
    std::memcpy(record + prefix.length, unit.buffer + 1, static_cast<size_t>(body_length));
    unit.record_continued = true;
    // Bytes of this line are out, so it is owed its CR LF even if the
    // record never completes.
    unit.line_open = true;
    unit.position = 0;
    write_checked(unit, record, prefix.length + body_length, KIND_WRITE);
}

// What is left of a typed line too long for the buffer would stay queued
// at the terminal for whatever reads it next, the shell that started the
// program among them. A terminal gives at most one line per read, so
// reading on until a read ends in LF, comes back short or brings nothing
// takes the rest of that line and nothing typed after it.
void discard_rest_of_typed_line(int handle)
{
    char rest[RECORD_BUFFER_SIZE];
    for (;;) {
        platform::Transfer done = platform::read_once(handle, rest, RECORD_BUFFER_SIZE);
        if (done.bytes < RECORD_BUFFER_SIZE || rest[RECORD_BUFFER_SIZE - 1] == LF)
            return;
    }
}

// The last read filled the buffer without an LF, and all of it has been
// taken: the next read continues that record instead of starting one.
bool record_runs_on(const Unit& unit)
{
    return unit.data_end == RECORD_BUFFER_SIZE - 1 && unit.buffer[RECORD_BUFFER_SIZE - 1] != LF;
}

void refill(Unit& unit, Int32 end_of_file_error = 6501)
{
    bool runs_on = record_runs_on(unit);
    platform::Transfer done = platform::read_once(unit.handle, unit.buffer, RECORD_BUFFER_SIZE);
    if (done.bytes < 0)
        raise_error(6500, KIND_READ);
    int n = static_cast<int>(done.bytes);
    unit.position = 0;
    if (n == 0 && runs_on) {
        // A last line without LF that ends just where a full read ended is
        // closed like any other: only a record that has not begun meets
        // end of file.
        unit.buffer[0] = LF;
        unit.data_end = 0;
        return;
    }
    if (n == 0)
        raise_error(end_of_file_error, KIND_READ);
    unit.data_end = n - 1;
    if (n < RECORD_BUFFER_SIZE && unit.buffer[n - 1] != LF) {
        unit.buffer[n] = LF;
        unit.data_end = n;
    }
    if (n == RECORD_BUFFER_SIZE && unit.buffer[n - 1] != LF && input_is_character_device) {
        if (platform::is_terminal(unit.handle))
            discard_rest_of_typed_line(unit.handle);
        raise_error(6407, KIND_READ);
    }
    if (n >= 3 && unit.buffer[n - 3] == CTRL_Z)
        raise_error(end_of_file_error, KIND_READ);
}

// Fills the buffer with count bytes of text, or with blanks when text is
// null. A full buffer is written out as a piece only when more follows.
void append(Unit& unit, const char* text, int count)
{
    while (count > 0) {
        if (unit.position == RECORD_BUFFER_SIZE) {
            write_piece(unit, RECORD_BUFFER_SIZE);
            record_piece_out = true;
        }
        int room = RECORD_BUFFER_SIZE - unit.position;
        int n = count < room ? count : room;
        put_text_or_blanks(unit.buffer + unit.position, text, static_cast<size_t>(n));
        unit.position += n;
        count -= n;
    }
}

// A text that does not fit the room left, apart from the common case so
// that the common case stays a leaf.
[[gnu::noinline]] void append_in_pieces(Unit& unit, int blanks, const char* text, int length)
{
    append(unit, nullptr, blanks);
    append(unit, text, length);
}

// The deferred line terminator, written on its own.
void write_line_end(Unit& unit, StatementKind kind)
{
    int error = 0;
    if (!write_all(platform::STANDARD_OUTPUT, "\r\n", 2, error))
        raise_write_fault(unit, error, kind);
}

// An input statement is over: the line that it answered is ended, since
// the user's Enter ended it on the screen.
void close_answered_line(Unit& unit)
{
    unit.line_open = false;
    if (prompt_answered_by_input) {
        output_unit.line_open = false;
        prompt_answered_by_input = false;
    }
}

// The input record is over, taken or dropped: the next record starts at
// its first column.
void close_input_record(Unit& unit)
{
    close_answered_line(unit);
    input_column = 0;
    input_record_started = false;
    record_end_seen = false;
}

// The shared unit's one buffer now holds output: an input record that a
// non-advancing statement left is gone.
void forget_pending_input(Unit& unit)
{
    unit.data_end = -1;
    input_column = 0;
    input_record_started = false;
}

}  // namespace

void create_console_units(bool input_is_character_device_now, bool output_is_character_device)
{
    input_is_character_device = input_is_character_device_now;
    input_unit = console_unit(platform::STANDARD_INPUT);
    output_unit_present = !(input_is_character_device_now && output_is_character_device);
    if (output_unit_present)
        output_unit = console_unit(platform::STANDARD_OUTPUT);
    current = nullptr;
    record_length = 0;
    ended_record_length = 0;
    open_record_length = 0;
    input_column = 0;
    input_record_started = false;
    record_end_seen = false;
    field_characters = 0;
    prompt_answered_by_input = false;
    line_open_before_record = false;
    record_piece_out = false;
}

void write_pending_line_end()
{
    Unit& unit = output_unit_present ? output_unit : input_unit;
    if (!unit.line_open)
        return;
    unit.line_open = false;
    int error = 0;
    if (write_all(platform::STANDARD_OUTPUT, "\r\n", 2, error) || unit.write_fault_reported)
        return;
    // Nothing is left to hand a condition back to at exit.
    set_returnable_conditions(0);
    raise_write_fault(unit, error, KIND_WRITE);
}

void select_output_unit()
{
    current = output_unit_present ? &output_unit : &input_unit;
    current->handle = platform::STANDARD_OUTPUT;
    current->position = 0;
    record_length = current->record_continued ? open_record_length : 0;
    line_open_before_record = current->line_open;
    record_piece_out = false;
    prompt_answered_by_input = false;
    if (shared_console())
        forget_pending_input(*current);
}

void select_input_unit()
{
    current = &input_unit;
    current->handle = platform::STANDARD_INPUT;
    field_characters = 0;
}

Unit* deselect_console_unit()
{
    Unit* selected = current;
    current = nullptr;
    return selected;
}

void reselect_console_unit(Unit* unit)
{
    current = unit;
}

void start_input_statement()
{
    if (current == nullptr)
        return file_start_input_statement();
    Unit& unit = *current;
    if (!input_record_started)
        input_column = 0;
    if (output_unit_present && output_unit.record_continued) {
        output_unit.record_continued = false;
        prompt_answered_by_input = true;
    }
    if (!unit.line_open)
        return;
    if (!unit.record_continued)
        write_line_end(unit, KIND_READ);
    unit.record_continued = false;
    forget_pending_input(unit);
    unit.position = 0;
}

const char* current_unit_name()
{
    if (current != nullptr)
        return current->name;
    return file_unit_name();
}

void reset_unit_after_error()
{
    if (current == nullptr)
        return reset_file_unit_after_error();
    record_length = 0;
    // A separate input unit keeps its place: bytes after it are unread.
    if (current != &input_unit || shared_console())
        current->position = 0;
    if (shared_console())
        forget_pending_input(*current);
}

void continue_output_record()
{
    if (current == nullptr)
        return file_continue_output_record();
    current->record_continued = true;
    open_record_length = ended_record_length;
}

void keep_input_record()
{
    if (current == nullptr)
        return;
    // Position, column and the record stay for the next statement.
    close_answered_line(*current);
}

void abandon_output_record()
{
    if (current == nullptr)
        return reset_file_unit_after_error();
    Unit& unit = *current;
    unit.line_open = line_open_before_record || record_piece_out;
    unit.record_continued = false;
    unit.position = 0;
    record_length = 0;
    line_open_before_record = unit.line_open;
    record_piece_out = false;
}

void drop_input_record()
{
    if (current == nullptr)
        return reset_file_unit_after_error();
    Unit& unit = *current;
    Int32 taken = field_characters;
    if (input_is_character_device) {
        // Nothing is read: a typed line came in one read, and a terminal
        // must not wait for a line that the statement never asked for.
        unit.data_end = -1;
        unit.position = 0;
    } else if (input_record_started) {
        while (next_input_char() != LF) {
        }
    }
    field_characters = taken;
    close_input_record(unit);
}

void reset_input_unit()
{
    if (current == nullptr)
        return reset_file_unit_after_error();
    Unit& unit = *current;
    unit.data_end = -1;
    unit.position = 0;
    close_input_record(unit);
}

void watch_for_record_end()
{
    if (current == nullptr)
        return file_watch_for_record_end();
    record_end_seen = false;
}

bool record_end_met()
{
    if (current == nullptr)
        return file_record_end_met();
    return record_end_seen;
}

Int32 characters_taken()
{
    if (current == nullptr)
        return file_characters_taken();
    return field_characters;
}

void put_text(int blanks, const char* text, int length)
{
    if (current == nullptr)
        return file_put_text(blanks, text, length);
    Unit& unit = *current;
    record_length += static_cast<long long>(blanks) + length;
    // Most texts fit the room left in the buffer: filled at once, with no
    // piece to write out.
    int room = RECORD_BUFFER_SIZE - unit.position;
    if (blanks >= 0 && length >= 0 && blanks <= room && length <= room - blanks) {
        char* out = unit.buffer + unit.position;
        unit.position += blanks + length;
        if (blanks > 0)  // literals and full fields mostly have none
            std::memset(out, ' ', static_cast<size_t>(blanks));
        if (length > 0)  // the blank of an empty record comes with no text
            std::memcpy(out + blanks, text, static_cast<size_t>(length));
        return;
    }
    append_in_pieces(unit, blanks, text, length);
}

void end_output_record()
{
    if (current == nullptr)
        return file_end_output_record();
    Unit& unit = *current;
    // An empty record is one blank, its carriage control; a record that
    // continues an open one has none, and adding nothing writes nothing.
    if (record_length == 0 && !unit.record_continued)
        put_text(1, nullptr, 0);
    write_piece(unit, unit.position);
    unit.line_open = true;
    unit.record_continued = false;
    ended_record_length = record_length;
    record_length = 0;
    line_open_before_record = true;
    record_piece_out = false;
}

Int32 output_record_length()
{
    if (current == nullptr)
        return file_output_record_length();
    return saturated_count(record_length);
}

bool is_record_end(int c)
{
    // In a file only LF ends a record; a CR before it never reaches a field.
    if (current == nullptr)
        return c == LF;
    return c == CR || c == LF;
}

int next_input_char()
{
    if (current == nullptr)
        return file_next_input_char();
    return next_input_char(6501);
}

int next_input_char(Int32 end_of_file_error)
{
    if (current == nullptr)
        return file_next_input_char(end_of_file_error);
    Unit& unit = *current;
    if (unit.position > unit.data_end)
        refill(unit, end_of_file_error);
    ++input_column;
    ++field_characters;
    input_record_started = true;
    return static_cast<unsigned char>(unit.buffer[unit.position++]);
}

void unread_input_char()
{
    if (current == nullptr)
        return file_unread_input_char();
    Unit& unit = *current;
    if (unit.position > 0) {
        --unit.position;
        --input_column;
        --field_characters;
        if (is_record_end(static_cast<unsigned char>(unit.buffer[unit.position])))
            record_end_seen = true;
    }
}

InputRun peek_input_run()
{
    if (current == nullptr)
        return peek_file_run();
    Unit& unit = *current;
    if (unit.position > unit.data_end)
        refill(unit);
    return InputRun{unit.buffer + unit.position, unit.data_end + 1 - unit.position};
}

InputRun buffered_input()
{
    if (current == nullptr)
        return file_peek_input_run();
    const Unit& unit = *current;
    int length = unit.data_end - unit.position + 1;
    return InputRun{unit.buffer + unit.position, length > 0 ? length : 0};
}

void consume_input(int count)
{
    if (current == nullptr) {
        // A byte peeked alone was taken from the file; one left is put back.
        if (!file_byte_peeked)
            file_consume_input(count);
        else if (count == 0)
            file_unread_input_char();
        file_byte_peeked = false;
        return;
    }
    if (count <= 0)
        return;
    current->position += count;
    input_column += count;
    field_characters += count;
    input_record_started = true;
}

int take_field(int w, char* field)
{
    if (current == nullptr)
        return file_take_field(w, field);
    int count = 0;
    while (count < w) {
        int c = next_input_char();
        if (is_record_end(c)) {
            unread_input_char();
            break;
        }
        field[count++] = static_cast<char>(c);
    }
    return count;
}

int drop_field_input(int n)
{
    int passed = n < 0 ? 0 : n;
    for (int i = 0; i < n; ++i) {
        if (is_record_end(next_input_char())) {
            unread_input_char();
            passed = i;
            break;
        }
    }
    return passed;
}

int skip_input(int n)
{
    if (current == nullptr)
        return file_skip_input(n);
    Int32 taken = field_characters;
    int passed = drop_field_input(n);
    field_characters = taken;
    return passed;
}

void end_input_record()
{
    if (current == nullptr)
        return file_end_input_record();
    Unit& unit = *current;
    Int32 taken = field_characters;
    if (input_is_character_device) {
        // A typed line is one read: what is left of it is dropped, and the
        // next statement reads a new line.
        if (unit.position == 0 && unit.data_end == -1)
            refill(unit);
        unit.data_end = -1;
        unit.position = 0;
    } else {
        while (next_input_char() != LF) {
        }
    }
    field_characters = taken;
    close_input_record(unit);
}

Int32 input_record_position()
{
    if (current == nullptr)
        return file_input_record_position();
    return input_column;
}

