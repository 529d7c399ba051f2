#include "file_units.h"

#include <cstring>

#include "decimal_digits.h"
#include "errors.h"
#include "platform.h"
#include "storage.h"
#include "units.h"

namespace {

// Output is written, and input read, in pieces of this size. Records are
// not bounded by it: a longer record streams through.
constexpr Int32 FILE_BUFFER_SIZE = 65536;
// The longest name the system takes, its zero byte included.
constexpr Int32 PATH_SIZE = 4096;
// The text of any Int32 and a zero byte.
constexpr int UNIT_NAME_SIZE = 12;
// Where SCRATCH files are made; the system reads no environment variables.
constexpr const char* SCRATCH_DIRECTORY = "/tmp";
// Names tried for a SCRATCH file when the system cannot make one without
// a name; each is created exclusively, so a name taken by another process
// only moves on to the next.
constexpr int SCRATCH_NAME_TRIES = 1000;

enum class Action { READ, WRITE, READWRITE };
enum class Mode { IDLE, READING, WRITING };
enum class OpenStatus { OLD, NEW, REPLACE, SCRATCH, UNKNOWN };

// The handle's own offset is buffer_offset while IDLE or WRITING (the
// pending bytes are buffer[0, position)), and buffer_offset + data_end
// while READING. The unit's position in its file is always
// buffer_offset + position.
struct FileUnit {
    Int32 number;
    char name[UNIT_NAME_SIZE];
    int handle;
    char* path;  // null for SCRATCH
    Int32 path_length;
    unsigned long long device;
    unsigned long long inode;
    bool regular;
    Action action;  // what the handle allows
    bool action_given;  // as asked, for a second open of the same file
    Action requested_action;
    bool carriage_control;
    Int32 record_limit;  // 0: none
    char* buffer;
    Mode mode;
    long long buffer_offset;
    Int32 position;
    Int32 data_end;
    // Input: the bytes from position up to this index can be handed out
    // without a look: no CR among them, which might stand before an LF,
    // and no length to check. 0 while the unit is not reading.
    Int32 plain_end;
    long long record_start;  // output: where the statement's part of the current record begins
    long long record_length;  // output: characters of the current record
    long long ended_record_length;  // output: of the record last ended, should it be left open
    long long input_column;  // input: characters taken from the current record
    // Output: the last line still owes its line end, written in front of
    // the next record or when output ends. Under carriage control that is
    // after every record; otherwise only after a record left open.
    bool line_open;
    bool line_open_before_record;
    // Output: the current record was left open by a non-advancing
    // statement; what follows continues it with no carriage control.
    bool record_continued;
    // Input: a byte of the current record was read and stepped back over
    // at its first column, so the record has begun though no column is
    // taken: a dropped record still passes its LF.
    bool record_entered;
    // Input: what fields took in this statement is input_column plus this.
    // It takes away the column the statement started at and the positions
    // skipped, and adds what fields took from records already ended.
    long long field_character_base;
    bool synthetic_line_end;  // the LF just given closes a last line that had none
    bool skip_rest_of_record;  // an error left a record part-read
    long long dropped_record;  // an error left a record part-written from here; -1 none
    Int32 unreported_failure;  // of a buffer written before a report, for the close to raise
};

FileUnit* units = nullptr;
long unit_capacity = 0;
Int32 unit_count = 0;
// The file unit that reports name and the record operations work on;
// null when the unit named is not connected.
FileUnit* selected = nullptr;
// A field stepped back over the record's end since watching began.
bool record_end_seen = false;
// The name in reports of the call or statement in progress.
char reported_name[UNIT_NAME_SIZE];
long scratch_names_used = 0;

Int32 find_unit(Int32 number)
{
    for (Int32 i = 0; i < unit_count; ++i) {
        if (units[i].number == number)
            return i;
    }
    return -1;
}

// A file call asks for its errors back for its own duration, and leaves
// a statement in progress as it found it: its unit selected and its own
// returnable conditions (none between statements).
struct FileCall {
    explicit FileCall(Int32 options)
        : console_unit(deselect_console_unit()), file_unit_number(selected != nullptr ? selected->number : 0),
          file_unit_selected(selected != nullptr), statement_conditions(returnable_conditions())
    {
        std::memcpy(statement_unit_name, reported_name, sizeof statement_unit_name);
        set_returnable_conditions((options & RETURN_ON_FILE_ERROR) != 0 ? CATCH_ERROR : 0);
    }
    ~FileCall()
    {
        set_returnable_conditions(statement_conditions);
        std::memcpy(reported_name, statement_unit_name, sizeof reported_name);
        Int32 index = file_unit_selected ? find_unit(file_unit_number) : -1;
        selected = index >= 0 ? &units[index] : nullptr;
        reselect_console_unit(console_unit);
    }
    FileCall(const FileCall&) = delete;
    FileCall& operator=(const FileCall&) = delete;

