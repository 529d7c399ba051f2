#include "output_editing.h"

#include <cstdint>
#include <cstring>

#include "decimal_digits.h"
#include "errors.h"
#include "real_editing.h"
#include "io_item.h"

namespace {

// edit_integer writes up to max(m, 10) + 1 characters, and a terminator
// must still fit behind them in the field buffer. Iw.m with a larger m
// takes the 520-asterisk signal: its text is within two digits of it.
constexpr int LARGEST_MINIMUM_DIGITS = EDIT_BUFFER_SIZE - 3;

// A Z, O or B text of a 64-bit pattern: 64 binary digits at most.
constexpr int MAX_BIT_DIGITS = 64;

// Right-justifies a text in w characters, or fills the field with
// asterisks when it does not fit. A width of 0 is the narrowest field that
// holds the text: the text alone, without leading blanks, and one asterisk
// for a value the form cannot show at any width. Every field goes through
// write_text, so blanks pending from an X before a field that writes
// nothing are written. A field of asterisks wider than the buffer is the
// 520-asterisk signal, as any text that outgrows the buffer is.
[[gnu::noinline]] void place_field_specially(FormatCursor& cursor, Int32 w, char* field, int length)
{
    if (w == 0 && length >= 0)
        return write_text(cursor, field, length);
    if (w == 0 && length == FIELD_OF_ASTERISKS)
        w = 1;
    if (w < 0)
        w = 0;
    if (length == TOO_MANY_DIGITS || (length == FIELD_OF_ASTERISKS && w > EDIT_BUFFER_SIZE)) {
        std::memset(field, '*', EDIT_BUFFER_SIZE);
        write_text(cursor, field, EDIT_BUFFER_SIZE);
        return;
    }
    if (length == FIELD_OF_ASTERISKS || length > w) {  // w <= EDIT_BUFFER_SIZE here
        std::memset(field, '*', static_cast<size_t>(w));
        write_text(cursor, field, w);
        return;
    }
    write_field(cursor, w - length, field, length);
}

// Most fields are a text that fits their width; the rest, a width of 0
// and the fields of asterisks, are placed apart.
inline void place_field(FormatCursor& cursor, Int32 w, char* field, int length)
{
    if (length >= 0 && length <= w)
        return write_field(cursor, w - length, field, length);
    place_field_specially(cursor, w, field, length);
}

// A, and Z, O and B without a width, show the whole text.
void place_unclipped(FormatCursor& cursor, Int32 w, const char* text, int length)
{
    if (w <= 0) {
        write_text(cursor, text, length);
        return;
    }
    if (length > w)
        length = w;  // the first w characters
    write_field(cursor, w - length, text, length);
}

bool is_bits_descriptor(const FormatCursor& cursor)
{
    return zentra::format_rules::is_bits_descriptor(cursor.kind, cursor.sub_kind);
}

struct ItemBytes {
    unsigned char bytes[sizeof(Real64)];
    int length;
};

ItemBytes bytes_of(const void* value, int length)
{
    ItemBytes result{};
    result.length = length;
    std::memcpy(result.bytes, value, static_cast<size_t>(length));
    return result;
}

// Logical items of every size are transferred as Bool32; an integer item
// as its own size.
ItemBytes integer_bytes(const IoItem& item)
{
    switch (integer_type_bits(item.type)) {
    case 8: {
        std::uint8_t value = static_cast<std::uint8_t>(is_unsigned_type(item.type) ? item.uint64 : static_cast<UInt64>(item.int32));
        return bytes_of(&value, sizeof value);
    }
    case 16: {
        std::uint16_t value = static_cast<std::uint16_t>(is_unsigned_type(item.type) ? item.uint64 : static_cast<UInt64>(item.int32));
        return bytes_of(&value, sizeof value);
    }
    case 64:
        return bytes_of(&item.uint64, sizeof item.uint64);
    default: {
        std::uint32_t value = static_cast<std::uint32_t>(is_unsigned_type(item.type) ? item.uint64 : static_cast<UInt64>(item.int32));
        return bytes_of(&value, sizeof value);
    }
    }
}

// The pattern in memory order read as the machine reads an integer of
// that size; a character text contributes its first eight bytes, the first
// one most significant, so that Z shows the characters in order.
unsigned long long pattern_of(const ItemBytes& bytes)
{
    unsigned long long pattern = 0;
    for (int k = bytes.length - 1; k >= 0; --k)
        pattern = (pattern << 8) | bytes.bytes[k];
    return pattern;
}

unsigned long long pattern_of_text(const char* text, Int32 length)
{
    unsigned long long pattern = 0;
    for (Int32 k = 0; k < length && k < 8; ++k)
        pattern = (pattern << 8) | static_cast<unsigned char>(text[k]);
    return pattern;
}

// Zw.m, Ow.m, Bw.m: the digits of the pattern without leading zeros, then
// zeros in front up to m digits. Returns the length or TOO_MANY_DIGITS.
int edit_bits(unsigned long long pattern, int shift, Int32 m, char* field)
{
    if (m > LARGEST_MINIMUM_DIGITS)
        return TOO_MANY_DIGITS;
    char digits[MAX_BIT_DIGITS];
    int digit_count = 0;
    unsigned long long mask = (1ull << shift) - 1;
    for (; pattern != 0; pattern >>= shift)
        digits[digit_count++] = "0123456789ABCDEF"[pattern & mask];
    int length = 0;
    for (Int32 k = digit_count; k < m; ++k)
        field[length++] = '0';
    while (digit_count > 0)
        field[length++] = digits[--digit_count];
    return length;
}

void write_bits(FormatCursor& cursor, unsigned long long pattern, char* field)
{
    int length = edit_bits(pattern, zentra::format_rules::bits_per_digit(cursor.kind, cursor.sub_kind), cursor.d, field);
    if (cursor.w <= 0 && length != TOO_MANY_DIGITS)
        place_unclipped(cursor, 0, field, length);
    else
        place_field(cursor, cursor.w, field, length);
}

// Loads the descriptor of a real item and writes the item when that
// descriptor is not a real one (Z, O and B show its bits, A its bytes).
// Returns true when the caller is to edit the value under the real
// descriptor.
bool real_descriptor_loaded(FormatCursor& cursor, const void* value, int size, char* field)
{
    next_edit_descriptor(cursor);
    if (is_bits_descriptor(cursor)) {
        write_bits(cursor, pattern_of(bytes_of(value, size)), field);
        return false;
    }
    if (cursor.kind == EDIT_A) {
        place_unclipped(cursor, cursor.w, static_cast<const char*>(value), size);
        return false;
    }
    require_descriptor_for<false>(cursor, ItemType::Real64);
    return true;
}

// The form and exponent of a real descriptor.
RealDescriptor real_descriptor(DescriptorKind kind, ExtendedKind sub_kind, Int32 w, Int32 d, Int32 e, bool e_given,
                               Int32 scale_factor, bool plus_sign)
{
    RealDescriptor descriptor{FORM_F, w, d, e, e_given, 'E', scale_factor, plus_sign};
    switch (kind) {
    case EDIT_D:
        descriptor.form = FORM_E;
        descriptor.exponent_letter = 'D';
        break;
    case EDIT_E:
        descriptor.form = FORM_E;
        break;
    case EDIT_G:
        descriptor.form = FORM_G;
        break;
    case EDIT_EXTENDED:
        if (sub_kind == EXTENDED_EN || sub_kind == EXTENDED_ES) {
            descriptor.form = sub_kind == EXTENDED_EN ? FORM_EN : FORM_ES;
            break;
        }
        // Ew.dDe and Gw.dDe: the letter D, and always e digits.
        descriptor.form = sub_kind == EXTENDED_E_WITH_D ? FORM_E : FORM_G;
        descriptor.exponent_letter = 'D';
        descriptor.exponent_given = true;
        break;
    default:
        break;
    }
    return descriptor;
}

RealDescriptor real_descriptor(const FormatCursor& cursor)
{
    return real_descriptor(cursor.kind, cursor.sub_kind, cursor.w, cursor.d, cursor.e, cursor.e_given,
                           cursor.scale_factor, cursor.plus_sign);
}

void write_real32(FormatCursor& cursor, Real32 value, char* field)
{
    if (!real_descriptor_loaded(cursor, &value, sizeof value, field))
        return;
    place_field(cursor, cursor.w, field, edit_real(value, real_descriptor(cursor), field));
}

void write_real64(FormatCursor& cursor, Real64 value, char* field)
{
    if (!real_descriptor_loaded(cursor, &value, sizeof value, field))
        return;
    place_field(cursor, cursor.w, field, edit_real64(value, real_descriptor(cursor), field));
}

// The text of an integer under Iw.m, or TOO_MANY_DIGITS.
int integer_text(const IoItem& item, Int32 m, bool plus_sign, char* field)
{
    if (m < 0)
        m = 0;
    if (m > LARGEST_MINIMUM_DIGITS)
        return TOO_MANY_DIGITS;
    if (item.type == ItemType::Int32)
        return edit_integer(item.int32, m, plus_sign, field);
    IntegerValue value = integer_value_of(item);
    return edit_integer_magnitude(value.magnitude, value.negative, m, plus_sign, field);
}

// Iw.m; a G descriptor serving an integer acts as Iw.
void write_integer(FormatCursor& cursor, const IoItem& item, char* field)
{
    next_edit_descriptor(cursor);
    // The item's bytes only for the forms that show them: made for every
    // item, their small stores read back whole would stall each I field.
    if (is_bits_descriptor(cursor))
        return write_bits(cursor, pattern_of(integer_bytes(item)), field);
    if (cursor.kind == EDIT_A) {
        ItemBytes bytes = integer_bytes(item);
        return place_unclipped(cursor, cursor.w, reinterpret_cast<const char*>(bytes.bytes),
                               bytes.length);
    }
    require_descriptor_for<false>(cursor, ItemType::Int32);
    place_field(cursor, cursor.w, field, integer_text(item, cursor.kind == EDIT_I ? cursor.d : 1, cursor.plus_sign, field));
}

// Lw; a G descriptor serving a logical acts as Lw.
void write_logical(FormatCursor& cursor, const IoItem& item, char* field)
{
    next_edit_descriptor(cursor);
    if (is_bits_descriptor(cursor))
        return write_bits(cursor, pattern_of(bytes_of(&item.int32, sizeof item.int32)), field);
    if (cursor.kind == EDIT_A) {
        ItemBytes bytes = bytes_of(&item.int32, sizeof item.int32);
        return place_unclipped(cursor, cursor.w, reinterpret_cast<const char*>(bytes.bytes),
                               bytes.length);
    }
    require_descriptor_for<false>(cursor, ItemType::Bool32);
    field[0] = item.int32 != 0 ? 'T' : 'F';
    place_field(cursor, cursor.w, field, 1);
}

// Aw; a G descriptor serving a Char text acts as Aw.
void write_characters(FormatCursor& cursor, const IoItem& item, char* field)
{
    next_edit_descriptor(cursor);
    bool has_text = item.chars.length > 0 && item.chars.text != nullptr;
    const char* text = has_text ? item.chars.text : "";
    Int32 length = has_text ? item.chars.length : 0;
    if (is_bits_descriptor(cursor))
        return write_bits(cursor, pattern_of_text(text, length), field);
    require_descriptor_for<false>(cursor, ItemType::Char);
    place_unclipped(cursor, cursor.w, text, length);
}

// A complex value is two reals, each served by its own descriptor.
void write_item(FormatCursor& cursor, const IoItem& item, char* field)
{
    switch (item.type) {
    case ItemType::Bool8:
    case ItemType::Bool16:
    case ItemType::Bool32:
        return write_logical(cursor, item, field);
    case ItemType::Char:
        return write_characters(cursor, item, field);
    case ItemType::Real32:
        return write_real32(cursor, item.real32[0], field);
    case ItemType::Real64:
        return write_real64(cursor, item.real64[0], field);
    case ItemType::Complex64:
        write_real32(cursor, item.real32[0], field);
        return write_real32(cursor, item.real32[1], field);
    case ItemType::Complex128:
        write_real64(cursor, item.real64[0], field);
        return write_real64(cursor, item.real64[1], field);
    default:  // the integers of every size: put_item captures no other type
        return write_integer(cursor, item, field);
    }
}

// Whether field n takes an item of the type. Every type the statements
// capture has a bit; a value outside them takes none, and is refused.
bool field_takes(const OutputPlan& plan, int n, ItemType type)
{
    auto value = static_cast<UInt32>(type);
    return value < 32 && (plan.field_types[n] & (UInt32{1} << value)) != 0;
}

// Whether the plan's fields serve the items, each a real or an integer
// its field takes, and with no reversion: the statement then goes by the
// plan, and the walk would have written the same.
bool plan_serves(const OutputPlan& plan, const IoItem* items, int item_count)
{
    if (plan.steps == nullptr || item_count > plan.field_count)
        return false;
    bool refused = false;
    for (int n = 0; n < item_count; ++n)
        refused |= !field_takes(plan, n, items[n].type);
    return !refused;
}

int planned_field_text(const OutputStep& step, const IoItem& item, char* field)
{
    if (item.type == ItemType::Real32 && step.descriptor == EDIT_F)
        return edit_plain_fixed(item.real32[0], step.w, step.d, field);
    if (item.type == ItemType::Real32 || item.type == ItemType::Real64) {
        RealDescriptor descriptor =
            real_descriptor(step.descriptor, step.sub_kind, step.w, step.d, step.e, step.e_given, 0, false);
        return item.type == ItemType::Real32 ? edit_real(item.real32[0], descriptor, field)
                                             : edit_real64(item.real64[0], descriptor, field);
    }
    return integer_text(item, step.descriptor == EDIT_I ? step.d : 1, false, field);
}

// The texts between fields and the fields themselves are short: a few
// overlapping moves of fixed size copy them, where a call of memcpy or
// memset would cost more than the bytes.
constexpr std::size_t SHORT_TEXT = 32;
constexpr char BLANKS[SHORT_TEXT + 1] = "                                ";

template <std::size_t N>
void copy_ends(char* to, const char* from, std::size_t n)
{
    char head[N];
    char tail[N];
    std::memcpy(head, from, N);
    std::memcpy(tail, from + n - N, N);
    std::memcpy(to, head, N);
    std::memcpy(to + n - N, tail, N);
}

[[gnu::always_inline]] inline void copy_short(char* to, const char* from, std::size_t n)
{
    if (n > SHORT_TEXT)
        std::memcpy(to, from, n);
    else if (n >= 16)
        copy_ends<16>(to, from, n);
    else if (n >= 8)
        copy_ends<8>(to, from, n);
    else if (n >= 4)
        copy_ends<4>(to, from, n);
    else if (n > 0) {
        to[0] = from[0];
        to[n / 2] = from[n / 2];
        to[n - 1] = from[n - 1];
    }
}

// With slack, SHORT_TEXT bytes readable at from and writable at to, a
// short text is one move of SHORT_TEXT bytes: the bytes behind it are
// written over by the next step, or lie past the record's end, uncounted.
template <bool Slack>
[[gnu::always_inline]] inline void copy_into_room(char* to, const char* from, std::size_t n)
{
    if (Slack && n <= SHORT_TEXT)
        std::memcpy(to, from, SHORT_TEXT);
    else
        copy_short(to, from, n);
}

static_assert(PLAN_TEXT_SLACK >= static_cast<Int32>(SHORT_TEXT));

void fill_blanks(char* to, std::size_t n)
{
    if (n > SHORT_TEXT)
        std::memset(to, ' ', n);
    else
        copy_short(to, BLANKS, n);
}

void put_planned_text(FormatCursor& cursor, const char* text, Int32 length)
{
    char* to = cursor.unit->room_at_end(length);
    if (to == nullptr)
        return write_text(cursor, text, length);
    copy_short(to, text, static_cast<std::size_t>(length));
    cursor.unit->appended(length);
}

// A text that fits its width goes in behind its blanks; the rest as
// place_field puts them.
void put_planned_field(FormatCursor& cursor, const OutputStep& step, char* field, int length)
{
    long long total = static_cast<long long>(step.skip) + step.w;
    char* to = length >= 0 && length <= step.w ? cursor.unit->room_at_end(total) : nullptr;
    if (to == nullptr) {
        cursor.pending_skip = step.skip;
        return place_field(cursor, step.w, field, length);
    }
    fill_blanks(to, static_cast<std::size_t>(total - length));
    copy_short(to + (total - length), field, static_cast<std::size_t>(length));
    cursor.unit->appended(total);
}

// How far a statement has gone through its plan: the next step, the next
// item, whether it is done (every step written, or a field reached that no
// item is left for), and whether the plan refused the items, having
// written nothing.
struct PlanProgress {
    Int32 step;
    int item;
    bool done;
    bool refused;
};

// The plan written straight into the room the unit holds at the record's
// end from start, which takes the longest record the plan can write (and
// SHORT_TEXT bytes more with Slack): no step asks for room, and the
// record's length is counted in once. A field whose text does not fit its
// width stops it, for the steps to place the rest. The items are checked
// against their fields as they come, the two commonest pairs needing no
// check: the bytes count only once appended, so an item the plan refuses,
// or one left over at its end, leaves the record as it was. The field
// buffer has SHORT_TEXT blanks in front of it.
template <bool Slack>
PlanProgress run_plan_at(const OutputPlan& plan, const IoItem* items, int item_count, RecordUnit& unit, char* field,
                         char* start)
{
    PlanProgress progress{0, 0, false, false};
    char* out = start;
    // Held apart from the plan: the bytes written could be the plan's for
    // all the compiler knows, which would have it read them again.
    const OutputStep* steps = plan.steps;
    const Int32 step_count = plan.step_count;
    const char* texts = plan.texts;
    for (; progress.step < step_count; ++progress.step) {
        const OutputStep& step = steps[progress.step];
        const Int32 text_length = step.text_length;
        copy_into_room<Slack>(out, texts + step.text_offset, static_cast<std::size_t>(text_length));
        out += text_length;
        if (step.kind == STEP_TEXT)
            continue;
        if (progress.item == item_count)
            break;
        // The two commonest fields go straight to their editors.
        const IoItem& item = items[progress.item];
        int length = 0;
        if (item.type == ItemType::Real32 && step.descriptor == EDIT_F)
            length = edit_plain_fixed(item.real32[0], step.w, step.d, field);
        else if (item.type == ItemType::Int32 && step.descriptor == EDIT_I && step.d >= 0
                 && step.d <= LARGEST_MINIMUM_DIGITS)
            length = edit_integer(item.int32, step.d, false, field);
        else if (field_takes(plan, progress.item, item.type))
            length = planned_field_text(step, item, field);
        else
            return PlanProgress{0, 0, false, true};
        if (length < 0 || length > step.w) {
            if (!plan_serves(plan, items, item_count))
                return PlanProgress{0, 0, false, true};
            out -= text_length;  // the steps put the text again, then the field
            break;
        }
        ++progress.item;
        // The blanks in front of the field's text are the ones in front of
        // the field buffer: a short field is one copy. It moves by its
        // length, not as a whole word: the editor has just stored its bytes
        // a few at a time, and a wide load of them waits for every store
        // (slower in wall time, for fewer instructions).
        auto total = static_cast<std::size_t>(step.skip) + static_cast<std::size_t>(step.w);
        if (total <= SHORT_TEXT) {
            copy_short(out, field + length - total, total);
        } else {
            fill_blanks(out, total - static_cast<std::size_t>(length));
            copy_short(out + (total - length), field, static_cast<std::size_t>(length));
        }
        out += total;
    }
    if (progress.step == step_count && progress.item < item_count)
        return PlanProgress{0, 0, false, true};  // the items go on past the plan: they revert
    unit.appended(out - start);
    progress.done = progress.step == step_count || progress.item == item_count;
    return progress;
}

// The commonest records, those of a plain plan whose fields are Real32
// items under F and Int32 items under I (the steps' plain types) with
// texts that fit their widths: each text one move, and each field's text
// written where it stands in the record, blanks over the whole field and
// then the text over its end. Nothing reads the bytes back, as a copy from
// the field buffer would, waiting for the editor's stores to land. The
// record is written at start, into room to spare, and its length returned
// for the caller to count in; any other step or item, or items past the
// plan, give NOT_PLAIN, and the record is written anew by the steps over
// the bytes left here, which count for nothing.
constexpr long long NOT_PLAIN = -1;

long long run_plain_plan(const OutputPlan& plan, const IoItem* items, int item_count, char* start)
{
    char* out = start;
    const char* texts = plan.texts;
    const IoItem* item = items;
    const IoItem* items_end = items + item_count;
    const OutputStep* steps_end = plan.steps + plan.step_count;
    for (const OutputStep* step = plan.steps; step != steps_end; ++step) {
        std::memcpy(out, texts + step->text_offset, SHORT_TEXT);
        out += step->text_length;
        if (item == items_end) {
            if (step->kind == STEP_TEXT)
                continue;
            return out - start;  // the record ends before the first field no item is left for
        }
        // A text step (the last) has no plain type: an item left at it
        // goes past the plan, and the items revert.
        if (item->type != step->plain_type)
            return NOT_PLAIN;
        std::memcpy(out, BLANKS, SHORT_TEXT);
        out += step->skip + step->w;
        int length = item->type == ItemType::Real32 ? place_plain_fixed(item->real32[0], step->d, step->w, out)
                                                   : place_integer(item->int32, step->d, step->w, out);
        if (length == NOT_PLACED)
            return NOT_PLAIN;
        ++item;
    }
    return item == items_end ? out - start : NOT_PLAIN;  // items past the last field revert
}

// Most records leave room to spare, and their short texts move as words.
PlanProgress run_plan_in_room(const OutputPlan& plan, const IoItem* items, int item_count, RecordUnit& unit,
                              char* field)
{
    if (char* start = unit.spare_room_at_end(plan.longest_record + SHORT_TEXT))
        return run_plan_at<true>(plan, items, item_count, unit, field, start);
    if (char* start = unit.room_at_end(plan.longest_record))
        return run_plan_at<false>(plan, items, item_count, unit, field, start);
    return PlanProgress{0, 0, false, !plan_serves(plan, items, item_count)};
}

// The texts and fields of the plan from where the statement stands, each
// step asking for its room, up to the first field that no item is left
// for.
void run_plan(FormatCursor& cursor, const OutputPlan& plan, const IoItem* items, int item_count, char* field,
              PlanProgress progress)
{
    int n = progress.item;
    for (Int32 s = progress.step; s < plan.step_count; ++s) {
        const OutputStep& step = plan.steps[s];
        if (step.text_length > 0)
            put_planned_text(cursor, plan.texts + step.text_offset, step.text_length);
        if (step.kind == STEP_TEXT)
            continue;
        if (n == item_count)
            return;
        put_planned_field(cursor, step, field, planned_field_text(step, items[n++], field));
    }
}

// The statement's record ends: it is left open for the next statement, or
// it is over.
bool end_record(RecordUnit& unit, bool left_open)
{
    unit.set_last_record_open(left_open);
    unit.end_output_record();
    unit.set_last_record_open(false);
    return left_open;
}

// Every record that a plain plan does not write in one pass: the plan's
// steps, or the walk; the last record is left for the caller to end.
[[gnu::noinline]] bool run_output_steps(const FormatProgram& program, const IoItem* items, int item_count,
                                        RecordUnit& unit, bool advancing)
{
    // The field buffer, reused for every field of the statement, behind
    // blanks for the fields a plan places.
    char blanks_and_field[SHORT_TEXT + EDIT_BUFFER_SIZE];
    std::memcpy(blanks_and_field, BLANKS, SHORT_TEXT);
    char* field = blanks_and_field + SHORT_TEXT;
    bool left_open = !advancing;
    // The blanks a plan merged into its texts replace what the positions
    // hold, which is the same only at the record's end: a statement that
    // continues a record left at an earlier column walks. A plan that its
    // room serves needs no cursor.
    PlanProgress progress{0, 0, false, true};
    if (unit.at_record_end() && program.plan.steps != nullptr)
        progress = run_plan_in_room(program.plan, items, item_count, unit, field);
    if (progress.refused) {
        FormatCursor cursor;
        start_format(cursor, program, false, false, unit);
        for (int n = 0; n < item_count; ++n)
            write_item(cursor, items[n], field);
        finish_format(cursor);
        left_open = left_open || cursor.no_advance_passed;
    } else if (!progress.done) {
        FormatCursor cursor;
        start_format(cursor, program, false, false, unit);
        run_plan(cursor, program.plan, items, item_count, field, progress);
    }
    return left_open;
}

}  // namespace

bool run_formatted_output(const FormatProgram& program, const IoItem* items, int item_count, RecordUnit& unit,
                          bool advancing)
{
    return end_record(unit, run_formatted_records(program, items, item_count, unit, advancing));
}

bool run_formatted_records(const FormatProgram& program, const IoItem* items, int item_count, RecordUnit& unit,
                           bool advancing)
{
    // The commonest records take one pass of the plan, before any state of
    // the steps or the walk is set up.
    const OutputPlan& plan = program.plan;
    if (unit.at_record_end() && plan.plain) {
        if (char* start = unit.spare_room_at_end(plan.longest_record + SHORT_TEXT)) {
            long long length = run_plain_plan(plan, items, item_count, start);
            if (length != NOT_PLAIN) {
                unit.appended(length);
                return !advancing;
            }
        }
    }
    return run_output_steps(program, items, item_count, unit, advancing);
}
