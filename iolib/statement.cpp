#include "statement.h"

#include <atomic>
#include <cstring>

#include "binary_transfer.h"
#include "console_unit.h"
#include "errors.h"
#include "file_connections.h"
#include "format_compile.h"
#include "format_walk.h"
#include "input_editing.h"
#include "list_input.h"
#include "list_output.h"
#include "memory_unit.h"
#include "output_editing.h"
#include "platform.h"
#include "process_end.h"
#include "process.h"
#include "specifiers.h"
#include "storage.h"

namespace {

constexpr Int32 BAD_ADVANCE_VALUE = 6999;
constexpr Int32 SIZE_NEEDS_NO_ADVANCE = 6800;
constexpr Int32 NO_ADVANCE_NEEDS_FORMAT = 6802;
constexpr Int32 NULL_DESTINATION = 6711;
constexpr Int32 NO_CHARACTER_LENGTH = 6718;
constexpr Int32 PLAIN_CONSOLE_TOO_LATE = 6733;
// Calls out of order are the program's own bug, not a condition of a
// statement: they are always reported, whatever a statement asked for.
constexpr Int32 NO_STATEMENT_OF_THAT_DIRECTION = 6737;
constexpr Int32 STATEMENT_IN_PROGRESS = 6738;
constexpr Int32 PROGRAM_ENDED_IN_STATEMENT = 6799;
constexpr Int32 THREAD_ENDED_IN_STATEMENT = 6736;
constexpr Int32 LIST_WITH_RECORD_NUMBER = 6994;

// The designator of a statement on records in memory: no unit has it.
constexpr Int32 MEMORY_DESIGNATOR = -35000;

// What a statement on records in memory works on, given at its begin.
enum class MemoryForm { NONE, AREA_OUTPUT, LINES_OUTPUT, AREA_INPUT, LINES_INPUT };
struct MemoryBinding {
    MemoryForm form;
    MemoryRecords* records;
    const char* input;
    Int32 record_length;
    Int32 count;  // records of an area, or bytes of a text read
};

// How the end call of a read may end it: the general way, or a short one
// that the set-up decided.
enum class ShortEnd : unsigned char { NONE, LIST, FORMATTED, CONSOLE_LIST, CONSOLE_FORMATTED };

// Transferring: the unit is selected and the transfer has started, so a
// condition that ends the statement has a unit to put back.
enum class StatementState { Idle, Begun, Transferring };
enum class Direction { Read, Write };

// The fields every begin sets come first, side by side, so that their
// stores combine.
struct IoStatement {
    Direction kind;
    Int32 unit_designator;
    BinaryPlace place;
    bool has_format;
    bool advancing;
    // An unformatted statement: items as their bytes, at its place.
    bool unformatted;
    // A read selected with no more than that question (see
    // held_file_in_sequence), or a read on the console, list-directed or
    // formatted and advancing, with no size target and no condition met so
    // far: its end is the record end of its kind, and its one hold its
    // unit's.
    ShortEnd short_end;
    // 0, or the number of the returned condition that ended the transfer:
    // every later call of the statement returns it and does nothing more.
    Int32 status;
    Int32 characters_taken;  // for the size target
    // The unit the statement selected, held until it ends; null before.
    RecordUnit* unit;
    FileUnit* file;  // the file unit the statement selected
    // The unit its records go through: the selected unit, or for records
    // of a file by number the memory unit over them.
    RecordUnit* records;
    long long where;
    Int32* size_target;
    int returnable;  // the classes of condition the options ask to get back
    StatementState state;
    // The unit held since the begin is a file unit that the statement
    // reads or writes formatted or list-directed, in sequence: its
    // selection need only ask whether the unit is ready as it stands.
    bool held_file_in_sequence;
    // The unit its designator named at its begin, held from there to its
    // end, so that statements on one unit run one after another, whole;
    // null for records in memory or a unit not connected then.
    RecordUnit* reserved;
    const FormatProgram* format;  // the compiler's, while the statement runs
    FormatCursor cursor;  // the input walk; output runs its own inside end_write
    MemoryBinding memory;
    BinaryReading binary;
    DirectRecords direct;
};

// What an unformatted begin asks for.
struct BinaryRequest {
    bool unformatted = false;
    BinaryPlace place = BinaryPlace::NEXT;
    long long where = 0;
};

// A statement belongs to the thread that began it: every thread has its
// own, and its own stores.
constinit thread_local IoStatement statement{};
std::atomic<bool> shutdown_step_registered{false};
constinit thread_local bool thread_watched = false;

// The output items and the copies of their Char texts. Both stores keep
// their capacity from statement to statement, so a program's steady state
// allocates nothing.
constinit thread_local IoItem* items = nullptr;
constinit thread_local Int32 item_count = 0;
constinit thread_local long item_capacity = 0;
constinit thread_local char* text_store = nullptr;
constinit thread_local Int32 text_length = 0;
// A Char item was captured: its text is found in the store once the
// statement runs.
constinit thread_local bool texts_captured = false;
constinit thread_local long text_capacity = 0;
constexpr long FIRST_ITEM_CAPACITY = 16;
constexpr long FIRST_TEXT_CAPACITY = 256;
constexpr long long LARGEST_TEXT_STORE = 2147483647;
constexpr Int32 ALLOCATION_TOO_LARGE = 6705;

// An item or end call belongs to a begun statement of its own direction.
void require_statement(Direction kind)
{
    if (statement.state == StatementState::Idle || statement.kind != kind)
        report_and_end(RaisedCondition{NO_STATEMENT_OF_THAT_DIRECTION, KIND_BEGIN}, nullptr);
}

int returnable_classes(Direction kind, Int32 options)
{
    if (kind == Direction::Write)
        return (options & RETURN_ON_WRITE_ERROR) != 0 ? CATCH_ERROR : 0;
    int classes = 0;
    if ((options & RETURN_ON_END_OF_FILE) != 0)
        classes |= CATCH_END_OF_FILE;
    if ((options & RETURN_ON_END_OF_RECORD) != 0)
        classes |= CATCH_END_OF_RECORD;
    if ((options & RETURN_ON_READ_ERROR) != 0)
        classes |= CATCH_ERROR;
    return classes;
}

// Reading on to the record's LF can itself meet end of file or a failed
// read. The statement has its condition already; the unit is emptied, and
// the next read meets the new one afresh.
void drop_rest_of_record(RecordUnit& unit)
{
    try {
        unit.drop_input_record();
    } catch (const RaisedCondition&) {
        unit.reset_input_unit();
    }
}

Int32 default_unit_of(Direction kind)
{
    return kind == Direction::Read ? DEFAULT_INPUT_UNIT : DEFAULT_OUTPUT_UNIT;
}

// The unit the statement's designator names, when there is one, held for
// the caller but not selected.
[[gnu::always_inline]] inline RecordUnit* hold_designated_unit()
{
    if (statement.unit_designator == default_unit_of(statement.kind)) {
        RecordUnit& unit = statement.kind == Direction::Read ? console_input_unit() : console_output_unit();
        unit.hold();
        return &unit;
    }
    if (statement.unit_designator == MEMORY_DESIGNATOR)
        return nullptr;
    return hold_file_unit(statement.unit_designator);
}

// An unformatted read that met a fault of its record's contents passes
// the rest of the record, so that the next read starts at the next one; a
// record that ends early or disagrees with its counts cannot be passed.
void end_binary_transfer_with(Int32 number)
{
    if (statement.kind == Direction::Write || number == END_OF_FILE || number == RECORD_CUT_SHORT
        || number == COUNTS_DISAGREE || statement.file == nullptr)
        return;
    try {
        finish_binary_input(*statement.file, statement.binary);
    } catch (const RaisedCondition&) {
    }
}

// A returned condition ends the statement's transfer and leaves its unit
// ready for the next statement.
void end_transfer_with(Int32 number)
{
    statement.status = number;
    statement.short_end = ShortEnd::NONE;
    if (statement.state != StatementState::Transferring) {
        // A write that ends before it reaches its unit (at a check of its
        // begin, or while it keeps its items) still ends the record that a
        // non-advancing statement left open: the next record starts afresh.
        Held<RecordUnit> designated(statement.kind == Direction::Write ? hold_designated_unit() : nullptr);
        if (designated.get() != nullptr)
            designated->end_open_record();
        return;
    }
    RecordUnit& unit = *statement.records;
    if (statement.unformatted) {
        end_binary_transfer_with(number);
        return;
    }
    if (statement.kind == Direction::Write) {
        unit.abandon_output_record();
        return;
    }
    statement.characters_taken = unit.characters_taken();
    if (number == END_OF_FILE || number == READ_FAILED)
        unit.reset_input_unit();
    else
        drop_rest_of_record(unit);
}

// A condition no option asked for ends the process. The report names the
// statement's unit, or the unit its designator names when none was
// selected yet; the unit drops what it had not written.
void report_condition(const RaisedCondition& condition)
{
    UnitName number(statement.unit_designator);
    const char* name = CONSOLE_UNIT_NAME;
    if (statement.unit != nullptr) {
        name = statement.unit->report_name();
        statement.unit->reset_after_report();
    } else if (statement.unit_designator == MEMORY_DESIGNATOR) {
        name = MEMORY_UNIT_NAME;
    } else if (statement.unit_designator != default_unit_of(statement.kind)) {
        name = number.text;
    }
    report_and_end(condition, name);
}

// A raised condition is the statement's status or its report: decided
// out of line, for most calls raise none.
[[gnu::noinline, gnu::cold]] void end_with_condition(const RaisedCondition& condition)
{
    if (!is_returned(condition, statement.returnable))
        report_condition(condition);
    end_transfer_with(condition.number);
}

// Runs the work of one public call, and decides there whether a raised
// condition is the statement's status or its report. A template only
// because each call hands its work over as a lambda of its own type.
template <typename Work>
[[gnu::always_inline]] inline Int32 run_returning_conditions(Work work)
{
    try {
        work();
    } catch (const RaisedCondition& condition) {
        end_with_condition(condition);
    }
    return statement.status;
}

// The next item of a store that has room for it.
IoItem& stored_item(ItemType type)
{
    IoItem& item = items[item_count++];
    item = IoItem{};
    item.type = type;
    return item;
}

IoItem& appended_item(ItemType type)
{
    items = static_cast<IoItem*>(
        reserved_block(items, item_capacity, item_count + 1L, sizeof(IoItem), FIRST_ITEM_CAPACITY));
    return stored_item(type);
}

StatementKind error_kind()
{
    return statement.kind == Direction::Read ? KIND_READ : KIND_WRITE;
}

// "YES" or "NO" in either case, blanks allowed after it but not before. A
// negative length is an empty value, not one that runs to a zero byte.
bool advance_value(const char* text, Int32 length, bool& advancing)
{
    TextArgument value{text, length < 0 ? 0 : length};
    if (specifier_is(value, "YES")) {
        advancing = true;
        return true;
    }
    if (specifier_is(value, "NO")) {
        advancing = false;
        return true;
    }
    return false;
}

void check_memory_binding(const MemoryBinding& memory)
{
    bool refused = false;
    switch (memory.form) {
    case MemoryForm::AREA_OUTPUT:
        refused = memory.records == nullptr || memory.records->record_length < 1 || memory.records->record_count < 0
                  || (memory.records->area == nullptr && memory.records->record_count > 0);
        break;
    case MemoryForm::AREA_INPUT:
        refused = memory.record_length < 1 || memory.count < 0 || (memory.input == nullptr && memory.count > 0);
        break;
    case MemoryForm::LINES_INPUT:
        refused = memory.count < 0 || (memory.input == nullptr && memory.count > 0);
        break;
    case MemoryForm::LINES_OUTPUT:
    case MemoryForm::NONE:
        break;
    }
    if (refused)
        raise_error(MEMORY_AREA_REFUSED, KIND_BEGIN);
}

[[gnu::always_inline]] inline void compile_statement_format(const char* format_text, Int32 format_length)
{
    statement.format = format_length == -1
                           ? &compile_terminated_format(format_text)
                           : &compile_format(format_text, measured_length(TextArgument{format_text, format_length}));
    statement.has_format = true;
}

// The begin checks and the format. The statement is begun before them, so
// that a returned condition still leaves a statement whose end call comes.
// The begin's own arguments are checked, not the statement's copies, so
// that what a begin call fixes is decided once where it is inlined.
[[gnu::always_inline]] inline void check_and_compile(Direction kind, Int32 designator, const char* format_text,
                                                     Int32 format_length, const char* advance_text,
                                                     Int32 advance_length, const Int32* size_target,
                                                     const BinaryRequest& binary)
{
    if (binary.unformatted && designator == default_unit_of(kind))
        raise_error(UNFORMATTED_ON_FORMATTED, kind == Direction::Read ? KIND_READ : KIND_WRITE);
    if (designator == MEMORY_DESIGNATOR)
        check_memory_binding(statement.memory);
    else if (designator != default_unit_of(kind) && outside_unit_range(designator))
        raise_error(UNIT_OUT_OF_RANGE, KIND_BEGIN);
    bool advancing = true;
    if (advance_text != nullptr && !advance_value(advance_text, advance_length, advancing))
        raise_error(BAD_ADVANCE_VALUE, KIND_BEGIN);
    if (kind == Direction::Read && advance_text != nullptr && advancing && size_target != nullptr)
        raise_error(SIZE_NEEDS_NO_ADVANCE, KIND_BEGIN);
    statement.advancing = advancing;
    if (!advancing && format_text == nullptr)
        raise_error(NO_ADVANCE_NEEDS_FORMAT, KIND_BEGIN);
    if (binary.place == BinaryPlace::RECORD && !binary.unformatted && format_text == nullptr)
        raise_error(LIST_WITH_RECORD_NUMBER, KIND_BEGIN);
    if (format_text != nullptr)
        compile_statement_format(format_text, format_length);
}

// The begin of a statement that its arguments fix as formatted or
// list-directed and advancing, in sequence: only its format can fail.
[[gnu::noinline]] Int32 compile_format_of_begun(const char* format_text, Int32 format_length)
{
    try {
        compile_statement_format(format_text, format_length);
    } catch (const RaisedCondition& condition) {
        end_with_condition(condition);
    }
    return statement.status;
}

// A thread that ends with a statement in progress is a fault of the
// program's, reported; one that ends idle gives its stores back.
void end_of_thread()
{
    if (statement.state != StatementState::Idle && !error_reported())
        report_and_end(RaisedCondition{THREAD_ENDED_IN_STATEMENT, KIND_BEGIN}, nullptr);
    release_statement_state();
}

void watch_this_thread()
{
    thread_watched = true;
    if (!shutdown_step_registered.exchange(true))
        at_shutdown(end_statement_state);
    platform::watch_thread_exit(end_of_thread);
}

void release_reservation()
{
    if (statement.reserved != nullptr)
        statement.reserved->release();
    statement.reserved = nullptr;
}

// What every begin sets, before it holds its unit.
[[gnu::always_inline]] inline void set_statement_fields(Direction kind, Int32 unit, Int32* size_target,
                                                        Int32 options, const BinaryRequest& binary)
{
    statement.kind = kind;
    statement.unit_designator = unit;
    statement.place = binary.place;
    statement.has_format = false;
    statement.advancing = true;
    statement.unformatted = binary.unformatted;
    statement.short_end = ShortEnd::NONE;
    statement.status = 0;
    statement.characters_taken = 0;
    statement.unit = nullptr;
    statement.file = nullptr;
    statement.records = nullptr;
    statement.where = binary.where;
    statement.size_target = size_target;
    statement.returnable = returnable_classes(kind, options);
    // Only a write keeps items; a read leaves their stores to the next
    // write's begin.
    if (kind == Direction::Write) {
        item_count = 0;
        text_length = 0;
        texts_captured = false;
    }
}

// Most statements are formatted or list-directed and advancing, in
// sequence, on the file unit of the thread's statement before, which no
// other thread holds: then no check of the begin can fail but its
// format's, and the unit is held with no wait. A statement on another
// unit (the console's among them) leaves the lock alone. A unit taken that
// is not the one (closed, or connected anew under another number), or
// taken once the process has begun to end, is left held as the
// statement's reserved unit, for the general way to let go: letting it go
// here would keep registers for the call that may free it.
enum class ShortBegin { BEGUN, NOT_TAKEN, TAKEN_IN_VAIN };
[[gnu::always_inline]] inline ShortBegin begin_on_last_file(Direction kind, Int32 unit, Int32* size_target,
                                                            Int32 options)
{
    if (unit != last_found_number || statement.state != StatementState::Idle || !thread_watched)
        return ShortBegin::NOT_TAKEN;
    FileUnit* file = last_found_unit;
    if (file == nullptr || !file->try_hold_free())
        return ShortBegin::NOT_TAKEN;
    if (!file->connected || file->number != unit
        || process_end::phase.load(std::memory_order_relaxed) != process_end::RUNNING) {
        statement.reserved = file;
        return ShortBegin::TAKEN_IN_VAIN;
    }
    set_statement_fields(kind, unit, size_target, options, BinaryRequest{});
    statement.memory.form = MemoryForm::NONE;
    statement.reserved = file;
    statement.held_file_in_sequence = true;
    statement.state = StatementState::Begun;
    return ShortBegin::BEGUN;
}

// A read on the console that no other statement holds, formatted or
// list-directed and advancing: its designator names no unit to look up and
// none of the begin's checks but its format's can fail, so it is begun as
// the general way begins it, with no frame. A console held (by another
// thread, or by this thread's file call) or not yet made is left to the
// general way, which waits for it; one taken once the process has begun to
// end is left held as the reserved unit, as on a file unit.
[[gnu::always_inline]] inline ShortBegin begin_read_on_console(Int32* size_target, Int32 options)
{
    if (statement.state != StatementState::Idle || !thread_watched)
        return ShortBegin::NOT_TAKEN;
    ConsoleUnit& console = console_input_unit();
    if (!console.try_hold_free())
        return ShortBegin::NOT_TAKEN;
    statement.reserved = &console;
    if (process_end::phase.load(std::memory_order_relaxed) != process_end::RUNNING)
        return ShortBegin::TAKEN_IN_VAIN;
    set_statement_fields(Direction::Read, DEFAULT_INPUT_UNIT, size_target, options, BinaryRequest{});
    statement.memory.form = MemoryForm::NONE;
    statement.held_file_in_sequence = false;
    statement.state = StatementState::Begun;
    return ShortBegin::BEGUN;
}

// Inline in the begin calls of formatted and list-directed statements in
// sequence, which are most of them: what their arguments fix is decided
// there once.
[[gnu::always_inline]] inline Int32 begin_statement(Direction kind, Int32 unit, const char* format_text,
                                                    Int32 format_length, const char* advance_text,
                                                    Int32 advance_length, Int32* size_target, Int32 options,
                                                    BinaryRequest binary)
{
    if (statement.state != StatementState::Idle)
        report_and_end(RaisedCondition{STATEMENT_IN_PROGRESS, KIND_BEGIN}, nullptr);
    if (!thread_watched)
        watch_this_thread();
    set_statement_fields(kind, unit, size_target, options, binary);
    if (unit != MEMORY_DESIGNATOR)
        statement.memory.form = MemoryForm::NONE;
    if (unit == default_unit_of(kind) || unit == MEMORY_DESIGNATOR) {
        statement.reserved = hold_designated_unit();
        statement.held_file_in_sequence = false;
    } else {
        FileUnit* file = hold_file_unit(unit);
        statement.reserved = file;
        statement.held_file_in_sequence = file != nullptr && !binary.unformatted && binary.place == BinaryPlace::NEXT;
    }
    // A thread that begins a statement once another thread has begun to
    // end the process (perhaps while it waited for the unit) goes no
    // further: the units are the other thread's now.
    if (process_end::another_thread_ends()) {
        release_reservation();
        process_end::stop_this_thread();
    }
    statement.state = StatementState::Begun;
    try {
        check_and_compile(kind, unit, format_text, format_length, advance_text, advance_length, size_target,
                          binary);
    } catch (const RaisedCondition& condition) {
        end_with_condition(condition);
    }
    return statement.status;
}

[[gnu::noinline]] Int32 begin(Direction kind, Int32 unit, const char* format_text, Int32 format_length,
                              const char* advance_text, Int32 advance_length, Int32* size_target, Int32 options,
                              BinaryRequest binary = {})
{
    return begin_statement(kind, unit, format_text, format_length, advance_text, advance_length, size_target,
                           options, binary);
}

MemoryUnit& bound_memory_unit(const MemoryBinding& memory)
{
    MemoryUnit& unit = memory_unit();
    switch (memory.form) {
    case MemoryForm::AREA_OUTPUT:
        unit.bind_output(memory.records->area, memory.records->record_length, memory.records->record_count);
        break;
    case MemoryForm::LINES_OUTPUT:
        unit.bind_output_lines();
        break;
    case MemoryForm::AREA_INPUT:
        unit.bind_input(memory.input, memory.record_length, memory.count);
        break;
    case MemoryForm::LINES_INPUT:
    case MemoryForm::NONE:
        unit.bind_input_lines(memory.input, memory.count);
        break;
    }
    return unit;
}

// A formatted or list-directed statement needs a formatted unit in
// sequence; an unformatted one is placed by its unit's access.
void check_transfer_form(FileUnit& file)
{
    if (statement.unformatted)
        return;
    if (file.unformatted)
        raise_error(FORMATTED_ON_UNFORMATTED, error_kind());
    if (file.access == FileAccess::DIRECT && statement.place != BinaryPlace::RECORD)
        raise_error(RECORD_NUMBER_REQUIRED, error_kind());
    if (file.access != FileAccess::DIRECT && statement.place == BinaryPlace::RECORD)
        raise_error(RECORD_NUMBER_NOT_DIRECT, error_kind());
}

// The output area of one record by number: its capacity kept from
// statement to statement.
constinit thread_local char* direct_area = nullptr;
constinit thread_local long direct_area_capacity = 0;

// Records of a file by number go through the memory unit, one record of
// the unit's length at a time.
RecordUnit& bound_direct_records(FileUnit& file)
{
    if (statement.where < 1)
        raise_error(BAD_RECORD_NUMBER, error_kind());
    statement.direct.start(file, statement.where);
    MemoryUnit& records = memory_unit();
    if (statement.kind == Direction::Read) {
        records.bind_store_input(&statement.direct, file.record_length);
    } else {
        direct_area = static_cast<char*>(
            reserved_block(direct_area, direct_area_capacity, file.record_length, 1, FIRST_TEXT_CAPACITY));
        records.bind_store_output(&statement.direct, direct_area, file.record_length);
    }
    return records;
}

// Binds the unit for the statement's designator, held until the
// statement ends; a numbered unit is served by the file it is connected
// to. A record is held whole, or kept from its column 1, when the format
// may move left in it, and by a non-advancing statement, whose record the
// next statement continues; an input record also when Q counts what is
// left of it.
// The unit held since the begin passes its hold on to the selection.
[[gnu::noinline]] RecordUnit& select_unit_slowly()
{
    RecordUnit* unit = nullptr;
    RecordUnit* reserved = statement.reserved;
    statement.reserved = nullptr;
    if (statement.unit_designator == MEMORY_DESIGNATOR) {
        unit = &bound_memory_unit(statement.memory);
        unit->hold();
    } else if (statement.unit_designator != default_unit_of(statement.kind)) {
        Held<FileUnit> file(&file_unit_for_statement(statement.unit_designator, error_kind(),
                                                     static_cast<FileUnit*>(reserved)));
        check_transfer_form(*file);
        statement.file = file.get();
        unit = &file.keep();
    } else {
        unit = reserved;
    }
    statement.unit = unit;
    statement.records = unit;
    if (statement.file != nullptr && statement.place == BinaryPlace::RECORD && !statement.unformatted)
        statement.records = &bound_direct_records(*statement.file);
    return *statement.records;
}

// Most statements are on the console, or formatted or list-directed in
// sequence on a file unit that they held since their begin and that is
// ready as it stands: selected here, inline, as the long way would select
// them.
[[gnu::always_inline]] inline RecordUnit& select_unit()
{
    RecordUnit* reserved = statement.reserved;
    Int32 designator = statement.unit_designator;
    if (designator == default_unit_of(statement.kind)) {
        statement.reserved = nullptr;
        statement.unit = reserved;
        statement.records = reserved;
        return *reserved;
    }
    if (statement.held_file_in_sequence) {
        auto* file = static_cast<FileUnit*>(reserved);
        if (file->ready_for(error_kind()) && !file->unformatted && file->access != FileAccess::DIRECT) {
            statement.reserved = nullptr;
            statement.file = file;
            statement.unit = file;
            statement.records = file;
            return *file;
        }
    }
    return select_unit_slowly();
}

bool holds_record()
{
    return statement.has_format && (statement.format->moves_left || !statement.advancing);
}

bool holds_input_record()
{
    return holds_record() || (statement.has_format && statement.format->counts_record);
}

[[gnu::noinline]] void set_up_input_slowly()
{
    RecordUnit& unit = select_unit();
    if (statement.unformatted) {
        statement.state = StatementState::Transferring;
        place_binary_statement(*statement.file, statement.place, statement.where, KIND_READ);
        start_binary_input(*statement.file, statement.binary);
        return;
    }
    if (statement.has_format)
        start_format(statement.cursor, *statement.format, true, false, unit);
    else
        start_list_directed_input(unit);
    // Most statements read a file unit's records: its set-up is called
    // directly.
    if (statement.file != nullptr && statement.records == statement.file)
        statement.file->start_input_statement(holds_input_record());
    else
        unit.start_input_statement(holds_input_record());
    statement.state = StatementState::Transferring;
}

// A read set up on the unit it held since its begin, with that unit's
// set-up called directly (Unit is its own kind); an advancing read with no
// size target then ends by the short way of its kind.
template <typename Unit>
[[gnu::always_inline]] inline void start_held_input(Unit& unit, ShortEnd formatted_end, ShortEnd list_end)
{
    statement.reserved = nullptr;
    statement.unit = &unit;
    statement.records = &unit;
    if (statement.has_format)
        start_format(statement.cursor, *statement.format, true, false, unit);
    else
        start_list_directed_input(unit);
    unit.start_input_statement(holds_input_record());
    if (statement.size_target == nullptr && statement.advancing)
        statement.short_end = statement.has_format ? formatted_end : list_end;
    statement.state = StatementState::Transferring;
}

// Most input statements are formatted or list-directed in sequence on a
// file unit held since their begin and ready as it stands: set up here,
// inline, as the long way would set them up.
[[gnu::always_inline]] inline void set_up_input()
{
    if (!statement.held_file_in_sequence) {
        set_up_input_slowly();
        return;
    }
    auto* file = static_cast<FileUnit*>(statement.reserved);
    if (!file->ready_for(KIND_READ) || file->unformatted || file->access == FileAccess::DIRECT) {
        set_up_input_slowly();
        return;
    }
    statement.file = file;
    start_held_input(*file, ShortEnd::FORMATTED, ShortEnd::LIST);
}

[[gnu::noinline]] void set_up_input_out_of_line()
{
    set_up_input();
}

// A read on the console, held since its begin (the general way's and the
// short way's alike), set up as the long way would set it up, with its
// unit's set-up called directly; an advancing read with no size target
// then ends the short way of its kind.
[[gnu::always_inline]] inline void set_up_console_input()
{
    auto* console = static_cast<ConsoleUnit*>(statement.reserved);
    start_held_input(*console, ShortEnd::CONSOLE_FORMATTED, ShortEnd::CONSOLE_LIST);
}

// Once a statement: out of its items' way. A list-directed read of a file
// unit that reads where it stands, as most reads after the first do, is
// set up with nothing to call, and so with no frame; any other goes the
// way above, as it stood.
[[gnu::noinline]] void set_up_input_at_first_item()
{
    if (statement.unit_designator == DEFAULT_INPUT_UNIT && !statement.unformatted)
        return set_up_console_input();
    if (!statement.held_file_in_sequence || statement.has_format)
        return set_up_input_out_of_line();
    auto* file = static_cast<FileUnit*>(statement.reserved);
    if (!file->ready_for(KIND_READ) || file->unformatted || file->access == FileAccess::DIRECT
        || !file->start_input_statement_at_once(false))
        return set_up_input_out_of_line();
    statement.reserved = nullptr;
    statement.file = file;
    statement.unit = file;
    statement.records = file;
    start_list_directed_input(*file);
    statement.short_end = statement.size_target == nullptr ? ShortEnd::LIST : ShortEnd::NONE;
    statement.state = StatementState::Transferring;
}

// An output item is only captured; a statement whose transfer has ended
// captures nothing more.
template <typename Capture>
Int32 capture(Capture capture_item)
{
    require_statement(Direction::Write);
    if (statement.status != 0)
        return statement.status;
    return run_returning_conditions(capture_item);
}

// The rest of a number's capture: the checks that end in a report or a
// status, and the store that must grow.
template <typename Fill>
[[gnu::noinline]] Int32 capture_number_slowly(ItemType type, Fill fill)
{
    require_statement(Direction::Write);
    if (statement.status != 0)
        return statement.status;
    if (item_count < item_capacity) {
        fill(stored_item(type));
        return statement.status;
    }
    return run_returning_conditions([&] { fill(appended_item(type)); });
}

// A number that finds room in the store as it stands, as in a program's
// steady state, is captured by nothing that can raise a condition, and so
// without the set-up for one, and with nothing else to call.
template <typename Fill>
[[gnu::always_inline]] inline Int32 capture_number(ItemType type, Fill fill)
{
    if (statement.state != StatementState::Idle && statement.kind == Direction::Write && statement.status == 0
        && item_count < item_capacity) {
        fill(stored_item(type));
        return 0;
    }
    return capture_number_slowly(type, fill);
}

Int32 put(ItemType type, Int32 value)
{
    return capture_number(type, [=](IoItem& item) { item.int32 = value; });
}

Int32 put_wide(Int64 value)
{
    return capture_number(ItemType::Int64, [=](IoItem& item) { item.int64 = value; });
}

Int32 put_unsigned(ItemType type, UInt64 value)
{
    return capture_number(type, [=](IoItem& item) { item.uint64 = value; });
}

Int32 put_reals(ItemType type, Real32 first, Real32 second)
{
    return capture_number(type, [=](IoItem& item) {
        item.real32[0] = first;
        item.real32[1] = second;
    });
}

Int32 put_reals(ItemType type, Real64 first, Real64 second)
{
    return capture_number(type, [=](IoItem& item) {
        item.real64[0] = first;
        item.real64[1] = second;
    });
}

// element: Char for a text, or the type of the array whose bytes the
// text is.
void capture_text(const char* text, long long length, ItemType element = ItemType::Char)
{
    if (length < 0 || text == nullptr)
        length = 0;
    // The copies of one statement share one store, whose size is an Int32:
    // texts beyond it are refused before any byte of them is read, and no
    // store is asked for.
    if (static_cast<long long>(text_length) + length > LARGEST_TEXT_STORE)
        raise_error(ALLOCATION_TOO_LARGE, KIND_BEGIN);
    text_store = static_cast<char*>(
        reserved_block(text_store, text_capacity, static_cast<long>(text_length) + length, 1, FIRST_TEXT_CAPACITY));
    if (length > 0)
        std::memcpy(text_store + text_length, text, static_cast<size_t>(length));
    IoItem& item = appended_item(ItemType::Char);
    texts_captured = true;
    item.element_type = element;
    // The store may still move; the text is found by its offset until the
    // statement runs.
    item.chars.text = nullptr;
    item.chars.length = static_cast<Int32>(length);
    item.chars.offset = text_length;
    text_length += static_cast<Int32>(length);
}

// A non-advancing field that the record's end cut short has its value
// stored, and then ends the statement with the end-of-record condition.
void read_item(ItemType type, void* destination, Int32 length)
{
    if (destination == nullptr)
        raise_error(NULL_DESTINATION, KIND_BEGIN);
    // A character destination of no length at all is a program's slip (an
    // empty std::string): it would read nothing and pass the record.
    if (length < 0)
        raise_error(NO_CHARACTER_LENGTH, KIND_BEGIN);
    if (statement.state == StatementState::Begun)
        set_up_input_at_first_item();
    if (statement.unformatted) {
        read_binary_item(*statement.file, statement.binary, type, destination, length);
        return;
    }
    RecordUnit& unit = *statement.records;
    unit.watch_for_record_end();
    if (statement.has_format)
        read_formatted_item(statement.cursor, InputItem{type, destination, length});
    else
        read_list_directed_item(InputItem{type, destination, length});
    if (!statement.advancing && unit.record_end_met())
        raise_error(END_OF_RECORD, KIND_READ);
}

Int32 get(ItemType type, void* destination, Int32 length)
{
    require_statement(Direction::Read);
    if (statement.status != 0)
        return statement.status;
    // An unformatted item that its record and the buffer hold is taken
    // by nothing that can raise a condition.
    if (statement.unformatted && statement.state == StatementState::Transferring && destination != nullptr
        && take_binary_at_once(*statement.file, statement.binary, type, destination))
        return 0;
    return run_returning_conditions([&] { read_item(type, destination, length); });
}

// The end of a formatted statement's last record. A console record is
// written here, in the frame of the end call, not in a frame of its own.
[[gnu::always_inline]] inline void end_last_record(RecordUnit& unit, bool left_open)
{
    unit.set_last_record_open(left_open);
    // The designator's unit is the console's output unit: select_unit
    // chose the unit held since the begin.
    if (statement.unit_designator == DEFAULT_OUTPUT_UNIT)
        static_cast<ConsoleUnit&>(unit).end_output_record_here();
    else
        unit.end_output_record();
    unit.set_last_record_open(false);
}

void run_output()
{
    RecordUnit& unit = select_unit();
    if (texts_captured) {
        for (Int32 i = 0; i < item_count; ++i) {
            if (items[i].type == ItemType::Char && items[i].chars.text == nullptr)
                items[i].chars.text = text_store + items[i].chars.offset;
        }
    }
    if (statement.unformatted) {
        statement.state = StatementState::Transferring;
        place_binary_statement(*statement.file, statement.place, statement.where, KIND_WRITE);
        write_binary_record(*statement.file, items, item_count);
        return;
    }
    unit.start_output_statement(holds_record());
    statement.state = StatementState::Transferring;
    bool left_open = !statement.advancing;
    if (statement.has_format) {
        left_open = run_formatted_records(*statement.format, items, item_count, unit, statement.advancing);
        end_last_record(unit, left_open);
    } else {
        run_list_directed_output(items, item_count, unit);
    }
    if (left_open)
        unit.continue_output_record();
}

void finish_input()
{
    if (statement.state == StatementState::Begun)
        set_up_input();
    if (statement.unformatted) {
        finish_binary_input(*statement.file, statement.binary);
        return;
    }
    RecordUnit& unit = *statement.records;
    if (!statement.has_format) {
        // The record end of a file unit's list-directed statement is
        // called directly, and mostly found inline.
        if (statement.records == statement.file)
            statement.file->end_input_record();
        else
            finish_list_directed_input();
    } else if (statement.advancing) {
        finish_formatted_input(statement.cursor);
    } else {
        finish_format(statement.cursor);
        unit.keep_input_record();
    }
    // Only the size target reports them.
    if (statement.size_target != nullptr)
        statement.characters_taken = unit.characters_taken();
}

// The statement lets its unit go: a file unit closed while the statement
// held it goes now.
void release_unit()
{
    if (statement.unit != nullptr)
        statement.unit->release();
    statement.unit = nullptr;
    release_reservation();
}

// What end_read and its general way do for such a read: the record ends
// at the file unit, and the unit, the only one held, is let go.
[[gnu::noinline]] Int32 end_list_read_on_file_slowly()
{
    FileUnit* file = statement.file;
    run_returning_conditions([file] { file->end_input_record(); });
    statement.short_end = ShortEnd::NONE;
    file->release();
    statement.unit = nullptr;
    statement.state = StatementState::Idle;
    return statement.status;
}

// The same for a record that ends at an LF in the plain bytes, on a unit
// that stays connected: nothing can fail, and nothing is called but the
// wake of a thread that waits for the unit. No condition was met (it
// would have cleared short_end), so the status is 0.
[[gnu::noinline]] Int32 end_list_read_on_file()
{
    FileUnit* file = statement.file;
    if (file->goes_when_released() || !file->end_input_record_at_once())
        return end_list_read_on_file_slowly();
    statement.short_end = ShortEnd::NONE;
    statement.unit = nullptr;
    statement.state = StatementState::Idle;
    file->release_staying();
    return 0;
}

// The same for a formatted read: the format's walk ends its last record.
[[gnu::noinline]] Int32 end_formatted_read_on_file()
{
    run_returning_conditions([] { finish_formatted_input(statement.cursor); });
    statement.short_end = ShortEnd::NONE;
    statement.file->release();
    statement.unit = nullptr;
    statement.state = StatementState::Idle;
    return statement.status;
}

// The ends of a read on the console set up above: its record ends as the
// general end would end it, and the console, the only unit held and never
// one that goes when let go, is let go.
[[gnu::always_inline]] inline Int32 end_read_on_console()
{
    statement.short_end = ShortEnd::NONE;
    RecordUnit* console = statement.unit;
    statement.unit = nullptr;
    statement.state = StatementState::Idle;
    console->release_staying();
    return statement.status;
}

// The format's walk ends, then the console's record, called directly.
[[gnu::noinline]] Int32 end_formatted_read_on_console()
{
    run_returning_conditions([] {
        finish_format(statement.cursor);
        static_cast<ConsoleUnit*>(statement.unit)->end_input_record();
    });
    return end_read_on_console();
}

// The list's end is the record end of its unit, the console.
[[gnu::noinline]] Int32 end_list_read_on_console()
{
    run_returning_conditions([] { static_cast<ConsoleUnit*>(statement.unit)->end_input_record(); });
    return end_read_on_console();
}

}  // namespace

