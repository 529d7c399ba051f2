// Below C++20 the rest of this header fails in hundreds of ways that hide
// the reason. Say it once, then stop the compile at a header that does not
// exist: #error alone lets the compiler go on.
#if __cplusplus < 202002L
#error "the typed interface <zentra/io.h> needs C++20: compile with -std=c++20 or later (in CMake, link zentra::iolib, which asks for it)"
#include <zentra/io.h needs C++20>
#endif

// The typed C++ interface of the record I/O library.
//
//     zentra::write("(1X,'sum=',I4)", n);        // format checked while compiling
//     zentra::read("(2F6.3)", a, b);
//     zentra::write_list("total", total);        // list-directed
//     if (zentra::status s = zentra::try_read("(I6)", n); !s) { ... s.message() ... }
//
// Every function is a thin layer over the statement calls of iolib.h: one
// begin call, one call per value and one end call, with no allocation of
// its own. A run-time error ends the process with its report unless a
// try_ form asked for the condition back. Every function may be called
// from any thread: each statement is its thread's own, and a unit serves
// one statement at a time.
#pragma once

#include <complex>
#include <cstdint>
#include <ranges>
#include <span>
#include <tuple>
#include <string>
#include <string_view>
#include <type_traits>

#include "../iolib.h"
#include "format.h"

namespace zentra {

// A numbered unit (a file connected by open); the console is the default.
struct unit {
    std::int32_t number;
};

// The outcome of a try_ statement: 0 when the statement met no condition,
// otherwise the run-time error number that ended it.
class [[nodiscard]] status {
public:
    constexpr status() = default;
    constexpr explicit status(std::int32_t number) : error_number(number) {}

    constexpr explicit operator bool() const { return error_number == 0; }
    constexpr std::int32_t number() const { return error_number; }
    constexpr bool end_of_file() const { return error_number == END_OF_FILE_NUMBER; }
    constexpr bool end_of_record() const { return error_number == END_OF_RECORD_NUMBER; }
    // The library's message text of the number; "" for 0.
    const char* message() const { return error_message(error_number); }

