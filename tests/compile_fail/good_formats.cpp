// Literal formats that must compile, warning-free, with their values.
#include <zentra/format.h>

#include <complex>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

using zentra::input_format;
using zentra::output_format;

// The programs' formats.
inline constexpr input_format<std::int32_t, std::int32_t> read_integers("(I6,I6)");
inline constexpr input_format<float, float> read_reals("(2F6.3)");
inline constexpr input_format<float, float> read_spaced("(x, f5.3, 2x, f5.2)");
inline constexpr output_format<float, float> write_c_and_d("(' ','c=',F10.2,2X,'d=',F10.2)");
inline constexpr output_format<float, float> write_empty_literal("('',F5.2,2X,F5.2)");

// Bytes after the outermost closing parenthesis are never read.
inline constexpr output_format<float> trailing_text("(1X,F5.2)K'(");
// Every value type, each under a descriptor that accepts it.
inline constexpr output_format<std::int8_t, std::int16_t, std::int32_t, bool, float, double, std::complex<float>,
                        std::complex<double>, std::string_view, const char*, char[3]>
    every_output_type("(1X,I4,G5.1,Z4,L2,F6.2,E10.3,2ES10.2,EN10.2,E10.3D2,G5.1,A,A3)");
inline constexpr input_format<std::int8_t, std::int16_t, std::int32_t, bool, float, double, std::complex<double>,
                       std::string, std::span<char>>
    every_input_type("(I4,Z4,O4,L2,F6.2,G10.3,E10.3D2,F5.2,A,A3)");
// Bits and bytes of any value on output; G serving a logical and a text.
inline constexpr output_format<float, bool, std::string_view, std::int32_t> bits_and_bytes("(1X,Z8,B4,G5.1,Z8)");
// A non-character value's bytes under A are asked for at run time.
inline const output_format<std::int32_t> bytes_at_run_time(zentra::runtime_format("(1X,A4)"));
// The narrowest fields on output; on input A without a width, and a Z
// without one that serves no value.
inline constexpr output_format<std::int32_t, double, double, float, bool, std::int16_t, std::string_view>
    zero_widths("(I0.3,ES0.6,EN0.3,G0.2,L0,Z0.4,A0)");
inline constexpr input_format<std::int32_t, std::string> zero_width_input("(Z4,A0,Z)");
// Q counts into every integer type on input.
inline constexpr input_format<std::int8_t, std::string, std::int16_t, std::int32_t> counts("(Q,A3,Q,TL2,Q)");
// Reversion to the last group: every pass meets an I.
inline constexpr output_format<float, std::int32_t, std::int32_t, std::int32_t> reverting("(1X,F5.2,(I3,:,','))");
// Huge counts, reasoned about.
inline constexpr output_format<std::int32_t, std::int32_t> huge("(1X,2147483647(2147483647(' ')),2147483647I3)");
inline constexpr output_format<> no_values("(' heading')");
// A format made at run time is checked when its statement runs.
inline const output_format<std::int32_t> made_at_run_time(zentra::runtime_format("(F5)"));

// 64-bit and unsigned integers of every size, plain char as one character.
inline constexpr output_format<long, unsigned long long, std::size_t, unsigned char, char> wide_values(
    "(1X,I20,Z16,I5,B8,A1)");
inline constexpr input_format<long long, std::uint16_t, unsigned, char> wide_destinations("(I20,O6,G10.0,A1)");

static_assert(zentra::output_value<const std::int32_t&> && !zentra::output_value<long double>);
static_assert(zentra::output_item_type_v<std::size_t> == ItemType::UInt64);
static_assert(zentra::output_item_type_v<signed char> == ItemType::Int8);
static_assert(zentra::input_item_type_v<char&> == ItemType::Char);
static_assert(zentra::input_value<std::string&> && !zentra::input_value<const std::string&>);
static_assert(zentra::output_item_type_v<const char(&)[4]> == ItemType::Char);
static_assert(zentra::input_item_type_v<std::span<char, 4>> == ItemType::Char);
static_assert(trailing_text.length() == 12 && write_c_and_d.length() == 30);

int main()
{
    return made_at_run_time.length() == 4 ? 0 : 1;
}
