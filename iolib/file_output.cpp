// A file unit's output records. The record is built in the buffer, behind
// the room for what goes in front of it (the line end the last line owes,
// or the carriage-control prefix its first character chooses), and that
// is written when the record ends or a piece of it must go out.
#include "file_unit.h"

#include "platform.h"
#include "storage.h"

// Returns 0 or the number of the failure to write.
Int32 FileUnit::append_bytes(const char* bytes, Int32 length)
{
    if (position > capacity - length) {
        Int32 failure = write_buffer();
        if (failure != 0)
            return failure;
    }
    std::memcpy(buffer + position, bytes, static_cast<size_t>(length));
    position += length;
    return 0;
}

void FileUnit::append_or_raise(const char* bytes, Int32 length)
{
    Int32 failure = append_bytes(bytes, length);
    if (failure != 0)
        raise_error(failure, KIND_WRITE);
}

// Writing a record makes it the last one of the file: what follows the
// position where writing starts is removed.
void FileUnit::begin_writing()
{
    settle_position(KIND_WRITE);
    if (regular) {
        int error = platform::truncate_handle(handle, buffer_offset);
        if (error != 0)
            raise_error(truncate_error_number(error, CANNOT_POSITION), KIND_WRITE);
    }
    mode = FileMode::WRITING;
    record_start = buffer_offset;
    clear_record_state();
}

// The record (or the statement's part of a continued one) starts at the
// pending end of the buffer, behind the room its prefix may need.
void FileUnit::start_record(long long first_column)
{
    Int32 reserve = 0;
    if (!record_continued)
        reserve = carriage_control ? MAX_PREFIX_LENGTH - 1 : (line_open ? 1 : 0);
    if (position > capacity - reserve - 1) {
        Int32 failure = write_buffer();
        if (failure != 0)
            raise_error(failure, KIND_WRITE);
    }
    record_start = file_position();
    line_open_before_record = line_open;
    body_index = position + reserve;
    prefix_written = record_continued;
    out_bytes = buffer + body_index;
    out_first_held = first_column;
    out_position = first_column;
    out_length = first_column;
    out_floor = first_column;
    set_output_room();
}

// The room held for the record reaches no further than its limit, so that
// a text past the limit always asks make_output_room.
void FileUnit::set_output_room()
{
    out_room = capacity - body_index;
    if (record_limit > 0 && record_limit - out_first_held < out_room)
        out_room = record_limit > out_first_held ? record_limit - out_first_held : 0;
    cap_output_room();
}

void FileUnit::start_output_statement(bool holds)
{
    require_connected(KIND_WRITE);
    if (mode != FileMode::WRITING)
        begin_writing();
    holds_record = holds;
    start_record(record_continued ? ended_record_length : 0);
}

// What goes in front of the record is written, and the record's bytes
// become pending output: position then stands behind them.
void FileUnit::commit_prefix()
{
    Int32 held = static_cast<Int32>(out_length - out_first_held);
    if (prefix_written) {
        position = body_index + held;
        return;
    }
    prefix_written = true;
    if (!carriage_control) {
        if (body_index > position)
            buffer[position] = '\n';  // the line end owed
        line_open = false;
        position = body_index + held;
        return;
    }
    // Column 1 chooses the prefix and is not written.
    char control = held > 0 ? out_bytes[0] : ' ';
    CarriagePrefix prefix = carriage_prefix(control, line_open);
    Int32 body = held > 0 ? held - 1 : 0;
    Int32 to = position + prefix.length;
    std::memmove(buffer + to, buffer + body_index + 1, static_cast<size_t>(body));
    put_prefix(buffer + position, prefix);
    line_open = true;
    position = to + body;
}

// A record that may still move left is held whole, in a buffer that grows;
// any other goes out as it fills the buffer.
void FileUnit::make_output_room(long long through)
{
    check_record_bound(through, KIND_WRITE);
    if (record_limit > 0 && through > record_limit)
        raise_error(RECORD_TOO_LONG, KIND_WRITE);
    if (!holds_record) {
        commit_prefix();
        Int32 failure = write_buffer();
        if (failure != 0)
            raise_error(failure, KIND_WRITE);
        body_index = 0;
        out_bytes = buffer;
        out_first_held = out_length;
        set_output_room();
        return;
    }
    buffer = grown_record_store(buffer, capacity, body_index + (through - out_first_held) + 1, KIND_WRITE);
    out_bytes = buffer + body_index;
    set_output_room();
}

void FileUnit::end_output_record()
{
    require_connected(KIND_WRITE);
    if (mode != FileMode::WRITING) {
        begin_writing();
        start_record(0);
    }
    if (carriage_control && out_length == 0 && !record_continued)
        put_text(0, 1, nullptr, 0);
    commit_prefix();
    if (!carriage_control) {
        append_or_raise("\n", 1);
        line_open = false;
    }
    ended_record_length = out_length;
    record_continued = false;
    start_record(0);
}

void FileUnit::continue_output_record()
{
    if (!connected || mode != FileMode::WRITING)
        return;
    if (!carriage_control) {
        // The LF that ended the record is taken back; it is still in the
        // buffer, since a full buffer is written before a byte is added,
        // never after.
        --position;
        line_open = true;
    }
    record_continued = true;
    start_record(ended_record_length);
}

// The record being written when an error came, with its prefix, goes:
// from the buffer at once, from the file (when part of it was written
// already) at the unit's next use.
void FileUnit::drop_record()
{
    if (record_start >= buffer_offset) {
        position = static_cast<Int32>(record_start - buffer_offset);
    } else {
        position = 0;
        dropped_record = record_start;
    }
    // What an earlier statement left open stays written and is owed its
    // line end: the next record starts a line of its own.
    line_open = record_continued || line_open_before_record;
    record_continued = false;
    start_record(0);
}

void FileUnit::abandon_output_record()
{
    if (connected && mode == FileMode::WRITING && (out_length > 0 || record_continued))
        drop_record();
}

void FileUnit::reset_after_report()
{
    if (!connected)
        return;
    if (mode == FileMode::WRITING && (out_length > 0 || record_continued))
        drop_record();
    sync_position();
    if (mode == FileMode::READING && (input_column() > 0 || record_entered))
        skip_rest_of_record = true;
}

// A record left open by non-advancing output gets its LF, a
// carriage-control line its CR LF.
Int32 FileUnit::finish_output()
{
    if (mode != FileMode::WRITING)
        return 0;
    Int32 failure = 0;
    if (line_open)
        failure = carriage_control ? append_bytes("\r\n", 2) : append_bytes("\n", 1);
    line_open = false;
    record_continued = false;
    out_length = out_position = out_first_held = out_floor = 0;
    return failure != 0 ? failure : write_buffer();
}

void FileUnit::finish_output_or_raise(StatementKind kind)
{
    Int32 failure = finish_output();
    if (failure != 0)
        raise_error(failure, kind);
}
