// A numbered unit connected to a file: its buffer and position in the file
// (file_buffer.cpp), its output records (file_output.cpp) and its input
// records (file_input.cpp). The connections themselves are kept in
// file_connections.cpp.
#pragma once

#include <cstring>

#include "decimal_digits.h"
#include "record_unit.h"

// Output is written, and input read, in pieces of this size. Records are
// not bounded by it: a longer record streams through, and a record that
// must be held whole (a format that moves left) grows the buffer.
constexpr Int32 FILE_BUFFER_SIZE = 65536;
// The text of any Int32 and a zero byte.
constexpr int UNIT_NAME_SIZE = 12;

// A unit's number as its reports name it.
struct UnitName {
    explicit UnitName(Int32 number) { text[edit_integer(number, 1, false, text)] = '\0'; }
    char text[UNIT_NAME_SIZE];
};

enum class FileAction { READ, WRITE, READWRITE };
// How the file is reached: records in sequence, fixed-length records by
// number, or bytes at a position.
enum class FileAccess { SEQUENTIAL, DIRECT, STREAM };
enum class FileMode { IDLE, READING, WRITING };

// The numbers of a file unit's faults that the record operations raise.
constexpr Int32 CANNOT_POSITION = 6414;
constexpr Int32 CANNOT_BACKSPACE = 6409;
constexpr Int32 FILE_TOO_LARGE = 6424;
constexpr Int32 ACCESS_DENIED = 6404;
// The faults of open and inquire whose cause is the file itself.
constexpr Int32 ALREADY_CONNECTED = 6301;
constexpr Int32 FILE_NOT_FOUND = 6400;
constexpr Int32 FILE_EXISTS = 6401;
constexpr Int32 BAD_NAME = 6403;
constexpr Int32 CANNOT_OPEN = 6415;
constexpr Int32 IS_DIRECTORY = 6418;

// The handle's own offset is buffer_offset while IDLE or WRITING (the
// pending bytes are buffer[0, position)), and buffer_offset + data_end
// while READING. The unit's position in its file is always
// buffer_offset + position; while READING the position is where the run of
// plain input bytes stands.
class FileUnit final : public RecordUnit {
public:
    FileUnit() = default;
    ~FileUnit() = default;

    const char* report_name() const override { return name; }
    void start_output_statement(bool holds) override;
    void start_input_statement(bool holds) override
    {
        require_connected(KIND_READ);
        holds_input = holds;
        begin_reading(KIND_READ);
        in_taken_base = -input_column();
    }
    // The same for a unit connected and reading where it stands, which has
    // nothing to raise or to read; false, and nothing done, for any other.
    bool start_input_statement_at_once(bool holds)
    {
        if (!connected || mode != FileMode::READING || handle_elsewhere)
            return false;
        holds_input = holds;
        in_taken_base = -input_column();
        return true;
    }

    void end_output_record() override;
    void continue_output_record() override;
    void abandon_output_record() override;
    void end_open_record() override { abandon_output_record(); }

    void unread_input_char() override;
    // Most records end at an LF in the run of plain bytes, with more plain
    // bytes after it and no limit to check: the record state is set for
    // the next record here, inline, as end_record would set it.
    void end_input_record() override
    {
        if (!end_input_record_at_once())
            end_input_record_slowly();
    }
    // The same for a record that ends so; false, and nothing done, for any
    // other.
    bool end_input_record_at_once()
    {
        const char* line_end = in_next;
        if (!connected || mode != FileMode::READING || byte_peeked || record_limit != 0
            || line_end + 1 >= buffer + plain_end || *line_end != LF)
            return false;
        in_taken_base += input_column();
        position = static_cast<Int32>(line_end - buffer) + 1;
        synthetic_line_end = false;
        record_entered = false;
        record_index = position;
        set_input_run(line_end + 1, buffer + plain_end, 0);
        return true;
    }
    void keep_input_record() override {}
    void drop_input_record() override;
    void reset_input_unit() override;
    void reset_after_report() override;

    // ---- Buffer and position (file_buffer.cpp)

    // Writes the pending bytes. Returns 0 or the error number of the
    // failure; bytes that could not be written are dropped either way, so
    // the failure is reported once and the unit stays usable.
    Int32 write_buffer();
    // After a failed write: the torn piece goes where the file can be cut,
    // and otherwise the next record starts a line of its own.
    void end_on_a_record_boundary();
    // The unit becomes IDLE at its position: pending output written, input
    // read ahead given back to the handle.
    void settle_position(StatementKind kind);
    // Written output made complete and written: a record left open by
    // non-advancing output gets its line end. Returns 0 or the failure.
    Int32 finish_output();
    void finish_output_or_raise(StatementKind kind);
    // The unit IDLE at offset, nothing buffered.
    void go_to(long long offset);
    // The start of the record before offset, or of the record offset lies in.
    long long record_start_before(long long offset);
    long long file_position() const { return buffer_offset + position; }
    // Connected, open for the statement's direction, and owing no repair:
    // a statement may take the unit as it stands.
    bool ready_for(StatementKind kind) const
    {
        FileAction refused = kind == KIND_READ ? FileAction::WRITE : FileAction::READ;
        return connected && action != refused && dropped_record < 0 && !skip_rest_of_record;
    }
    // A failed read resumes after its record, a failed write loses its
    // record; both are done at the unit's next use.
    void repair_after_error(StatementKind kind)
    {
        if (dropped_record >= 0 || skip_rest_of_record)
            repair_now(kind);
    }
    // Returns 0 or the number of the failure.
    Int32 cut_dropped_record();
    // For a query of the end of file: reading begun, and whether bytes
    // follow the position.
    bool at_end_of_data(StatementKind kind);
    bool is_writing() const { return mode == FileMode::WRITING; }
    // Before a report ends the process: the records ended so far are
    // written. Returns 0 or the number of the failure.
    Int32 write_pending();
    void begin_reading(StatementKind kind)
    {
        if (mode != FileMode::READING || handle_elsewhere)
            switch_to_reading(kind);
    }

