// The console units: how standard input is cut into records and how
// output records are written under first-character carriage control.
#pragma once

#include "platform.h"
#include "process_end.h"
#include "record_unit.h"

// One typed console line with its line end; also the size of one read.
constexpr int RECORD_BUFFER_SIZE = 132;

constexpr const char* CONSOLE_UNIT_NAME = "CON";

class ConsoleUnit final : public RecordUnit {
public:
    // Constant-initialized, so that the start-up before every constructor
    // of the program finds the units made, and never destroyed: the
    // shutdown that runs at exit still writes through them.
    constexpr ConsoleUnit() = default;
    // A unit on the given stream. output_side: the unit that serves output
    // when this one serves input, itself for the shared unit.
    void connect(int stream, ConsoleUnit* output_side, bool input_is_character_device);
    void release_storage();

    const char* report_name() const override { return CONSOLE_UNIT_NAME; }
    void start_output_statement(bool holds) override;
    void start_input_statement(bool holds) override;

    void end_output_record() override;
    // The same, for a statement that knows its unit is the console: the
    // commonest record, under carriage control and begun by the statement,
    // goes out by a write made in the caller's frame. Each frame between
    // the statement and the system call costs again when it returns, far
    // more than its instructions.
    [[gnu::always_inline]] inline void end_output_record_here();
    void continue_output_record() override;
    void abandon_output_record() override;
    void end_open_record() override;

    void unread_input_char() override;
    InputRun read_on_behind_run() override;
    void end_input_record() override;
    void keep_input_record() override;
    void drop_input_record() override;
    void reset_input_unit() override;
    void reset_after_report() override;

    // Shutdown: the CR LF still owed to standard output.
    void write_pending_line_end();
    // Plain records: LF line ends written with each record, and the first
    // character data, as a Unix program's output is.
    void make_plain() { plain = true; }
    bool used() const { return statement_seen; }
// Shutdown: the stores a long record grew are given back.
void release_console_storage();

private:
    void make_output_room(long long through) override;
    int next_input_char_slowly(Int32 end_of_file_error) override;
    void refill_input_run() override;
    const char* kept_record_start() const override;
    void set_input_mark() override { in_mark = input_index(); }
    const char* input_mark() const override { return in_storage + in_mark; }
    void clear_input_mark() override { in_mark = -1; }

    [[gnu::always_inline]] inline void start_record(long long first_column);
    [[gnu::always_inline]] inline void write_piece();
    [[gnu::always_inline]] inline const char* prefix_first_piece(long length, long& bytes);
    [[gnu::noinline]] void write_plain_piece(long length, bool record_ends);
    [[gnu::noinline]] void end_plain_record();
    [[gnu::always_inline]] inline void close_output_record();
    // The rest of a record's write that did not take all its bytes at once.
    [[gnu::noinline]] void finish_record_write(const char* bytes, long length, long moved);
    [[gnu::always_inline]] inline void write_checked(const char* bytes, long length, StatementKind kind);
    [[noreturn]] void raise_write_fault(int error, StatementKind kind);
    void write_line_end(StatementKind kind);
    long input_index() const { return static_cast<long>(in_next - in_storage); }
    void set_run_at(long index);
    bool record_runs_on() const;
    void refill(Int32 end_of_file_error, long keep_from);
    void forget_pending_input();
    void close_answered_line();
    void close_input_record();
    void read_rest_of_record();

    int handle = -1;
    ConsoleUnit* output_side = this;
    bool shared = true;
    bool character_device_input = false;