    Unit* console_unit;
    Int32 file_unit_number;
    bool file_unit_selected;
    int statement_conditions;
    char statement_unit_name[UNIT_NAME_SIZE];
};

// Reports of what follows name this unit; its connection, if any, becomes
// current and no console unit is.
void name_unit(Int32 number)
{
    deselect_console_unit();
    reported_name[edit_integer(number, 1, false, reported_name)] = '\0';
    Int32 index = find_unit(number);
    selected = index >= 0 ? &units[index] : nullptr;
}

// A statement on the unit of the statement before it finds it at once.
void name_statement_unit(Int32 number)
{
    if (selected == nullptr || selected->number != number)
        return name_unit(number);
    deselect_console_unit();
    std::memcpy(reported_name, selected->name, sizeof reported_name);
}

OpenStatus open_status(TextArgument value)
{
    if (value.text == nullptr || specifier_is(value, "UNKNOWN"))
        return OpenStatus::UNKNOWN;
    if (specifier_is(value, "OLD"))
        return OpenStatus::OLD;
    if (specifier_is(value, "NEW"))
        return OpenStatus::NEW;
    if (specifier_is(value, "REPLACE"))
        return OpenStatus::REPLACE;
    if (specifier_is(value, "SCRATCH"))
        return OpenStatus::SCRATCH;
    raise_error(6304, KIND_OPEN);
}

Action open_action(TextArgument value)
{
    if (value.text == nullptr || specifier_is(value, "READWRITE"))
        return Action::READWRITE;
    if (specifier_is(value, "READ"))
        return Action::READ;
    if (specifier_is(value, "WRITE"))
        return Action::WRITE;
    raise_error(6310, KIND_OPEN);
}

// True for APPEND; ASIS and REWIND both start a new connection at the
// start of the file.
bool open_at_end(TextArgument value)
{
    if (value.text == nullptr || specifier_is(value, "REWIND") || specifier_is(value, "ASIS"))
        return false;
    if (specifier_is(value, "APPEND"))
        return true;
    raise_error(6313, KIND_OPEN);
}

// Copies the name without its trailing blanks, with a zero byte after it.
Int32 checked_name(TextArgument file, char* path, StatementKind kind)
{
    Int32 length = trimmed_length(file);
    if (length == 0)
        raise_error(6787, kind);
    if (length >= PATH_SIZE || std::memchr(file.text, '\0', static_cast<size_t>(length)) != nullptr)
        raise_error(6403, kind);
    std::memcpy(path, file.text, static_cast<size_t>(length));
    path[length] = '\0';
    return length;
}

const char* action_text(Action action)
{
    switch (action) {
    case Action::READ:
        return "READ";
    case Action::WRITE:
        return "WRITE";
    case Action::READWRITE:
        break;
    }
    return "READWRITE";
}

Int32 open_error_number(int error)
{
    switch (platform::classify_file_error(error)) {
    case platform::FileFault::NOT_FOUND:
        return 6400;
    case platform::FileFault::EXISTS:
        return 6401;
    case platform::FileFault::TOO_MANY_OPEN:
        return 6776;
    case platform::FileFault::BAD_NAME:
        return 6403;
    case platform::FileFault::DENIED:
        return 6404;
    case platform::FileFault::DIRECTORY:
        return 6418;
    case platform::FileFault::NO_SPACE:
        return 6422;
    case platform::FileFault::TOO_LARGE:
        return 6424;
    default:
        return 6415;
    }
}

// A failed write of a file unit's bytes: as on the console, but a file
// past its size limit is too large rather than out of space.
Int32 write_error_number(int error)
{
    if (platform::classify_file_error(error) == platform::FileFault::TOO_LARGE)
        return 6424;
    return write_fault_number(error);
}

Int32 truncate_error_number(int error, Int32 otherwise)
{
    switch (platform::classify_file_error(error)) {
    case platform::FileFault::DENIED:
        return 6404;
    case platform::FileFault::TOO_LARGE:
        return 6424;
    default:
        return otherwise;
    }
}

long long file_position(const FileUnit& unit)
{
    return unit.buffer_offset + unit.position;
}

// Writes the pending bytes. Returns 0 or the error number of the failure;
// bytes that could not be written are dropped either way, so the failure
// is reported once and the unit stays usable.
Int32 write_buffer(FileUnit& unit)
{
    const char* bytes = unit.buffer;
    Int32 left = unit.position;
    Int32 failure = 0;
    while (left > 0) {
        platform::Transfer done = platform::write_once(unit.handle, bytes, left);
        if (done.bytes <= 0) {
            failure = done.bytes == 0 ? 6422 : write_error_number(done.error);
            break;
        }
        bytes += done.bytes;
        left -= static_cast<Int32>(done.bytes);
        unit.buffer_offset += done.bytes;
    }
    unit.position = 0;
    if (unit.record_start > unit.buffer_offset)
        unit.record_start = unit.buffer_offset;
    return failure;
}

void write_buffer_or_raise(FileUnit& unit, StatementKind kind)
{
    Int32 failure = write_buffer(unit);
    if (failure != 0)
        raise_error(failure, kind);
}

// Appends count bytes of text, or blanks when text is null.
void append(FileUnit& unit, const char* text, long long count, StatementKind kind)
{
    while (count > 0) {
        if (unit.position == FILE_BUFFER_SIZE)
            write_buffer_or_raise(unit, kind);
        Int32 room = FILE_BUFFER_SIZE - unit.position;
        Int32 n = count < room ? static_cast<Int32>(count) : room;
        put_text_or_blanks(unit.buffer + unit.position, text, static_cast<size_t>(n));
        unit.position += n;
        count -= n;
    }
}

void clear_record_state(FileUnit& unit)
{
    unit.record_length = 0;
    unit.input_column = 0;
    unit.synthetic_line_end = false;
    unit.record_entered = false;
}

// The unit becomes IDLE at its position: pending output written, input
// read ahead given back to the handle. A handle that cannot seek (a pipe)
// simply loses what was read ahead.
void settle_position(FileUnit& unit, StatementKind kind)
{
    if (unit.mode == Mode::WRITING)
        write_buffer_or_raise(unit, kind);
    if (unit.mode == Mode::READING) {
        long long target = file_position(unit);
        if (target != unit.buffer_offset + unit.data_end) {
            platform::Offset moved = platform::seek(unit.handle, target, platform::SeekFrom::START);
            if (moved.offset < 0 && platform::classify_file_error(moved.error) != platform::FileFault::NOT_SEEKABLE)
                raise_error(6414, kind);
        }
        unit.buffer_offset = target;
    }
    unit.mode = Mode::IDLE;
    unit.position = 0;
    unit.data_end = 0;
    unit.plain_end = 0;
}

// The record being written when an error came, with its prefix, goes:
// from the buffer at once, from the file (when part of it was written
// already) at the unit's next use.
void drop_record(FileUnit& unit)
{
    if (unit.record_start >= unit.buffer_offset) {
        unit.position = static_cast<Int32>(unit.record_start - unit.buffer_offset);
    } else {
        unit.position = 0;
        unit.dropped_record = unit.record_start;
    }
    unit.record_length = 0;
    // What an earlier statement left open stays written and is owed its
    // line end: the next record starts a line of its own.
    unit.line_open = unit.record_continued || unit.line_open_before_record;
    unit.record_continued = false;
}

// Returns 0 or the number of the failure.
Int32 cut_dropped_record(FileUnit& unit)
{
    long long at = unit.dropped_record;
    unit.dropped_record = -1;
    platform::Offset moved = platform::seek(unit.handle, at, platform::SeekFrom::START);
    if (moved.offset < 0)
        return 0;  // a pipe keeps what it was given
    unit.buffer_offset = at;
    unit.record_start = at;
    if (!unit.regular)
        return 0;
    int error = platform::truncate_handle(unit.handle, at);
    return error != 0 ? truncate_error_number(error, 6414) : 0;
}

// Returns 0 or the number of the failure to write.
Int32 append_line_end(FileUnit& unit, const char* bytes, Int32 length)
{
    if (unit.position > FILE_BUFFER_SIZE - length) {
        Int32 failure = write_buffer(unit);
        if (failure != 0)
            return failure;
    }
    std::memcpy(unit.buffer + unit.position, bytes, static_cast<size_t>(length));
    unit.position += length;
    return 0;
}

// Written output is made complete and written: a record left open by
// non-advancing output gets its LF, a carriage-control line its CR LF.
// Returns 0 or the number of the failure to write.
Int32 finish_output(FileUnit& unit)
{
    if (unit.mode != Mode::WRITING)
        return 0;
    Int32 failure = 0;
    if (unit.line_open)
        failure = unit.carriage_control ? append_line_end(unit, "\r\n", 2) : append_line_end(unit, "\n", 1);
    unit.record_length = 0;
    unit.line_open = false;
    unit.record_continued = false;
    return failure != 0 ? failure : write_buffer(unit);
}

// The first text of a record. The line end that the last line still owes
// goes in front of it, inside the record, so that dropping the record
// takes it back too; under carriage control the record's first character
// chooses that prefix instead of being written.
void write_record_prefix(FileUnit& unit, char control)
{
    unit.line_open_before_record = unit.line_open;
    if (unit.carriage_control) {
        CarriagePrefix prefix = carriage_prefix(control, unit.line_open);
        append(unit, prefix.bytes, prefix.length, KIND_WRITE);
        unit.line_open = true;
        return;
    }
    if (unit.line_open)
        append(unit, "\n", 1, KIND_WRITE);
    unit.line_open = false;
}

void finish_output_or_raise(FileUnit& unit, StatementKind kind)
{
    Int32 failure = finish_output(unit);
    if (failure != 0)
        raise_error(failure, kind);
}

// Writing a record makes it the last one of the file: what follows the
// position where writing starts is removed.
void begin_writing(FileUnit& unit)
{
    settle_position(unit, KIND_WRITE);
    if (unit.regular) {
        int error = platform::truncate_handle(unit.handle, unit.buffer_offset);
        if (error != 0)
            raise_error(truncate_error_number(error, 6414), KIND_WRITE);
    }
    unit.mode = Mode::WRITING;
    unit.record_start = unit.buffer_offset;
    clear_record_state(unit);
}

void begin_reading(FileUnit& unit, StatementKind kind)
{
    if (unit.mode == Mode::READING)
        return;
    finish_output_or_raise(unit, kind);
    settle_position(unit, kind);
    unit.mode = Mode::READING;
    clear_record_state(unit);
}

void find_plain_end(FileUnit& unit)
{
    unit.plain_end = 0;
    if (unit.record_limit > 0 || unit.position >= unit.data_end)
        return;
    const char* start = unit.buffer + unit.position;
    const void* cr = std::memchr(start, CR, static_cast<size_t>(unit.data_end - unit.position));
    unit.plain_end = cr != nullptr ? static_cast<Int32>(static_cast<const char*>(cr) - unit.buffer) : unit.data_end;
}

// Reads the next piece of the file behind the last keep bytes of the
// buffer, which move to its front. Returns false at the end of the file.
bool refill(FileUnit& unit, Int32 keep, StatementKind kind)
{
    if (keep > 0)
        std::memmove(unit.buffer, unit.buffer + unit.data_end - keep, static_cast<size_t>(keep));
    unit.buffer_offset += unit.data_end - keep;
    unit.position = keep;
    unit.data_end = keep;
    unit.plain_end = 0;
    platform::Transfer done =
        platform::read_once(unit.handle, unit.buffer + keep, FILE_BUFFER_SIZE - keep);
    if (done.bytes < 0)
        raise_error(6500, kind);
    unit.data_end += static_cast<Int32>(done.bytes);
    find_plain_end(unit);
    return done.bytes > 0;
}

// A record that failed already is passed over whatever its length.
enum class LengthCheck { MADE, SKIPPED };

void check_input_length(const FileUnit& unit, long long length, LengthCheck check)
{
    if (unit.record_limit > 0 && length > unit.record_limit && check == LengthCheck::MADE)
        raise_error(6408, KIND_READ);
}

// The number that end of file raises: a value that runs on into the next
// record (a list-directed text in quotes) names its own.
Int32 end_of_file_number = 6501;

// Past the data: a last line without LF still ends as a record; past the
// last record is end of file, met again by every further read.
int end_of_data(FileUnit& unit)
{
    if (unit.input_column == 0)
        raise_error(end_of_file_number, KIND_READ);
    unit.synthetic_line_end = true;
    ++unit.input_column;
    return LF;
}

// Everything but a plain byte: the switch to reading, refills, the CR
// dropped before an LF, the length check, the end of the data. Kept out
// of line so that the common byte costs no stack frame.
[[gnu::noinline]] int next_char_slow(FileUnit& unit, LengthCheck check)
{
    if (unit.mode != Mode::READING)
        begin_reading(unit, KIND_READ);
    unit.synthetic_line_end = false;
    if (unit.position == unit.data_end && !refill(unit, 0, KIND_READ))
        return end_of_data(unit);
    int c = static_cast<unsigned char>(unit.buffer[unit.position++]);
    if (c == CR) {
        if (unit.position == unit.data_end)
            refill(unit, 1, KIND_READ);
        if (unit.position < unit.data_end && unit.buffer[unit.position] == LF) {
            ++unit.position;
            c = LF;
        }
    }
    ++unit.input_column;
    if (c != LF)
        check_input_length(unit, unit.input_column, check);
    if (unit.position >= unit.plain_end)
        find_plain_end(unit);  // past a CR
    return c;
}

// Passes the rest of the record and its LF, a buffer at a time.
void end_record(FileUnit& unit, LengthCheck check)
{
    for (;;) {
        Int32 left = unit.data_end - unit.position;
        if (unit.mode == Mode::READING && left > 0) {
            const char* start = unit.buffer + unit.position;
            // A statement that took its fields to the end stands at the LF.
            const char* lf =
                *start == LF ? start : static_cast<const char*>(std::memchr(start, LF, static_cast<size_t>(left)));
            if (lf != nullptr) {
                Int32 before = static_cast<Int32>(lf - start);
                check_input_length(unit, unit.input_column + before - (before > 0 && lf[-1] == CR ? 1 : 0), check);
                unit.position += before + 1;
                break;
            }
            // A CR at the end of the buffer may stand before an LF; the
            // byte path decides.
            Int32 taken = start[left - 1] == CR ? left - 1 : left;
            if (taken > 0) {
                check_input_length(unit, unit.input_column + taken, check);
                unit.position += taken;
                unit.input_column += taken;
                continue;
            }
        }
        if (next_char_slow(unit, check) == LF)
            break;
    }
    clear_record_state(unit);
}

// A failed read resumes after its record, a failed write loses its
// record; both are done at the unit's next use.
void repair_after_error(FileUnit& unit, StatementKind kind)
{
    if (unit.dropped_record >= 0) {
        Int32 failure = cut_dropped_record(unit);
        if (failure != 0)
            raise_error(failure, kind);
    }
    if (unit.skip_rest_of_record) {
        unit.skip_rest_of_record = false;
        end_record(unit, LengthCheck::SKIPPED);
    }
}

bool same_file(const FileUnit& unit, const platform::FileStatus& status)
{
    return unit.device == status.device && unit.inode == status.inode;
}

Int32 unit_of_file(const platform::FileStatus& status)
{
    for (Int32 i = 0; i < unit_count; ++i) {
        if (same_file(units[i], status))
            return i;
    }
    return -1;
}

// Disconnects the unit; it is gone even when writing its buffer, closing
// or deleting fails, and the failure is raised after. remove deletes a
// named file; a SCRATCH file has no name and goes with its handle.
void close_unit(FileUnit& unit, bool remove, StatementKind kind)
{
    Int32 failure = unit.unreported_failure;
    if (failure == 0 && unit.dropped_record >= 0)
        failure = cut_dropped_record(unit);
    if (failure == 0)
        failure = finish_output(unit);
    int error = platform::close_handle(unit.handle);
    if (failure == 0 && error != 0)
        failure = write_error_number(error);
    if (remove && unit.path != nullptr && platform::remove_path(unit.path) != 0 && failure == 0)
        failure = 6417;
    platform::release_block(unit.buffer);
    platform::release_block(unit.path);
    unit = units[unit_count - 1];
    --unit_count;
    selected = nullptr;
    if (failure != 0)
        raise_error(failure, kind);
}

platform::Opened open_scratch()
{
    platform::Opened opened = platform::open_unnamed_temporary(SCRATCH_DIRECTORY);
    if (opened.fd >= 0)
        return opened;
    // Created exclusively and unlinked at once: no other process can claim
    // the name first, and nothing is left behind.
    char path[64];
    for (int attempt = 0; attempt < SCRATCH_NAME_TRIES; ++attempt) {
        int length = static_cast<int>(std::strlen(SCRATCH_DIRECTORY));
        std::memcpy(path, SCRATCH_DIRECTORY, static_cast<size_t>(length));
        std::memcpy(path + length, "/iolib-scratch-", 15);
        length += 15;
        length += edit_integer(static_cast<Int32>(platform::process_id() & 0x7fffffff), 1, false, path + length);
        path[length++] = '-';
        length += edit_integer(static_cast<Int32>(scratch_names_used++ & 0x7fffffff), 1, false, path + length);
        path[length] = '\0';
        opened = platform::open_path(path, platform::OPEN_READ | platform::OPEN_WRITE | platform::OPEN_CREATE
                                               | platform::OPEN_EXCLUSIVE | platform::OPEN_PRIVATE);
        if (opened.fd >= 0) {
            platform::remove_path(path);
            return opened;
        }
        if (platform::classify_file_error(opened.error) != platform::FileFault::EXISTS)
            return opened;
    }
    return opened;
}

int access_flags(Action action)
{
    switch (action) {
    case Action::READ:
        return platform::OPEN_READ;
    case Action::WRITE:
        return platform::OPEN_WRITE;
    case Action::READWRITE:
        break;
    }
    return platform::OPEN_READ | platform::OPEN_WRITE;
}

// Opens the name for the action; without an action given, a file that
// cannot be opened for both is opened for what it allows.
platform::Opened open_named(const char* path, OpenStatus status, bool action_given, Action& action)
{
    int create = 0;
    if (status == OpenStatus::NEW)
        create = platform::OPEN_CREATE | platform::OPEN_EXCLUSIVE;
    else if (status != OpenStatus::OLD)
        create = platform::OPEN_CREATE;
    platform::Opened opened = platform::open_path(path, access_flags(action) | create);
    if (opened.fd >= 0 || action_given)
        return opened;
    platform::FileFault fault = platform::classify_file_error(opened.error);
    if (fault != platform::FileFault::DENIED && fault != platform::FileFault::DIRECTORY)
        return opened;
    constexpr Action FALLBACKS[] = {Action::READ, Action::WRITE};
    for (Action fallback : FALLBACKS) {
        platform::Opened retried = platform::open_path(path, access_flags(fallback) | create);
        if (retried.fd >= 0) {
            action = fallback;
            return retried;
        }
    }
    return opened;
}

struct Connection {
    OpenStatus status;
    Action action;
    bool action_given;
    bool at_end;
    bool carriage_control;
    Int32 record_limit;
};

// A second open of the file a unit is connected to changes nothing, and
// asks for nothing different.
void check_same_connection(const FileUnit& unit, const Connection& wanted)
{
    bool same = (wanted.status == OpenStatus::OLD || wanted.status == OpenStatus::UNKNOWN)
                && wanted.action_given == unit.action_given
                && (!wanted.action_given || wanted.action == unit.requested_action)
                && wanted.carriage_control == unit.carriage_control && wanted.record_limit == unit.record_limit;
    if (!same)
        raise_error(6796, KIND_OPEN);
}

// Everything the new connection needs except its handle, got before the
// file is opened so that nothing can fail once it is.
struct Reserved {
    char* buffer;
    char* path;
};

Reserved reserve_connection(const char* path, Int32 path_length)
{
    units = static_cast<FileUnit*>(reserved_block(units, unit_capacity, unit_count + 1L, sizeof(FileUnit), 8));
    Reserved reserved{static_cast<char*>(platform::grow_block(nullptr, FILE_BUFFER_SIZE)), nullptr};
    if (reserved.buffer != nullptr && path != nullptr) {
        reserved.path = static_cast<char*>(platform::grow_block(nullptr, path_length + 1L));
        if (reserved.path != nullptr)
            std::memcpy(reserved.path, path, static_cast<size_t>(path_length) + 1);
    }
    if (reserved.buffer == nullptr || (path != nullptr && reserved.path == nullptr)) {
        platform::release_block(reserved.buffer);
        raise_error(6701, KIND_OPEN);
    }
    return reserved;
}

[[noreturn]] void abandon(const Reserved& reserved, int fd, Int32 number)
{
    if (fd >= 0)
        platform::close_handle(fd);
    platform::release_block(reserved.buffer);
    platform::release_block(reserved.path);
    raise_error(number, KIND_OPEN);
}

void connect(Int32 number, const Connection& wanted, const char* path, Int32 path_length)
{
    Reserved reserved = reserve_connection(path, path_length);
    Action action = wanted.action;
    platform::Opened opened =
        wanted.status == OpenStatus::SCRATCH ? open_scratch() : open_named(path, wanted.status, wanted.action_given, action);
    if (opened.fd < 0)
        abandon(reserved, -1, open_error_number(opened.error));
    platform::FileStatus status = platform::status_of_handle(opened.fd);
    if (status.error != 0)
        abandon(reserved, opened.fd, 6415);
    if (status.directory)
        abandon(reserved, opened.fd, 6418);
    if (unit_of_file(status) >= 0)
        abandon(reserved, opened.fd, 6301);
    if (wanted.status == OpenStatus::REPLACE && status.regular) {
        int error = platform::truncate_handle(opened.fd, 0);
        if (error != 0)
            abandon(reserved, opened.fd, truncate_error_number(error, 6415));
    }
    long long offset = 0;
    if (wanted.at_end) {
        platform::Offset end = platform::seek(opened.fd, 0, platform::SeekFrom::END);
        offset = end.offset > 0 ? end.offset : 0;
    }
    FileUnit& unit = units[unit_count];
    unit = FileUnit{};
    unit.number = number;
    std::memcpy(unit.name, reported_name, sizeof unit.name);
    unit.handle = opened.fd;
    unit.path = reserved.path;
    unit.path_length = path_length;
    unit.device = status.device;
    unit.inode = status.inode;
    unit.regular = status.regular;
    unit.action = action;
    unit.action_given = wanted.action_given;
    unit.requested_action = wanted.action;
    unit.carriage_control = wanted.carriage_control;
    unit.record_limit = wanted.record_limit;
    unit.buffer = reserved.buffer;
    unit.mode = Mode::IDLE;
    unit.buffer_offset = offset;
    unit.record_start = offset;
    unit.dropped_record = -1;
    selected = &units[unit_count++];
}

void open_unit(Int32 number, const OpenSpecifiers& specifiers)
{
    name_unit(number);
    if (outside_unit_range(number))
        raise_error(6314, KIND_OPEN);
    Connection wanted{open_status(specifiers.status), open_action(specifiers.action),
                      specifiers.action.text != nullptr, open_at_end(specifiers.position),
                      specifiers.console_carriage_control, specifiers.record_length_limit};
    if (wanted.record_limit < 0)
        raise_error(6308, KIND_OPEN);
    char path[PATH_SIZE];
    Int32 path_length = 0;
    if (wanted.status == OpenStatus::SCRATCH) {
        if (trimmed_length(specifiers.file) > 0)
            raise_error(6319, KIND_OPEN);
    } else {
        path_length = checked_name(specifiers.file, path, KIND_OPEN);
        platform::FileStatus existing = platform::status_of_path(path);
        if (existing.error == 0) {
            if (selected != nullptr && same_file(*selected, existing)) {
                check_same_connection(*selected, wanted);
                return;
            }
            if (unit_of_file(existing) >= 0)
                raise_error(6301, KIND_OPEN);
            if (existing.directory)
                raise_error(6418, KIND_OPEN);
        }
    }
    if (selected != nullptr)
        close_unit(*selected, false, KIND_OPEN);
    connect(number, wanted, wanted.status == OpenStatus::SCRATCH ? nullptr : path, path_length);
}

// The connected unit a positioning call or query works on.
FileUnit& connected_unit(Int32 number, StatementKind kind)
{
    name_unit(number);
    if (outside_unit_range(number))
        raise_error(6314, kind);
    if (selected == nullptr)
        raise_error(6300, kind);
    FileUnit& unit = *selected;
    repair_after_error(unit, kind);
    return unit;
}

void go_to(FileUnit& unit, long long offset)
{
    unit.mode = Mode::IDLE;
    unit.buffer_offset = offset;
    unit.position = 0;
    unit.data_end = 0;
    unit.plain_end = 0;
    unit.record_start = offset;
    clear_record_state(unit);
}

// The start of the record before offset, or of the record offset lies
// in: one past the last LF before the one that may end at offset.
long long record_start_before(FileUnit& unit, long long offset)
{
    long long searched = offset - 1;
    while (searched > 0) {
        long chunk = searched < FILE_BUFFER_SIZE ? static_cast<long>(searched) : FILE_BUFFER_SIZE;
        long long from = searched - chunk;
        platform::Transfer got = platform::read_at(unit.handle, unit.buffer, chunk, from);
        if (got.bytes <= 0)
            raise_error(6409, KIND_BACKSPACE);
        for (long i = got.bytes - 1; i >= 0; --i) {
            if (unit.buffer[i] == LF)
                return from + i + 1;
        }
        searched = from;
    }
    return 0;
}

// The unit of the statement in progress; a file call in the middle of the
// statement may have closed it.
FileUnit& statement_unit(StatementKind kind)
{
    if (selected == nullptr)
        raise_error(6300, kind);
    return *selected;
}

void answer_connected(FileInquiry& inquiry, const FileUnit& unit)
{
    inquiry.connected = true;
    inquiry.exists = true;
    inquiry.unit = unit.number;
    inquiry.action = action_text(unit.action);
    inquiry.name_length = unit.path_length;
}

void copy_inquired_name(FileInquiry& inquiry, const char* name)
{
    if (inquiry.name == nullptr || inquiry.name_capacity <= 0 || name == nullptr)
        return;
    Int32 n = inquiry.name_length < inquiry.name_capacity ? inquiry.name_length : inquiry.name_capacity;
    std::memcpy(inquiry.name, name, static_cast<size_t>(n));
    if (n < inquiry.name_capacity)
        inquiry.name[n] = '\0';
}

void clear_answers(FileInquiry& inquiry)
{
    inquiry.connected = false;
    inquiry.exists = false;
    inquiry.unit = 0;
    inquiry.name_length = 0;
    inquiry.action = "UNDEFINED";
}

}  // namespace

