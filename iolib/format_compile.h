// Format specifications compiled into a list of edit descriptors. A fault
// in the text is never raised here: it becomes a FORMAT_ERROR entry where
// compilation stopped, and the walk raises it if it gets that far.
#pragma once

#include "iolib.h"
#include "format_rules.h"

// The compiler's types and kinds, under the names the library uses.
using zentra::format_rules::DescriptorKind;
using enum zentra::format_rules::DescriptorKind;
using zentra::format_rules::ExtendedKind;
using enum zentra::format_rules::ExtendedKind;
using zentra::format_rules::Operand;
using zentra::format_rules::EditDescriptor;

// Operand values of an entry that did not give them.
constexpr Int32 DEFAULT_W = 0;
constexpr Int32 DEFAULT_D = 1;
constexpr Int32 DEFAULT_E = 2;

// The output of a format that runs straight through from its first entry
// to its end: only literals, X and TR moves, and reals and integers under
// F, E, D, G, EN, ES and I, with no group, no control entry and no operand
// given at run time. Its steps are the fields with their operands
// defaulted, each with the text before it (the literals merged with the
// blanks of the moves between them), and the text after the last field.
// A statement whose items are served by these fields, without reverting,
// writes by the steps alone: the walk would decide each step the same way
// for every record.
enum OutputStepKind : unsigned char { STEP_TEXT, STEP_FIELD };
struct OutputStep {
    OutputStepKind kind;  // STEP_TEXT: a text alone, after the last field
    DescriptorKind descriptor;  // STEP_FIELD
    ExtendedKind sub_kind;
    bool e_given;
    Int32 w;
    Int32 d;  // of an integer, m: the least digits shown
    Int32 e;
    Int32 skip;  // positions moved over after the text, blanks once the field is written
    Int32 text_offset;  // the text first, in the plan's texts
    Int32 text_length;
};
// The item types a field edits, one bit for each ItemType value: a Real32
// or Real64 under a real descriptor, an integer under I (or G, as Iw).
constexpr UInt32 item_type_bit(ItemType type)
{
    return UInt32{1} << static_cast<int>(type);
}
// Bytes readable from the start of each text of a plan, however short the
// text: a statement moves a short text as one word of that size.
constexpr Int32 PLAN_TEXT_SLACK = 32;
struct OutputPlan {
    const OutputStep* steps;  // null when the format does not run straight
    Int32 step_count;
    Int32 field_count;
    const char* texts;  // PLAN_TEXT_SLACK bytes readable behind the last
    const UInt32* field_types;  // for each field in turn, the item types it edits
    // The bytes of all the steps when every field's text fits its width:
    // room for them at the record's end lets a statement write its record
    // in place, with no check of room between the steps.
    long long longest_record;
};

// Entries in text order, always ending with one FORMAT_END or FORMAT_ERROR.
struct FormatProgram {
    const EditDescriptor* entries;
    Int32 entry_count;
    const char* texts;  // literal bytes, delimiters removed
    // A T or TL entry: the record may move left, so it is held whole.
    bool moves_left = false;
    // A Q entry: an input record is read on to its end and the position
    // comes back, so it is kept from its column 1 as T and TL keep it.
    bool counts_record = false;
    OutputPlan plan = {nullptr, 0, 0, nullptr, nullptr, 0};
};

// Compiles length bytes at text. The storage behind the program is the
// library's and stays valid until the next compile_format or
// release_format_storage. A text that agrees, byte for byte as far as the
// last compile read it and in its length, with the last one that compiled
// without a fault gets that program again, with no compile and no memory.
// Raises 6700 when memory cannot be had.
const FormatProgram& compile_format(const char* text, Int32 length);
// The same for a text that ends at its zero byte. The comparison with the
// last text stops at that byte, so the text is measured only when it is
// compiled.
const FormatProgram& compile_terminated_format(const char* text);
void release_format_storage();