    // ---- Raw bytes (file_bytes.cpp): unformatted records and stream access

    // The unit IDLE at offset, the handle moved there.
    void move_to(long long offset, StatementKind kind);
    // Writing at the position; a sequential file ends there from now on.
    void begin_bytes_output(StatementKind kind);
    void put_bytes(const void* bytes, long long length, StatementKind kind);
    // The same when the buffer has room for all of them; false otherwise.
    bool put_bytes_at_once(const void* bytes, long long length)
    {
        if (length > capacity - position)
            return false;
        std::memcpy(buffer + position, bytes, static_cast<std::size_t>(length));
        position += static_cast<Int32>(length);
        return true;
    }
    // A whole unformatted record ends at the position: a failed write cuts
    // the file back to the last such end that reached it.
    void end_binary_record() { binary_record_end = file_position(); }
    // A record cut short by a condition: its bytes from start are dropped,
    // from the buffer, or from a sequential file they reached.
    void discard_from(long long start);
    void begin_bytes_input(StatementKind kind);
    // A record by number: its length's bytes at offset, read in one call
    // that leaves the handle where it was, or as many as the buffer holds
    // unless whole asks for all of them in it. Returns the bytes got (fewer
    // at the end of the file).
    long long load_record_at(long long offset, Int32 length, bool whole, StatementKind kind);
    // Up to length bytes from the position; fewer only at the end of the
    // file. Reads what it takes, never more than one buffer at a time.
    long long get_bytes(void* to, long long length, StatementKind kind);
    // The same when the buffer holds all of them; false otherwise.
    bool get_bytes_at_once(void* to, long long length)
    {
        if (mode != FileMode::READING || length > data_end - position)
            return false;
        std::memcpy(to, buffer + position, static_cast<std::size_t>(length));
        position += static_cast<Int32>(length);
        // The run of the text path stands where the bytes end (see
        // stand_at_position).
        in_next = buffer + position;
        return true;
    }
    // Passes length bytes (seeking where the file allows).
    void skip_bytes(long long length, StatementKind kind);
    // The bytes the buffer holds ahead of the position, read already.
    long long bytes_buffered() const { return mode == FileMode::READING ? data_end - position : 0; }
    const char* bytes_at_position() const { return buffer + position; }
    // The file's size, or -1 when it has none (a pipe).
    long long file_size() const;

    // The slot that keeps the object and its lock.
    struct FileUnitSlot* slot = nullptr;
    // Where the unit stands in the table of connections.
    Int32 table_index = -1;

    // The connection, set by file_connections.cpp while it holds both the
    // unit and the table of connections: read under either.
    Int32 number = 0;
    char name[UNIT_NAME_SIZE] = {};
    int handle = -1;
    char* path = nullptr;  // null for SCRATCH
    Int32 path_length = 0;
    unsigned long long device = 0;
    unsigned long long inode = 0;
    bool regular = false;
    FileAction action = FileAction::READWRITE;  // what the handle allows
    bool action_given = false;  // as asked, for a second open of the same file
    FileAction requested_action = FileAction::READWRITE;
    bool carriage_control = false;
    Int32 record_limit = 0;  // 0: none
    FileAccess access = FileAccess::SEQUENTIAL;
    bool unformatted = false;
    Int32 record_length = 0;  // of a direct-access unit's records
    bool swap_bytes = false;  // items are written in the other byte order
    long long next_record = 1;  // direct access: after the last record used
    // The record length the open gave: each record's for direct access,
    // the limit otherwise.
    Int32 opened_record_length() const { return access == FileAccess::DIRECT ? record_length : record_limit; }
    char* buffer = nullptr;
    Int32 capacity = FILE_BUFFER_SIZE;
    // Closed while a statement held it: the statement meets 6300, and the
    // object goes when the statement lets it go.
    bool connected = true;
    Int32 unreported_failure = 0;  // of a buffer written before a report, for the close to raise
    long long dropped_record = -1;  // an error left a record part-written from here
    // Where the last line end written to the file ends: a failed write
    // cuts the file back to it, so that the file only holds whole records.
    long long whole_records_end = 0;
    // Where the last unformatted record written ends, in the file or in
    // the buffer.
    long long binary_record_end = 0;

private:
    // ---- Output records (file_output.cpp)
    void make_output_room(long long through) override;
    void begin_writing();
    void start_record(long long first_column);
    void set_output_room();
    void commit_prefix();
    Int32 append_bytes(const char* bytes, Int32 length);
    void append_or_raise(const char* bytes, Int32 length);
    void drop_record();
    void require_connected(StatementKind kind) const
    {
        if (!connected)
            raise_error(UNIT_NOT_CONNECTED, kind);
    }