void reset_statement_state()
{
    statement = IoStatement{};
    statement.state = StatementState::Idle;
    item_count = 0;
    text_length = 0;
    texts_captured = false;
}

void release_statement_state()
{
    release_unit();
    memory_unit().release_storage();
    platform::release_block(items);
    platform::release_block(text_store);
    platform::release_block(direct_area);
    items = nullptr;
    text_store = nullptr;
    direct_area = nullptr;
    item_capacity = item_count = 0;
    text_capacity = text_length = 0;
    direct_area_capacity = 0;
    release_format_storage();
    statement.short_end = ShortEnd::NONE;
    statement.state = StatementState::Idle;
}

bool report_statement_left_in_progress()
{
    if (statement.state == StatementState::Idle || error_reported())
        return false;
    statement.short_end = ShortEnd::NONE;
    statement.state = StatementState::Idle;
    write_condition_report(RaisedCondition{PROGRAM_ENDED_IN_STATEMENT, KIND_BEGIN}, nullptr);
    return true;
}

bool end_statement_state()
{
    bool reported = report_statement_left_in_progress();
    release_statement_state();
    return reported;
}

namespace {

// The begin calls' general way: out of line, so that the short way keeps
// no registers for it.
[[gnu::noinline]] Int32 begin_write_slowly(Int32 unit, const char* format_text, Int32 format_length,
                                           const char* advance_text, Int32 advance_length, Int32 options)
{
    return begin_statement(Direction::Write, unit, format_text, format_length, advance_text, advance_length,
                           nullptr, options, BinaryRequest{});
}

[[gnu::noinline]] Int32 begin_read_slowly(Int32 unit, const char* format_text, Int32 format_length,
                                          const char* advance_text, Int32 advance_length, Int32* size_target,
                                          Int32 options)
{
    return begin_statement(Direction::Read, unit, format_text, format_length, advance_text, advance_length,
                           size_target, options, BinaryRequest{});
}

// The same after the short way held a unit that is not the statement's.
[[gnu::noinline]] Int32 begin_write_letting_go(Int32 unit, const char* format_text, Int32 format_length,
                                               const char* advance_text, Int32 advance_length, Int32 options)
{
    release_reservation();
    return begin_write_slowly(unit, format_text, format_length, advance_text, advance_length, options);
}

[[gnu::noinline]] Int32 begin_read_letting_go(Int32 unit, const char* format_text, Int32 format_length,
                                              const char* advance_text, Int32 advance_length, Int32* size_target,
                                              Int32 options)
{
    release_reservation();
    return begin_read_slowly(unit, format_text, format_length, advance_text, advance_length, size_target,
                             options);
}

}  // namespace

