#include "format_walk.h"

#include "errors.h"

namespace {

// Every record, literal byte and position a format asks for is produced,
// but the work between two items is bounded so that no format keeps one call
// busy for good: nested counts multiply, and «(2147483647(2147483647('a')),I5)»
// asks for 2^62 bytes before its I5. A unit is an entry loaded, a literal
// byte written, a position skipped or a record ended. 2^31 units hold any
// one count a format can write together with its own entry, and they keep
// the positions one call can skip within the Int32 pending count, so none
// is lost to saturation. A walk that would pass the bound raises
// WALK_WORK_EXCEEDED before the action that would pass it starts.
constexpr long long MAX_WORK_BETWEEN_ITEMS = 1LL << 31;
constexpr Int32 WALK_WORK_EXCEEDED = 6713;
constexpr Int32 OPERAND_AT_RUN_TIME = 6992;
constexpr Int32 LITERAL_IN_INPUT = 6509;

StatementKind statement_kind(const FormatCursor& cursor)
{
    return cursor.input ? KIND_READ : KIND_WRITE;
}

Int32 operand_or(const Operand& operand, Int32 default_value)
{
    return operand.given ? operand.value : default_value;
}

void end_record(const FormatCursor& cursor)
{
    if (cursor.input)
        cursor.unit->end_input_record();
    else
        cursor.unit->end_output_record();
}

// Where the unit's position stands in the record, without the positions
// pending: columns before it.
long long unit_position(const FormatCursor& cursor)
{
    return cursor.input ? cursor.unit->input_column() : cursor.unit->output_position();
}

// Moves to the column after target columns. A move right is made through
// pending_skip, so that positions only passed are never touched and a
// move past the end of the record produces nothing; a move left goes to
// the unit, which holds the record from its first column (or from the
// first column of the statement's part of it).
void move_to(FormatCursor& cursor, long long target)
{
    long long at = unit_position(cursor);
    if (target >= at) {
        cursor.pending_skip = 0;
        add_pending_skip(cursor, target - at);
        return;
    }
    cursor.pending_skip = 0;
    if (cursor.input)
        cursor.unit->move_input_to_column(target + 1);
    else
        cursor.unit->move_to_column(target + 1);
}

// TLn: n columns left of the position, never before column 1.
void tab_left(FormatCursor& cursor, Int32 n)
{
    long long target = unit_position(cursor) + cursor.pending_skip - (n > 0 ? n : 0);
    move_to(cursor, target > 0 ? target : 0);
}

bool stopped_at(FormatCursor& cursor, const EditDescriptor& entry, Int32 index)
{
    load_operands(cursor, entry, index);
    return true;
}

struct WalkWork {
    long long units;
    bool reverted;
};

void spend(const FormatCursor& cursor, WalkWork& work, long long units)
{
    work.units += units;
    if (work.units > MAX_WORK_BETWEEN_ITEMS)
        raise_error(WALK_WORK_EXCEEDED, statement_kind(cursor));
}

void close_group(FormatCursor& cursor)
{
    if (cursor.group_depth == 0)
        return;
    GroupFrame& frame = cursor.groups[cursor.group_depth - 1];
    frame.repetitions_left -= 1;
    if (frame.repetitions_left > 0) {
        cursor.position = frame.first_entry;
        return;
    }
    cursor.group_depth -= 1;
}

void open_group(FormatCursor& cursor, const EditDescriptor& entry)
{
    // The compiler refuses deeper nesting; a program built otherwise must
    // still not overrun the stack.
    if (cursor.group_depth >= MAX_GROUP_DEPTH)
        raise_error(zentra::format_rules::detail::FAULT_TOO_DEEP, statement_kind(cursor));
    cursor.groups[cursor.group_depth] = GroupFrame{cursor.position, operand_or(entry.count, 0)};
    cursor.group_depth += 1;
}

// / and 0/ end one record, n/ ends n.
void new_record(FormatCursor& cursor, const EditDescriptor& entry, WalkWork& work)
{
    Int32 records = operand_or(entry.count, 0);
    if (records < 1)
        records = 1;
    spend(cursor, work, records);
    cursor.pending_skip = 0;
    for (Int32 n = 0; n < records; n += 1)
        end_record(cursor);
}

// Tn moves to column n (T0 as T1). It counts the positions it adds to
// those pending; a move back costs none.
void tab_to(FormatCursor& cursor, WalkWork& work, Int32 column)
{
    long long target = column > 1 ? column - 1LL : 0;
    long long skip = target - unit_position(cursor);
    if (skip > cursor.pending_skip)
        spend(cursor, work, skip - cursor.pending_skip);
    move_to(cursor, target);
}

}  // namespace