bool outside_unit_range(Int32 number)
{
    return number < -32767 || number > 32767;
}

// The length without trailing blanks.
Int32 trimmed_length(TextArgument value)
{
    Int32 length = measured_length(value);
    while (length > 0 && value.text[length - 1] == ' ')
        --length;
    return length;
}

namespace {

char upper(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace

bool specifier_is(TextArgument value, const char* word)
{
    Int32 end = trimmed_length(value);
    Int32 word_length = static_cast<Int32>(std::strlen(word));
    if (end != word_length)
        return false;
    for (Int32 i = 0; i < end; ++i) {
        if (upper(value.text[i]) != word[i])
            return false;
    }
    return true;
}

void select_file_unit(Int32 number, StatementKind kind)
{
    name_statement_unit(number);
    if (selected == nullptr)
        raise_error(6300, kind);
    FileUnit& unit = *selected;
    if (kind == KIND_WRITE && unit.action == Action::READ)
        raise_error(6419, kind);
    if (kind == KIND_READ && unit.action == Action::WRITE)
        raise_error(6420, kind);
    repair_after_error(unit, kind);
}

const char* file_unit_name()
{
    return reported_name;
}

void reset_file_unit_after_error()
{
    if (selected == nullptr)
        return;
    FileUnit& unit = *selected;
    if (unit.mode == Mode::WRITING && (unit.record_length > 0 || unit.record_continued))
        drop_record(unit);
    if (unit.mode == Mode::READING && (unit.input_column > 0 || unit.record_entered))
        unit.skip_rest_of_record = true;
}

void file_put_text(int blanks, const char* text, int length)
{
    FileUnit& unit = statement_unit(KIND_WRITE);
    if (unit.mode != Mode::WRITING)
        begin_writing(unit);
    long long blank_count = blanks > 0 ? blanks : 0;
    long long text_count = length > 0 ? length : 0;
    if (text == nullptr) {  // no text: blanks, as on the console
        blank_count += text_count;
        text_count = 0;
    }
    long long count = blank_count + text_count;
    if (count == 0)
        return;
    if (unit.record_limit > 0 && unit.record_length + count > unit.record_limit)
        raise_error(6408, KIND_WRITE);
    if (unit.record_length == 0 && !unit.record_continued) {
        char control = ' ';
        if (unit.carriage_control && blank_count > 0) {
            --blank_count;
        } else if (unit.carriage_control) {
            control = *text++;
            --text_count;
        }
        write_record_prefix(unit, control);
    }
    unit.record_length += count;
    append(unit, nullptr, blank_count, KIND_WRITE);
    append(unit, text, text_count, KIND_WRITE);
}

void file_end_output_record()
{
    FileUnit& unit = statement_unit(KIND_WRITE);
    if (unit.mode != Mode::WRITING)
        begin_writing(unit);
    if (unit.carriage_control) {
        if (unit.record_length == 0 && !unit.record_continued)
            file_put_text(1, nullptr, 0);
    } else {
        if (unit.record_length == 0 && !unit.record_continued)
            write_record_prefix(unit, ' ');
        append(unit, "\n", 1, KIND_WRITE);
        unit.line_open = false;
    }
    unit.ended_record_length = unit.record_length;
    unit.record_length = 0;
    unit.record_continued = false;
    unit.record_start = file_position(unit);
}

Int32 file_output_record_length()
{
    return saturated_count(selected != nullptr ? selected->record_length : 0);
}

// Kept a leaf for the common byte, a plain one. Everything else takes the
// slow path.
int file_next_input_char()
{
    FileUnit* unit = selected;
    if (unit != nullptr) {
        Int32 position = unit->position;
        if (position < unit->plain_end) {
            unit->position = position + 1;
            ++unit->input_column;
            return static_cast<unsigned char>(unit->buffer[position]);
        }
    }
    return next_char_slow(statement_unit(KIND_READ), LengthCheck::MADE);
}

int file_next_input_char(Int32 end_of_file_error)
{
    // Put back however the read ends, a raised condition included.
    struct NumberFor {
        explicit NumberFor(Int32 number) { end_of_file_number = number; }
        ~NumberFor() { end_of_file_number = 6501; }
        NumberFor(const NumberFor&) = delete;
        NumberFor& operator=(const NumberFor&) = delete;
    } number_for(end_of_file_error);
    return file_next_input_char();
}

void file_unread_input_char()
{
    if (selected == nullptr)
        return;
    FileUnit& unit = *selected;
    if (unit.synthetic_line_end) {
        unit.synthetic_line_end = false;
        --unit.input_column;
        record_end_seen = true;
    } else if (unit.position > 0) {
        --unit.position;
        --unit.input_column;
        if (unit.buffer[unit.position] == LF)
            record_end_seen = true;
    }
    if (unit.input_column == 0)
        unit.record_entered = true;
}

InputRun file_peek_input_run()
{
    FileUnit* unit = selected;
    if (unit == nullptr || unit->position >= unit->plain_end)
        return InputRun{nullptr, 0};
    return InputRun{unit->buffer + unit->position, unit->plain_end - unit->position};
}

void file_consume_input(int count)
{
    selected->position += count;
    selected->input_column += count;
}

// The plain bytes are taken in place, a run at a time; the byte path
// fills the buffer again and decides at a CR.
int file_take_field(int w, char* field)
{
    int count = 0;
    while (count < w) {
        FileUnit* unit = selected;
        if (unit != nullptr && unit->position < unit->plain_end) {
            Int32 available = unit->plain_end - unit->position;
            int n = w - count < available ? w - count : available;
            const char* bytes = unit->buffer + unit->position;
            const void* lf = std::memchr(bytes, LF, static_cast<size_t>(n));
            int run = lf != nullptr ? static_cast<int>(static_cast<const char*>(lf) - bytes) : n;
            std::memcpy(field + count, bytes, static_cast<size_t>(run));
            unit->position += run;
            unit->input_column += run;
            count += run;
            if (count == w)
                break;
        }
        int c = file_next_input_char();
        if (c == LF) {
            file_unread_input_char();
            break;
        }
        field[count++] = static_cast<char>(c);
    }
    return count;
}

// Positions passed are no characters taken.
int file_skip_input(int n)
{
    int passed = drop_field_input(n);
    if (selected != nullptr)
        selected->field_character_base -= passed;
    return passed;
}

void file_end_input_record()
{
    FileUnit& unit = statement_unit(KIND_READ);
    unit.field_character_base += unit.input_column;
    end_record(unit, LengthCheck::MADE);
}

Int32 file_input_record_position()
{
    return saturated_count(selected != nullptr ? selected->input_column : 0);
}

void file_start_input_statement()
{
    FileUnit& unit = statement_unit(KIND_READ);
    begin_reading(unit, KIND_READ);
    unit.field_character_base = -unit.input_column;
}

void file_continue_output_record()
{
    if (selected == nullptr || selected->mode != Mode::WRITING)
        return;
    FileUnit& unit = *selected;
    if (!unit.carriage_control) {
        // The LF that ended the record is taken back; it is still in the
        // buffer, since a full buffer is written before a byte is added,
        // never after.
        --unit.position;
        unit.line_open = true;
        unit.record_start = file_position(unit);
    }
    unit.record_continued = true;
    unit.record_length = unit.ended_record_length;
}

void file_watch_for_record_end()
{
    record_end_seen = false;
}

bool file_record_end_met()
{
    return record_end_seen;
}

Int32 file_characters_taken()
{
    if (selected == nullptr)
        return 0;
    return saturated_count(selected->field_character_base + selected->input_column);
}

void write_file_buffers()
{
    for (Int32 i = 0; i < unit_count; ++i) {
        FileUnit& unit = units[i];
        if (unit.mode != Mode::WRITING || unit.position == 0)
            continue;
        Int32 failure = write_buffer(unit);
        if (unit.unreported_failure == 0)
            unit.unreported_failure = failure;
    }
}

bool close_all_file_units()
{
    bool all_closed = true;
    while (unit_count > 0) {
        Int32 index = unit_count - 1;
        name_unit(units[index].number);
        set_returnable_conditions(CATCH_ERROR | CATCH_END_OF_FILE | CATCH_END_OF_RECORD);
        try {
            close_unit(units[index], false, KIND_CLOSE);
        } catch (const ReturnedCondition& condition) {
            all_closed = false;
            write_error_report(RunTimeError{condition.number, KIND_CLOSE, file_unit_name(), message_text(condition.number)});
        }
        set_returnable_conditions(0);
    }
    platform::release_block(units);
    units = nullptr;
    unit_capacity = 0;
    return all_closed;
}

Int32 open_file(Int32 unit, const OpenSpecifiers& specifiers, Int32 options)
{
    FileCall call(options);
    try {
        open_unit(unit, specifiers);
        return 0;
    } catch (const ReturnedCondition& condition) {
        return condition.number;
    }
}

Int32 close_file(Int32 unit, TextArgument status, Int32 options)
{
    FileCall call(options);
    try {
        name_unit(unit);
        if (unit == DEFAULT_INPUT_UNIT || unit == DEFAULT_OUTPUT_UNIT)
            raise_error(6791, KIND_CLOSE);
        if (outside_unit_range(unit))
            raise_error(6314, KIND_CLOSE);
        bool keep = status.text == nullptr || specifier_is(status, "KEEP");
        if (!keep && !specifier_is(status, "DELETE"))
            raise_error(6790, KIND_CLOSE);
        if (selected == nullptr)
            return 0;
        FileUnit& connected = *selected;
        bool scratch = connected.path == nullptr;
        bool remove = status.text == nullptr ? scratch : !keep;
        if (scratch && !remove)
            raise_error(6789, KIND_CLOSE);
        if (remove && connected.action == Action::READ)
            raise_error(6788, KIND_CLOSE);
        close_unit(connected, remove, KIND_CLOSE);
        return 0;
    } catch (const ReturnedCondition& condition) {
        return condition.number;
    }
}

Int32 rewind_file(Int32 unit, Int32 options)
{
    FileCall call(options);
    try {
        FileUnit& connected = connected_unit(unit, KIND_REWIND);
        finish_output_or_raise(connected, KIND_REWIND);
        settle_position(connected, KIND_REWIND);
        platform::Offset moved = platform::seek(connected.handle, 0, platform::SeekFrom::START);
        if (moved.offset < 0)
            raise_error(platform::classify_file_error(moved.error) == platform::FileFault::NOT_SEEKABLE ? 6410 : 6414,
                        KIND_REWIND);
        go_to(connected, 0);
        return 0;
    } catch (const ReturnedCondition& condition) {
        return condition.number;
    }
}

Int32 backspace_file(Int32 unit, Int32 options)
{
    FileCall call(options);
    try {
        FileUnit& connected = connected_unit(unit, KIND_BACKSPACE);
        finish_output_or_raise(connected, KIND_BACKSPACE);
        settle_position(connected, KIND_BACKSPACE);
        long long at = connected.buffer_offset;
        if (at == 0)
            return 0;
        long long start = record_start_before(connected, at);
        platform::Offset moved = platform::seek(connected.handle, start, platform::SeekFrom::START);
        if (moved.offset < 0)
            raise_error(6409, KIND_BACKSPACE);
        go_to(connected, start);
        return 0;
    } catch (const ReturnedCondition& condition) {
        return condition.number;
    }
}

Int32 end_file(Int32 unit, Int32 options)
{
    FileCall call(options);
    try {
        FileUnit& connected = connected_unit(unit, KIND_ENDFILE);
        if (connected.action == Action::READ)
            raise_error(6419, KIND_ENDFILE);
        finish_output_or_raise(connected, KIND_ENDFILE);
        settle_position(connected, KIND_ENDFILE);
        if (!connected.regular)
            raise_error(6411, KIND_ENDFILE);
        int error = platform::truncate_handle(connected.handle, connected.buffer_offset);
        if (error != 0)
            raise_error(truncate_error_number(error, 6411), KIND_ENDFILE);
        go_to(connected, connected.buffer_offset);
        return 0;
    } catch (const ReturnedCondition& condition) {
        return condition.number;
    }
}

Int32 query_end_of_file(Int32 unit, bool* at_end, Int32 options)
{
    FileCall call(options);
    try {
        FileUnit& connected = connected_unit(unit, KIND_EOF);
        bool end = true;
        if (connected.mode != Mode::WRITING) {
            if (connected.action == Action::WRITE) {
                platform::FileStatus status = platform::status_of_handle(connected.handle);
                end = !connected.regular || status.error != 0 || file_position(connected) >= status.size;
            } else {
                begin_reading(connected, KIND_EOF);
                end = connected.position == connected.data_end && !refill(connected, 0, KIND_EOF);
            }
        }
        if (at_end != nullptr)
            *at_end = end;
        return 0;
    } catch (const ReturnedCondition& condition) {
        return condition.number;
    }
}

Int32 inquire_unit(Int32 unit, FileInquiry* inquiry, Int32 options)
{
    FileCall call(options);
    try {
        name_unit(unit);
        if (outside_unit_range(unit))
            raise_error(6785, KIND_INQUIRE);
        if (inquiry == nullptr)
            return 0;
        clear_answers(*inquiry);
        if (selected != nullptr) {
            answer_connected(*inquiry, *selected);
            copy_inquired_name(*inquiry, selected->path);
        }
        return 0;
    } catch (const ReturnedCondition& condition) {
        return condition.number;
    }
}

Int32 inquire_file(TextArgument file, FileInquiry* inquiry, Int32 options)
{
    FileCall call(options);
    try {
        reported_name[0] = '\0';
        selected = nullptr;
        char path[PATH_SIZE];
        Int32 path_length = checked_name(file, path, KIND_INQUIRE);
        if (inquiry == nullptr)
            return 0;
        clear_answers(*inquiry);
        platform::FileStatus status = platform::status_of_path(path);
        inquiry->exists = status.error == 0 && !status.directory;
        Int32 index = status.error == 0 ? unit_of_file(status) : -1;
        if (index >= 0) {
            answer_connected(*inquiry, units[index]);
            copy_inquired_name(*inquiry, units[index].path);
        } else {
            inquiry->name_length = path_length;
            copy_inquired_name(*inquiry, path);
        }
        return 0;
    } catch (const ReturnedCondition& condition) {
        return condition.number;
    }
}