Int32 begin_write(Int32 unit, const char* format_text, Int32 format_length, const char* advance_text,
                  Int32 advance_length, Int32 options)
{
    ShortBegin begun = advance_text == nullptr ? begin_on_last_file(Direction::Write, unit, nullptr, options)
                                               : ShortBegin::NOT_TAKEN;
    if (begun == ShortBegin::BEGUN)
        return format_text == nullptr ? 0 : compile_format_of_begun(format_text, format_length);
    if (begun == ShortBegin::TAKEN_IN_VAIN)
        return begin_write_letting_go(unit, format_text, format_length, advance_text, advance_length, options);
    return begin_write_slowly(unit, format_text, format_length, advance_text, advance_length, options);
}

Int32 begin_read(Int32 unit, const char* format_text, Int32 format_length, const char* advance_text,
                 Int32 advance_length, Int32* size_target, Int32 options)
{
    ShortBegin begun = ShortBegin::NOT_TAKEN;
    if (advance_text == nullptr)
        begun = unit == DEFAULT_INPUT_UNIT ? begin_read_on_console(size_target, options)
                                           : begin_on_last_file(Direction::Read, unit, size_target, options);
    if (begun == ShortBegin::BEGUN)
        return format_text == nullptr ? 0 : compile_format_of_begun(format_text, format_length);
    if (begun == ShortBegin::TAKEN_IN_VAIN)
        return begin_read_letting_go(unit, format_text, format_length, advance_text, advance_length, size_target,
                                     options);
    return begin_read_slowly(unit, format_text, format_length, advance_text, advance_length, size_target,
                             options);
}