    // ---- Input records (file_input.cpp)
    void switch_to_reading(StatementKind kind);
    [[gnu::noinline]] void end_input_record_slowly();
    void repair_now(StatementKind kind);
    int next_input_char_slowly(Int32 end_of_file_error) override;
    void refill_input_run() override;
    void leave_input_run() override;
    const char* kept_record_start() const override;
    void input_moved_back() override;
    void set_input_mark() override;
    const char* input_mark() const override { return buffer + mark_index; }
    void clear_input_mark() override { mark_index = -1; }
    // The run the scanners walked ended where the unit's position now is;
    // a byte peeked alone is given back if it was not taken.
    void sync_position()
    {
        if (byte_peeked)
            return sync_after_peeked_byte();
        if (mode == FileMode::READING)
            position = static_cast<Int32>(in_next - buffer);
    }
    void sync_after_peeked_byte();
    void publish_run(long long column)
    {
        if (mode != FileMode::READING)
            return set_input_run(nullptr, nullptr, column);
        Int32 end = plain_end > position ? plain_end : position;
        set_input_run(buffer + position, buffer + end, column);
    }
    void find_plain_end(long long column);
    bool refill(Int32 keep, StatementKind kind);
    bool refill_keeping_record(StatementKind kind);
    int next_char_slow(bool length_checked, Int32 end_of_file_error);
    int end_of_data(Int32 end_of_file_error);
    void check_input_length(long long length, bool length_checked) const;
    void end_record(bool length_checked);
    void pass_rest_of_record(bool length_checked);
    void find_plain_end_after_line_end();
    void clear_record_state()
    {
        synthetic_line_end = false;
        record_entered = false;
        record_index = position;
        publish_run(0);
    }

    void destroy() override;
    // The run of the text path stands where the bytes end, so that
    // settling the unit keeps the position.
    void stand_at_position() { set_input_run(buffer + position, buffer + position, 0); }

    FileMode mode = FileMode::IDLE;
    // The buffer was read at an offset of its own: the handle stands
    // elsewhere, and settling moves it.
    bool handle_elsewhere = false;
    long long buffer_offset = 0;
    Int32 position = 0;
    Int32 data_end = 0;
    // Input: the bytes from position up to this index can be handed out
    // without a look: no CR among them, which might stand before an LF,
    // and no length to check. 0 while the unit is not reading.
    Int32 plain_end = 0;
    // Input: where column 1 of the current record is in the buffer; -1
    // once a refill has dropped it.
    Int32 record_index = 0;
    bool holds_input = false;
    Int32 mark_index = -1;  // where a field taken whole began, kept while set
    // A byte peeked alone by a scanner (a CR, or one that needed a read).
    char peeked_byte = 0;
    bool byte_peeked = false;

    // Output: where the statement's part of the current record begins in
    // the file, its prefix included.
    long long record_start = 0;
    // Output: where column out_first_held + 1 is in the buffer. The line
    // end owed, or the carriage-control prefix, is written in front of it
    // when the record ends or a piece of it goes out.
    Int32 body_index = 0;
    bool prefix_written = false;
    long long ended_record_length = 0;
    // Output: the last line still owes its line end, written in front of
    // the next record or when output ends. Under carriage control that is
    // after every record; otherwise only after a record left open.
    bool line_open = false;
    bool line_open_before_record = false;
    // Output: the current record was left open by a non-advancing
    // statement; what follows continues it with no carriage control.
    bool record_continued = false;
    // Input: a byte of the current record was read and stepped back over
    // at its first column, so the record has begun though no column is
    // taken: a dropped record still passes its LF.
    bool record_entered = false;
    bool synthetic_line_end = false;  // the LF just given closes a last line that had none
    bool skip_rest_of_record = false;  // an error left a record part-read
};

// The error number of a failed write of a file unit's bytes: as on the
// console, but a file past its size limit is too large.
Int32 file_write_error_number(int error);
Int32 truncate_error_number(int error, Int32 otherwise);

// A unit's object is never given back while the process runs: a thread
// that waits for its lock, or kept a pointer to it from an earlier
// statement, finds it there, disconnected or connected anew, and checks
// which under the lock. A disconnected unit's storage is released and the
// object kept for a later connection.
//
// A fresh unit held by the caller, or null when memory cannot be had.
FileUnit* new_file_unit();
// The unit's storage released and the object kept; called while held.
void retire_file_unit(FileUnit* unit);
// For a harness between runs, with every unit closed and no other thread
// in the library: the kept objects are given back.
void release_retired_file_units();
