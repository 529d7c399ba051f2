// Formats checked while the program compiles. A format given as a string
// literal is compiled by the library's own compiler in constant evaluation,
// and every fault it holds is a compile error: what the compiler records,
// a number written as '^' (no statement supplies one), a literal in an
// input format, every value whose type the descriptor serving it refuses,
// and an input value served by Z, O or B without a width. A format made
// at run time is marked with runtime_format and checked when its statement
// runs, as the statement calls always do.
//
// A failing check calls one of the format_fault_ functions below, which
// constant evaluation cannot call, so the compiler's message names the
// fault; the column of the text where it stands (1 for the first byte) and,
// for a value, its place among the values (1 for the first) are the
// arguments of the call.
#pragma once

#include <algorithm>
#include <array>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <ranges>
#include <span>
#include <tuple>
#include <vector>
#include <string>
#include <string_view>
#include <type_traits>

// Beside this header once installed; in the source tree one folder up,
// on the include path.
#include "format_rules.h"

namespace zentra {

namespace detail {

template <class T>
struct output_item_type {};
template <class T>
struct input_item_type {};

template <ItemType type>
struct item_type_is {
    static constexpr ItemType value = type;
};

template <> struct output_item_type<std::int8_t> : item_type_is<ItemType::Int8> {};
template <> struct output_item_type<std::int16_t> : item_type_is<ItemType::Int16> {};
template <> struct output_item_type<std::int32_t> : item_type_is<ItemType::Int32> {};
template <> struct output_item_type<long> : item_type_is<ItemType::Int64> {};
template <> struct output_item_type<long long> : item_type_is<ItemType::Int64> {};
template <> struct output_item_type<unsigned char> : item_type_is<ItemType::UInt8> {};
template <> struct output_item_type<unsigned short> : item_type_is<ItemType::UInt16> {};
template <> struct output_item_type<unsigned int> : item_type_is<ItemType::UInt32> {};
template <> struct output_item_type<unsigned long> : item_type_is<ItemType::UInt64> {};
template <> struct output_item_type<unsigned long long> : item_type_is<ItemType::UInt64> {};
template <> struct output_item_type<char> : item_type_is<ItemType::Char> {};
template <> struct output_item_type<bool> : item_type_is<ItemType::Bool8> {};
template <> struct output_item_type<float> : item_type_is<ItemType::Real32> {};
template <> struct output_item_type<double> : item_type_is<ItemType::Real64> {};
template <> struct output_item_type<std::complex<float>> : item_type_is<ItemType::Complex64> {};
template <> struct output_item_type<std::complex<double>> : item_type_is<ItemType::Complex128> {};
template <> struct output_item_type<std::string_view> : item_type_is<ItemType::Char> {};
template <> struct output_item_type<const char*> : item_type_is<ItemType::Char> {};
template <> struct output_item_type<char*> : item_type_is<ItemType::Char> {};
template <> struct output_item_type<std::string> : item_type_is<ItemType::Char> {};
template <std::size_t N> struct output_item_type<char[N]> : item_type_is<ItemType::Char> {};

template <> struct input_item_type<std::int8_t> : item_type_is<ItemType::Int8> {};
template <> struct input_item_type<std::int16_t> : item_type_is<ItemType::Int16> {};
template <> struct input_item_type<std::int32_t> : item_type_is<ItemType::Int32> {};
template <> struct input_item_type<long> : item_type_is<ItemType::Int64> {};
template <> struct input_item_type<long long> : item_type_is<ItemType::Int64> {};
template <> struct input_item_type<unsigned char> : item_type_is<ItemType::UInt8> {};
template <> struct input_item_type<unsigned short> : item_type_is<ItemType::UInt16> {};
template <> struct input_item_type<unsigned int> : item_type_is<ItemType::UInt32> {};
template <> struct input_item_type<unsigned long> : item_type_is<ItemType::UInt64> {};
template <> struct input_item_type<unsigned long long> : item_type_is<ItemType::UInt64> {};
template <> struct input_item_type<char> : item_type_is<ItemType::Char> {};
template <> struct input_item_type<bool> : item_type_is<ItemType::Bool8> {};
template <> struct input_item_type<float> : item_type_is<ItemType::Real32> {};
template <> struct input_item_type<double> : item_type_is<ItemType::Real64> {};
template <> struct input_item_type<std::complex<float>> : item_type_is<ItemType::Complex64> {};
template <> struct input_item_type<std::complex<double>> : item_type_is<ItemType::Complex128> {};
template <> struct input_item_type<std::string> : item_type_is<ItemType::Char> {};
template <std::size_t E> struct input_item_type<std::span<char, E>> : item_type_is<ItemType::Char> {};
template <std::size_t E> struct input_item_type<const std::span<char, E>> : item_type_is<ItemType::Char> {};

}  // namespace detail

// The item type a value is written or read as. Only the types listed above
// have one: 64-bit and unsigned integers of every size (std::size_t among
// them) are integers of their own size, plain char a character item of
// length 1, signed char an Int8; long double and the other types are
// refused rather than narrowed. An input value must be writable.
template <class T>
inline constexpr ItemType output_item_type_v = detail::output_item_type<std::remove_cvref_t<T>>::value;
template <class T>
inline constexpr ItemType input_item_type_v = detail::input_item_type<std::remove_reference_t<T>>::value;

template <class T>
concept output_item = requires { detail::output_item_type<std::remove_cvref_t<T>>::value; };
template <class T>
concept input_item = requires { detail::input_item_type<std::remove_reference_t<T>>::value; };

// A program's own type takes part by one function found by argument-
// dependent lookup that returns its members as a tuple of references, a
// const form for output:
//     auto zentra_items(Station& s) { return std::tie(s.id, s.name, s.height); }
//     auto zentra_items(const Station& s) { return std::tie(s.id, s.name, s.height); }
// Its values are then those members, in order, both ways.
template <class T>
concept has_output_items = requires(const T& value) { zentra_items(value); };
template <class T>
concept has_input_items = requires(T& value) { zentra_items(value); };

namespace detail {

// The characters of a range of char are one character item: a vector or
// array of char, or a span of them.
template <class T>
concept char_sequence = std::ranges::contiguous_range<T> && std::ranges::sized_range<T>
                        && std::is_same_v<std::remove_cv_t<std::ranges::range_value_t<T>>, char>;

// The items a value is, for the check while compiling: runs of one type,
// each a count of items; a run of a length known only at run time ends
// what can be checked.
struct ValueRun {
    ItemType type;
    std::int64_t count;
    bool dynamic;
};

// A length the check counts exactly; past it the run is checked at run time.
constexpr std::int64_t LARGEST_CHECKED_COUNT = 65536;

template <class T>
constexpr std::size_t static_extent = std::dynamic_extent;
template <class E, std::size_t N>
constexpr std::size_t static_extent<E[N]> = N;
template <class E, std::size_t N>
constexpr std::size_t static_extent<std::array<E, N>> = N;
template <class E, std::size_t N>
constexpr std::size_t static_extent<std::span<E, N>> = N;

template <class T, bool INPUT>
struct value_runs;

template <class... Lists>
constexpr auto joined(const Lists&... lists)
{
    std::array<ValueRun, (std::tuple_size_v<Lists> + ... + 0)> all{};
    std::size_t at = 0;
    ((std::copy(lists.begin(), lists.end(), all.begin() + static_cast<std::ptrdiff_t>(at)), at += lists.size()), ...);
    return all;
}

template <class Tuple, bool INPUT>
struct member_runs;
template <class... Members, bool INPUT>
struct member_runs<std::tuple<Members...>, INPUT> {
    static constexpr auto value = joined(value_runs<std::remove_cvref_t<Members>, INPUT>::value...);
};

template <bool INPUT, class T>
constexpr bool is_item()
{
    if constexpr (INPUT)
        return input_item<T&>;
    else
        return output_item<T>;
}

template <bool INPUT, class T>
constexpr ItemType item_type_of()
{
    if constexpr (INPUT)
        return input_item_type_v<T&>;
    else
        return output_item_type_v<T>;
}

template <bool INPUT, class T>
constexpr bool has_items()
{
    if constexpr (INPUT)
        return has_input_items<T>;
    else
        return has_output_items<T>;
}

template <class T, bool INPUT>
constexpr auto runs_of()
{
    if constexpr (is_item<INPUT, T>()) {
        return std::array<ValueRun, 1>{ValueRun{item_type_of<INPUT, T>(), 1, false}};
    } else if constexpr (char_sequence<T>) {
        return std::array<ValueRun, 1>{ValueRun{ItemType::Char, 1, false}};
    } else if constexpr (has_items<INPUT, T>()) {
        using Members = decltype(zentra_items(std::declval<std::conditional_t<INPUT, T&, const T&>>()));
        return member_runs<std::remove_cvref_t<Members>, INPUT>::value;
    } else if constexpr (std::ranges::range<T>) {
        using Element = std::remove_cvref_t<std::ranges::range_value_t<T>>;
        constexpr auto element = value_runs<Element, INPUT>::value;
        constexpr std::size_t extent = static_extent<T>;
        if constexpr (extent == std::dynamic_extent || element.size() != 1
                      || static_cast<std::int64_t>(extent) * element[0].count > LARGEST_CHECKED_COUNT) {
            // Its items are counted when the statement runs; a program
            // type inside a range of known length is too.
            return std::array<ValueRun, 1>{ValueRun{element[0].type, 0, true}};
        } else {
            return std::array<ValueRun, 1>{
                ValueRun{element[0].type, static_cast<std::int64_t>(extent) * element[0].count, element[0].dynamic}};
        }
    }
}

// A read stores through what it is given: nothing const, in a range none
// of its elements.
template <class T, bool INPUT>
constexpr bool writable()
{
    if constexpr (!INPUT)
        return true;
    else if constexpr (std::ranges::range<T>)
        return !std::is_const_v<T> && !std::is_const_v<std::remove_reference_t<std::ranges::range_reference_t<T>>>;
    else
        return !std::is_const_v<T>;
}

template <class T, bool INPUT>
concept mappable =
    writable<T, INPUT>()
    && (is_item<INPUT, T>() || char_sequence<T> || has_items<INPUT, T>()
        || (std::ranges::range<T> && requires { value_runs<std::remove_cvref_t<std::ranges::range_value_t<T>>, INPUT>::value; }));

template <class T, bool INPUT>
struct value_runs {};
template <class T, bool INPUT>
    requires mappable<T, INPUT>
struct value_runs<T, INPUT> {
    static constexpr auto value = runs_of<T, INPUT>();
};

}  // namespace detail

// What a statement can write: a value of a type listed above, a range of
// them (a C array, std::array, std::span, std::vector or any other range)
// as that many items in order, a range of char as one character item, or
// a program's type with zentra_items; and, for a read, a writable one.
template <class T>
concept output_value = requires { detail::value_runs<std::remove_cvref_t<T>, false>::value; };
template <class T>
concept input_value = requires { detail::value_runs<std::remove_reference_t<T>, true>::value; };

// A format text made at run time, to be checked when its statement runs.
struct runtime_format_text {
    const char* text;
    std::int32_t length;
};

constexpr runtime_format_text runtime_format(std::string_view text)
{
    constexpr std::size_t largest = 2147483647;
    return runtime_format_text{text.data(), static_cast<std::int32_t>(text.size() < largest ? text.size() : largest)};
}

// The faults of a literal format. Declared only: a check that fails calls
// one of them, which constant evaluation refuses.
void format_fault_d_above_w_in_en_or_es(int column);
void format_fault_zero_exponent_width_in_en_or_es(int column);
void format_fault_missing_number(int column);
void format_fault_missing_opening_parenthesis(int column);
void format_fault_zero_or_signed_number_not_allowed(int column);
void format_fault_count_not_allowed(int column);
void format_fault_h_or_p_without_count(int column);
void format_fault_groups_nested_too_deep(int column);
void format_fault_missing_period_after_width(int column);
void format_fault_format_ends_early(int column);
void format_fault_illegal_character_or_token(int column);
void format_fault_minimum_digits_above_width(int column);
void format_fault_number_too_large(int column);
void format_fault_run_time_number_not_supplied(int column);
void format_fault_literal_in_input_format(int column);
void format_fault_value_without_descriptor(int value, int column);
void format_fault_character_value_needs_a(int value, int column);
void format_fault_real_value_needs_real_descriptor(int value, int column);
void format_fault_integer_value_needs_integer_descriptor(int value, int column);
void format_fault_logical_value_needs_l(int value, int column);
void format_fault_complex_value_needs_real_descriptors(int value, int column);
void format_fault_z_o_or_b_reads_without_width(int value, int column);

namespace detail {

using format_rules::EditDescriptor;

// A text of N bytes compiles to at most N + 1 entries and N literal bytes.
template <std::int32_t N>
struct FixedStore {
    static constexpr bool RECORDS_POSITIONS = true;