namespace {

Int32 begin_unformatted(Direction kind, Int32 unit, BinaryPlace place, Int64 where, Int32 options)
{
    return begin(kind, unit, nullptr, 0, nullptr, 0, nullptr, options, BinaryRequest{true, place, where});
}

}  // namespace

Int32 begin_write_record(Int32 unit, Int64 record_number, const char* format_text, Int32 format_length,
                         Int32 options)
{
    return begin(Direction::Write, unit, format_text, format_length, nullptr, 0, nullptr, options,
                 BinaryRequest{false, BinaryPlace::RECORD, record_number});
}

Int32 begin_read_record(Int32 unit, Int64 record_number, const char* format_text, Int32 format_length,
                        Int32 options)
{
    return begin(Direction::Read, unit, format_text, format_length, nullptr, 0, nullptr, options,
                 BinaryRequest{false, BinaryPlace::RECORD, record_number});
}

Int32 begin_write_unformatted(Int32 unit, Int32 options)
{
    return begin_unformatted(Direction::Write, unit, BinaryPlace::NEXT, 0, options);
}

Int32 begin_read_unformatted(Int32 unit, Int32 options)
{
    return begin_unformatted(Direction::Read, unit, BinaryPlace::NEXT, 0, options);
}

Int32 begin_write_unformatted_record(Int32 unit, Int64 record_number, Int32 options)
{
    return begin_unformatted(Direction::Write, unit, BinaryPlace::RECORD, record_number, options);
}

