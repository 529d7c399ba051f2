// A file unit's buffer and its position in the file: writing the pending
// bytes, giving back what was read ahead, moving to an offset.
#include "file_unit.h"

#include <mutex>
#include <new>

#include "platform.h"

Int32 file_write_error_number(int error)
{
    if (platform::classify_file_error(error) == platform::FileFault::TOO_LARGE)
        return FILE_TOO_LARGE;
    return write_fault_number(error);
}

Int32 truncate_error_number(int error, Int32 otherwise)
{
    switch (platform::classify_file_error(error)) {
    case platform::FileFault::DENIED:
        return ACCESS_DENIED;
    case platform::FileFault::TOO_LARGE:
        return FILE_TOO_LARGE;
    default:
        return otherwise;
    }
}

struct FileUnitSlot {
    UnitLock lock;
    FileUnit unit;
    FileUnitSlot* next_free = nullptr;
};

namespace {

std::mutex retired_lock;
FileUnitSlot* retired = nullptr;

}  // namespace

FileUnit* new_file_unit()
{
    FileUnitSlot* slot = nullptr;
    {
        std::lock_guard<std::mutex> guard(retired_lock);
        slot = retired;
        if (slot != nullptr)
            retired = slot->next_free;
    }
    if (slot == nullptr) {
        void* block = platform::grow_block(nullptr, sizeof(FileUnitSlot));
        if (block == nullptr)
            return nullptr;
        slot = new (block) FileUnitSlot();
    }
    // Made anew under its lock: a thread that still points to the object
    // looks at it only under the lock.
    slot->lock.take();
    slot->unit.~FileUnit();
    new (&slot->unit) FileUnit();
    slot->unit.slot = slot;
    slot->unit.use_lock(&slot->lock);
    slot->unit.hold();
    slot->lock.give_back();
    return &slot->unit;
}

void retire_file_unit(FileUnit* unit)
{
    platform::release_block(unit->buffer);
    platform::release_block(unit->path);
    unit->buffer = nullptr;
    unit->path = nullptr;
    unit->connected = false;
    std::lock_guard<std::mutex> guard(retired_lock);
    unit->slot->next_free = retired;
    retired = unit->slot;
}

void release_retired_file_units()
{
    std::lock_guard<std::mutex> guard(retired_lock);
    while (retired != nullptr) {
        FileUnitSlot* slot = retired;
        retired = slot->next_free;
        slot->~FileUnitSlot();
        platform::release_block(slot);
    }
}

void FileUnit::destroy()
{
    retire_file_unit(this);
}

Int32 FileUnit::write_buffer()
{
    process_end::stop_writes_if_reporting();
    const char* bytes = buffer;
    Int32 left = position;
    Int32 failure = 0;
    while (left > 0) {
        platform::Transfer done = platform::write_once(handle, bytes, left);
        if (done.bytes <= 0) {
            failure = done.bytes == 0 ? WRITE_NO_SPACE : file_write_error_number(done.error);
            break;
        }
        if (!unformatted) {
            const void* lf = memrchr(bytes, LF, static_cast<size_t>(done.bytes));
            if (lf != nullptr)
                whole_records_end = buffer_offset + (static_cast<const char*>(lf) - bytes) + 1;
        }
        bytes += done.bytes;
        left -= static_cast<Int32>(done.bytes);
        buffer_offset += done.bytes;
        if (unformatted && binary_record_end <= buffer_offset)
            whole_records_end = binary_record_end;
    }
    position = 0;
    if (failure != 0)
        end_on_a_record_boundary();
    if (record_start > buffer_offset)
        record_start = buffer_offset;
    return failure;
}

// The bytes that did not go out are lost with their records (those still
// in the buffer since it was last written). Of the ones that went out, a
// record cut short is taken off the end of a regular file; a pipe keeps
// what it was given, so there the next record begins on a new line.
void FileUnit::end_on_a_record_boundary()
{
    // Records by number and bytes at a position are not cut: the bytes
    // after them are other records' or the file's own.
    if (buffer_offset == whole_records_end || access != FileAccess::SEQUENTIAL)
        return;
    bool cut = regular && platform::truncate_handle(handle, whole_records_end) == 0
               && platform::seek(handle, whole_records_end, platform::SeekFrom::START).offset == whole_records_end;
    if (cut)
        buffer_offset = whole_records_end;
    line_open = !cut;
    line_open_before_record = !cut;
    record_continued = false;
    record_start = buffer_offset;
    dropped_record = -1;
}

Int32 FileUnit::write_pending()
{
    if (mode != FileMode::WRITING || position == 0)
        return 0;
    // The record being built stays behind, at the front of the buffer.
    Int32 written = position;
    Int32 tail = body_index + static_cast<Int32>(out_length - out_first_held) - written;
    Int32 failure = write_buffer();
    if (tail > 0)
        std::memmove(buffer, buffer + written, static_cast<size_t>(tail));
    body_index -= written;
    out_bytes = buffer + body_index;
    return failure;
}

// A handle that cannot seek (a pipe) simply loses what was read ahead.
void FileUnit::settle_position(StatementKind kind)
{
    sync_position();
    if (mode == FileMode::WRITING) {
        Int32 failure = write_buffer();
        if (failure != 0)
            raise_error(failure, kind);
    }
    if (mode == FileMode::READING) {
        long long target = file_position();
        if (handle_elsewhere || target != buffer_offset + data_end) {
            handle_elsewhere = false;
            platform::Offset moved = platform::seek(handle, target, platform::SeekFrom::START);
            if (moved.offset < 0 && platform::classify_file_error(moved.error) != platform::FileFault::NOT_SEEKABLE)
                raise_error(CANNOT_POSITION, kind);
        }
        buffer_offset = target;
    }
    mode = FileMode::IDLE;
    position = 0;
    data_end = 0;
    plain_end = 0;
    set_input_run(nullptr, nullptr, 0);
}

Int32 FileUnit::cut_dropped_record()
{
    long long at = dropped_record;
    dropped_record = -1;
    platform::Offset moved = platform::seek(handle, at, platform::SeekFrom::START);
    if (moved.offset < 0)
        return 0;  // a pipe keeps what it was given
    buffer_offset = at;
    record_start = at;
    if (!regular)
        return 0;
    int error = platform::truncate_handle(handle, at);
    return error != 0 ? truncate_error_number(error, CANNOT_POSITION) : 0;
}

void FileUnit::go_to(long long offset)
{
    mode = FileMode::IDLE;
    handle_elsewhere = false;
    buffer_offset = offset;
    whole_records_end = offset;
    position = 0;
    data_end = 0;
    plain_end = 0;
    record_start = offset;
    clear_record_state();
}

// One past the last LF before the one that may end at offset.
long long FileUnit::record_start_before(long long offset)
{
    long long searched = offset - 1;
    while (searched > 0) {
        long chunk = searched < capacity ? static_cast<long>(searched) : capacity;
        long long from = searched - chunk;
        platform::Transfer got = platform::read_at(handle, buffer, chunk, from);
        if (got.bytes <= 0)
            raise_error(CANNOT_BACKSPACE, KIND_BACKSPACE);
        const void* lf = memrchr(buffer, LF, static_cast<size_t>(got.bytes));
        if (lf != nullptr)
            return from + (static_cast<const char*>(lf) - buffer) + 1;
        searched = from;
    }
    return 0;
}

void FileUnit::sync_after_peeked_byte()
{
    bool taken = in_next != &peeked_byte;
    byte_peeked = false;
    long long column = input_column() + (taken ? 0 : 1);
    publish_run(column);
    if (!taken)
        unread_input_char();
}
