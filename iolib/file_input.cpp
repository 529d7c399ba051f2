// A file unit's input records: LF ends a record, a CR just before it is
// dropped, and a last line without LF still ends as a record. The plain
// bytes ahead (no CR among them, no length to check) are handed to the
// scanners as a run; everything else takes the byte path here.
#include "file_unit.h"

#include "platform.h"

namespace {

constexpr long long LARGEST_BUFFER = 2147483647LL;

}  // namespace

void FileUnit::switch_to_reading(StatementKind kind)
{
    finish_output_or_raise(kind);
    settle_position(kind);
    mode = FileMode::READING;
    clear_record_state();
}

// column: the record's columns before position. Under a record length
// limit the plain bytes stop at the limit, so that the byte path checks
// the first character beyond it. They may run on past the record's LF, as
// they do without a limit: every reader stops at an LF and leaves it to
// the record's end, and the bytes of the next record within the window
// lie within its own limit too, since it starts later.
void FileUnit::find_plain_end(long long column)
{
    plain_end = 0;
    if (position >= data_end)
        return;
    Int32 end = data_end;
    if (record_limit > 0) {
        long long allowed = record_limit - column;
        if (allowed <= 0)
            return;
        if (allowed < end - position)
            end = position + static_cast<Int32>(allowed);
    }
    const char* start = buffer + position;
    const void* cr = std::memchr(start, CR, static_cast<size_t>(end - position));
    plain_end = cr != nullptr ? static_cast<Int32>(static_cast<const char*>(cr) - buffer) : end;
}

const char* FileUnit::kept_record_start() const
{
    return mode == FileMode::READING && record_index >= 0 ? buffer + record_index : nullptr;
}

// The plain bytes were found from the old position on, past the CR of a
// CR LF that ended the record: from the new one they end at its first CR
// again, so that the byte path drops that CR a second time. A byte peeked
// or a line end supplied at the old position is behind.
void FileUnit::input_moved_back()
{
    byte_peeked = false;
    synthetic_line_end = false;
    position = static_cast<Int32>(in_next - buffer);
    find_plain_end(input_column());
}

void FileUnit::set_input_mark()
{
    require_connected(KIND_READ);
    begin_reading(KIND_READ);
    sync_position();
    mark_index = position;
}

// Reads the next piece of the file behind the last keep bytes of the
// buffer, which move to its front, with the current record from its
// column 1 while the statement holds it. Called at the end of the data
// (position == data_end); returns false at the end of the file.
bool FileUnit::refill(Int32 keep, StatementKind kind)
{
    long long column = input_column();
    check_record_bound(column, kind);
    Int32 from = data_end - keep;
    if (holds_input && record_index >= 0 && record_index < from)
        from = record_index;
    if (mark_index >= 0 && mark_index < from)
        from = mark_index;
    Int32 kept = data_end - from;
    if (kept > capacity / 2) {
        long long grown_capacity = static_cast<long long>(capacity) * 2;
        if (grown_capacity > LARGEST_BUFFER)
            grown_capacity = LARGEST_BUFFER;
        if (kept >= grown_capacity)
            raise_error(RECORD_TOO_LONG, kind);
        char* grown = static_cast<char*>(platform::grow_block(buffer, static_cast<long>(grown_capacity)));
        if (grown == nullptr)
            raise_error(STORE_REFUSED, kind);
        buffer = grown;
        capacity = static_cast<Int32>(grown_capacity);
    }
    if (kept > 0)
        std::memmove(buffer, buffer + from, static_cast<size_t>(kept));
    record_index = record_index >= from ? record_index - from : -1;
    if (mark_index >= 0)
        mark_index -= from;
    buffer_offset += from;
    position = position - from;
    data_end = kept;
    plain_end = 0;
    publish_run(column);
    platform::Transfer done = platform::read_once(handle, buffer + kept, capacity - kept);
    if (done.bytes < 0)
        raise_error(READ_FAILED, kind);
    data_end += static_cast<Int32>(done.bytes);
    find_plain_end(column);
    publish_run(column);
    return done.bytes > 0;
}

void FileUnit::check_input_length(long long length, bool length_checked) const
{
    if (record_limit > 0 && length > record_limit && length_checked)
        raise_error(RECORD_TOO_LONG, KIND_READ);
}

// Past the data: a last line without LF still ends as a record; past the
// last record is end of file, met again by every further read.
int FileUnit::end_of_data(Int32 end_of_file_error)
{
    long long column = input_column();
    if (column == 0)
        raise_error(end_of_file_error, KIND_READ);
    synthetic_line_end = true;
    publish_run(column + 1);
    return LF;
}