    constexpr EditDescriptor& entry(std::int32_t index) { return entries[index]; }
    constexpr char* text_room(std::int32_t used, std::int32_t) { return texts + used; }
    constexpr void note_position(std::int32_t index, std::int32_t position) { positions[index] = position; }

    EditDescriptor entries[N + 1];
    std::int32_t positions[N + 1];
    char texts[N > 0 ? N : 1];
};

// The failing calls go through these. clang's notes show the call with its
// arguments' values; g++'s show only their names, so under g++ the call
// first reads past the end of an array named after the fault, at the
// column (and, for a value, at its place times 1000 plus the column), and
// g++ prints that number with the fault's name.
template <void (*FAULT)(int)>
struct fault_column {
    static constexpr char column[1] = {};
};

template <void (*FAULT)(int)>
constexpr void fault_at_column(int column)
{
#if defined(__GNUC__) && !defined(__clang__)
    if (fault_column<FAULT>::column[column] == 0)
#endif
        FAULT(column);
}

template <void (*FAULT)(int, int)>
struct place_of {
    static constexpr char value_times_1000_plus_column[1] = {};
};

template <void (*FAULT)(int, int)>
constexpr void value_fault_at_column(int value, int column)
{
#if defined(__GNUC__) && !defined(__clang__)
    if (place_of<FAULT>::value_times_1000_plus_column[value * 1000 + column] == 0)
#endif
        FAULT(value, column);
}

constexpr void fail_text_fault(std::int32_t number, int column)
{
    switch (number) {
    case format_rules::detail::FAULT_EN_D_ABOVE_W: return fault_at_column<format_fault_d_above_w_in_en_or_es>(column);
    case format_rules::detail::FAULT_EN_ZERO_EXPONENT: return fault_at_column<format_fault_zero_exponent_width_in_en_or_es>(column);
    case format_rules::detail::FAULT_NUMBER_MISSING: return fault_at_column<format_fault_missing_number>(column);
    case format_rules::detail::FAULT_NO_OPENING: return fault_at_column<format_fault_missing_opening_parenthesis>(column);
    case format_rules::detail::FAULT_ZERO_OR_SIGN: return fault_at_column<format_fault_zero_or_signed_number_not_allowed>(column);
    case format_rules::detail::FAULT_COUNT_NOT_ALLOWED: return fault_at_column<format_fault_count_not_allowed>(column);
    case format_rules::detail::FAULT_COUNT_REQUIRED: return fault_at_column<format_fault_h_or_p_without_count>(column);
    case format_rules::detail::FAULT_TOO_DEEP: return fault_at_column<format_fault_groups_nested_too_deep>(column);
    case format_rules::detail::FAULT_POINT_MISSING: return fault_at_column<format_fault_missing_period_after_width>(column);
    case format_rules::detail::FAULT_ENDS_EARLY: return fault_at_column<format_fault_format_ends_early>(column);
    case format_rules::detail::FAULT_M_ABOVE_W: return fault_at_column<format_fault_minimum_digits_above_width>(column);
    case format_rules::detail::FAULT_NUMBER_TOO_LARGE: return fault_at_column<format_fault_number_too_large>(column);
    default: return fault_at_column<format_fault_illegal_character_or_token>(column);
    }
}

constexpr void fail_value_fault(std::int32_t number, int value, int column)
{
    switch (number) {
    case format_rules::CHAR_NEEDS_A:
        return value_fault_at_column<format_fault_character_value_needs_a>(value, column);
    case format_rules::REAL_NEEDS_REAL_DESCRIPTOR:
        return value_fault_at_column<format_fault_real_value_needs_real_descriptor>(value, column);
    case format_rules::INTEGER_NEEDS_INTEGER_DESCRIPTOR:
        return value_fault_at_column<format_fault_integer_value_needs_integer_descriptor>(value, column);
    case format_rules::LOGICAL_NEEDS_L:
        return value_fault_at_column<format_fault_logical_value_needs_l>(value, column);
    default:
        return value_fault_at_column<format_fault_complex_value_needs_real_descriptors>(value, column);
    }
}

// Which descriptor serves each value, found as the walk finds it but
// without unrolling a count: a data edit descriptor's count is a number of
// values in a row, a group that holds no data edit descriptor is stepped
// over whatever its count (it serves nothing), and every pass through a
// group that holds one, and every reversion, serves a value. So each value
// costs at most two passes over the program, however large the counts.
template <std::int32_t N>
class StaticWalk {
public:
    constexpr StaticWalk(const EditDescriptor* entries, std::int32_t entry_count)
        : entries(entries), entry_count(entry_count)
    {
        std::int32_t open[format_rules::MAX_GROUP_DEPTH + 1] = {};
        int depth = 0;
        for (std::int32_t i = 0; i < entry_count; ++i) {
            if (entries[i].kind == format_rules::GROUP_OPEN) {
                open[depth++] = i;
                group_close[i] = i;
                holds_data[i] = false;
            } else if (entries[i].kind == format_rules::GROUP_CLOSE && depth > 0) {
                group_close[open[--depth]] = i;
            } else if (format_rules::is_data_kind(entries[i].kind)) {
                for (int k = 0; k < depth; ++k)
                    holds_data[open[k]] = true;
            }
        }
    }

