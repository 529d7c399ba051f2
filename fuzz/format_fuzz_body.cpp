// The body of the format fuzz target, also compiled into the corpus replay
// test. Input layout: byte 0 chooses how the length is given, the number of
// items and a reversion variant; byte 1 shortens the length; the rest is
// the format text.
//
// A walk that reaches a fault ends the process by design, so the walks run
// over a copy of the program cut at the first entry that would raise in
// that direction (FORMAT_ERROR, an operand written as ^, and on input a
// literal or a record end beyond the typed lines), that entry becoming a
// FORMAT_END. Up to the cut the walk does exactly what it does on the
// compiled program.
#include "format_fuzz.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "../tests/support/console_capture.h"
#include "format_walk.h"
#include "console_unit.h"

namespace {

constexpr int MAX_ITEMS = 8;
// Blanks an X or T can add per load in the walked copy; the repetition
// bound of the walk then keeps every record far below 2^31 characters.
constexpr Int32 MAX_WALKED_SKIP = 8;
constexpr Int32 MAX_WALKED_RECORDS = 4;
// Passes the nested groups of the walked copy may make together: the
// library walks every pass a format asks for, up to a bound of 2^31 units.
constexpr Int32 MAX_WALKED_PASSES = 16;
constexpr int MAX_FIELD_WIDTH = 16;
// Typed lines for the input walk: one per reversion is all it can use.
const std::string TYPED_LINES(4 * MAX_ITEMS, '\n');

#define FUZZ_CHECK(condition)                                                          \
    do {                                                                               \
        if (!(condition)) {                                                            \
            std::fprintf(stderr, "format fuzz: check failed: %s (line %d)\n", #condition, \
                         __LINE__);                                                    \
            std::abort();                                                              \
        }                                                                              \
    } while (false)

// Set by the fuzz target to one capture kept for the whole run, which saves
// making two temporary files per input; the replay test leaves it null and
// gets a capture per input, so its own standard output comes back after it.
ConsoleCapture* reused_console = nullptr;

void rewind_console()
{
    lseek(0, 0, SEEK_SET);
    if (ftruncate(1, 0) != 0)
        std::abort();
    lseek(1, 0, SEEK_SET);
    create_console_units(false, false);
}

struct ProgramCopy {
    std::vector<EditDescriptor> entries;
    std::string texts;
};

ProgramCopy copy_of(const FormatProgram& program)
{
    ProgramCopy copy;
    FUZZ_CHECK(program.entry_count >= 1);
    copy.entries.assign(program.entries, program.entries + program.entry_count);
    for (const EditDescriptor& entry : copy.entries) {
        if (entry.kind != LITERAL)
            continue;
        FUZZ_CHECK(entry.text_offset >= 0 && entry.text_length >= 0);
        FUZZ_CHECK(entry.text_offset == static_cast<Int32>(copy.texts.size()));
        copy.texts.append(program.texts + entry.text_offset, static_cast<size_t>(entry.text_length));
    }
    return copy;
}

bool same_operand(const Operand& a, const Operand& b)
{
    return a.value == b.value && a.given == b.given && a.at_run_time == b.at_run_time;
}

bool same_program(const ProgramCopy& a, const ProgramCopy& b)
{
    if (a.entries.size() != b.entries.size() || a.texts != b.texts)
        return false;
    for (size_t i = 0; i < a.entries.size(); ++i) {
        const EditDescriptor& x = a.entries[i];
        const EditDescriptor& y = b.entries[i];
        if (x.kind != y.kind || x.sub_kind != y.sub_kind || !same_operand(x.count, y.count)
            || !same_operand(x.w, y.w) || !same_operand(x.d, y.d) || !same_operand(x.e, y.e)
            || x.text_offset != y.text_offset || x.text_length != y.text_length
            || x.reversion_target != y.reversion_target || x.error_number != y.error_number)
            return false;
    }
    return true;
}

bool is_format_fault(Int32 number)
{
    return number == 6971 || number == 6972 || (number >= 6980 && number <= 6991 && number != 6985);
}

void check_structure(const ProgramCopy& program, Int32 length)
{
    const std::vector<EditDescriptor>& entries = program.entries;
    Int32 count = static_cast<Int32>(entries.size());
    FUZZ_CHECK(static_cast<long long>(program.texts.size()) <= (length > 0 ? length : 0));
    FUZZ_CHECK(count <= (length > 0 ? length : 0) + 1);
    int depth = 0;
    for (Int32 i = 0; i < count; ++i) {
        const EditDescriptor& entry = entries[i];
        bool last = i == count - 1;
        FUZZ_CHECK((entry.kind == FORMAT_END || entry.kind == FORMAT_ERROR) == last);
        if (entry.kind == GROUP_OPEN)
            depth += 1;
        if (entry.kind == GROUP_CLOSE)
            depth -= 1;
        FUZZ_CHECK(depth >= 0 && depth <= MAX_GROUP_DEPTH);
        const Operand* operands[] = {&entry.w, &entry.d, &entry.e};
        for (const Operand* operand : operands)
            FUZZ_CHECK(!operand->given || operand->value >= 0);
        FUZZ_CHECK(entry.kind == SCALE || !entry.count.given || entry.count.value >= 0);
        if (entry.kind == FORMAT_END) {
            FUZZ_CHECK(depth == 0);
            Int32 target = entry.reversion_target;
            FUZZ_CHECK(target == -1 || (target >= 0 && target < i));
            FUZZ_CHECK(target <= 0 || entries[target].kind == GROUP_OPEN);
        }
        if (entry.kind == FORMAT_ERROR)
            FUZZ_CHECK(is_format_fault(entry.error_number));
    }
}

bool raises_when_loaded(const EditDescriptor& entry, bool input)
{
    if (entry.kind == FORMAT_ERROR || zentra::format_rules::written_at_run_time(entry))
        return true;
    return input && (entry.kind == LITERAL || entry.kind == NEW_RECORD);
}

std::vector<EditDescriptor> walkable_copy(const ProgramCopy& program, bool input, bool keep_target)
{
    std::vector<EditDescriptor> entries;
    std::vector<Int32> passes = {1};  // of each open group, its count times those around it
    for (const EditDescriptor& entry : program.entries) {
        entries.push_back(entry);
        EditDescriptor& copy = entries.back();
        if (raises_when_loaded(entry, input)) {
            // A target kept here may lead to a stretch without a data edit
            // descriptor, which the walk must survive as well.
            copy = EditDescriptor{};
            copy.kind = FORMAT_END;
            copy.reversion_target = keep_target ? 0 : -1;
            break;
        }
        if (copy.kind == TAB_RIGHT || copy.kind == TAB_TO)
            copy.w.value = copy.w.value > MAX_WALKED_SKIP ? MAX_WALKED_SKIP : copy.w.value;
        if (copy.kind == NEW_RECORD && copy.count.value > MAX_WALKED_RECORDS)
            copy.count.value = MAX_WALKED_RECORDS;
        if (copy.kind == GROUP_OPEN) {
            Int32 allowed = MAX_WALKED_PASSES / passes.back();
            if (copy.count.value > allowed)
                copy.count.value = allowed;
            passes.push_back(passes.back() * (copy.count.value > 1 ? copy.count.value : 1));
        }
        if (copy.kind == GROUP_CLOSE && passes.size() > 1)
            passes.pop_back();
    }
    return entries;
}

void check_cursor(const FormatCursor& cursor)
{
    FUZZ_CHECK(cursor.position >= 0 && cursor.position < cursor.entry_count);
    FUZZ_CHECK(cursor.group_depth >= 0 && cursor.group_depth <= MAX_GROUP_DEPTH);
    FUZZ_CHECK(cursor.pending_skip >= 0);
    FUZZ_CHECK(cursor.repeat_left >= 0);
}

void walk_program(const std::vector<EditDescriptor>& entries, const std::string& texts, bool input, int item_count)
{
    FormatProgram program = {entries.data(), static_cast<Int32>(entries.size()), texts.data()};
    FormatCursor cursor;
    RecordUnit& unit = input ? static_cast<RecordUnit&>(console_input_unit()) : console_output_unit();
    if (input)
        unit.start_input_statement(false);
    else
        unit.start_output_statement(false);
    start_format(cursor, program, input, false, unit);
    char field[MAX_FIELD_WIDTH];
    std::memset(field, '9', sizeof field);
    for (int k = 0; k < item_count; ++k) {
        next_edit_descriptor(cursor);
        check_cursor(cursor);
        FUZZ_CHECK(is_data_edit_descriptor(cursor.kind) || cursor.kind == FORMAT_END);
        if (cursor.kind == FORMAT_END)
            return;  // the item's type check ends the statement here
        if (input)
            cursor.pending_skip = 0;
        else
            write_text(cursor, field, cursor.w < MAX_FIELD_WIDTH ? cursor.w : MAX_FIELD_WIDTH);
    }
    finish_format(cursor);
    check_cursor(cursor);
    FUZZ_CHECK(is_data_edit_descriptor(cursor.kind) || cursor.kind == COLON || cursor.kind == FORMAT_END);
    if (!input)
        unit.end_output_record();
}

}  // namespace

