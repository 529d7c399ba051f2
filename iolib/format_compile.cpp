#include "format_compile.h"

#include <cstring>

#include "platform.h"
#include "storage.h"

namespace {

// Starting capacities: enough for every format the programs use, so that
// a typical statement never grows the arena after its first compile.
constexpr long FIRST_ENTRY_CAPACITY = 64;
constexpr long FIRST_TEXT_CAPACITY = 256;

// Entries and literal bytes of the last compile, the thread's own. Only the capacity is
// kept between statements; the content is rewritten by every compile.
struct FormatArena {
    EditDescriptor* entries;
    long entry_capacity;
    char* texts;
    long text_capacity;
    OutputStep* steps;
    long step_capacity;
    char* step_texts;
    long step_text_capacity;
    UInt32* field_types;
    long field_capacity;
    bool* plain_real_inputs;
    long plain_real_input_capacity;
};

constinit thread_local FormatArena arena = {nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0};

}  // namespace

constinit thread_local LastCompile last_compile = {nullptr, 0, 0, 0, false, false};
constinit thread_local FormatProgram last_program = {};

namespace {

void remember_compile(const char* text, Int32 length, Int32 read_length)
{
    last_compile.text = static_cast<char*>(
        reserved_block(last_compile.text, last_compile.capacity, read_length + 1L, 1, FIRST_TEXT_CAPACITY));
    if (read_length > 0)
        std::memcpy(last_compile.text, text, static_cast<size_t>(read_length));
    last_compile.text[read_length] = '\0';
    last_compile.terminated_whole =
        read_length == length && std::memchr(last_compile.text, '\0', static_cast<size_t>(read_length)) == nullptr;
    last_compile.read_length = read_length;
    last_compile.length = length;
    last_compile.valid = true;
}

void reserve_entries(long needed)
{
    arena.entries = static_cast<EditDescriptor*>(reserved_block(
        arena.entries, arena.entry_capacity, needed, sizeof(EditDescriptor), FIRST_ENTRY_CAPACITY));
}

void reserve_text(long needed)
{
    arena.texts = static_cast<char*>(
        reserved_block(arena.texts, arena.text_capacity, needed, 1, FIRST_TEXT_CAPACITY));
}

// The run-time store of the compiler: the arena, grown as entries and
// literal bytes come.
struct ArenaStore {
    static constexpr bool RECORDS_POSITIONS = false;

    EditDescriptor& entry(Int32 index)
    {
        reserve_entries(static_cast<long>(index) + 1);
        return arena.entries[index];
    }

    char* text_room(Int32 used, Int32 length)
    {
        reserve_text(static_cast<long>(used) + length);
        return arena.texts + used;
    }
};

// A plan of no steps still has a place to point at.
constexpr OutputStep NO_STEPS[1] = {};
// The texts of a plan before any plan had one.
constexpr char NO_TEXTS[PLAN_TEXT_SLACK] = {};

// A plan is kept small: a format that repeats its fields or its blanks
// beyond these runs through the walk, whose work between items is bounded.
constexpr Int32 MAX_PLAN_STEPS = 128;
constexpr Int32 MAX_PLAN_TEXT = 2048;

constexpr UInt32 INTEGER_TYPES = item_type_bit(ItemType::Int8) | item_type_bit(ItemType::Int16)
                                 | item_type_bit(ItemType::Int32) | item_type_bit(ItemType::Int64)
                                 | item_type_bit(ItemType::UInt8) | item_type_bit(ItemType::UInt16)
                                 | item_type_bit(ItemType::UInt32) | item_type_bit(ItemType::UInt64);

struct PlanBuilder {
    Int32 step_count;
    Int32 field_count;
    Int32 text_length;
    long long pending_blanks;  // of X and TR moves not yet followed by text
    bool text_open;            // the last step is a text that grows
    long long longest_record;  // the bytes of the steps so far

    bool add_step(const OutputStep& step)
    {
        if (step_count >= MAX_PLAN_STEPS)
            return false;
        arena.steps = static_cast<OutputStep*>(reserved_block(arena.steps, arena.step_capacity, step_count + 1L,
                                                              sizeof(OutputStep), MAX_PLAN_STEPS));
        arena.steps[step_count++] = step;
        return true;
    }

