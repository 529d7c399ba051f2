// What the statements and the editors ask of any unit: records to write
// and records to read, at a position. Each kind of unit (the console, a
// file) is one implementation and owns its state.
//
// A record is a buffer with a position. Columns count its characters from
// 1; on a unit with carriage control, column 1 is the control character.
// Text written at the position replaces what is there; positions only
// passed keep what they hold, blanks where nothing was written. The
// record's length is the farthest column a text reached.
//
// The common work of both directions is done here without an indirect
// call: a text that fits the room held for the record, and a byte of the
// run of plain input bytes ahead. Each kind is asked only when those run
// out.
#pragma once

#include <cstddef>
#include <cstring>

#include "errors.h"
#include "process_end.h"

constexpr int CR = 0x0D;
constexpr int LF = 0x0A;
constexpr int CTRL_Z = 0x1A;

// A count of characters as the Int32 the calls report: 0 to 2^31 - 1,
// records and positions beyond that shown as the largest.
inline Int32 saturated_count(long long count)
{
    constexpr long long LARGEST = 2147483647;
    return static_cast<Int32>(count < 0 ? 0 : count < LARGEST ? count : LARGEST);
}

// The bytes that first-character carriage control writes in front of a
// record, for its first character and whether the line before it is owed
// its end.
struct CarriagePrefix {
    const char* bytes;
    int length;
};
// Inline: every record asks for it.
inline CarriagePrefix carriage_prefix(char control, bool line_open)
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
// The longest of them: CR LF FF CR blank CR.
constexpr int MAX_PREFIX_LENGTH = 6;
// Puts a prefix at to: a few bytes, in two moves that may overlap, which
// cost less than a call of memcpy.
inline void put_prefix(char* to, CarriagePrefix prefix)
{
    int length = prefix.length;
    if (length >= 4) {
        std::memcpy(to, prefix.bytes, 4);
        std::memcpy(to + length - 4, prefix.bytes + length - 4, 4);
    } else if (length > 0) {
        to[0] = prefix.bytes[0];
        to[length / 2] = prefix.bytes[length / 2];
        to[length - 1] = prefix.bytes[length - 1];
    }
}

// The error number of a failed write of record bytes, by the system's
// cause; console and file units report alike.
Int32 write_fault_number(int error);

// No formatted record is longer than the counts the calls report: a
// record that would be is 6408 on every unit, reading or writing. A test
// may lower the bound, to reach it without gigabytes.
extern long long largest_record_length;
inline long long largest_record()
{
    return largest_record_length;
}
void set_largest_record_for_tests(long long length);

struct InputRun {
    const char* bytes;
    int length;
};

class RecordUnit {
public:
    // The name in reports: "CON", or the unit number.
    virtual const char* report_name() const = 0;

    // Statement set-up. holds_record: the statement's format moves left
    // (T or TL), so no part of a record may go out before the record ends,
    // and an input record is kept from its column 1 as it is read.
    virtual void start_output_statement(bool holds_record) = 0;
    virtual void start_input_statement(bool holds_record) = 0;

    // A statement holds its unit from its set-up to its end, and a file
    // call for its work: another thread's statement on the unit is waited
    // for. A file call may close the unit of its own thread's statement in
    // progress; the statement keeps the object until it lets it go, and
    // meets 6300 on it.
    void hold()
    {
        if (lock != nullptr)
            lock->take();
        ++holds;
    }
    // The same when no other thread holds it; false otherwise.
    bool try_hold()
    {
        if (lock != nullptr && !lock->try_take())
            return false;
        ++holds;
        return true;
    }
    // The same only when its lock is free, not even held by this thread.
    bool try_hold_free()
    {
        if (lock == nullptr || !lock->try_take_free())
            return false;
        ++holds;
        return true;
    }
    void release()
    {
        UnitLock* held = lock;
        if (--holds == 0 && gone_when_released)
            destroy();
        if (held != nullptr)
            held->give_back();
    }
    // Whether letting go of the unit now would free it: the last hold of
    // a unit closed while held.
    bool goes_when_released() const { return gone_when_released && holds == 1; }
    // release() for a unit that does not go.
    void release_staying()
    {
        --holds;
        if (lock != nullptr)
            lock->give_back();
    }
    // The unit is disconnected: it goes now, or when its statement ends.
    void destroy_when_released()
    {
        gone_when_released = true;
        if (holds == 0)
            destroy();
    }
    // For the owner of the process end: the unit taken within its
    // deadline, and kept; false when another thread still holds it.
    bool hold_for_end() { return lock == nullptr || lock->take_for_end(); }
    void use_lock(UnitLock* shared_lock) { lock = shared_lock; }