    // Output. The record's held columns behind room for the longest
    // carriage-control prefix, which then goes in front of them in place.
    // One byte more behind them for the LF of a plain record.
    char out_inline[MAX_PREFIX_LENGTH + RECORD_BUFFER_SIZE + 1] = {};
    char* out_heap = nullptr;  // a held record longer than the inline room
    long long out_heap_room = 0;
    bool line_open = false;
    // The current record continues one left open by a non-advancing
    // statement, or a piece of it has gone out: no carriage control now.
    bool record_continued = false;
    long long ended_record_length = 0;
    long long open_record_length = 0;
    // What a returned condition on output needs to put the unit back.
    bool line_open_before_record = false;
    bool record_piece_out = false;
    // A failed write raised on this stream, and the report of it written:
    // it is not repeated for the line end still owed at exit.
    bool write_fault_raised = false;
    bool write_fault_reported = false;
    // With two units, a non-advancing prompt's line is ended by the
    // answer's Enter: the input statement that answers it takes the record
    // off the output unit, and when the input record ends the line needs no
    // CR LF of its own.
    bool prompt_answered_by_input = false;

    // Input: the bytes read, from in_storage[0] to in_data_length. The
    // inline room holds a read behind the run of one before it, for
    // read_on_behind_run.
    static constexpr long IN_INLINE_ROOM = 2 * RECORD_BUFFER_SIZE;
    char in_inline[IN_INLINE_ROOM] = {};
    char* in_storage = in_inline;
    long in_capacity = IN_INLINE_ROOM;
    long in_data_length = 0;
    long in_read_start = 0;  // where the last read put its bytes
    long in_last_read = 0;   // how many it brought
    // Where column 1 of the current record is in the storage; -1 once a
    // read has replaced it.
    long in_record_start = 0;
    long in_mark = -1;  // where a field taken whole began, kept while set
    bool input_record_started = false;
    bool holds_input = false;
    bool plain = false;
    bool statement_seen = false;
};

void ConsoleUnit::start_record(long long first_column)
{
    out_bytes = out_inline + MAX_PREFIX_LENGTH;
    out_room = RECORD_BUFFER_SIZE;
    out_first_held = first_column;
    out_position = first_column;
    out_length = first_column;
    out_floor = first_column;
    // Only a record that continues one close to the largest is cut short.
    if (first_column > largest_record() - RECORD_BUFFER_SIZE)
        cap_output_room();
}

// The record has gone out: the next one starts at its column 1.
void ConsoleUnit::close_output_record()
{
    record_continued = false;
    ended_record_length = out_length;
    start_record(0);
    line_open_before_record = line_open;
    record_piece_out = false;
}

// The first piece of a record, behind its carriage-control prefix: where
// its bytes start, and their count in bytes. Bytes of this line are then
// out, so it is owed its CR LF even if the record never completes.
const char* ConsoleUnit::prefix_first_piece(long length, long& bytes)
{
    char control = length > 0 ? out_bytes[0] : ' ';
    CarriagePrefix prefix = carriage_prefix(control, line_open);
    char* start = out_bytes + 1 - prefix.length;
    put_prefix(start, prefix);
    record_continued = true;
    line_open = true;
    bytes = prefix.length + (length > 0 ? length - 1 : 0);
    return start;
}

void ConsoleUnit::end_output_record_here()
{
    // A record that continues an open one or has a piece out (which
    // continues it too), a plain one, and an empty one take the long way.
    if (plain || record_continued || out_length == 0)
        return end_output_record();
    // The record whole in one piece, as write_piece writes a first piece.
    long length = static_cast<long>(out_length);
    out_first_held = out_length;
    long bytes = 0;
    const char* start = prefix_first_piece(length, bytes);
    process_end::stop_writes_if_reporting();
    if (bytes > 0) {
        long moved = platform::write_plainly(handle, start, bytes);
        if (moved != bytes)
            finish_record_write(start, bytes, moved);
    }
    close_output_record();
}

// Start-up: one shared unit when both streams are character devices, else
// one unit for each.
void create_console_units(bool input_is_character_device, bool output_is_character_device);
ConsoleUnit& console_output_unit();
// The unit that serves the input designator, the shared one included:
// inline, for a read's begin on the console asks for it every statement.
extern constinit ConsoleUnit console_input;
inline ConsoleUnit& console_input_unit()
{
    return console_input;
}
void write_pending_line_end();
// Before the first statement: both console units write plain records.
// Returns false when a statement has run on them already.
bool use_plain_console_units();
// Shutdown: the stores a long record grew are given back.
void release_console_storage();
