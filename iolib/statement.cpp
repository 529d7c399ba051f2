#include "statement.h"

#include <cstring>

#include "errors.h"
#include "format_compile.h"
#include "format_walk.h"
#include "input_editing.h"
#include "list_input.h"
#include "list_output.h"
#include "output_editing.h"
#include "platform.h"
#include "storage.h"
#include "units.h"

namespace {

enum class StatementState { Idle, Begun, Transferring };
enum class Direction { Read, Write };

struct IoStatement {
    Direction kind;
    Int32 unit_designator;
    FormatProgram format;
    bool has_format;
    bool advancing;
    Int32 options;
    Int32* size_target;
    StatementState state;
    FormatCursor cursor;  // the input walk; output runs its own inside end_write
};

IoStatement statement;

// The output items and the copies of their Char texts. Both stores keep
// their capacity from statement to statement, so a program's steady state
// allocates nothing.
IoItem* items = nullptr;
Int32 item_count = 0;
long item_capacity = 0;
char* text_store = nullptr;
Int32 text_length = 0;
long text_capacity = 0;
constexpr long FIRST_ITEM_CAPACITY = 16;
constexpr long FIRST_TEXT_CAPACITY = 256;

// Items are collected only between begin_write and end_write; a call out
// of that order is ignored.
bool collecting_output()
{
    return statement.state == StatementState::Begun && statement.kind == Direction::Write;
}

bool reading()
{
    return statement.state != StatementState::Idle && statement.kind == Direction::Read;
}

IoItem& appended_item(ItemType type)
{
    items = static_cast<IoItem*>(
        reserved_block(items, item_capacity, item_count + 1L, sizeof(IoItem), FIRST_ITEM_CAPACITY));
    IoItem& item = items[item_count++];
    item = IoItem{};
    item.type = type;
    return item;
}

StatementKind error_kind()
{
    return statement.kind == Direction::Read ? KIND_READ : KIND_WRITE;
}

bool outside_unit_range(Int32 unit)
{
    return unit < -32767 || unit > 32767;
}

// "YES" or "NO" in either case, blanks allowed after it but not before.
bool advance_value(const char* text, Int32 length, bool& advancing)
{
    Int32 end = length < 0 ? 0 : length;
    while (end > 0 && text[end - 1] == ' ')
        --end;
    auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
    if (end == 3 && upper(text[0]) == 'Y' && upper(text[1]) == 'E' && upper(text[2]) == 'S') {
        advancing = true;
        return true;
    }
    if (end == 2 && upper(text[0]) == 'N' && upper(text[1]) == 'O') {
        advancing = false;
        return true;
    }
    return false;
}

Int32 measured_length(const char* text, Int32 length)
{
    if (length != -1)
        return length < 0 ? 0 : length;
    return static_cast<Int32>(std::strlen(text));
}

Int32 default_unit_of(Direction kind)
{
    return kind == Direction::Read ? DEFAULT_INPUT_UNIT : DEFAULT_OUTPUT_UNIT;
}

void begin(Direction kind, Int32 unit, const char* format_text, Int32 format_length, const char* advance_text,
           Int32 advance_length, Int32* size_target, Int32 options)
{
    if (unit != default_unit_of(kind) && outside_unit_range(unit))
        raise_error(6314, KIND_BEGIN);
    bool advancing = true;
    if (advance_text != nullptr && !advance_value(advance_text, advance_length, advancing))
        raise_error(6999, KIND_BEGIN);
    if (kind == Direction::Read && advance_text != nullptr && advancing && size_target != nullptr)
        raise_error(6800, KIND_BEGIN);
    statement.has_format = format_text != nullptr;
    if (statement.has_format)
        statement.format = compile_format(format_text, measured_length(format_text, format_length));
    statement.kind = kind;
    statement.unit_designator = unit;
    statement.advancing = advancing;
    statement.options = options;
    statement.size_target = size_target;
    item_count = 0;
    text_length = 0;
    statement.state = StatementState::Begun;
}

// Binds the unit for the statement's designator; a numbered unit has no
// connection.
void select_unit()
{
    if (statement.unit_designator != default_unit_of(statement.kind))
        raise_unconnected_unit(statement.unit_designator, error_kind());
    if (statement.kind == Direction::Read)
        select_input_unit();
    else
        select_output_unit();
}

void set_up_input()
{
    select_unit();
    if (statement.has_format)
        start_format(statement.cursor, statement.format, true, false);
    else
        start_list_directed_input();
    start_input_statement();
    statement.state = StatementState::Transferring;
}

Int32 put(ItemType type, Int32 value)
{
    if (!collecting_output())
        return 0;
    appended_item(type).int32 = value;
    return 0;
}

Int32 put_reals(ItemType type, Real32 first, Real32 second)
{
    if (!collecting_output())
        return 0;
    IoItem& item = appended_item(type);
    item.real32[0] = first;
    item.real32[1] = second;
    return 0;
}

Int32 put_reals(ItemType type, Real64 first, Real64 second)
{
    if (!collecting_output())
        return 0;
    IoItem& item = appended_item(type);
    item.real64[0] = first;
    item.real64[1] = second;
    return 0;
}

Int32 get(ItemType type, void* destination, Int32 length)
{
    if (!reading())
        return 0;
    if (statement.state == StatementState::Begun)
        set_up_input();
    if (statement.has_format)
        read_formatted_item(statement.cursor, InputItem{type, destination, length});
    else
        read_list_directed_item(InputItem{type, destination, length});
    return 0;
}

}  // namespace