    // ---- Output records

    // Moves skip columns right, keeping what they hold, then writes blanks
    // blanks and length bytes of text (blanks again when text is null).
    void put_text(Int32 skip, Int32 blanks, const char* text, int length)
    {
        long long start = out_position + (skip > 0 ? skip : 0);
        long long first = start;
        start += blanks > 0 ? blanks : 0;
        long long end = start + (length > 0 ? length : 0);
        if (first < out_length || end - out_first_held > out_room || text == nullptr)
            return put_text_slowly(first, start, text, end);
        // Most texts are appended at the record's end, into the room held.
        char* bytes = out_bytes - out_first_held;
        if (first > out_length || start > first)
            std::memset(bytes + out_length, ' ', static_cast<std::size_t>(start - out_length));
        if (end > start)
            std::memcpy(bytes + start, text, static_cast<std::size_t>(end - start));
        out_position = end;
        out_length = end;
    }
    // Tn and TLn: the column, counted from 1, where the next text goes.
    // A column before the first the statement may move to lands on that.
    void move_to_column(long long column);
    // Columns before the position, and the record's length so far.
    long long output_position() const { return out_position; }
    bool at_record_end() const { return out_position == out_length; }
    // Where length more bytes go when they can be appended at the
    // position, at the record's end, into the room held; null when they
    // must be put as text. appended() counts them in once written.
    char* room_at_end(long long length)
    {
        if (out_position != out_length || out_length + length - out_first_held > out_room)
            return nullptr;
        return out_bytes - out_first_held + out_length;
    }
    // The same when the room past the record's end is the unit's own, and
    // may hold bytes never counted: not where it is the program's memory,
    // which a statement that fails must leave as it wrote it.
    char* spare_room_at_end(long long length)
    {
        return out_room_is_own ? room_at_end(length) : nullptr;
    }
    void appended(long long length)
    {
        out_length += length;
        out_position = out_length;
    }
    Int32 output_record_length() const { return saturated_count(out_length); }
    virtual void end_output_record() = 0;
    // Before the last record of a statement ends: whether it stays open
    // for the next statement, so that a kind that ends its records as it
    // writes them knows to leave this one open.
    void set_last_record_open(bool open) { last_record_open = open; }
    // After the last record of a non-advancing statement: it stays open,
    // and the next output statement continues it.
    virtual void continue_output_record() = 0;
    // A returned condition on output: the record being built is not
    // written; the unit's next record starts with its own carriage control.
    virtual void abandon_output_record() = 0;
    // An output statement refused before it reached the unit: a record an
    // earlier non-advancing statement left open is over, and the next
    // record starts afresh.
    virtual void end_open_record() {}
    // The length of the records list-directed output lays its values out
    // in; 0 for the length of a console line.
    virtual Int32 list_record_length() const { return 0; }

    // ---- Input records