    // The index of the entry that serves the next value.
    constexpr std::int32_t next()
    {
        if (repeat_left > 1) {
            --repeat_left;
            return current;
        }
        repeat_left = 0;
        bool reverted = false;
        for (;;) {
            if (position >= entry_count)
                return entry_count - 1;
            const EditDescriptor& entry = entries[position];
            std::int32_t index = position;
            if (entry.kind != format_rules::FORMAT_END)
                ++position;
            if (format_rules::is_data_kind(entry.kind)) {
                current = index;
                repeat_left = entry.count.given ? entry.count.value : 0;
                return index;
            }
            switch (entry.kind) {
            case format_rules::GROUP_OPEN:
                if (!holds_data[index]) {
                    position = group_close[index] + 1;
                } else if (depth < format_rules::MAX_GROUP_DEPTH) {
                    frames[depth] = Frame{position, entry.count.given ? entry.count.value : 0};
                    ++depth;
                }
                break;
            case format_rules::GROUP_CLOSE:
                if (depth > 0) {
                    Frame& frame = frames[depth - 1];
                    if (--frame.repetitions_left > 0)
                        position = frame.first_entry;
                    else
                        --depth;
                }
                break;
            case format_rules::FORMAT_END:
                if (entry.reversion_target < 0 || reverted)
                    return index;
                reverted = true;
                position = entry.reversion_target;
                depth = 0;
                break;
            default:
                break;
            }
        }
    }

private:
    struct Frame {
        std::int32_t first_entry;
        std::int32_t repetitions_left;
    };