void fuzz_format(const uint8_t* data, size_t size)
{
    if (size < 2)
        return;
    unsigned mode = data[0] & 3u;
    int item_count = static_cast<int>((data[0] >> 2) & 15u) % (MAX_ITEMS + 1);
    bool keep_target = (data[0] & 64u) != 0;
    unsigned shorten = data[1];
    const char* text = reinterpret_cast<const char*>(data + 2);
    Int32 available = static_cast<Int32>(size - 2);

    Int32 length = available;
    if (mode == 1)
        length = static_cast<Int32>(strnlen(text, static_cast<size_t>(available)));
    else if (mode == 2)
        length = available - static_cast<Int32>(shorten % (static_cast<unsigned>(available) + 1));
    else if (mode == 3)
        length = -static_cast<Int32>(shorten);

    // Exactly length bytes, so that a read past them is caught; the same
    // bytes followed by the rest of the input must compile alike.
    std::vector<char> exact(text, text + (length > 0 ? length : 0));
    ProgramCopy program = copy_of(compile_format(length > 0 ? exact.data() : text, length));
    ProgramCopy again = copy_of(compile_format(text, length));
    FUZZ_CHECK(same_program(program, again));
    check_structure(program, length);
    if (length <= 0)
        FUZZ_CHECK(program.entries.size() == 1 && program.entries[0].error_number == 6981);

    std::optional<ConsoleCapture> console;
    if (reused_console == nullptr)
        console.emplace(TYPED_LINES);
    else
        rewind_console();
    walk_program(walkable_copy(program, false, keep_target), program.texts, false, item_count);
    walk_program(walkable_copy(program, true, keep_target), program.texts, true, item_count);
}