    // The next byte of the record as 0..255; end of file raises
    // end_of_file_error (a value that runs on into the next record names
    // its own).
    int next_input_char(Int32 end_of_file_error = END_OF_FILE)
    {
        if (in_next < in_end)
            return static_cast<unsigned char>(*in_next++);
        return next_input_char_slowly(end_of_file_error);
    }
    // Steps back over the byte just taken.
    virtual void unread_input_char() = 0;
    // CR or LF on the console; a CR before LF never reaches a field from a
    // file, so there only LF ends a record.
    bool is_record_end(int c) const { return c == LF || (c == CR && cr_ends_record); }
    // The plain bytes ahead, for a scanner that walks a run at once.
    // peek_input_run reads on first when none is left, as next_input_char
    // would; buffered_input only looks. Taking count of them with
    // consume_input is the same as that many calls of next_input_char.
    InputRun peek_input_run()
    {
        if (in_next >= in_end)
            refill_input_run();
        return buffered_input();
    }
    InputRun buffered_input() const { return InputRun{in_next, static_cast<int>(in_end - in_next)}; }
    void consume_input(int count)
    {
        if (count > 0)
            in_next += count;
        else if (count == 0)
            leave_input_run();
    }
    // A field of one character or more stopped before a record end that
    // is the run's next byte: steps over it and back, as a scanner does,
    // which tells non-advancing input that the field was cut short. On a
    // kind whose record ends are plain bytes of the run, that mark is all
    // the two steps leave past column 1, and it is made without them.
    void step_over_record_end_in_run()
    {
        if (record_ends_plain_in_run) {
            record_end_seen = true;
            return;
        }
        next_input_char();
        unread_input_char();
    }
    // A field wants more bytes than the run holds, and none of them ends
    // it: the kind reads on as taking the run's bytes would have it read,
    // but keeps those bytes just ahead of the new ones, so that the field
    // is whole in the one run returned, at the same position and column.
    // A kind that cannot reads nothing and returns an empty run.
    virtual InputRun read_on_behind_run() { return InputRun{nullptr, 0}; }
    // Up to w bytes of the record into field, stopping before its end;
    // returns the count taken.
    int take_field(int w, char* field);
    // The same, but field is written only once the whole field has been
    // taken: a condition met on the way (end of file on a refill, a record
    // past its limit) leaves it as it was.
    int take_whole_field(int w, char* field);
    // Passes n positions, never past the record's end; returns the count
    // passed. skip_input takes no characters (for the size target);
    // drop_field_input takes them, for a field's bytes not kept.
    int skip_input(int n);
    int drop_field_input(int n);
    // Moves the position back to an earlier column of the record (from 1);
    // the characters are read again.
    void move_input_to_column(long long column);
    // The characters from the position to the record's end, for Q: read on
    // to the end, so the record must be kept from its column 1, and then
    // back, taking none of them.
    Int32 characters_left();
    virtual void end_input_record() = 0;
    // After a non-advancing input statement: the record and the position
    // stay for the next input statement.
    virtual void keep_input_record() = 0;
    // A returned condition on input: the rest of the record is dropped,
    // reading on past its end from a file or a pipe.
    virtual void drop_input_record() = 0;
    // The buffer is emptied and end of file cleared, so that a further read
    // reads anew (after end of file or a failed read).
    virtual void reset_input_unit() = 0;
    // Characters taken from the current record.
    long long input_column() const { return in_column_base + (in_next - in_window_start); }
    Int32 input_record_position() const { return saturated_count(input_column()); }
    // Characters fields took since the statement began: bytes of
    // next_input_char and take_field less those stepped back over, and
    // characters read again after a move back.
    Int32 characters_taken() const { return saturated_count(in_taken_base + input_column()); }

    // A field that stepped back over the record's end was cut short by it:
    // the end-of-record condition of non-advancing input.
    void watch_for_record_end() { record_end_seen = false; }
    bool record_end_met() const { return record_end_seen; }

    // A report of a raised error ends the process: the unwritten part of an
    // output record is dropped, a shared buffer emptied.
    virtual void reset_after_report() = 0;

protected:
    constexpr RecordUnit() = default;
    ~RecordUnit() = default;
    RecordUnit(const RecordUnit&) = delete;
    RecordUnit& operator=(const RecordUnit&) = delete;