Int32 begin_read_unformatted_record(Int32 unit, Int64 record_number, Int32 options)
{
    return begin_unformatted(Direction::Read, unit, BinaryPlace::RECORD, record_number, options);
}

Int32 begin_write_unformatted_at(Int32 unit, Int64 stream_position, Int32 options)
{
    return begin_unformatted(Direction::Write, unit, BinaryPlace::POSITION, stream_position, options);
}

Int32 begin_read_unformatted_at(Int32 unit, Int64 stream_position, Int32 options)
{
    return begin_unformatted(Direction::Read, unit, BinaryPlace::POSITION, stream_position, options);
}

namespace {

// A statement on records in memory is a statement on the memory unit,
// bound at its begin.
Int32 begin_memory(Direction kind, const MemoryBinding& binding, const char* format_text, Int32 format_length,
                   Int32 options)
{
    statement.memory = binding;
    return begin(kind, MEMORY_DESIGNATOR, format_text, format_length, nullptr, 0, nullptr, options);
}

}  // namespace

Int32 begin_write_memory(MemoryRecords* records, const char* format_text, Int32 format_length, Int32 options)
{
    if (records != nullptr) {
        records->records_written = 0;
        records->last_length = 0;
    }
    return begin_memory(Direction::Write, MemoryBinding{MemoryForm::AREA_OUTPUT, records, nullptr, 0, 0},
                        format_text, format_length, options);
}

