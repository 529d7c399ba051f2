// The walk over a compiled format while a statement runs: before each item
// it advances to the data edit descriptor that serves it, executing the
// literal, position and control entries on the way; at the end of the
// statement it executes what follows up to a fixed stop point.
#pragma once

#include "format_compile.h"
#include "record_unit.h"

// Groups nested inside the outermost parentheses; the compiler refuses more.
constexpr int MAX_GROUP_DEPTH = zentra::format_rules::MAX_GROUP_DEPTH;

inline bool is_data_edit_descriptor(DescriptorKind kind)
{
    return zentra::format_rules::is_data_kind(kind);
}

struct GroupFrame {
    Int32 first_entry;  // first entry of the group's body
    Int32 repetitions_left;
};

struct FormatCursor {
    // The program's entries, texts and input flags: the walk needs no more
    // of it, and copies no more at each statement's start.
    const EditDescriptor* entries;
    Int32 entry_count;
    const char* texts;
    const bool* plain_real_inputs;  // null when the program has none: no field is flagged
    Int32 position;  // next entry to load
    GroupFrame groups[MAX_GROUP_DEPTH];
    int group_depth;
    // The last loaded entry, operands defaulted (w 0, d 1, e 2).
    DescriptorKind kind;
    ExtendedKind sub_kind;
    Int32 w;
    Int32 d;
    Int32 e;
    bool e_given;  // Ee or De was written: exactly e exponent digits
    bool plain_real_input;  // the entry's flag in the program's plain_real_inputs
    Int32 repeat_left;
    Int32 scale_factor;
    bool plus_sign;
    bool blank_zero;
    Int32 pending_skip;
    bool input;  // the statement's direction; faults raise READ or WRITE
    bool no_advance_passed;
    RecordUnit* unit;  // the statement's unit, whose records the walk moves through
};

void start_format(FormatCursor& cursor, const FormatProgram& program, bool input, bool blank_zero,
                  RecordUnit& unit);

// The entry at index, its operands defaulted (w 0, d 1, e 2).
inline void load_operands(FormatCursor& cursor, const EditDescriptor& entry, Int32 index)
{
    auto operand_or = [](const Operand& operand, Int32 default_value) {
        return operand.given ? operand.value : default_value;
    };
    cursor.kind = entry.kind;
    cursor.sub_kind = entry.sub_kind;
    cursor.w = operand_or(entry.w, DEFAULT_W);
    cursor.d = operand_or(entry.d, DEFAULT_D);
    cursor.e = operand_or(entry.e, DEFAULT_E);
    cursor.e_given = entry.e.given;
    cursor.plain_real_input = cursor.plain_real_inputs != nullptr && cursor.plain_real_inputs[index];
}

// The walk over the entries that act, and the end of the format, from the
// entry at the cursor's position on.
bool walk_entries(FormatCursor& cursor, bool item_waiting);

// The walk shared by next_edit_descriptor and finish_format. Returns false
// when the current descriptor serves one more item. Most walks stop there or
// at the next entry: a data edit descriptor whose operands were all written
// in the format, or the end when no item waits. Those are taken inline, as the first step of the walk
// would take them, without its set-up.
inline bool walk(FormatCursor& cursor, bool item_waiting)
{
    if (cursor.repeat_left > 1) {
        cursor.repeat_left -= 1;
        return false;
    }
    cursor.repeat_left = 0;
    if (cursor.position < cursor.entry_count) {
        const EditDescriptor& entry = cursor.entries[cursor.position];
        if (is_data_edit_descriptor(entry.kind) && !zentra::format_rules::written_at_run_time(entry)) {
            load_operands(cursor, entry, cursor.position);
            cursor.position += 1;
            cursor.repeat_left = entry.count.given ? entry.count.value : 0;
            return true;
        }
        if (entry.kind == FORMAT_END && !item_waiting) {
            load_operands(cursor, entry, cursor.position);
            return true;
        }
    }
    return walk_entries(cursor, item_waiting);
}

// Called once before each item. On return the cursor's kind and operands
// are those of the descriptor that serves the item, or FORMAT_END when the
// format holds none for it.
inline void next_edit_descriptor(FormatCursor& cursor)
{
    walk(cursor, true);
}

// Called once at the end of the statement, before its last record ends.
void finish_format(FormatCursor& cursor);

// Every character that formatted output puts into a record goes through
// write_text: the pending positions are passed first, keeping what they
// hold. A field's own leading blanks replace what is there.
void write_text(FormatCursor& cursor, const char* text, int length);
void write_field(FormatCursor& cursor, Int32 blanks, const char* text, int length);

// Positions passed over and not yet written; the count saturates instead
// of wrapping.
inline void add_pending_skip(FormatCursor& cursor, long long positions)
{
    constexpr long long LARGEST_SKIP = 2147483647;
    long long total = static_cast<long long>(cursor.pending_skip) + positions;
    if (total > LARGEST_SKIP)
        total = LARGEST_SKIP;
    cursor.pending_skip = total < 0 ? 0 : static_cast<Int32>(total);
}


// An item whose type the cursor's descriptor does not edit ends the
// statement (6205 to 6210, by the item's type), by the same rule that
// checks a literal format while the program compiles.
// Every size of a type shares its rule, so the editors pass one constant
// type for each (Int32, Real64, Complex128, Bool32, Char) and their own
// direction; inline, the rule then folds to a test or two at each call.
[[noreturn]] void refuse_item_type(const FormatCursor& cursor, Int32 refusal);
template <bool INPUT>
void require_descriptor_for(const FormatCursor& cursor, ItemType type)
{
    Int32 refusal = zentra::format_rules::descriptor_refusal(cursor.kind, cursor.sub_kind, type, INPUT);
    if (refusal != 0)
        refuse_item_type(cursor, refusal);
}