    // The rare output work: a text that does not fit the room held, or
    // that lands before the record's end. Columns first .. start are
    // blanks, start .. end text.
    void put_text_slowly(long long first, long long start, const char* text, long long end);
    // The room never reaches past the largest record, so that a text past
    // it asks make_output_room, which refuses it.
    void cap_output_room()
    {
        long long left = largest_record() - out_first_held;
        if (out_room > left)
            out_room = left > 0 ? left : 0;
    }
    static void check_record_bound(long long columns, StatementKind kind)
    {
        if (columns > largest_record())
            raise_error(RECORD_TOO_LONG, kind);
    }
    // Room for the record up to column through: the bytes held so far go
    // out as a piece, or the room grows while the record is held. On
    // return out_first_held <= out_length.
    virtual void make_output_room(long long through) = 0;

    // The run of plain bytes is used up: the kind reads on, decides a CR,
    // or meets the end of the data.
    virtual int next_input_char_slowly(Int32 end_of_file_error) = 0;
    virtual void refill_input_run() = 0;
    // A scanner took none of the run it peeked.
    virtual void leave_input_run() {}
    // The column where the input run starts, as input_column counts it,
    // from the run's first byte: called when a kind sets a new run.
    void set_input_run(const char* start, const char* end, long long column)
    {
        in_window_start = start;
        in_next = start;
        in_end = end;
        in_column_base = column;
    }
    // Where column 1 of the current record is, when it is kept; null when
    // the record is not kept from its start.
    virtual const char* kept_record_start() const = 0;
    // The position has moved back into the kept record: what a kind
    // decided about the bytes ahead of the old position no longer holds.
    virtual void input_moved_back() {}
    // Frees a unit that was closed while held.
    virtual void destroy() {}
    // While a mark is set, the bytes from the position where it was set
    // stay in the unit's buffer, however many reads follow: input_mark is
    // where they begin.
    virtual void set_input_mark() = 0;
    virtual const char* input_mark() const = 0;
    virtual void clear_input_mark() = 0;

    UnitLock* lock = nullptr;
    int holds = 0;
    bool gone_when_released = false;

    // Output: the columns held in memory. Column c (from 1) is held at
    // out_bytes[c - 1 - out_first_held] while out_first_held < c <=
    // out_first_held + out_room.
    char* out_bytes = nullptr;
    long long out_first_held = 0;
    long long out_room = 0;
    long long out_position = 0;  // columns before the position
    long long out_length = 0;    // the record's length so far
    long long out_floor = 0;     // columns a move left never goes back into
    bool out_room_is_own = true;  // see spare_room_at_end
    bool holds_record = false;
    bool last_record_open = false;

    // Input: the run of plain bytes ahead and the columns before it.
    const char* in_next = nullptr;
    const char* in_end = nullptr;
    const char* in_window_start = nullptr;
    long long in_column_base = 0;
    long long in_taken_base = 0;
    bool record_end_seen = false;
    bool cr_ends_record = false;
    // Stepping back over a record end in the run moves the position only
    // and marks the end met: no state of the kind's own goes with it.
    bool record_ends_plain_in_run = false;
};

// A unit held for a piece of work, let go when the work ends however it
// ends; or none.
template <typename Unit>
class Held {
public:
    explicit Held(Unit* unit) : unit_(unit) {}
    Held(Held&& other) noexcept : unit_(other.unit_) { other.unit_ = nullptr; }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    Held& operator=(Held&&) = delete;
    ~Held()
    {
        if (unit_ != nullptr)
            unit_->release();
    }
    Unit* get() const { return unit_; }
    Unit& operator*() const { return *unit_; }
    Unit* operator->() const { return unit_; }
    // The hold passes to the caller.
    Unit& keep()
    {
        Unit* unit = unit_;
        unit_ = nullptr;
        return *unit;
    }

private:
    Unit* unit_;
};

// Puts n bytes of an output record into a buffer: the next n of text, which
// then moves past them, or n blanks when text is null.
inline void put_text_or_blanks(char* to, const char*& text, std::size_t n)
{
    if (text != nullptr) {
        std::memcpy(to, text, n);
        text += n;
    } else {
        std::memset(to, ' ', n);
    }
}