// Everything but a plain byte: the switch to reading, refills, the CR
// dropped before an LF, the length check, the end of the data.
int FileUnit::next_char_slow(bool length_checked, Int32 end_of_file_error)
{
    require_connected(KIND_READ);
    if (mode != FileMode::READING)
        begin_reading(KIND_READ);
    sync_position();
    synthetic_line_end = false;
    if (position == data_end && !refill(0, KIND_READ))
        return end_of_data(end_of_file_error);
    long long column = input_column() + 1;
    int c = static_cast<unsigned char>(buffer[position++]);
    if (c == CR) {
        publish_run(column - 1);
        if (position == data_end) {
            publish_run(column - 1);
            refill(1, KIND_READ);
        }
        if (position < data_end && buffer[position] == LF) {
            ++position;
            c = LF;
        }
    }
    // Past a CR, or the limit's end. Under a limit the plain bytes are
    // found again from this byte's column: a refill in the middle of a CR
    // counted the columns as if the CR were dropped.
    if (position >= plain_end || record_limit > 0)
        find_plain_end(column);
    publish_run(column);
    if (c != LF)
        check_input_length(column, length_checked);
    return c;
}

int FileUnit::next_input_char_slowly(Int32 end_of_file_error)
{
    return next_char_slow(true, end_of_file_error);
}

// A scanner's run is the plain bytes in place; where the next byte needs
// the byte path (a CR, a refill, the end of the data), it is one byte,
// taken when peeked and given back if the scanner leaves it.
void FileUnit::refill_input_run()
{
    sync_position();
    if (mode == FileMode::READING && position < plain_end) {
        publish_run(input_column());
        return;
    }
    int c = next_char_slow(true, END_OF_FILE);
    long long column = input_column();
    peeked_byte = static_cast<char>(c);
    byte_peeked = true;
    set_input_run(&peeked_byte, &peeked_byte + 1, column - 1);
}

void FileUnit::leave_input_run()
{
    if (byte_peeked)
        sync_position();
}

void FileUnit::unread_input_char()
{
    if (!connected)
        return;
    sync_position();
    long long column = input_column();
    if (synthetic_line_end) {
        synthetic_line_end = false;
        --column;
        record_end_seen = true;
    } else if (mode == FileMode::READING && position > 0) {
        --position;
        --column;
        if (buffer[position] == LF)
            record_end_seen = true;
        if (buffer[position] == CR)
            plain_end = position;  // the byte path decides it again
    }
    if (column == 0)
        record_entered = true;
    publish_run(column);
}

// The plain bytes after a record's LF: under a limit the next record
// has a window of its own.
void FileUnit::find_plain_end_after_line_end()
{
    if (position >= plain_end || record_limit > 0)
        find_plain_end(0);
}

// Passes the rest of the record and its LF, a buffer at a time.
void FileUnit::pass_rest_of_record(bool length_checked)
{
    sync_position();
    for (;;) {
        Int32 left = data_end - position;
        if (mode == FileMode::READING && left > 0) {
            long long column = input_column();
            const char* start = buffer + position;
            // Fields that stopped at the limit stand at the LF too.
            const void* lf =
                *start == LF ? start : std::memchr(start, LF, static_cast<size_t>(left));
            if (lf != nullptr) {
                Int32 before = static_cast<Int32>(static_cast<const char*>(lf) - start);
                check_input_length(column + before - (before > 0 && start[before - 1] == CR ? 1 : 0),
                                   length_checked);
                position += before + 1;
                find_plain_end_after_line_end();
                return;
            }
            // A CR at the end of the buffer may stand before an LF; the
            // byte path decides.
            Int32 taken = start[left - 1] == CR ? left - 1 : left;
            if (taken > 0) {
                check_input_length(column + taken, length_checked);
                position += taken;
                publish_run(column + taken);
                continue;
            }
        }
        if (next_char_slow(length_checked, END_OF_FILE) == LF)
            return;
        sync_position();
    }
}

// A statement that took its fields to the end stands at the LF, in the
// run of plain bytes or just after it (at a limit), so that the columns
// before it lie within any limit: no length to check and no search.
void FileUnit::end_record(bool length_checked)
{
    if (mode == FileMode::READING && !byte_peeked && in_next < buffer + data_end && *in_next == LF) {
        position = static_cast<Int32>(in_next - buffer) + 1;
        find_plain_end_after_line_end();
    } else {
        pass_rest_of_record(length_checked);
    }
    clear_record_state();
}

// The columns taken are the same before the run is synchronised and
// after: end_record synchronises it.
void FileUnit::end_input_record_slowly()
{
    require_connected(KIND_READ);
    in_taken_base += input_column();
    end_record(true);
}

void FileUnit::drop_input_record()
{
    if (!connected)
        return;
    sync_position();
    if (mode == FileMode::READING && (input_column() > 0 || record_entered))
        skip_rest_of_record = true;
}

void FileUnit::reset_input_unit()
{
    drop_input_record();
}

bool FileUnit::at_end_of_data(StatementKind kind)
{
    begin_reading(kind);
    sync_position();
    bool end = position == data_end && !refill(0, kind);
    publish_run(input_column());
    return end;
}

// A failed read resumes after its record, a failed write loses its
// record; both are done at the unit's next use.
void FileUnit::repair_now(StatementKind kind)
{
    if (dropped_record >= 0) {
        Int32 failure = cut_dropped_record();
        if (failure != 0)
            raise_error(failure, kind);
    }
    if (skip_rest_of_record) {
        skip_rest_of_record = false;
        end_record(false);
    }
}