    friend constexpr bool operator==(status, status) = default;

private:
    static constexpr std::int32_t END_OF_FILE_NUMBER = 6501;
    static constexpr std::int32_t END_OF_RECORD_NUMBER = 6502;
    std::int32_t error_number = 0;
};

// Whether a statement leaves its last record open for the next one.
enum class advance { yes, no };

namespace detail {

template <class T>
struct is_span : std::false_type {};
template <class E, std::size_t N>
struct is_span<std::span<E, N>> : std::true_type {};

}  // namespace detail

// Where an unformatted statement works: a record number (from 1) on a
// unit opened for direct access, a byte position (from 1) on one opened
// for stream access.
struct record {
    std::int64_t number;
};
struct position {
    std::int64_t offset;
};

namespace detail {

// The arguments other forms take before, or as, their format.
template <class T>
struct is_control : std::false_type {};
template <>
struct is_control<unit> : std::true_type {};
template <>
struct is_control<advance> : std::true_type {};
template <>
struct is_control<record> : std::true_type {};
template <>
struct is_control<position> : std::true_type {};
template <>
struct is_control<runtime_format_text> : std::true_type {};
template <class... Args>
struct is_control<output_format<Args...>> : std::true_type {};
template <class... Args>
struct is_control<input_format<Args...>> : std::true_type {};

}  // namespace detail

// An argument in a value's place: anything but what other forms take before
// their format. A value whose type has no item is then refused with one
// message (output_value, input_value) rather than a list of forms that did
// not fit.
template <class T>
concept output_argument = !detail::is_control<std::remove_cvref_t<T>>::value;

// What a read can store into: a variable (of a type the interface maps, a
// range of them, a program type), or a span (which may be a temporary,
// since it only views).
template <class T>
concept input_destination =
    !detail::is_control<std::remove_cvref_t<T>>::value
    && (std::is_lvalue_reference_v<T> || detail::is_span<std::remove_cvref_t<T>>::value)
    && !std::is_const_v<std::remove_reference_t<T>>;

template <class T>
using destination_type = std::remove_cvref_t<T>;

namespace detail {

constexpr std::int32_t ALL_READ_CONDITIONS =
    RETURN_ON_END_OF_FILE | RETURN_ON_END_OF_RECORD | RETURN_ON_READ_ERROR;

inline const char* advance_text(advance a) { return a == advance::no ? "NO" : nullptr; }

inline std::int32_t put(std::int8_t v) { return put_item(Int8{v}); }
inline std::int32_t put(std::int16_t v) { return put_item(Int16{v}); }
inline std::int32_t put(std::int32_t v) { return put_item(Int32{v}); }
inline std::int32_t put(long v) { return put_item(static_cast<Int64>(v)); }
inline std::int32_t put(long long v) { return put_item(static_cast<Int64>(v)); }
inline std::int32_t put(unsigned char v) { return put_item(UInt8{v}); }
inline std::int32_t put(unsigned short v) { return put_item(UInt16{v}); }
inline std::int32_t put(unsigned int v) { return put_item(UInt32{v}); }
inline std::int32_t put(unsigned long v) { return put_item(static_cast<UInt64>(v)); }
inline std::int32_t put(unsigned long long v) { return put_item(static_cast<UInt64>(v)); }
inline std::int32_t put(char v) { return put_item(&v, 1); }
inline std::int32_t put(bool v) { return put_item(v ? Bool8::True : Bool8::False); }
inline std::int32_t put(float v) { return put_item(Real32{v}); }
inline std::int32_t put(double v) { return put_item(Real64{v}); }
inline std::int32_t put(std::complex<float> v) { return put_item(v.real(), v.imag()); }
inline std::int32_t put(std::complex<double> v) { return put_item(v.real(), v.imag()); }
inline std::int32_t put(std::string_view v)
{
    return put_item(v.data(), static_cast<std::int32_t>(v.size()));
}
inline std::int32_t put(const char* v) { return put(std::string_view(v == nullptr ? "" : v)); }
// A character array, a literal among them, reaches put(const char*): its
// text ends at its first zero.
inline std::int32_t put(const std::string& v) { return put(std::string_view(v)); }
// The text of an item of Char type: a pointer's, or an array's, up to its
// first zero (a null pointer is empty).
template <class T>
std::string_view text_of(const T& v)
{
    if constexpr (std::is_convertible_v<const T&, const char*>) {
        const char* text = v;
        return text == nullptr ? std::string_view() : std::string_view(text);
    } else {
        return std::string_view(v);
    }
}
// A text the statement need not copy, since it stays as it is until the
// end call: the caller's own argument, or an element the argument holds.
inline std::int32_t put_in_place(std::string_view v)
{
    return put_text_in_place(v.data(), static_cast<std::int32_t>(v.size()));
}

inline std::int32_t get(std::int8_t& v) { return get_item(&v); }
inline std::int32_t get(std::int16_t& v) { return get_item(&v); }
inline std::int32_t get(std::int32_t& v) { return get_item(&v); }
// The protocol's 64-bit and unsigned types are the fixed-width ones; a
// value of another type of the same size goes through one of those and
// back, so that a kept value stays as it was.
template <class Protocol, class T>
std::int32_t get_through(T& v)
{
    Protocol value = static_cast<Protocol>(v);
    std::int32_t result = get_item(&value);
    v = static_cast<T>(value);
    return result;
}
inline std::int32_t get(long& v) { return get_through<Int64>(v); }
inline std::int32_t get(long long& v) { return get_through<Int64>(v); }
inline std::int32_t get(unsigned char& v) { return get_item(&v); }
inline std::int32_t get(unsigned short& v) { return get_item(&v); }
inline std::int32_t get(unsigned int& v) { return get_item(&v); }
inline std::int32_t get(unsigned long& v) { return get_through<UInt64>(v); }
inline std::int32_t get(unsigned long long& v) { return get_through<UInt64>(v); }
inline std::int32_t get(char& v) { return get_item(&v, 1); }
inline std::int32_t get(float& v) { return get_item(&v); }
inline std::int32_t get(double& v) { return get_item(&v); }
// bool and std::complex have no protocol type of their own: the value
// goes through one that does and back, so a kept value stays as it was.
inline std::int32_t get(bool& v)
{
    Bool8 logical = v ? Bool8::True : Bool8::False;
    std::int32_t result = get_item(&logical);
    v = logical != Bool8::False;
    return result;
}
inline std::int32_t get(std::complex<float>& v)
{
    Complex64 pair{v.real(), v.imag()};
    std::int32_t result = get_item(&pair);
    v = {pair.real, pair.imaginary};
    return result;
}
inline std::int32_t get(std::complex<double>& v)
{
    Complex128 pair{v.real(), v.imag()};
    std::int32_t result = get_item(&pair);
    v = {pair.real, pair.imaginary};
    return result;
}
// A std::string takes its current size as the field length; an empty one
// would read nothing and pass the record, so it is refused (6718).
inline std::int32_t get(std::string& v)
{
    return get_item(v.data(), v.empty() ? -1 : static_cast<std::int32_t>(v.size()));
}
template <std::size_t E>
std::int32_t get(std::span<char, E> v) { return get_item(v.data(), static_cast<std::int32_t>(v.size())); }

inline std::int32_t first_of(std::int32_t a, std::int32_t b) { return a != 0 ? a : b; }

template <class... Values>
std::int32_t put_all(const Values&... values);
template <class... Values>
std::int32_t put_all_in_place(const Values&... values);
template <class... Destinations>
std::int32_t get_all(Destinations&&... destinations);

// A contiguous array of numbers laid out as the protocol's type goes to
// the statement in one call, the same as one call per element.
template <class T, class Element = std::remove_cv_t<std::ranges::range_value_t<T>>>
concept number_array = std::ranges::contiguous_range<T> && std::ranges::sized_range<T> && !char_sequence<T>
                       && output_item<Element> && output_item_type_v<Element> != ItemType::Bool8
                       && static_cast<long long>(sizeof(Element))
                              == format_rules::item_byte_size(output_item_type_v<Element>);

// A value is its items: one for a value the protocol has a type for, one
// character item for a range of char, each element of any other range in
// order, and each member of a program type. Every item call is made even
// after a condition: the statement then stores nothing and only repeats
// the number, and the end call is owed.
// In place, a text argument is not copied (put_in_place), nor a text
// element that the argument holds; a member that zentra_items gives, or
// an element a view makes, may be a temporary and is copied.
template <bool InPlace = false, class T>
std::int32_t put_value(const T& value)
{
    if constexpr (!output_value<T>) {
        return 0;  // refused, with its message, in put_values
    } else if constexpr (output_item<T>) {
        if constexpr (InPlace && output_item_type_v<T> == ItemType::Char && !std::is_same_v<T, char>)
            return put_in_place(text_of(value));
        else
            return put(value);
    } else if constexpr (char_sequence<T>) {
        std::string_view text(std::ranges::data(value), std::ranges::size(value));
        return InPlace ? put_in_place(text) : put(text);
    } else if constexpr (has_output_items<T>) {
        return std::apply([](const auto&... members) { return put_all(members...); }, zentra_items(value));
    } else if constexpr (number_array<T>) {
        using Element = std::remove_cv_t<std::ranges::range_value_t<T>>;
        std::size_t count = std::ranges::size(value);
        if (count <= 0x7fffffff)
            return put_items(output_item_type_v<Element>, std::ranges::data(value), static_cast<std::int32_t>(count));
        std::int32_t first = 0;
        for (const auto& element : value)
            first = first_of(first, put_value(element));
        return first;
    } else {
        constexpr bool held = InPlace && std::is_lvalue_reference_v<std::ranges::range_reference_t<const T>>;
        std::int32_t first = 0;
        for (const auto& element : value)
            first = first_of(first, put_value<held>(element));
        return first;
    }
}

template <class T>
std::int32_t get_value(T&& destination)
{
    using Value = std::remove_cvref_t<T>;
    if constexpr (!input_value<std::remove_reference_t<T>>) {
        return 0;  // refused, with its message, in get_all
    } else if constexpr (input_item<Value&>) {
        return get(destination);
    } else if constexpr (char_sequence<Value>) {
        return get_item(std::ranges::data(destination), static_cast<std::int32_t>(std::ranges::size(destination)));
    } else if constexpr (has_input_items<Value>) {
        return std::apply([](auto&... members) { return get_all(members...); }, zentra_items(destination));
    } else if constexpr (number_array<Value> && !std::is_const_v<std::remove_reference_t<std::ranges::range_reference_t<Value>>>) {
        using Element = std::remove_cv_t<std::ranges::range_value_t<Value>>;
        std::size_t count = std::ranges::size(destination);
        if (count <= 0x7fffffff)
            return get_items(output_item_type_v<Element>, std::ranges::data(destination), static_cast<std::int32_t>(count));
        std::int32_t first = 0;
        for (auto&& element : destination)
            first = first_of(first, get_value(element));
        return first;
    } else {
        std::int32_t first = 0;
        for (auto&& element : destination)
            first = first_of(first, get_value(element));
        return first;
    }
}

template <bool InPlace, class... Values>
std::int32_t put_values(const Values&... values)
{
    static_assert((output_value<Values> && ...), ZENTRA_REFUSED_OUTPUT);
    std::int32_t first = 0;
    ((first = first_of(first, put_value<InPlace>(values))), ...);
    return first;
}

template <class... Values>
std::int32_t put_all(const Values&... values)
{
    return put_values<false>(values...);
}

// For a statement that ends before its arguments do, and whose
// destination none of them can be (a unit, or the library's own store).
template <class... Values>
std::int32_t put_all_in_place(const Values&... values)
{
    return put_values<true>(values...);
}

template <class... Destinations>
std::int32_t get_all(Destinations&&... destinations)
{
    static_assert((input_value<std::remove_reference_t<Destinations>> && ...), ZENTRA_REFUSED_INPUT);
    std::int32_t first = 0;
    ((first = first_of(first, get_value(destinations))), ...);
    return first;
}

template <class... Values>
std::int32_t run_write(std::int32_t unit_number, const char* text, std::int32_t length, advance a,
                       std::int32_t options, const Values&... values)
{
    std::int32_t result = begin_write(unit_number, text, length, advance_text(a), a == advance::no ? 2 : 0, options);
    result = first_of(result, put_all_in_place(values...));
    return first_of(result, end_write());
}

template <class... Destinations>
std::int32_t run_read(std::int32_t unit_number, const char* text, std::int32_t length, advance a,
                      std::int32_t* size, std::int32_t options, Destinations&&... destinations)
{
    std::int32_t result =
        begin_read(unit_number, text, length, advance_text(a), a == advance::no ? 2 : 0, size, options);
    result = first_of(result, get_all(destinations...));
    return first_of(result, end_read());
}

}  // namespace detail

// Formatted output to the console or to a file unit.
template <output_argument... Values>
void write(output_format<std::type_identity_t<Values>...> format, const Values&... values)
{
    detail::run_write(DEFAULT_OUTPUT_UNIT, format.text(), format.length(), advance::yes, 0, values...);
}

template <output_argument... Values>
void write(unit u, output_format<std::type_identity_t<Values>...> format, const Values&... values)
{
    detail::run_write(u.number, format.text(), format.length(), advance::yes, 0, values...);
}

// Output that leaves its record open: the next statement on the unit
// continues the line (a prompt the answer follows).
template <output_argument... Values>
void write(advance a, output_format<std::type_identity_t<Values>...> format, const Values&... values)
{
    detail::run_write(DEFAULT_OUTPUT_UNIT, format.text(), format.length(), a, 0, values...);
}

template <output_argument... Values>
void write(unit u, advance a, output_format<std::type_identity_t<Values>...> format, const Values&... values)
{
    detail::run_write(u.number, format.text(), format.length(), a, 0, values...);
}

template <output_argument... Values>
status try_write(advance a, output_format<std::type_identity_t<Values>...> format, const Values&... values)
{
    return status(detail::run_write(DEFAULT_OUTPUT_UNIT, format.text(), format.length(), a, RETURN_ON_WRITE_ERROR,
                                    values...));
}

template <output_argument... Values>
status try_write(unit u, advance a, output_format<std::type_identity_t<Values>...> format, const Values&... values)
{
    return status(detail::run_write(u.number, format.text(), format.length(), a, RETURN_ON_WRITE_ERROR, values...));
}

template <output_argument... Values>
status try_write(output_format<std::type_identity_t<Values>...> format, const Values&... values)
{
    return status(detail::run_write(DEFAULT_OUTPUT_UNIT, format.text(), format.length(), advance::yes,
                                    RETURN_ON_WRITE_ERROR, values...));
}

template <output_argument... Values>
status try_write(unit u, output_format<std::type_identity_t<Values>...> format, const Values&... values)
{
    return status(detail::run_write(u.number, format.text(), format.length(), advance::yes,
                                    RETURN_ON_WRITE_ERROR, values...));
}

// Formatted records by number, on a unit opened for direct access.
template <output_argument... Values>
void write(unit u, record r, output_format<std::type_identity_t<Values>...> format, const Values&... values)
{
    std::int32_t result = begin_write_record(u.number, r.number, format.text(), format.length(), 0);
    result = detail::first_of(result, detail::put_all_in_place(values...));
    (void)detail::first_of(result, end_write());
}

template <output_argument... Values>
status try_write(unit u, record r, output_format<std::type_identity_t<Values>...> format, const Values&... values)
{
    std::int32_t result =
        begin_write_record(u.number, r.number, format.text(), format.length(), RETURN_ON_WRITE_ERROR);
    result = detail::first_of(result, detail::put_all_in_place(values...));
    return status(detail::first_of(result, end_write()));
}

template <input_destination... Destinations>
void read(unit u, record r, input_format<destination_type<Destinations>...> format, Destinations&&... destinations)
{
    std::int32_t result = begin_read_record(u.number, r.number, format.text(), format.length(), 0);
    result = detail::first_of(result, detail::get_all(destinations...));
    (void)detail::first_of(result, end_read());
}

template <input_destination... Destinations>
status try_read(unit u, record r, input_format<destination_type<Destinations>...> format,
                Destinations&&... destinations)
{
    std::int32_t result =
        begin_read_record(u.number, r.number, format.text(), format.length(), detail::ALL_READ_CONDITIONS);
    result = detail::first_of(result, detail::get_all(destinations...));
    return status(detail::first_of(result, end_read()));
}

// Formatted input from the console or from a file unit.
template <input_destination... Destinations>
void read(input_format<destination_type<Destinations>...> format, Destinations&&... destinations)
{
    detail::run_read(DEFAULT_INPUT_UNIT, format.text(), format.length(), advance::yes, nullptr, 0,
                     destinations...);
}

template <input_destination... Destinations>
void read(unit u, input_format<destination_type<Destinations>...> format, Destinations&&... destinations)
{
    detail::run_read(u.number, format.text(), format.length(), advance::yes, nullptr, 0, destinations...);
}

// Every condition comes back: end of file (6501), end of record (6502)
// and every error.
template <input_destination... Destinations>
status try_read(input_format<destination_type<Destinations>...> format, Destinations&&... destinations)
{
    return status(detail::run_read(DEFAULT_INPUT_UNIT, format.text(), format.length(), advance::yes, nullptr,
                                   detail::ALL_READ_CONDITIONS, destinations...));
}

template <input_destination... Destinations>
status try_read(unit u, input_format<destination_type<Destinations>...> format, Destinations&&... destinations)
{
    return status(detail::run_read(u.number, format.text(), format.length(), advance::yes, nullptr,
                                   detail::ALL_READ_CONDITIONS, destinations...));
}

// Non-advancing input: the next read continues where this one stopped;
// size receives the count of characters the fields took.
template <input_destination... Destinations>
status try_read_part(std::int32_t& size, input_format<destination_type<Destinations>...> format,
                     Destinations&&... destinations)
{
    return status(detail::run_read(DEFAULT_INPUT_UNIT, format.text(), format.length(), advance::no, &size,
                                   detail::ALL_READ_CONDITIONS, destinations...));
}

template <input_destination... Destinations>
status try_read_part(unit u, std::int32_t& size, input_format<destination_type<Destinations>...> format,
                     Destinations&&... destinations)
{
    return status(detail::run_read(u.number, format.text(), format.length(), advance::no, &size,
                                   detail::ALL_READ_CONDITIONS, destinations...));
}

// List-directed output: each value in a field of its own, the record
// starting with a blank.
template <output_argument... Values>
void write_list(const Values&... values)
{
    detail::run_write(DEFAULT_OUTPUT_UNIT, nullptr, 0, advance::yes, 0, values...);
}

template <output_argument... Values>
void write_list(unit u, const Values&... values)
{
    detail::run_write(u.number, nullptr, 0, advance::yes, 0, values...);
}

// List-directed input: values separated by blanks, commas or line ends.
template <output_argument... Values>
status try_write_list(const Values&... values)
{
    return status(detail::run_write(DEFAULT_OUTPUT_UNIT, nullptr, 0, advance::yes, RETURN_ON_WRITE_ERROR, values...));
}

template <output_argument... Values>
status try_write_list(unit u, const Values&... values)
{
    return status(detail::run_write(u.number, nullptr, 0, advance::yes, RETURN_ON_WRITE_ERROR, values...));
}

template <input_destination... Destinations>
void read_list(Destinations&&... destinations)
{
    detail::run_read(DEFAULT_INPUT_UNIT, nullptr, 0, advance::yes, nullptr, 0, destinations...);
}

template <input_destination... Destinations>
void read_list(unit u, Destinations&&... destinations)
{
    detail::run_read(u.number, nullptr, 0, advance::yes, nullptr, 0, destinations...);
}

template <input_destination... Destinations>
status try_read_list(Destinations&&... destinations)
{
    return status(detail::run_read(DEFAULT_INPUT_UNIT, nullptr, 0, advance::yes, nullptr,
                                   detail::ALL_READ_CONDITIONS, destinations...));
}

template <input_destination... Destinations>
status try_read_list(unit u, Destinations&&... destinations)
{
    return status(detail::run_read(u.number, nullptr, 0, advance::yes, nullptr, detail::ALL_READ_CONDITIONS,
                                   destinations...));
}

// Records in memory: formatting into, and reading from, characters of the
// program's own, with no carriage control (the first character of a
// record is data).
//
//     std::string line = zentra::format("('c=',F6.2)", c);     // "c=  1.50"
//     zentra::read_from("  12 3.5", "(I4,F4.1)", n, x);
//
// format and format_list return the records the statement writes, joined
// by LF, with no LF after the last and no padding: each record is as long
// as what was written into it; the string is the only allocation.
// format_to writes fixed-length records into an area: its size divided by
// the record length is the record count (a remainder is left untouched),
// every record written is padded with blanks to the record length, and
// records the statement does not reach keep what they held; nothing is
// allocated. A character past the record length (6213) or a record past
// the last one (6214) ends the statement; a list-directed value that
// cannot fit in a record is 6602. read_from reads the lines of a text (LF
// ends a record, a CR just before it is dropped, a last line without LF
// is still a record), or the fixed-length records of an area; a field
// beyond a record's end reads blanks, and reading past the last record is
// end of file (6501). List-directed forms lay out records of 80
// characters for format_list, and of the record length for an area.
struct written_records {
    std::size_t records = 0;      // the records the statement wrote
    std::size_t last_length = 0;  // characters written into the last of them, before its padding
};

// A try_ form's outcome: what was written, and the condition that ended
// the statement, if any.
struct written_records_status {
    std::size_t records = 0;
    std::size_t last_length = 0;
    zentra::status status;
};

namespace detail {

constexpr std::size_t LARGEST_COUNT = 2147483647;

inline std::int32_t memory_count(std::size_t count)
{
    return static_cast<std::int32_t>(count < LARGEST_COUNT ? count : LARGEST_COUNT);
}

// A record length the protocol cannot take is refused there (6732).
inline std::int32_t record_length_of(std::size_t length)
{
    return length <= LARGEST_COUNT ? static_cast<std::int32_t>(length) : -1;
}

inline std::string written_text()
{
    WrittenLines lines = written_lines();
    return lines.text == nullptr ? std::string() : std::string(lines.text, static_cast<std::size_t>(lines.length));
}

template <class... Values>
std::string run_format(const char* text, std::int32_t length, const Values&... values)
{
    std::int32_t result = begin_write_lines(text, length, 0);
    result = first_of(result, put_all_in_place(values...));
    end_write();
    return written_text();
}

template <class... Values>
written_records_status run_format_to(std::span<char> area, std::size_t record_length, const char* text,
                                     std::int32_t length, std::int32_t options, const Values&... values)
{
    std::size_t count = record_length > 0 ? area.size() / record_length : 0;
    MemoryRecords records{area.data(), record_length_of(record_length), memory_count(count), 0, 0};
    std::int32_t result = begin_write_memory(&records, text, length, options);
    result = first_of(result, put_all(values...));
    result = first_of(result, end_write());
    return written_records_status{static_cast<std::size_t>(records.records_written),
                                  static_cast<std::size_t>(records.last_length), status(result)};
}

template <class... Destinations>
std::int32_t run_read_lines(std::string_view input, const char* text, std::int32_t length, std::int32_t options,
                            Destinations&&... destinations)
{
    std::int32_t result =
        begin_read_lines(input.data(), memory_count(input.size()), text, length, options);
    result = first_of(result, get_all(destinations...));
    return first_of(result, end_read());
}

template <class... Destinations>
std::int32_t run_read_memory(std::span<const char> area, std::size_t record_length, const char* text,
                             std::int32_t length, std::int32_t options, Destinations&&... destinations)
{
    std::size_t count = record_length > 0 ? area.size() / record_length : 0;
    std::int32_t result =
        begin_read_memory(area.data(), record_length_of(record_length), memory_count(count), text, length, options);
    result = first_of(result, get_all(destinations...));
    return first_of(result, end_read());
}

inline written_records without_status(const written_records_status& outcome)
{
    return written_records{outcome.records, outcome.last_length};
}

}  // namespace detail

template <output_argument... Values>
std::string format(output_format<std::type_identity_t<Values>...> format, const Values&... values)
{
    return detail::run_format(format.text(), format.length(), values...);
}

template <output_argument... Values>
std::string format_list(const Values&... values)
{
    return detail::run_format(nullptr, 0, values...);
}

template <output_argument... Values>
written_records format_to(std::span<char> area, std::size_t record_length,
                          output_format<std::type_identity_t<Values>...> format, const Values&... values)
{
    return detail::without_status(
        detail::run_format_to(area, record_length, format.text(), format.length(), 0, values...));
}

// One record: the whole area.
template <output_argument... Values>
written_records format_to(std::span<char> area, output_format<std::type_identity_t<Values>...> format,
                          const Values&... values)
{
    return detail::without_status(
        detail::run_format_to(area, area.size(), format.text(), format.length(), 0, values...));
}

template <output_argument... Values>
written_records_status try_format_to(std::span<char> area, std::size_t record_length,
                                     output_format<std::type_identity_t<Values>...> format, const Values&... values)
{
    return detail::run_format_to(area, record_length, format.text(), format.length(), RETURN_ON_WRITE_ERROR,
                                 values...);
}

template <output_argument... Values>
written_records_status try_format_to(std::span<char> area, output_format<std::type_identity_t<Values>...> format,
                                     const Values&... values)
{
    return detail::run_format_to(area, area.size(), format.text(), format.length(), RETURN_ON_WRITE_ERROR,
                                 values...);
}

template <output_argument... Values>
written_records format_list_to(std::span<char> area, std::size_t record_length, const Values&... values)
{
    return detail::without_status(detail::run_format_to(area, record_length, nullptr, 0, 0, values...));
}

template <output_argument... Values>
written_records_status try_format_list_to(std::span<char> area, std::size_t record_length, const Values&... values)
{
    return detail::run_format_to(area, record_length, nullptr, 0, RETURN_ON_WRITE_ERROR, values...);
}

template <input_destination... Destinations>
void read_from(std::string_view text, input_format<destination_type<Destinations>...> format,
               Destinations&&... destinations)
{
    detail::run_read_lines(text, format.text(), format.length(), 0, destinations...);
}

template <input_destination... Destinations>
status try_read_from(std::string_view text, input_format<destination_type<Destinations>...> format,
                     Destinations&&... destinations)
{
    return status(
        detail::run_read_lines(text, format.text(), format.length(), detail::ALL_READ_CONDITIONS, destinations...));
}

template <input_destination... Destinations>
void read_from(std::span<const char> area, std::size_t record_length,
               input_format<destination_type<Destinations>...> format, Destinations&&... destinations)
{
    detail::run_read_memory(area, record_length, format.text(), format.length(), 0, destinations...);
}

template <input_destination... Destinations>
status try_read_from(std::span<const char> area, std::size_t record_length,
                     input_format<destination_type<Destinations>...> format, Destinations&&... destinations)
{
    return status(detail::run_read_memory(area, record_length, format.text(), format.length(),
                                          detail::ALL_READ_CONDITIONS, destinations...));
}

template <input_destination... Destinations>
void read_list_from(std::string_view text, Destinations&&... destinations)
{
    detail::run_read_lines(text, nullptr, 0, 0, destinations...);
}

template <input_destination... Destinations>
status try_read_list_from(std::string_view text, Destinations&&... destinations)
{
    return status(detail::run_read_lines(text, nullptr, 0, detail::ALL_READ_CONDITIONS, destinations...));
}

// Plain console records: LF line ends, the first character data, no line
// end owed at exit, report lines ended by LF. Call it before the first
// statement; later it is refused with a report.
inline void use_plain_console() { ::use_plain_console(); }

// Files. A numbered unit is connected to a named file by open and
// disconnected by close (or at exit). In a file the first character of a
// record is data and records end in LF, unless the open asks for the
// console's carriage control.
struct open_options {
    std::string_view file = {};      // the name, opened exactly as given
    std::string_view status = {};    // OLD, NEW, REPLACE, SCRATCH or UNKNOWN (the default)
    std::string_view action = {};    // READ, WRITE or READWRITE; by default what the file allows
    std::string_view position = {};  // REWIND or ASIS (the default) or APPEND
    bool console_carriage_control = false;
    std::int32_t record_length_limit = 0;  // 0: no limit
    std::string_view access = {};      // SEQUENTIAL (the default), DIRECT or STREAM
    std::string_view form = {};        // FORMATTED or UNFORMATTED; by default UNFORMATTED for DIRECT and STREAM
    std::int32_t record_length = 0;    // DIRECT: every record's length in bytes (required)
    std::string_view byte_order = {};  // NATIVE (the default), BIG_ENDIAN or LITTLE_ENDIAN
};

namespace detail {

inline TextArgument text_argument(std::string_view text)
{
    return TextArgument{text.empty() ? nullptr : text.data(), static_cast<std::int32_t>(text.size())};
}

inline std::int32_t open_unit(unit u, const open_options& options, std::int32_t call_options)
{
    OpenSpecifiers specifiers{};
    specifiers.file = text_argument(options.file);
    specifiers.status = text_argument(options.status);
    specifiers.action = text_argument(options.action);
    specifiers.position = text_argument(options.position);
    specifiers.console_carriage_control = options.console_carriage_control;
    specifiers.record_length_limit = options.record_length != 0 ? options.record_length : options.record_length_limit;
    specifiers.access = text_argument(options.access);
    specifiers.form = text_argument(options.form);
    specifiers.byte_order = text_argument(options.byte_order);
    return open_file(u.number, specifiers, call_options);
}

}  // namespace detail

inline void open(unit u, const open_options& options) { detail::open_unit(u, options, 0); }
inline status try_open(unit u, const open_options& options)
{
    return status(detail::open_unit(u, options, RETURN_ON_FILE_ERROR));
}

// status: KEEP (the default) or DELETE.
inline void close(unit u, std::string_view close_status = {})
{
    close_file(u.number, detail::text_argument(close_status), 0);
}
inline status try_close(unit u, std::string_view close_status = {})
{
    return status(close_file(u.number, detail::text_argument(close_status), RETURN_ON_FILE_ERROR));
}

inline void rewind(unit u) { rewind_file(u.number, 0); }
inline void backspace(unit u) { backspace_file(u.number, 0); }
inline void end_file(unit u) { ::end_file(u.number, 0); }
inline status try_rewind(unit u) { return status(rewind_file(u.number, RETURN_ON_FILE_ERROR)); }
inline status try_backspace(unit u) { return status(backspace_file(u.number, RETURN_ON_FILE_ERROR)); }
inline status try_end_file(unit u) { return status(::end_file(u.number, RETURN_ON_FILE_ERROR)); }

// The unit's buffered records go to the system now, and with to_device to
// the device too (fsync).
inline void flush(unit u, bool to_device = false) { flush_file(u.number, to_device ? FLUSH_TO_DEVICE : 0); }
inline status try_flush(unit u, bool to_device = false)
{
    return status(flush_file(u.number, RETURN_ON_FILE_ERROR | (to_device ? FLUSH_TO_DEVICE : 0)));
}

// Whether the unit stands at the end of its file.
inline bool at_end(unit u)
{
    bool at_end_now = false;
    query_end_of_file(u.number, &at_end_now, 0);
    return at_end_now;
}

// The answer of try_at_end, and the condition that ended the query.
struct at_end_status {
    bool at_end = false;
    zentra::status status;
};

inline at_end_status try_at_end(unit u)
{
    at_end_status answer;
    answer.status = status(query_end_of_file(u.number, &answer.at_end, RETURN_ON_FILE_ERROR));
    return answer;
}

// What is known of a unit, or of a file by its name.
struct inquiry {
    bool connected = false;  // by unit: the unit is; by name: the file is connected to a unit
    bool exists = false;     // the file exists and is not a directory
    zentra::unit unit{0};    // the unit connected to the file, when connected
    std::string name;        // as the file was opened; empty for SCRATCH or no connection
    std::string_view action = "UNDEFINED";  // READ, WRITE, READWRITE or UNDEFINED
    std::string_view access = "UNDEFINED";  // SEQUENTIAL, DIRECT, STREAM or UNDEFINED
    std::string_view form = "UNDEFINED";    // FORMATTED, UNFORMATTED or UNDEFINED
    std::int32_t record_length = 0;         // DIRECT: each record's; otherwise the limit (0: none)
    std::int64_t next_record = 0;           // DIRECT: the record after the last one used
    std::int64_t size = -1;                 // the file's size in bytes, -1 when unknown
    std::int64_t position = 0;              // STREAM: where the next statement goes on (from 1)
};

namespace detail {

template <class Ask>
inquiry run_inquiry(Ask ask)
{
    char room[256];
    FileInquiry answer{};
    answer.name = room;
    answer.name_capacity = sizeof room;
    ask(answer);
    inquiry result;
    if (answer.name_length > static_cast<std::int32_t>(sizeof room)) {
        // A longer name: asked again with room for all of it.
        result.name.resize(static_cast<std::size_t>(answer.name_length));
        answer.name = result.name.data();
        answer.name_capacity = answer.name_length;
        ask(answer);
    } else {
        result.name.assign(room, static_cast<std::size_t>(answer.name_length > 0 ? answer.name_length : 0));
    }
    result.connected = answer.connected;
    result.exists = answer.exists;
    result.unit = zentra::unit{answer.unit};
    result.action = answer.action != nullptr ? answer.action : "UNDEFINED";
    result.access = answer.access != nullptr ? answer.access : "UNDEFINED";
    result.form = answer.form != nullptr ? answer.form : "UNDEFINED";
    result.record_length = answer.record_length;
    result.next_record = answer.next_record;
    result.size = answer.size;
    result.position = answer.position;
    return result;
}

}  // namespace detail

inline inquiry inquire(unit u)
{
    return detail::run_inquiry([&](FileInquiry& answer) { inquire_unit(u.number, &answer, 0); });
}

inline inquiry inquire(std::string_view name)
{
    return detail::run_inquiry([&](FileInquiry& answer) { inquire_file(detail::text_argument(name), &answer, 0); });
}

// Unformatted transfer on a unit opened UNFORMATTED: each value as its
// bytes in the unit's byte order, arrays, ranges and program types as
// their elements in order. In sequence each statement is one record; with
// a record number or a position it works there.
namespace detail {

template <class Begin, class... Values>
std::int32_t run_write_binary(Begin begin, const Values&... values)
{
    std::int32_t result = begin();
    result = first_of(result, put_all_in_place(values...));
    return first_of(result, end_write());
}

template <class Begin, class... Destinations>
std::int32_t run_read_binary(Begin begin, Destinations&&... destinations)
{
    std::int32_t result = begin();
    result = first_of(result, get_all(destinations...));
    return first_of(result, end_read());
}

}  // namespace detail

template <output_argument... Values>
void write_binary(unit u, const Values&... values)
{
    detail::run_write_binary([&] { return begin_write_unformatted(u.number, 0); }, values...);
}

template <output_argument... Values>
void write_binary(unit u, record r, const Values&... values)
{
    detail::run_write_binary([&] { return begin_write_unformatted_record(u.number, r.number, 0); }, values...);
}

template <output_argument... Values>
void write_binary(unit u, position p, const Values&... values)
{
    detail::run_write_binary([&] { return begin_write_unformatted_at(u.number, p.offset, 0); }, values...);
}

template <output_argument... Values>
status try_write_binary(unit u, const Values&... values)
{
    return status(detail::run_write_binary(
        [&] { return begin_write_unformatted(u.number, RETURN_ON_WRITE_ERROR); }, values...));
}

template <output_argument... Values>
status try_write_binary(unit u, record r, const Values&... values)
{
    return status(detail::run_write_binary(
        [&] { return begin_write_unformatted_record(u.number, r.number, RETURN_ON_WRITE_ERROR); }, values...));
}

template <output_argument... Values>
status try_write_binary(unit u, position p, const Values&... values)
{
    return status(detail::run_write_binary(
        [&] { return begin_write_unformatted_at(u.number, p.offset, RETURN_ON_WRITE_ERROR); }, values...));
}

template <input_destination... Destinations>
void read_binary(unit u, Destinations&&... destinations)
{
    detail::run_read_binary([&] { return begin_read_unformatted(u.number, 0); }, destinations...);
}

template <input_destination... Destinations>
void read_binary(unit u, record r, Destinations&&... destinations)
{
    detail::run_read_binary([&] { return begin_read_unformatted_record(u.number, r.number, 0); }, destinations...);
}

template <input_destination... Destinations>
void read_binary(unit u, position p, Destinations&&... destinations)
{
    detail::run_read_binary([&] { return begin_read_unformatted_at(u.number, p.offset, 0); }, destinations...);
}

template <input_destination... Destinations>
status try_read_binary(unit u, Destinations&&... destinations)
{
    return status(detail::run_read_binary(
        [&] { return begin_read_unformatted(u.number, detail::ALL_READ_CONDITIONS); }, destinations...));
}

template <input_destination... Destinations>
status try_read_binary(unit u, record r, Destinations&&... destinations)
{
    return status(detail::run_read_binary(
        [&] { return begin_read_unformatted_record(u.number, r.number, detail::ALL_READ_CONDITIONS); },
        destinations...));
}

template <input_destination... Destinations>
status try_read_binary(unit u, position p, Destinations&&... destinations)
{
    return status(detail::run_read_binary(
        [&] { return begin_read_unformatted_at(u.number, p.offset, detail::ALL_READ_CONDITIONS); },
        destinations...));
}

}  // namespace zentra