    bool add_text(const char* bytes, Int32 length)
    {
        long long total = text_length + pending_blanks + length;
        if (total > MAX_PLAN_TEXT)
            return false;
        if (!text_open && !add_step(OutputStep{STEP_TEXT, FORMAT_END, EXTENDED_NONE, false, 0, 0, 0, 0,
                                               text_length, 0, NO_PLAIN_TYPE}))
            return false;
        text_open = true;
        // An empty literal with no blanks before it adds no byte, and may
        // come before the store has any.
        if (total > text_length) {
            arena.step_texts = static_cast<char*>(
                reserved_block(arena.step_texts, arena.step_text_capacity, total + PLAN_TEXT_SLACK, 1, MAX_PLAN_TEXT));
            char* out = arena.step_texts + text_length;
            std::memset(out, ' ', static_cast<size_t>(pending_blanks));
            if (length > 0)
                std::memcpy(out + pending_blanks, bytes, static_cast<size_t>(length));
        }
        arena.steps[step_count - 1].text_length += static_cast<Int32>(pending_blanks) + length;
        longest_record += pending_blanks + length;
        text_length = static_cast<Int32>(total);
        pending_blanks = 0;
        return true;
    }

    bool add_fields(const EditDescriptor& entry)
    {
        using zentra::format_rules::is_general_descriptor;
        using zentra::format_rules::is_real_descriptor;
        UInt32 types = 0;
        if (is_real_descriptor(entry.kind, entry.sub_kind))
            types |= item_type_bit(ItemType::Real32) | item_type_bit(ItemType::Real64);
        if (entry.kind == EDIT_I || is_general_descriptor(entry.kind, entry.sub_kind))
            types |= INTEGER_TYPES;
        if (types == 0)
            return false;
        Int32 repeats = entry.count.given && entry.count.value > 1 ? entry.count.value : 1;
        OutputStep field{STEP_FIELD,
                         entry.kind,
                         entry.sub_kind,
                         entry.e.given,
                         entry.w.given ? entry.w.value : DEFAULT_W,
                         entry.d.given ? entry.d.value : DEFAULT_D,
                         entry.e.given ? entry.e.value : DEFAULT_E,
                         static_cast<Int32>(pending_blanks),
                         0,
                         0,
                         NO_PLAIN_TYPE};
        pending_blanks = 0;
        text_open = false;
        for (Int32 n = 0; n < repeats; ++n) {
            if (!add_step(field))
                return false;
            arena.field_types = static_cast<UInt32*>(reserved_block(
                arena.field_types, arena.field_capacity, field_count + 1L, sizeof(UInt32), MAX_PLAN_STEPS));
            arena.field_types[field_count++] = types;
            longest_record += static_cast<long long>(field.skip) + field.w;
            field.skip = 0;
        }
        return true;
    }

