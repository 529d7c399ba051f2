#include "memory_unit.h"

#include <cstring>

#include "platform.h"
#include "storage.h"

namespace {

// Each thread has its own.
constinit thread_local MemoryUnit unit;


}  // namespace

MemoryUnit& memory_unit()
{
    return unit;
}

void MemoryUnit::bind_store_output(RecordStore* records, char* bytes, Int32 length)
{
    bind_output(bytes, length, 1);
    store_of_records = records;
}

void MemoryUnit::bind_store_input(RecordStore* records, Int32 length)
{
    bind_input(nullptr, length, 0);
    store_of_records = records;
}

void MemoryUnit::bind_output(char* bytes, Int32 length, Int32 count)
{
    store_of_records = nullptr;
    lines = false;
    area = bytes;
    record_length = length;
    record_count = count;
}

void MemoryUnit::bind_output_lines()
{
    store_of_records = nullptr;
    lines = true;
    area = nullptr;
    record_length = 0;
    record_count = 0;
}

void MemoryUnit::bind_input(const char* bytes, Int32 length, Int32 count)
{
    store_of_records = nullptr;
    lines = false;
    input = bytes;
    record_length = length;
    record_count = count;
}

void MemoryUnit::bind_input_lines(const char* text, Int32 length)
{
    store_of_records = nullptr;
    lines = true;
    input = text;
    input_length = length;
}

void MemoryUnit::release_storage()
{
    platform::release_block(store);
    store = nullptr;
    store_capacity = 0;
    store_length = 0;
}

// ---------------------------------------------------------------------------
// Output

void MemoryUnit::start_output_statement(bool)
{
    holds_record = true;
    record_index = 0;
    last_length = 0;
    store_length = 0;
    start_output_record();
}

void MemoryUnit::start_output_record()
{
    out_first_held = 0;
    out_position = 0;
    out_length = 0;
    out_floor = 0;
    // An area is the program's; the store of lines is the unit's.
    out_room_is_own = lines;
    if (lines) {
        past_last_record = false;
        out_bytes = store;
        out_room = store_capacity > store_length ? store_capacity - store_length - 1 : 0;
        if (store != nullptr)
            out_bytes = store + store_length;
        return;
    }
    past_last_record = record_index >= record_count;
    out_bytes = past_last_record ? area : area + static_cast<long long>(record_index) * record_length;
    out_room = past_last_record ? 0 : record_length;
}

// A text past the room is past the record's length, or the record lies
// past the last one; a line only grows its store.
void MemoryUnit::make_output_room(long long through)
{
    // A file's record by number is as long as the unit's records.
    if (store_of_records != nullptr)
        raise_error(RECORD_TOO_LONG, KIND_WRITE);
    if (!lines)
        raise_error(past_last_record ? MEMORY_PAST_LAST_RECORD : MEMORY_RECORD_TOO_LONG, KIND_WRITE);
    store = grown_record_store(store, store_capacity, static_cast<long long>(store_length) + through + 1, KIND_WRITE);
    out_bytes = store + store_length;
    out_room = store_capacity - store_length - 1;
}

void MemoryUnit::end_output_record()
{
    if (past_last_record)
        raise_error(MEMORY_PAST_LAST_RECORD, KIND_WRITE);
    Int32 length = static_cast<Int32>(out_length);
    if (lines) {
        if (store == nullptr)
            make_output_room(0);
        store[store_length + length] = '\n';
        store_length += length + 1;
    } else if (length < record_length) {
        std::memset(out_bytes + length, ' ', static_cast<size_t>(record_length - length));
    }
    last_length = length;
    ++record_index;
    if (store_of_records != nullptr) {
        // The one record of the area goes to the store, and the area
        // serves the next.
        store_of_records->store_next(area, record_length);
        record_index = 0;
    }
    start_output_record();
}

// ---------------------------------------------------------------------------
// Input

void MemoryUnit::start_input_statement(bool)
{
    next_record = 0;
    start_input_record();
    in_taken_base = 0;
    record_end_seen = false;
}

// The record at next_record becomes current: in an area the next one, in
// a text the line that starts there (its LF, and a CR before it, not part
// of it; a last line without LF still a record).
void MemoryUnit::start_input_record()
{
    no_record = false;
    if (lines) {
        if (next_record >= input_length) {
            no_record = true;
        } else {
            const char* start = input + next_record;
            const char* text_end = input + input_length;
            const void* lf = std::memchr(start, LF, static_cast<size_t>(text_end - start));
            const char* end = lf != nullptr ? static_cast<const char*>(lf) : text_end;
            next_record = static_cast<Int32>(end - input) + (lf != nullptr ? 1 : 0);
            if (lf != nullptr && end > start && end[-1] == CR)
                --end;
            record_start = start;
            record_end = end;
        }
    } else if (store_of_records != nullptr) {
        Int32 length = 0;
        record_start = store_of_records->load_next(length);
        record_end = record_start + length;
        no_record = length == 0;
    } else if (next_record >= record_count) {
        no_record = true;
    } else {
        record_start = input + static_cast<long long>(next_record) * record_length;
        record_end = record_start + record_length;
        ++next_record;
    }
    if (no_record)
        record_start = record_end = nullptr;
    set_input_run(record_start, record_end, 0);
}

// Past the record's last column: its line end, over and over, as a file's
// last line without LF gives.
void MemoryUnit::step_into_record_end()
{
    long long column = input_column();
    set_input_run(&line_end, &line_end + 1, column);
}

// The run ahead once the last one is used up: the rest of the record
// where a move back left the run empty, else the record's line end.
void MemoryUnit::set_next_run(Int32 end_of_file_error)
{
    if (no_record)
        raise_error(end_of_file_error, KIND_READ);
    if (in_next >= record_start && in_next < record_end)
        set_input_run(in_next, record_end, input_column());
    else
        step_into_record_end();
}

int MemoryUnit::next_input_char_slowly(Int32 end_of_file_error)
{
    set_next_run(end_of_file_error);
    return static_cast<unsigned char>(*in_next++);
}

void MemoryUnit::refill_input_run()
{
    set_next_run(END_OF_FILE);
}

void MemoryUnit::unread_input_char()
{
    if (no_record)
        return;
    long long column = input_column() - 1;
    if (column < 0)
        return;
    if (in_next == &line_end + 1) {
        set_input_run(&line_end, &line_end + 1, column);
        record_end_seen = true;
        return;
    }
    if (in_next <= record_start)
        return;
    set_input_run(in_next - 1, record_end, column);
    if (is_record_end(static_cast<unsigned char>(*in_next)))
        record_end_seen = true;
}

void MemoryUnit::end_input_record()
{
    if (no_record)
        raise_error(END_OF_FILE, KIND_READ);
    in_taken_base += input_column();
    start_input_record();
}
