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
};

constinit thread_local FormatArena arena = {nullptr, 0, nullptr, 0};

// The text of the last compile that reached the outermost closing
// parenthesis, as far as it was read, and its length. A statement whose
// text agrees with both compiles to the program the arena still holds, so
// it takes that program as it stands. A text with a fault is compiled
// again every time: it ends the statement when the walk reaches it, so its
// speed does not matter.
struct LastCompile {
    char* text;
    long capacity;
    Int32 read_length;
    Int32 length;
    Int32 entry_count;
    bool moves_left;
    bool counts_record;
    bool valid;
};

constinit thread_local LastCompile last = {nullptr, 0, 0, 0, 0, false, false, false};

// The bytes compared lie within the length the caller gave: the old
// text's read length, never more than the new text's own length.
bool same_as_last(const char* text, Int32 length)
{
    return last.valid && length == last.length
           && (last.read_length == 0 || std::memcmp(text, last.text, static_cast<size_t>(last.read_length)) == 0);
}

void remember_compile(const char* text, Int32 length, Int32 read_length, Int32 entry_count, bool moves_left,
                      bool counts_record)
{
    last.text = static_cast<char*>(reserved_block(last.text, last.capacity, read_length, 1, FIRST_TEXT_CAPACITY));
    if (read_length > 0)
        std::memcpy(last.text, text, static_cast<size_t>(read_length));
    last.read_length = read_length;
    last.length = length;
    last.entry_count = entry_count;
    last.moves_left = moves_left;
    last.counts_record = counts_record;
    last.valid = true;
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

}  // namespace

FormatProgram compile_format(const char* text, Int32 length)
{
    if (text == nullptr || length < 0)
        length = 0;
    if (same_as_last(text, length))
        return FormatProgram{arena.entries, last.entry_count, arena.texts, last.moves_left, last.counts_record};
    // The arena is about to be rewritten, and a compile cut short by
    // exhausted memory must leave nothing to reuse.
    last.valid = false;
    reserve_entries(FIRST_ENTRY_CAPACITY);
    reserve_text(FIRST_TEXT_CAPACITY);
    ArenaStore store;
    zentra::format_rules::CompileResult result = zentra::format_rules::compile_program(text, length, store);
    bool moves_left = false;
    bool counts_record = false;
    for (Int32 i = 0; i < result.entry_count; ++i) {
        const EditDescriptor& entry = arena.entries[i];
        moves_left = moves_left || entry.kind == TAB_LEFT || entry.kind == TAB_TO;
        counts_record = counts_record || zentra::format_rules::is_count_descriptor(entry.kind, entry.sub_kind);
    }
    if (result.fault == 0)
        remember_compile(text, length, result.read_length, result.entry_count, moves_left, counts_record);
    return FormatProgram{arena.entries, result.entry_count, arena.texts, moves_left, counts_record};
}

void release_format_storage()
{
    platform::release_block(arena.entries);
    platform::release_block(arena.texts);
    platform::release_block(last.text);
    arena = FormatArena{nullptr, 0, nullptr, 0};
    last = LastCompile{nullptr, 0, 0, 0, 0, false, false, false};
}