    // One entry into the plan; false when the format does not run straight.
    bool add(const EditDescriptor& entry, const char* literal_texts)
    {
        if (zentra::format_rules::written_at_run_time(entry))
            return false;
        switch (entry.kind) {
        case LITERAL:
            return add_text(literal_texts + entry.text_offset, entry.text_length);
        case TAB_RIGHT: {
            // A move that took positions back would cut the blanks pending:
            // the walk keeps that rule.
            Int32 n = entry.w.given ? entry.w.value : DEFAULT_W;
            pending_blanks += n;
            return n >= 0 && pending_blanks <= MAX_PLAN_TEXT;
        }
        default:
            return zentra::format_rules::is_data_kind(entry.kind) && add_fields(entry);
        }
    }
};

// Each text that a field follows goes into that field's step: a statement
// then takes one step for both. Returns the count of steps left.
Int32 merge_texts_into_fields(OutputStep* steps, Int32 step_count)
{
    Int32 kept = 0;
    for (Int32 s = 0; s < step_count; ++s) {
        if (steps[s].kind == STEP_TEXT && s + 1 < step_count && steps[s + 1].kind == STEP_FIELD) {
            steps[s + 1].text_offset = steps[s].text_offset;
            steps[s + 1].text_length = steps[s].text_length;
            continue;
        }
        steps[kept++] = steps[s];
    }
    return kept;
}

// The largest d of F and m of I whose texts a field places in the record
// itself, from one word of eight digits.
constexpr Int32 MOST_PLACED_DIGITS = 8;

// Marks the fields that place their texts in the record, and returns
// whether every step of the plan fits a move of PLAN_TEXT_SLACK bytes.
bool mark_plain_fields(OutputStep* steps, Int32 step_count)
{
    bool plain = true;
    for (Int32 s = 0; s < step_count; ++s) {
        OutputStep& step = steps[s];
        bool placed_digits = step.d >= 0 && step.d <= MOST_PLACED_DIGITS;
        if (step.kind == STEP_FIELD && step.descriptor == EDIT_F && placed_digits)
            step.plain_type = ItemType::Real32;
        else if (step.kind == STEP_FIELD && step.descriptor == EDIT_I && placed_digits)
            step.plain_type = ItemType::Int32;
        bool field_fits = step.kind == STEP_TEXT
                          || (step.w >= 0 && static_cast<long long>(step.skip) + step.w <= PLAN_TEXT_SLACK);
        plain = plain && step.text_length <= PLAN_TEXT_SLACK && field_fits;
    }
    return plain;
}

// The plan of a compiled program, or none: only a program that reaches
// its FORMAT_END through entries a plan holds has one. Blanks pending at
// the end are never written, as positions passed after the last text.
OutputPlan plan_output(const EditDescriptor* entries, Int32 entry_count, const char* literal_texts)
{
    constexpr OutputPlan NO_PLAN = {nullptr, 0, 0, nullptr, nullptr, 0, false};
    PlanBuilder builder{0, 0, 0, 0, false, 0};
    for (Int32 i = 0; i < entry_count; ++i) {
        const EditDescriptor& entry = entries[i];
        // Every text of this plan is in the store; with none, it may be
        // unmade, and its texts are the empty ones.
        const char* texts = arena.step_texts != nullptr ? arena.step_texts : NO_TEXTS;
        if (entry.kind == FORMAT_END && builder.step_count == 0)
            return OutputPlan{NO_STEPS, 0, 0, texts, arena.field_types, 0, true};
        if (entry.kind == FORMAT_END) {
            Int32 step_count = merge_texts_into_fields(arena.steps, builder.step_count);
            bool plain = mark_plain_fields(arena.steps, step_count);
            return OutputPlan{arena.steps, step_count, builder.field_count, texts, arena.field_types,
                              builder.longest_record, plain};
        }
        if (!builder.add(entry, literal_texts))
            return NO_PLAN;
    }
    return NO_PLAN;
}

// The checks the real editors would make of the entry for every field, made
// once: a descriptor that takes a real on input, a width they can read
// without the scanner's limit, and no operand that comes with the statement.
bool is_plain_real_input(const EditDescriptor& entry)
{
    return zentra::format_rules::is_data_kind(entry.kind) && !zentra::format_rules::written_at_run_time(entry)
           && entry.w.given && entry.w.value > 0 && entry.w.value < PLAIN_INPUT_WIDTH_LIMIT
           && zentra::format_rules::descriptor_refusal(entry.kind, entry.sub_kind, ItemType::Real64, true) == 0;
}

}  // namespace

const FormatProgram& compile_anew(const char* text, Int32 length)
{
    // The arena is about to be rewritten, and a compile cut short by
    // exhausted memory must leave nothing to reuse.
    last_compile.valid = false;
    reserve_entries(FIRST_ENTRY_CAPACITY);
    reserve_text(FIRST_TEXT_CAPACITY);
    ArenaStore store;
    zentra::format_rules::CompileResult result = zentra::format_rules::compile_program(text, length, store);
    arena.plain_real_inputs = static_cast<bool*>(reserved_block(arena.plain_real_inputs, arena.plain_real_input_capacity,
                                                                result.entry_count + 1L, 1, FIRST_ENTRY_CAPACITY));
    bool moves_left = false;
    bool counts_record = false;
    for (Int32 i = 0; i < result.entry_count; ++i) {
        const EditDescriptor& entry = arena.entries[i];
        moves_left = moves_left || entry.kind == TAB_LEFT || entry.kind == TAB_TO;
        counts_record = counts_record || zentra::format_rules::is_count_descriptor(entry.kind, entry.sub_kind);
        arena.plain_real_inputs[i] = is_plain_real_input(entry);
    }
    OutputPlan plan = plan_output(arena.entries, result.entry_count, arena.texts);
    last_program = FormatProgram{arena.entries, result.entry_count, arena.texts, moves_left, counts_record, plan,
                                 arena.plain_real_inputs};
    if (result.fault == 0)
        remember_compile(text, length, result.read_length);
    return last_program;
}

const FormatProgram& compile_measured_format(const char* text)
{
    return compile_format(text, static_cast<Int32>(std::strlen(text)));
}

void release_format_storage()
{
    platform::release_block(arena.entries);
    platform::release_block(arena.texts);
    platform::release_block(arena.steps);
    platform::release_block(arena.step_texts);
    platform::release_block(last_compile.text);
    platform::release_block(arena.field_types);
    platform::release_block(arena.plain_real_inputs);
    arena = FormatArena{nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0};
    last_compile = LastCompile{nullptr, 0, 0, 0, false, false};
    last_program = FormatProgram{};
}