    const EditDescriptor* entries;
    std::int32_t entry_count;
    std::int32_t group_close[N + 1] = {};
    bool holds_data[N + 1] = {};
    Frame frames[format_rules::MAX_GROUP_DEPTH] = {};
    int depth = 0;
    std::int32_t position = 0;
    std::int32_t repeat_left = 0;
    std::int32_t current = 0;
};

// 1 for the first byte; blanks before the item are passed over.
constexpr int column_of(const char* text, std::int32_t length, std::int32_t position)
{
    while (position < length && format_rules::detail::is_blank(static_cast<unsigned char>(text[position])))
        ++position;
    return position + 1;
}

// What a value other than a character text needs in place of A: the
// statement would send its raw bytes, so a literal format refuses A for it
// (runtime_format is the way to ask for the bytes).
constexpr std::int32_t needs_in_place_of_a(ItemType type)
{
    if (format_rules::is_integer_type(type))
        return format_rules::INTEGER_NEEDS_INTEGER_DESCRIPTOR;
    if (type == ItemType::Bool8 || type == ItemType::Bool16 || type == ItemType::Bool32)
        return format_rules::LOGICAL_NEEDS_L;
    return format_rules::REAL_NEEDS_REAL_DESCRIPTOR;
}

template <std::int32_t N>
constexpr void check_format(const char* text, bool input, const ValueRun* runs, int run_count)
{
    FixedStore<N> store = {};
    format_rules::CompileResult result = format_rules::compile_program(text, N, store);
    if (result.fault != 0)
        return fail_text_fault(result.fault, result.fault_position + 1);
    for (std::int32_t i = 0; i < result.entry_count; ++i) {
        int column = column_of(text, N, store.positions[i]);
        if (format_rules::written_at_run_time(store.entries[i]))
            return fault_at_column<format_fault_run_time_number_not_supplied>(column);
        if (input && store.entries[i].kind == format_rules::LITERAL)
            return fault_at_column<format_fault_literal_in_input_format>(column);
    }
    StaticWalk<N> walk(store.entries, result.entry_count);
    int value = 0;
    for (int run = 0; run < run_count; ++run) {
        // From a range of run-time length on, the statement checks.
        if (runs[run].dynamic)
            return;
        ItemType type = runs[run].type;
        bool complex = type == ItemType::Complex64 || type == ItemType::Complex128;
        for (std::int64_t k = 0; k < runs[run].count; ++k) {
            ++value;
            for (int part = 0; part < (complex ? 2 : 1); ++part) {
                std::int32_t index = walk.next();
                const EditDescriptor& entry = store.entries[index];
                int column = column_of(text, N, store.positions[index]);
                if (entry.kind == format_rules::FORMAT_END)
                    return value_fault_at_column<format_fault_value_without_descriptor>(value, column);
                std::int32_t refusal = format_rules::descriptor_refusal(entry.kind, entry.sub_kind, type, input);
                if (refusal == 0 && !input && entry.kind == format_rules::EDIT_A && type != ItemType::Char)
                    refusal = needs_in_place_of_a(type);
                if (refusal != 0)
                    return fail_value_fault(refusal, value, column);
                if (input && format_rules::input_width_refusal(entry.kind, entry.sub_kind, entry.w.value) != 0)
                    return value_fault_at_column<format_fault_z_o_or_b_reads_without_width>(value, column);
            }
        }
    }
}

template <std::size_t N>
constexpr std::int32_t literal_length()
{
    static_assert(N >= 1 && N - 1 <= 2147483647, "a format literal holds at most 2147483647 bytes");
    return static_cast<std::int32_t>(N - 1);
}

}  // namespace detail

// The one message of a value whose type has no item.
#define ZENTRA_REFUSED_OUTPUT                                                                                   \
    "zentra: a value of a type with no item (output_value is false): write it as a signed or unsigned "        \
    "integer, float, double, bool, std::complex, char or a text, a range of them, or a type with zentra_items"
#define ZENTRA_REFUSED_INPUT                                                                                    \
    "zentra: a destination of a type with no item, or a const one (input_value is false): read into a signed " \
    "or unsigned integer, float, double, bool, std::complex, char, a std::string or span of char, a range of " \
    "them, or a type with zentra_items"

// The format of an output statement whose values have the types Args.
template <class... Args>
class output_format {
    static_assert((output_value<Args> && ...), ZENTRA_REFUSED_OUTPUT);

public:
    // The literal without its terminating zero.
    template <std::size_t N>
    consteval output_format(const char (&text)[N]) : format_text(text), format_length(detail::literal_length<N>())
    {
        // A refused type has had its one message above; nothing more is said.
        if constexpr ((output_value<Args> && ...)) {
            constexpr auto runs = detail::joined(detail::value_runs<std::remove_cvref_t<Args>, false>::value...,
                                                 std::array<detail::ValueRun, 1>{});
            detail::check_format<detail::literal_length<N>()>(text, false, runs.data(),
                                                              static_cast<int>(runs.size()) - 1);
        }
    }

    constexpr output_format(runtime_format_text text) : format_text(text.text), format_length(text.length) {}

    constexpr const char* text() const { return format_text; }
    constexpr std::int32_t length() const { return format_length; }

private:
    const char* format_text;
    std::int32_t format_length;
};

// The format of an input statement whose values have the types Args.
template <class... Args>
class input_format {
    static_assert((input_value<Args> && ...), ZENTRA_REFUSED_INPUT);

public:
    template <std::size_t N>
    consteval input_format(const char (&text)[N]) : format_text(text), format_length(detail::literal_length<N>())
    {
        if constexpr ((input_value<Args> && ...)) {
            constexpr auto runs = detail::joined(detail::value_runs<std::remove_reference_t<Args>, true>::value...,
                                                 std::array<detail::ValueRun, 1>{});
            detail::check_format<detail::literal_length<N>()>(text, true, runs.data(),
                                                              static_cast<int>(runs.size()) - 1);
        }
    }

    constexpr input_format(runtime_format_text text) : format_text(text.text), format_length(text.length) {}

    constexpr const char* text() const { return format_text; }
    constexpr std::int32_t length() const { return format_length; }

private:
    const char* format_text;
    std::int32_t format_length;
};

}  // namespace zentra