// The walk over entries that act, up to the one it stops at.
[[gnu::noinline]] bool walk_entries(FormatCursor& cursor, bool item_waiting)
{
    WalkWork work = {0, false};
    for (;;) {
        // Every program ends in FORMAT_END or FORMAT_ERROR, and neither
        // moves the position past itself; an empty program acts as the end.
        if (cursor.position >= cursor.entry_count) {
            cursor.kind = FORMAT_END;
            cursor.plain_real_input = false;
            return true;
        }
        Int32 index = cursor.position;
        const EditDescriptor& entry = cursor.entries[index];
        if (entry.kind != FORMAT_END && entry.kind != FORMAT_ERROR)
            cursor.position += 1;
        spend(cursor, work, 1);
        if (zentra::format_rules::written_at_run_time(entry))
            raise_error(OPERAND_AT_RUN_TIME, statement_kind(cursor));
        // The cursor holds the entry the walk stops at; those it passes act
        // through their own operands.
        if (is_data_edit_descriptor(entry.kind)) {
            load_operands(cursor, entry, index);
            cursor.repeat_left = operand_or(entry.count, 0);
            return true;
        }
        switch (entry.kind) {
        case LITERAL:
            if (cursor.input)
                raise_error(LITERAL_IN_INPUT, KIND_READ);
            spend(cursor, work, entry.text_length);
            write_text(cursor, cursor.texts + entry.text_offset, entry.text_length);
            break;
        case TAB_RIGHT: {
            Int32 n = operand_or(entry.w, DEFAULT_W);
            spend(cursor, work, n > 0 ? n : 0);
            add_pending_skip(cursor, n);
            break;
        }
        case TAB_LEFT:
            tab_left(cursor, operand_or(entry.w, DEFAULT_W));
            break;
        case TAB_TO:
            tab_to(cursor, work, operand_or(entry.w, DEFAULT_W));
            break;
        case GROUP_OPEN:
            open_group(cursor, entry);
            break;
        case GROUP_CLOSE:
            close_group(cursor);
            break;
        case NEW_RECORD:
            new_record(cursor, entry, work);
            break;
        case COLON:
            if (!item_waiting)
                return stopped_at(cursor, entry, index);
            break;
        case SCALE:
            cursor.scale_factor = operand_or(entry.count, 0);
            break;
        case SIGN_PLUS:
        case SIGN_DEFAULT:
            cursor.plus_sign = entry.kind == SIGN_PLUS;
            break;
        case BLANK_NULL:
        case BLANK_ZERO:
            cursor.blank_zero = entry.kind == BLANK_ZERO;
            break;
        case NO_ADVANCE:
            if (!item_waiting)
                cursor.no_advance_passed = true;
            break;
        case FORMAT_END:
            // A stretch from the reversion target always holds a data edit
            // descriptor, so a second reversion in one call cannot happen
            // for a compiled program; it stops rather than spins.
            if (!item_waiting || entry.reversion_target < 0 || work.reverted
                || entry.reversion_target >= cursor.entry_count)
                return stopped_at(cursor, entry, index);
            spend(cursor, work, 1);
            work.reverted = true;
            cursor.position = entry.reversion_target;
            cursor.group_depth = 0;
            cursor.pending_skip = 0;
            end_record(cursor);
            break;
        case FORMAT_ERROR:
            raise_error(entry.error_number, statement_kind(cursor));
        default:  // the data edit descriptors, handled above
            break;
        }
    }
}

void start_format(FormatCursor& cursor, const FormatProgram& program, bool input, bool blank_zero,
                  RecordUnit& unit)
{
    // Every field but the group frames, which are written as groups open
    // and read only below group_depth.
    cursor.entries = program.entries;
    cursor.entry_count = program.entry_count;
    cursor.texts = program.texts;
    cursor.plain_real_inputs = program.plain_real_inputs;
    cursor.position = 0;
    cursor.group_depth = 0;
    cursor.kind = FORMAT_END;
    cursor.sub_kind = EXTENDED_NONE;
    cursor.w = DEFAULT_W;
    cursor.d = DEFAULT_D;
    cursor.e = DEFAULT_E;
    cursor.e_given = false;
    cursor.plain_real_input = false;
    cursor.repeat_left = 0;
    cursor.scale_factor = 0;
    cursor.plus_sign = false;
    cursor.blank_zero = blank_zero;
    cursor.pending_skip = 0;
    cursor.input = input;
    cursor.no_advance_passed = false;
    cursor.unit = &unit;
}

void finish_format(FormatCursor& cursor)
{
    cursor.no_advance_passed = false;
    // Positions skipped after the last text of the record never become
    // blanks, unless the record stays open for the next statement.
    if (walk(cursor, false) && !cursor.no_advance_passed)
        cursor.pending_skip = 0;
}

void write_text(FormatCursor& cursor, const char* text, int length)
{
    cursor.unit->put_text(cursor.pending_skip, 0, text, length);
    cursor.pending_skip = 0;
}

void write_field(FormatCursor& cursor, Int32 blanks, const char* text, int length)
{
    cursor.unit->put_text(cursor.pending_skip, blanks, text, length);
    cursor.pending_skip = 0;
}

void refuse_item_type(const FormatCursor& cursor, Int32 refusal)
{
    raise_error(refusal, statement_kind(cursor));
}