Int32 begin_write_lines(const char* format_text, Int32 format_length, Int32 options)
{
    return begin_memory(Direction::Write, MemoryBinding{MemoryForm::LINES_OUTPUT, nullptr, nullptr, 0, 0},
                        format_text, format_length, options);
}

Int32 use_plain_console()
{
    bool in_time = false;
    {
        RecordUnit& console = console_output_unit();
        console.hold();
        Held<RecordUnit> held(&console);
        in_time = use_plain_console_units();
    }
    if (!in_time)
        report_and_end(RaisedCondition{PLAIN_CONSOLE_TOO_LATE, KIND_BEGIN}, nullptr);
    end_report_lines_with_lf();
    return 0;
}

WrittenLines written_lines()
{
    const MemoryUnit& unit = memory_unit();
    return WrittenLines{unit.lines_text(), unit.lines_length(), unit.records_written()};
}

Int32 begin_read_memory(const char* area, Int32 record_length, Int32 record_count, const char* format_text,
                        Int32 format_length, Int32 options)
{
    return begin_memory(Direction::Read, MemoryBinding{MemoryForm::AREA_INPUT, nullptr, area, record_length, record_count},
                        format_text, format_length, options);
}

Int32 begin_read_lines(const char* text, Int32 length, const char* format_text, Int32 format_length, Int32 options)
{
    return begin_memory(Direction::Read, MemoryBinding{MemoryForm::LINES_INPUT, nullptr, text, 0, length},
                        format_text, format_length, options);
}