void reset_statement_state()
{
    statement = IoStatement{};
    statement.state = StatementState::Idle;
    item_count = 0;
    text_length = 0;
}

void release_statement_state()
{
    platform::release_block(items);
    platform::release_block(text_store);
    items = nullptr;
    text_store = nullptr;
    item_capacity = item_count = 0;
    text_capacity = text_length = 0;
    release_format_storage();
    statement.state = StatementState::Idle;
}

Int32 begin_write(Int32 unit, const char* format_text, Int32 format_length, const char* advance_text,
                  Int32 advance_length, Int32 options)
{
    begin(Direction::Write, unit, format_text, format_length, advance_text, advance_length, nullptr, options);
    return 0;
}

Int32 begin_read(Int32 unit, const char* format_text, Int32 format_length, const char* advance_text,
                 Int32 advance_length, Int32* size_target, Int32 options)
{
    begin(Direction::Read, unit, format_text, format_length, advance_text, advance_length, size_target, options);
    return 0;
}

Int32 put_item(Int8 value) { return put(ItemType::Int8, value); }
Int32 put_item(Int16 value) { return put(ItemType::Int16, value); }
Int32 put_item(Int32 value) { return put(ItemType::Int32, value); }
// Logical items of every size are written as Bool32.
Int32 put_item(Bool8 value) { return put(ItemType::Bool32, static_cast<Int32>(value)); }
Int32 put_item(Bool16 value) { return put(ItemType::Bool32, static_cast<Int32>(value)); }
Int32 put_item(Bool32 value) { return put(ItemType::Bool32, static_cast<Int32>(value)); }
Int32 put_item(Real32 value) { return put_reals(ItemType::Real32, value, 0.0f); }
Int32 put_item(Real64 value) { return put_reals(ItemType::Real64, value, 0.0); }
Int32 put_item(Real32 real, Real32 imaginary) { return put_reals(ItemType::Complex64, real, imaginary); }
Int32 put_item(Real64 real, Real64 imaginary) { return put_reals(ItemType::Complex128, real, imaginary); }

Int32 put_item(const char* text, Int32 length)
{
    if (!collecting_output())
        return 0;
    if (length < 0 || text == nullptr)
        length = 0;
    // The copies of one statement share one store, whose size is an Int32.
    if (static_cast<long long>(text_length) + length > 2147483647)
        raise_error(6700, KIND_BEGIN);
    text_store = static_cast<char*>(
        reserved_block(text_store, text_capacity, static_cast<long>(text_length) + length, 1, FIRST_TEXT_CAPACITY));
    for (Int32 i = 0; i < length; ++i)
        text_store[text_length + i] = text[i];
    IoItem& item = appended_item(ItemType::Char);
    // The store may still move; the text is found by its offset until the
    // statement runs.
    item.chars.text = nullptr;
    item.chars.length = length;
    item.chars.offset = text_length;
    text_length += length;
    return 0;
}

Int32 get_item(Int8* destination) { return get(ItemType::Int8, destination, 1); }
Int32 get_item(Int16* destination) { return get(ItemType::Int16, destination, 2); }
Int32 get_item(Int32* destination) { return get(ItemType::Int32, destination, 4); }
Int32 get_item(Bool8* destination) { return get(ItemType::Bool8, destination, 1); }
Int32 get_item(Bool16* destination) { return get(ItemType::Bool16, destination, 2); }
Int32 get_item(Bool32* destination) { return get(ItemType::Bool32, destination, 4); }
Int32 get_item(char* destination, Int32 length) { return get(ItemType::Char, destination, length < 0 ? 0 : length); }
Int32 get_item(Real32* destination) { return get(ItemType::Real32, destination, 4); }
Int32 get_item(Real64* destination) { return get(ItemType::Real64, destination, 8); }
Int32 get_item(Complex64* destination) { return get(ItemType::Complex64, destination, 8); }
Int32 get_item(Complex128* destination) { return get(ItemType::Complex128, destination, 16); }

Int32 end_write()
{
    if (!collecting_output())
        return 0;
    select_unit();
    for (Int32 i = 0; i < item_count; ++i) {
        if (items[i].type == ItemType::Char)
            items[i].chars.text = text_store + items[i].chars.offset;
    }
    if (statement.has_format)
        run_formatted_output(statement.format, items, item_count);
    else
        run_list_directed_output(items, item_count);
    item_count = 0;
    text_length = 0;
    statement.state = StatementState::Idle;
    return 0;
}

Int32 end_read()
{
    if (!reading())
        return 0;
    if (statement.state == StatementState::Begun)
        set_up_input();
    if (statement.has_format)
        finish_formatted_input(statement.cursor);
    else
        finish_list_directed_input();
    statement.state = StatementState::Idle;
    return 0;
}
