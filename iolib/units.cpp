#include "units.h"

#include <cstring>

#include "decimal_digits.h"
#include "errors.h"
#include "platform.h"

namespace {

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
// Characters taken from the current input record; a record from a file
// need not start at the beginning of the buffer.
Int32 input_column = 0;

// A numbered unit has no connection; its number is still named in the
// report that says so.
char unconnected_name[12];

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

// A short write is carried on until every byte is out: a partial write
// is no reason to lose the rest of the record.
void write_body(int handle, const char* bytes, int length)
{
    while (length > 0) {
        platform::Transfer done = platform::write_once(handle, bytes, length);
        if (done.bytes > 0) {
            bytes += done.bytes;
            length -= static_cast<int>(done.bytes);
            continue;
        }
        if (done.bytes == 0)
            raise_error(6422, KIND_WRITE);
        switch (platform::classify_write_error(done.error)) {
        case platform::WriteFault::NO_SPACE:
            raise_error(6422, KIND_WRITE);
        case platform::WriteFault::ACCESS_DENIED:
            raise_error(6421, KIND_WRITE);
        default:
            return;  // any other failure is not the statement's to report
        }
    }
}

void write_prefix(char control, bool line_open)
{
    const char* prefix = nullptr;
    int length = 0;
    switch (control) {
    case '+':
        prefix = "\r";
        length = 1;
        break;
    case '0':
        prefix = "\r\n\r\n";
        length = line_open ? 4 : 2;
        break;
    case '1':
        prefix = "\r\n\f\r \r";
        length = 6;
        break;
    default:
        prefix = "\r\n";
        length = line_open ? 2 : 0;
        break;
    }
    // The prefix's own result is not checked.
    if (length > 0)
        platform::write_once(platform::STANDARD_OUTPUT, prefix, length);
}

// Writes the first length bytes of the buffer as one piece of the record:
// the first piece without its carriage-control character, behind its
// prefix; later pieces whole.
void write_piece(Unit& unit, int length)
{
    const char* body = unit.buffer;
    if (!unit.record_continued) {
        write_prefix(unit.buffer[0], unit.line_open);
        body += 1;
        length -= 1;
        unit.record_continued = true;
        // Bytes of this line are out, so it is owed its CR LF even if the
        // record never completes.
        unit.line_open = true;
    }
    unit.position = 0;
    write_body(unit.handle, body, length);
}

void refill(Unit& unit)
{
    platform::Transfer done = platform::read_once(unit.handle, unit.buffer, RECORD_BUFFER_SIZE);
    if (done.bytes < 0)
        raise_error(6500, KIND_READ);
    int n = static_cast<int>(done.bytes);
    if (n == 0) {
        unit.end_of_file_seen = true;
        raise_error(6501, KIND_READ);
    }
    unit.data_end = n - 1;
    unit.position = 0;
    if (n < RECORD_BUFFER_SIZE && unit.buffer[n - 1] != LF) {
        unit.buffer[n] = LF;
        unit.data_end = n;
    }
    if (n == RECORD_BUFFER_SIZE && unit.buffer[n - 1] != LF && input_is_character_device)
        raise_error(6407, KIND_READ);
    if (n >= 3 && unit.buffer[n - 3] == CTRL_Z) {
        unit.end_of_file_seen = true;
        raise_error(6501, KIND_READ);
    }
}

// Fills the buffer with count bytes of text, or with blanks when text is
// null. A full buffer is written out as a piece only when more follows.
void append(Unit& unit, const char* text, int count)
{
    while (count > 0) {
        if (unit.position == RECORD_BUFFER_SIZE)
            write_piece(unit, RECORD_BUFFER_SIZE);
        int room = RECORD_BUFFER_SIZE - unit.position;
        int n = count < room ? count : room;
        if (text != nullptr) {
            std::memcpy(unit.buffer + unit.position, text, static_cast<size_t>(n));
            text += n;
        } else {
            std::memset(unit.buffer + unit.position, ' ', static_cast<size_t>(n));
        }
        unit.position += n;
        count -= n;
    }
}

// The deferred line terminator; like a prefix, its write is not checked.
void write_line_end()
{
    platform::write_once(platform::STANDARD_OUTPUT, "\r\n", 2);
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
}

void write_pending_line_end()
{
    Unit& unit = output_unit_present ? output_unit : input_unit;
    if (unit.line_open) {
        write_line_end();
        unit.line_open = false;
    }
}

void select_output_unit()
{
    current = output_unit_present ? &output_unit : &input_unit;
    current->handle = platform::STANDARD_OUTPUT;
    current->position = 0;
    record_length = 0;
}

void select_input_unit()
{
    current = &input_unit;
    current->handle = platform::STANDARD_INPUT;
    input_column = 0;
}

void raise_unconnected_unit(Int32 number, StatementKind kind)
{
    unconnected_name[edit_integer(number, 1, false, unconnected_name)] = '\0';
    current = nullptr;
    raise_error(UNIT_NOT_CONNECTED, kind);
}

void start_input_statement()
{
    Unit& unit = *current;
    if (!unit.line_open)
        return;
    if (!unit.record_continued)
        write_line_end();
    unit.record_continued = false;
    unit.data_end = -1;
    unit.position = 0;
}

const char* current_unit_name()
{
    if (current != nullptr)
        return current->name;
    return unconnected_name;
}

void reset_unit_after_error()
{
    if (current == nullptr)
        return;
    current->end_of_file_seen = false;
    current->position = 0;
    record_length = 0;
    if (shared_console())
        current->data_end = -1;
}

void put_text(int blanks, const char* text, int length)
{
    Unit& unit = *current;
    record_length += static_cast<long long>(blanks) + length;
    append(unit, nullptr, blanks);
    append(unit, text, length);
}

void end_output_record()
{
    Unit& unit = *current;
    if (record_length == 0)
        put_text(1, nullptr, 0);
    write_piece(unit, unit.position);
    unit.line_open = true;
    unit.record_continued = false;
    record_length = 0;
}

Int32 output_record_length()
{
    constexpr long long LARGEST = 2147483647;
    return static_cast<Int32>(record_length < LARGEST ? record_length : LARGEST);
}

bool is_record_end(int c)
{
    return c == CR || c == LF;
}

int next_input_char()
{
    Unit& unit = *current;
    if (unit.position > unit.data_end)
        refill(unit);
    ++input_column;
    return static_cast<unsigned char>(unit.buffer[unit.position++]);
}

void unread_input_char()
{
    if (current->position > 0) {
        --current->position;
        --input_column;
    }
}

InputRun peek_input_run()
{
    Unit& unit = *current;
    if (unit.position > unit.data_end)
        refill(unit);
    return InputRun{unit.buffer + unit.position, unit.data_end + 1 - unit.position};
}

void consume_input(int count)
{
    current->position += count;
    input_column += count;
}

int take_field(int w, char* field)
{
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

int skip_input(int n)
{
    for (int i = 0; i < n; ++i) {
        if (is_record_end(next_input_char())) {
            unread_input_char();
            return i;
        }
    }
    return n < 0 ? 0 : n;
}

void end_input_record()
{
    Unit& unit = *current;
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
    unit.line_open = false;
    input_column = 0;
}

Int32 input_record_position()
{
    return input_column;
}