Int32 put_item(Int8 value) { return put(ItemType::Int8, value); }
Int32 put_item(Int16 value) { return put(ItemType::Int16, value); }
Int32 put_item(Int32 value) { return put(ItemType::Int32, value); }
Int32 put_item(Int64 value) { return put_wide(value); }
Int32 put_item(UInt8 value) { return put_unsigned(ItemType::UInt8, value); }
Int32 put_item(UInt16 value) { return put_unsigned(ItemType::UInt16, value); }
Int32 put_item(UInt32 value) { return put_unsigned(ItemType::UInt32, value); }
Int32 put_item(UInt64 value) { return put_unsigned(ItemType::UInt64, value); }
// Logical items of every size are edited as Bool32; unformatted, each
// keeps its size.
Int32 put_item(Bool8 value)
{
    return put(statement.unformatted ? ItemType::Bool8 : ItemType::Bool32, static_cast<Int32>(value));
}
Int32 put_item(Bool16 value)
{
    return put(statement.unformatted ? ItemType::Bool16 : ItemType::Bool32, static_cast<Int32>(value));
}
Int32 put_item(Bool32 value) { return put(ItemType::Bool32, static_cast<Int32>(value)); }
Int32 put_item(Real32 value) { return put_reals(ItemType::Real32, value, 0.0f); }
Int32 put_item(Real64 value) { return put_reals(ItemType::Real64, value, 0.0); }
Int32 put_item(Real32 real, Real32 imaginary) { return put_reals(ItemType::Complex64, real, imaginary); }
Int32 put_item(Real64 real, Real64 imaginary) { return put_reals(ItemType::Complex128, real, imaginary); }

