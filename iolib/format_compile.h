// Format specifications compiled into a list of edit descriptors. A fault
// in the text is never raised here: it becomes a FORMAT_ERROR entry where
// compilation stopped, and the walk raises it if it gets that far.
#pragma once

#include <cstddef>
#include <cstring>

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
    // The item type a field places in the record itself when its text
    // fits: Real32 under F and Int32 under I, with d or m of at most 8 (see
    // place_plain_fixed and place_integer); NO_PLAIN_TYPE for the rest and
    // for a text step.
    ItemType plain_type;
};
constexpr ItemType NO_PLAIN_TYPE = ItemType{0};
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
    // Every text of the plan and every field with its skip fit
    // PLAN_TEXT_SLACK bytes: a record with room to spare is written by the
    // plain types' fields alone, each text and field one move.
    bool plain;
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
    OutputPlan plan = {nullptr, 0, 0, nullptr, nullptr, 0, false};
    // Input's counterpart, one flag for each entry: the entry is a field
    // that a Real32 or Real64 item takes on input (F, E, D, G, EN or ES),
    // all its operands written in the format, its width from 1 to below
    // PLAIN_INPUT_WIDTH_LIMIT. The walk loads the flag with the entry, so
    // the editors decide such a field without checking its descriptor.
    const bool* plain_real_inputs = nullptr;
};
// The longest field that input's scanner holds, and one more.
constexpr Int32 PLAIN_INPUT_WIDTH_LIMIT = 519;

// The text of the last compile that reached the outermost closing
// parenthesis, as far as it was read, and its length. A statement whose
// text agrees with both compiles to the program the arena still holds, so
// it takes that program as it stands. A text with a fault is compiled
// again every time: it ends the statement when the walk reaches it, so its
// speed does not matter. The thread's own, as the arena is.
struct LastCompile {
    char* text;
    long capacity;
    Int32 read_length;
    Int32 length;
    bool valid;
    // The text was read to its length and holds no zero byte, and a zero
    // byte follows it: a text that ends at its zero byte agrees with it
    // when a comparison that stops there finds them the same.
    bool terminated_whole;
};
extern constinit thread_local LastCompile last_compile;
// The program of the last compile, over the arena.
extern constinit thread_local FormatProgram last_program;

// The front and the back word of length bytes (size <= length <= 2 *
// size), which overlap.
template <typename Word>
bool same_format_ends(const char* a, const char* b, size_t length)
{
    Word a_front = 0, b_front = 0, a_back = 0, b_back = 0;
    std::memcpy(&a_front, a, sizeof(Word));
    std::memcpy(&b_front, b, sizeof(Word));
    std::memcpy(&a_back, a + length - sizeof(Word), sizeof(Word));
    std::memcpy(&b_back, b + length - sizeof(Word), sizeof(Word));
    return ((a_front ^ b_front) | (a_back ^ b_back)) == 0;
}

// Most format texts are 4 to 16 bytes: compared without a call.
inline bool same_format_bytes(const char* a, const char* b, size_t length)
{
    if (length >= 8 && length <= 16)
        return same_format_ends<UInt64>(a, b, length);
    if (length >= 4 && length < 8)
        return same_format_ends<UInt32>(a, b, length);
    return std::memcmp(a, b, length) == 0;
}

// A text that differs from the last one compiled, or follows a fault.
const FormatProgram& compile_anew(const char* text, Int32 length);
const FormatProgram& compile_measured_format(const char* text);

// Compiles length bytes at text. The storage behind the program is the
// library's and stays valid until the next compile_format or
// release_format_storage. A text that agrees, byte for byte as far as the
// last compile read it and in its length, with the last one that compiled
// without a fault gets that program again, with no compile and no memory:
// that is decided inline, at the statement's begin. The bytes compared lie
// within the length the caller gave: the old text's read length, never
// more than the new text's own length.
// Raises 6700 when memory cannot be had.
inline const FormatProgram& compile_format(const char* text, Int32 length)
{
    if (text == nullptr || length < 0)
        length = 0;
    const LastCompile& last = last_compile;
    if (last.valid && length == last.length
        && (last.read_length == 0 || same_format_bytes(text, last.text, static_cast<size_t>(last.read_length))))
        return last_program;
    return compile_anew(text, length);
}
// The same for a text that ends at its zero byte. The comparison with the
// last text stops at that byte, so the text is measured only when it is
// compiled.
inline const FormatProgram& compile_terminated_format(const char* text)
{
    const LastCompile& last = last_compile;
    if (last.valid && last.terminated_whole
        && std::strncmp(text, last.text, static_cast<size_t>(last.length) + 1) == 0)
        return last_program;
    return compile_measured_format(text);
}
void release_format_storage();
