// A file unit's bytes as they stand, for unformatted records and stream
// access: the same buffer and position as its text records, without
// records of lines.
#include <cstring>

#include "file_unit.h"
#include "platform.h"

// Settles the old position first, since bytes pending in the buffer belong to the offset being
// left. The unit's own offset changes only after the seek has landed exactly there, so a failed
// move raises with go_to not yet called.
void FileUnit::move_to(long long offset, StatementKind kind)
{
    settle_position(kind);
    platform::Offset moved = platform::seek(handle, offset, platform::SeekFrom::START);
    if (moved.offset != offset)
        raise_error(CANNOT_POSITION, kind);
    go_to(offset);
}

void FileUnit::begin_bytes_output(StatementKind kind)
{
    if (mode == FileMode::WRITING)
        return;
    settle_position(kind);
    // Sequential output makes the file end where writing starts, so a regular file loses what lay
    // beyond. Direct and stream access overwrite in place and keep the bytes that follow.
    if (access == FileAccess::SEQUENTIAL && regular) {
        int error = platform::truncate_handle(handle, buffer_offset);
        if (error != 0)
            raise_error(truncate_error_number(error, CANNOT_POSITION), kind);
    }
    mode = FileMode::WRITING;
    whole_records_end = buffer_offset;
    binary_record_end = buffer_offset;
}

void FileUnit::put_bytes(const void* bytes, long long length, StatementKind kind)
{
    if (put_bytes_at_once(bytes, length))
        return;
    const char* from = static_cast<const char*>(bytes);
    while (length > 0) {
        // A full buffer must be written before the copy: with no room left, n would be 0 and the
        // loop would never advance.
        if (position == capacity) {
            Int32 failure = write_buffer();
            if (failure != 0)
                raise_error(failure, kind);
        }
        long long room = capacity - position;
        long long n = length < room ? length : room;
        std::memcpy(buffer + position, from, static_cast<size_t>(n));
        position += static_cast<Int32>(n);
        from += n;
        length -= n;
    }
}

// Returns how many bytes from offset on are in the buffer, which may be fewer than length: at the
// end of the file, or when whole is false and the record exceeds the capacity. With a capacity of
// 4096, a record of 10000 then yields at most 4096.
long long FileUnit::load_record_at(long long offset, Int32 length, bool whole, StatementKind kind)
{
    if (mode == FileMode::READING && offset >= buffer_offset && offset + length <= buffer_offset + data_end) {
        position = static_cast<Int32>(offset - buffer_offset);
        stand_at_position();
        return length;
    }
    // What was read ahead is dropped without moving the handle: the read
    // below names its own offset. Pending output goes first.
    if (mode != FileMode::READING)
        settle_position(kind);
    if (whole && length > capacity) {
        char* grown = static_cast<char*>(platform::grow_block(buffer, length));
        if (grown == nullptr)
            raise_error(STORE_REFUSED, kind);
        buffer = grown;
        capacity = length;
    }
    Int32 wanted = length < capacity ? length : capacity;
    platform::Transfer got = platform::read_at(handle, buffer, wanted, offset);
    if (got.bytes < 0)
        raise_error(READ_FAILED, kind);
    mode = FileMode::READING;
    // read_at left the handle where it was, so get_bytes must seek to the end of the buffered data
    // before it reads on.
    handle_elsewhere = true;
    buffer_offset = offset;
    position = 0;
    data_end = static_cast<Int32>(got.bytes);
    stand_at_position();
    return got.bytes;
}

// Takes back output from start on. With buffer_offset 8192 and position 100, a start of 8200 only
// sets position to 8, while a start of 5000 empties the buffer and cuts a regular sequential file
// to 5000 bytes. Failures here are not raised.
void FileUnit::discard_from(long long start)
{
    if (mode != FileMode::WRITING)
        return;
    if (start >= buffer_offset) {
        if (start <= buffer_offset + position)
            position = static_cast<Int32>(start - buffer_offset);
        return;
    }
    position = 0;
    if (access != FileAccess::SEQUENTIAL || !regular)
        return;
    // Truncating does not move the handle, so it is also brought back to start; otherwise the next
    // write would leave a gap.
    if (platform::truncate_handle(handle, start) == 0
        && platform::seek(handle, start, platform::SeekFrom::START).offset == start)
        go_to(start);
}

void FileUnit::begin_bytes_input(StatementKind kind)
{
    begin_reading(kind);
    stand_at_position();
}

// Returns fewer bytes than asked only when a read meets the end of the data; a failed read raises.
long long FileUnit::get_bytes(void* to, long long length, StatementKind kind)
{
    if (get_bytes_at_once(to, length))
        return length;
    char* into = static_cast<char*>(to);
    long long got = 0;
    while (got < length) {
        if (position == data_end) {
            if (handle_elsewhere) {
                long long next = buffer_offset + data_end;
                if (platform::seek(handle, next, platform::SeekFrom::START).offset != next)
                    raise_error(CANNOT_POSITION, kind);
                handle_elsewhere = false;
            }
            // The buffer's offset moves past the used bytes before reading, so the position stays
            // right even if the read fails or finds nothing.
            buffer_offset += data_end;
            position = 0;
            data_end = 0;
            platform::Transfer read = platform::read_once(handle, buffer, capacity);
            if (read.bytes < 0) {
                stand_at_position();
                raise_error(READ_FAILED, kind);
            }
            if (read.bytes == 0)
                break;
            data_end = static_cast<Int32>(read.bytes);
        }
        long long available = data_end - position;
        long long n = length - got < available ? length - got : available;
        std::memcpy(into + got, buffer + position, static_cast<size_t>(n));
        position += static_cast<Int32>(n);
        got += n;
    }
    stand_at_position();
    return got;
}

void FileUnit::skip_bytes(long long length, StatementKind kind)
{
    if (length <= bytes_buffered()) {
        position += static_cast<Int32>(length);
        stand_at_position();
        return;
    }
    // What cannot be seeked is skipped by reading it into scratch, ending quietly if the data runs
    // out.
    if (!regular) {
        char scratch[4096];
        while (length > 0) {
            long long n = length < static_cast<long long>(sizeof scratch) ? length : sizeof scratch;
            if (get_bytes(scratch, n, kind) < n)
                return;
            length -= n;
        }
        return;
    }
    // The target counts from the current position, not from the end of the read-ahead: at 4000
    // with 96 bytes buffered, skipping 1000 leads to 5000.
    long long target = file_position() + length;
    platform::Offset moved = platform::seek(handle, target, platform::SeekFrom::START);
    if (moved.offset != target)
        raise_error(CANNOT_POSITION, kind);
    handle_elsewhere = false;
    buffer_offset = target;
    position = 0;
    data_end = 0;
    stand_at_position();
}

// Gives -1 when the size is unknown, and leaves out output still in the buffer, which
// answer_position adds itself.
long long FileUnit::file_size() const
{
    if (!regular)
        return -1;
    platform::FileStatus status = platform::status_of_handle(handle);
    return status.error == 0 ? status.size : -1;
}