Int32 put_item(const char* text, Int32 length)
{
    return capture([&] { capture_text(text, length); });
}

Int32 put_text_in_place(const char* text, Int32 length)
{
    if (text == nullptr || length <= 0)
        return put_item(text, length);
    return capture([&] {
        IoItem& item = appended_item(ItemType::Char);
        item.element_type = ItemType::Char;
        item.chars = CharText{text, length, 0};
    });
}

namespace {

// One item of an array, as its own item call makes it.
Int32 put_element(ItemType type, const char* value)
{
    auto as = [value]<typename T>(T) {
        T v;
        std::memcpy(&v, value, sizeof v);
        return v;
    };
    switch (type) {
    case ItemType::Int8:
        return put_item(as(Int8{}));
    case ItemType::Int16:
        return put_item(as(Int16{}));
    case ItemType::Int32:
        return put_item(as(Int32{}));
    case ItemType::Int64:
        return put_item(as(Int64{}));
    case ItemType::UInt8:
        return put_item(as(UInt8{}));
    case ItemType::UInt16:
        return put_item(as(UInt16{}));
    case ItemType::UInt32:
        return put_item(as(UInt32{}));
    case ItemType::UInt64:
        return put_item(as(UInt64{}));
    case ItemType::Real32:
        return put_item(as(Real32{}));
    case ItemType::Real64:
        return put_item(as(Real64{}));
    case ItemType::Complex64: {
        Real32 parts[2];
        std::memcpy(parts, value, sizeof parts);
        return put_item(parts[0], parts[1]);
    }
    case ItemType::Complex128: {
        Real64 parts[2];
        std::memcpy(parts, value, sizeof parts);
        return put_item(parts[0], parts[1]);
    }
    case ItemType::Bool8:
        return put_item(as(Bool8{}));
    case ItemType::Bool16:
        return put_item(as(Bool16{}));
    case ItemType::Bool32:
        return put_item(as(Bool32{}));
    case ItemType::Char:
        break;
    }
    // A text is one item, never an array's element.
    return statement.status;
}

}  // namespace

Int32 put_items(ItemType type, const void* values, Int32 count)
{
    require_statement(Direction::Write);
    long long size = zentra::format_rules::item_byte_size(type);
    if (values == nullptr || count <= 0 || size == 0)
        return statement.status;
    const char* bytes = static_cast<const char*>(values);
    // Unformatted, the array is its bytes, captured in one copy.
    if (statement.unformatted) {
        if (statement.status != 0)
            return statement.status;
        return run_returning_conditions([&] { capture_text(bytes, size * count, type); });
    }
    Int32 first = 0;
    for (Int32 i = 0; i < count; ++i) {
        Int32 result = put_element(type, bytes + i * size);
        if (first == 0)
            first = result;
    }
    return first;
}

Int32 get_items(ItemType type, void* destinations, Int32 count)
{
    require_statement(Direction::Read);
    long long size = zentra::format_rules::item_byte_size(type);
    if (destinations == nullptr || count <= 0 || size == 0)
        return statement.status;
    char* into = static_cast<char*>(destinations);
    if (statement.unformatted) {
        if (statement.status != 0)
            return statement.status;
        return run_returning_conditions([&] {
            if (statement.state == StatementState::Begun)
                set_up_input_at_first_item();
            read_binary_array(*statement.file, statement.binary, type, into, count);
        });
    }
    Int32 first = 0;
    for (Int32 i = 0; i < count; ++i) {
        Int32 result = get(type, into + i * size, static_cast<Int32>(size));
        if (first == 0)
            first = result;
    }
    return first;
}

Int32 get_item(Int8* destination) { return get(ItemType::Int8, destination, 1); }
Int32 get_item(Int16* destination) { return get(ItemType::Int16, destination, 2); }
Int32 get_item(Int32* destination) { return get(ItemType::Int32, destination, 4); }
Int32 get_item(Int64* destination) { return get(ItemType::Int64, destination, 8); }
Int32 get_item(UInt8* destination) { return get(ItemType::UInt8, destination, 1); }
Int32 get_item(UInt16* destination) { return get(ItemType::UInt16, destination, 2); }
Int32 get_item(UInt32* destination) { return get(ItemType::UInt32, destination, 4); }
Int32 get_item(UInt64* destination) { return get(ItemType::UInt64, destination, 8); }
Int32 get_item(Bool8* destination) { return get(ItemType::Bool8, destination, 1); }
Int32 get_item(Bool16* destination) { return get(ItemType::Bool16, destination, 2); }
Int32 get_item(Bool32* destination) { return get(ItemType::Bool32, destination, 4); }
Int32 get_item(char* destination, Int32 length) { return get(ItemType::Char, destination, length); }
Int32 get_item(Real32* destination) { return get(ItemType::Real32, destination, 4); }
Int32 get_item(Real64* destination) { return get(ItemType::Real64, destination, 8); }
Int32 get_item(Complex64* destination) { return get(ItemType::Complex64, destination, 8); }
Int32 get_item(Complex128* destination) { return get(ItemType::Complex128, destination, 16); }

// The end call is required after every begin, also after a returned
// condition, and leaves the library idle whatever came before.
Int32 end_write()
{
    require_statement(Direction::Write);
    if (statement.status == 0)
        run_returning_conditions(run_output);
    item_count = 0;
    text_length = 0;
    if (statement.memory.form == MemoryForm::AREA_OUTPUT && statement.unit != nullptr) {
        statement.memory.records->records_written = memory_unit().records_written();
        statement.memory.records->last_length = memory_unit().last_record_length();
    }
    release_unit();
    statement.state = StatementState::Idle;
    return statement.status;
}

Int32 end_read()
{
    if (statement.short_end == ShortEnd::LIST)
        return end_list_read_on_file();
    if (statement.short_end == ShortEnd::FORMATTED)
        return end_formatted_read_on_file();
    if (statement.short_end == ShortEnd::CONSOLE_FORMATTED)
        return end_formatted_read_on_console();
    if (statement.short_end == ShortEnd::CONSOLE_LIST)
        return end_list_read_on_console();
    require_statement(Direction::Read);
    if (statement.status == 0)
        run_returning_conditions(finish_input);
    if (!statement.advancing && statement.size_target != nullptr)
        *statement.size_target = statement.characters_taken;
    release_unit();
    statement.state = StatementState::Idle;
    return statement.status;
}
