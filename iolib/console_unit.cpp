#include "console_unit.h"

#include <cstring>

#include "errors.h"
#include "platform.h"

namespace {

// A typed line longer than the console record.
constexpr Int32 TYPED_LINE_TOO_LONG = 6407;

constinit ConsoleUnit output_unit;
// One lock for both: an input statement changes the output unit's state.
constinit UnitLock console_lock;
bool output_unit_present = false;

// Carries a write of length bytes on from its first call, which moved
// moved of them: a short write from the byte where it stopped, and a
// stream that takes no bytes for now is waited for. On failure, error is
// the errno value (0 when a write moved nothing and gave no cause).
[[gnu::always_inline]] inline bool carry_on_writing(int handle, const char* bytes, long length, long moved,
                                                    int& error)
{
    for (;;) {
        if (moved > 0) {
            bytes += moved;
            length -= moved;
            if (length <= 0)
                return true;
        } else {
            error = moved < 0 ? platform::last_error() : 0;
            bool again = moved < 0 && platform::interrupted(error);
            if (!again && moved < 0 && platform::name_of_error(error) == platform::SystemError::WOULD_BLOCK) {
                error = platform::wait_until_writable(handle);
                again = error == 0;
            }
            if (!again)
                return false;
        }
        // write_once, with no frame of its own.
        moved = platform::write_plainly(handle, bytes, length);
    }
}

// Writes all the bytes. Inline, as write_checked is: a record goes out by
// a call of the system, and every frame between that call and the
// statement costs again when it returns, far more than the instructions of
// the frame.
[[gnu::always_inline]] inline bool write_all(int handle, const char* bytes, long length, int& error)
{
    process_end::stop_writes_if_reporting();
    if (length <= 0)
        return true;
    return carry_on_writing(handle, bytes, length, platform::write_plainly(handle, bytes, length), error);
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

}  // namespace

// It serves both designators when output_unit_present is false: it is
// then the shared console unit.
constinit ConsoleUnit console_input;

void create_console_units(bool input_is_character_device, bool output_is_character_device)
{
    output_unit_present = !(input_is_character_device && output_is_character_device);
    console_input.use_lock(&console_lock);
    output_unit.use_lock(&console_lock);
    ConsoleUnit* output_side = output_unit_present ? &output_unit : &console_input;
    console_input.connect(platform::STANDARD_INPUT, output_side, input_is_character_device);
    if (output_unit_present)
        output_unit.connect(platform::STANDARD_OUTPUT, &output_unit, input_is_character_device);
}

ConsoleUnit& console_output_unit()
{
    return output_unit_present ? output_unit : console_input;
}

void write_pending_line_end()
{
    console_output_unit().write_pending_line_end();
}

bool use_plain_console_units()
{
    if (console_input.used() || output_unit.used())
        return false;
    console_input.make_plain();
    output_unit.make_plain();
    return true;
}

void release_console_storage()
{
    console_input.release_storage();
    output_unit.release_storage();
}

void ConsoleUnit::connect(int stream, ConsoleUnit* output, bool input_is_character_device)
{
    release_storage();
    handle = stream;
    cr_ends_record = true;
    record_ends_plain_in_run = true;
    output_side = output;
    shared = output == this && stream == platform::STANDARD_INPUT;
    character_device_input = input_is_character_device;
    line_open = false;
    record_continued = false;
    ended_record_length = 0;
    open_record_length = 0;
    line_open_before_record = false;
    record_piece_out = false;
    write_fault_raised = false;
    write_fault_reported = false;
    prompt_answered_by_input = false;
    holds_record = false;
    start_record(0);
    holds_input = false;
    forget_pending_input();
    in_taken_base = 0;
    record_end_seen = false;
}

void ConsoleUnit::release_storage()
{
    platform::release_block(out_heap);
    out_heap = nullptr;
    out_heap_room = 0;
    if (in_storage != in_inline)
        platform::release_block(in_storage);
    in_storage = in_inline;
    in_capacity = IN_INLINE_ROOM;
}

// ---------------------------------------------------------------------------
// Output records

void ConsoleUnit::start_output_statement(bool holds)
{
    statement_seen = true;
    handle = platform::STANDARD_OUTPUT;
    holds_record = holds;
    start_record(record_continued ? open_record_length : 0);
    line_open_before_record = line_open;
    record_piece_out = false;
    prompt_answered_by_input = false;
    if (shared)
        forget_pending_input();
}

// The unit whose stream refused bytes raises the error. The record being
// written ends there: the next one, should the program go on, starts with
// its own carriage control.
void ConsoleUnit::raise_write_fault(int error, StatementKind kind)
{
    record_continued = false;
    write_fault_raised = true;
    raise_error(write_fault_number(error), kind);
}

void ConsoleUnit::write_checked(const char* bytes, long length, StatementKind kind)
{
    int error = 0;
    if (!write_all(handle, bytes, length, error))
        raise_write_fault(error, kind);
}

void ConsoleUnit::finish_record_write(const char* bytes, long length, long moved)
{
    int error = 0;
    if (!carry_on_writing(handle, bytes, length, moved, error))
        raise_write_fault(error, KIND_WRITE);
}

// Writes the held columns as one piece of the record: the first piece
// without its carriage-control character, behind its prefix, both in one
// write; later pieces whole. The prefix is put in front of the columns in
// place, in the room kept for it.
void ConsoleUnit::write_piece()
{
    long length = static_cast<long>(out_length - out_first_held);
    out_first_held = out_length;
    if (plain)
        return write_plain_piece(length, false);
    if (record_continued)
        return write_checked(out_bytes, length, KIND_WRITE);
    long bytes = 0;
    const char* start = prefix_first_piece(length, bytes);
    write_checked(start, bytes, KIND_WRITE);
}

// A plain record is its characters from column 1 and, at its end, an LF
// in the same write. A line a failed record left torn gets its LF first.
void ConsoleUnit::write_plain_piece(long length, bool record_ends)
{
    if (line_open) {
        line_open = false;
        write_checked("\n", 1, KIND_WRITE);
    }
    if (record_ends)
        out_bytes[length++] = '\n';
    else
        record_continued = true;
    write_checked(out_bytes, length, KIND_WRITE);
}

// A record that may still move left is held whole, in a store that grows;
// any other goes out a piece at a time.
void ConsoleUnit::make_output_room(long long through)
{
    check_record_bound(through, KIND_WRITE);
    if (!holds_record) {
        write_piece();
        record_piece_out = true;
        cap_output_room();
        return;
    }
    long long needed = through - out_first_held;
    if (needed <= out_room)
        return;
    long long held = out_length - out_first_held;
    if (needed > 2147483647LL - MAX_PREFIX_LENGTH)
        raise_error(RECORD_TOO_LONG, KIND_WRITE);
    bool in_heap = out_heap != nullptr && out_bytes == out_heap + MAX_PREFIX_LENGTH;
    if (needed > out_heap_room) {
        long long room = out_heap_room > 0 ? out_heap_room : RECORD_BUFFER_SIZE;
        while (room < needed)
            room = room < 1073741824LL ? room * 2 : needed;
        long size = static_cast<long>(room + MAX_PREFIX_LENGTH + 1);
        // The held columns come along: in place when they are in the store
        // already, copied from the inline room otherwise.
        char* grown = static_cast<char*>(platform::grow_block(in_heap ? out_heap : nullptr, size));
        if (grown == nullptr)
            raise_error(STORE_REFUSED, KIND_WRITE);
        if (!in_heap) {
            std::memcpy(grown + MAX_PREFIX_LENGTH, out_bytes, static_cast<size_t>(held));
            platform::release_block(out_heap);
        }
        out_heap = grown;
        out_heap_room = room;
    } else if (!in_heap) {
        std::memcpy(out_heap + MAX_PREFIX_LENGTH, out_bytes, static_cast<size_t>(held));
    }
    out_bytes = out_heap + MAX_PREFIX_LENGTH;
    out_room = out_heap_room;
    cap_output_room();
}

void ConsoleUnit::end_plain_record()
{
    long length = static_cast<long>(out_length - out_first_held);
    out_first_held = out_length;
    write_plain_piece(length, !last_record_open);
    close_output_record();
}

void ConsoleUnit::end_output_record()
{
    if (plain)
        return end_plain_record();
    // An empty record is one blank, its carriage control; a record that
    // continues an open one has none, and adding nothing writes nothing.
    if (out_length == 0 && !record_continued)
        put_text(0, 1, nullptr, 0);
    write_piece();
    line_open = true;
    close_output_record();
}

void ConsoleUnit::continue_output_record()
{
    record_continued = true;
    open_record_length = ended_record_length;
}

void ConsoleUnit::abandon_output_record()
{
    // A plain line is owed its LF only when a piece of the record went out.
    line_open = plain ? record_piece_out || (line_open && !record_continued) : line_open_before_record || record_piece_out;
    record_continued = false;
    start_record(0);
    line_open_before_record = line_open;
    record_piece_out = false;
    write_fault_raised = false;
}

void ConsoleUnit::end_open_record()
{
    if (!record_continued)
        return;
    record_continued = false;
    // The prompt's line is owed its end: under carriage control it is open
    // already, and a plain line gets its LF before the next record.
    line_open = true;
}

void ConsoleUnit::reset_after_report()
{
    write_fault_reported = write_fault_raised;
    // A separate input unit keeps its place: bytes after it are unread.
    if (output_side == this)
        start_record(0);
    if (shared)
        forget_pending_input();
}

// The deferred line terminator, written on its own.
void ConsoleUnit::write_line_end(StatementKind kind)
{
    int error = 0;
    if (!write_all(platform::STANDARD_OUTPUT, "\r\n", 2, error))
        raise_write_fault(error, kind);
}

void ConsoleUnit::write_pending_line_end()
{
    if (!line_open)
        return;
    line_open = false;
    int error = 0;
    if (write_all(platform::STANDARD_OUTPUT, plain ? "\n" : "\r\n", plain ? 1 : 2, error) || write_fault_reported)
        return;
    raise_write_fault(error, KIND_WRITE);
}

// ---------------------------------------------------------------------------
// Input records

void ConsoleUnit::set_run_at(long index)
{
    long long column = input_column();
    set_input_run(in_storage + index, in_storage + in_data_length, column);
}

// The shared unit's output makes an input record that a non-advancing
// statement left go.
void ConsoleUnit::forget_pending_input()
{
    in_data_length = 0;
    in_read_start = 0;
    in_last_read = 0;
    in_record_start = 0;
    input_record_started = false;
    set_input_run(in_storage, in_storage, 0);
}

void ConsoleUnit::start_input_statement(bool holds)
{
    statement_seen = true;
    handle = platform::STANDARD_INPUT;
    holds_input = holds;
    if (!input_record_started && input_column() == 0)
        in_record_start = input_index();
    in_taken_base = -input_column();
    ConsoleUnit& output = *output_side;
    if (plain) {
        // The answer ends the prompt's line as the Enter typed after it
        // does; no line end of the library's own is written.
        output.record_continued = false;
        return;
    }
    if (!shared && output.record_continued) {
        output.record_continued = false;
        output.prompt_answered_by_input = true;
    }
    if (!line_open)
        return;
    if (!record_continued)
        write_line_end(KIND_READ);
    record_continued = false;
    forget_pending_input();
    start_record(0);
}

// An input statement is over: the line that it answered is ended, since
// the user's Enter ended it on the screen.
void ConsoleUnit::close_answered_line()
{
    line_open = false;
    ConsoleUnit& output = *output_side;
    if (output.prompt_answered_by_input) {
        output.line_open = false;
        output.prompt_answered_by_input = false;
    }
}

// The input record is over, taken or dropped: the next record starts at
// its first column.
void ConsoleUnit::close_input_record()
{
    close_answered_line();
    long index = input_index();
    set_input_run(in_storage + index, in_storage + in_data_length, 0);
    in_record_start = index;
    input_record_started = false;
    record_end_seen = false;
}

// The last read filled its room without an LF, and all of it has been
// taken: the next read continues that record instead of starting one.
bool ConsoleUnit::record_runs_on() const
{
    return in_last_read == RECORD_BUFFER_SIZE && in_storage[in_read_start + RECORD_BUFFER_SIZE - 1] != LF;
}

const char* ConsoleUnit::kept_record_start() const
{
    return in_record_start >= 0 ? in_storage + in_record_start : nullptr;
}

// Reads the next piece of input behind what is kept: nothing, or the
// current record from its column 1 while the statement holds it, and the
// bytes from keep_from on. Only what the statement keeps decides whether
// the record stays kept: bytes kept from keep_from alone do not.
void ConsoleUnit::refill(Int32 end_of_file_error, long keep_from)
{
    bool runs_on = record_runs_on();
    long long column = input_column();
    check_record_bound(column, KIND_READ);
    long from = in_data_length;
    if (holds_input && in_record_start >= 0 && in_record_start < from)
        from = in_record_start;
    if (in_mark >= 0 && in_mark < from)
        from = in_mark;
    long record_kept_from = from;
    if (keep_from < from)
        from = keep_from;
    long keep = in_data_length - from;
    if (keep + RECORD_BUFFER_SIZE > in_capacity) {
        long capacity = in_capacity;
        while (capacity < keep + RECORD_BUFFER_SIZE)
            capacity *= 2;
        char* grown = static_cast<char*>(platform::grow_block(nullptr, capacity));
        if (grown == nullptr)
            raise_error(STORE_REFUSED, KIND_READ);
        std::memcpy(grown, in_storage + from, static_cast<size_t>(keep));
        if (in_storage != in_inline)
            platform::release_block(in_storage);
        in_storage = grown;
        in_capacity = capacity;
    } else if (keep > 0) {
        std::memmove(in_storage, in_storage + from, static_cast<size_t>(keep));
    }
    in_record_start = in_record_start >= record_kept_from ? in_record_start - from : -1;
    if (in_mark >= 0)
        in_mark -= from;
    in_data_length = keep;
    in_read_start = keep;
    in_last_read = 0;
    set_input_run(in_storage + keep, in_storage + keep, column);
    char* into = in_storage + keep;
    platform::Transfer done = platform::read_once(handle, into, RECORD_BUFFER_SIZE);
    if (done.bytes < 0)
        raise_error(READ_FAILED, KIND_READ);
    long n = static_cast<long>(done.bytes);
    in_last_read = n;
    if (n == 0 && runs_on) {
        // A last line without LF that ends just where a full read ended is
        // closed like any other: only a record that has not begun meets
        // end of file.
        into[0] = LF;
        in_data_length = keep + 1;
        set_run_at(keep);
        return;
    }
    if (n == 0)
        raise_error(end_of_file_error, KIND_READ);
    in_data_length = keep + n;
    if (n < RECORD_BUFFER_SIZE && into[n - 1] != LF) {
        into[n] = LF;
        ++in_data_length;
    }
    set_run_at(keep);
    if (n == RECORD_BUFFER_SIZE && into[n - 1] != LF && character_device_input) {
        if (platform::is_terminal(handle))
            discard_rest_of_typed_line(handle);
        raise_error(TYPED_LINE_TOO_LONG, KIND_READ);
    }
    if (n >= 3 && into[n - 3] == CTRL_Z)
        raise_error(end_of_file_error, KIND_READ);
}

int ConsoleUnit::next_input_char_slowly(Int32 end_of_file_error)
{
    long index = input_index();
    if (index < in_data_length)
        set_run_at(index);
    else
        refill(end_of_file_error, in_data_length);
    return static_cast<unsigned char>(*in_next++);
}

void ConsoleUnit::refill_input_run()
{
    long index = input_index();
    if (index < in_data_length)
        set_run_at(index);
    else
        refill(END_OF_FILE, in_data_length);
}

void ConsoleUnit::unread_input_char()
{
    if (in_next == in_storage)
        return;
    long long column = input_column() - 1;
    set_input_run(in_next - 1, in_storage + in_data_length, column);
    if (column <= 0)
        input_record_started = true;
    if (is_record_end(static_cast<unsigned char>(*in_next)))
        record_end_seen = true;
}

// The run's bytes count as taken while the read is made, as a scan that
// took them would stand: a condition the read raises finds the unit as it
// would find it then. A run longer than one read, left by an earlier call,
// is not kept again: it would take more than the inline room.
InputRun ConsoleUnit::read_on_behind_run()
{
    long start = input_index();
    long length = in_data_length - start;
    if (length + RECORD_BUFFER_SIZE > IN_INLINE_ROOM)
        return InputRun{nullptr, 0};
    long long column = input_column();
    in_next = in_end;
    refill(END_OF_FILE, start);
    // The kept bytes are the last ones before the read's.
    set_input_run(in_storage + in_read_start - length, in_storage + in_data_length, column);
    return buffered_input();
}

// Reads on to the record's LF, refills included; the characters passed
// count as none taken.
void ConsoleUnit::read_rest_of_record()
{
    for (;;) {
        InputRun run = buffered_input();
        // A statement that took its fields to the end stands at the LF.
        const void* lf = run.length > 0 && *run.bytes == LF
                             ? run.bytes
                             : std::memchr(run.bytes, LF, static_cast<size_t>(run.length));
        if (lf != nullptr) {
            in_next = static_cast<const char*>(lf) + 1;
            return;
        }
        in_next += run.length;
        if (next_input_char() == LF)
            return;
    }
}

void ConsoleUnit::end_input_record()
{
    in_taken_base += input_column();
    if (character_device_input) {
        // A typed line is one read: what is left of it is dropped, and the
        // next statement reads a new line.
        if (in_data_length == 0)
            refill(END_OF_FILE, in_data_length);
        forget_pending_input();
    } else if (in_next < in_end && *in_next == LF) {
        // A statement that took its fields to the end stands at the LF.
        ++in_next;
    } else {
        read_rest_of_record();
    }
    close_input_record();
}

void ConsoleUnit::keep_input_record()
{
    // Position, column and the record stay for the next statement.
    close_answered_line();
}

void ConsoleUnit::drop_input_record()
{
    in_taken_base += input_column();
    if (character_device_input) {
        // Nothing is read: a typed line came in one read, and a terminal
        // must not wait for a line that the statement never asked for.
        forget_pending_input();
    } else if (input_record_started || input_column() > 0) {
        read_rest_of_record();
    }
    close_input_record();
}

void ConsoleUnit::reset_input_unit()
{
    in_taken_base += input_column();
    forget_pending_input();
    close_input_record();
}
