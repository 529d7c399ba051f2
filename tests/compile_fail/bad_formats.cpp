// One bad literal format or mismatched value per case, chosen by the CASE_
// macro; each must fail to compile and name its fault.
#include <zentra/format.h>
#include <zentra/io.h>

#include <complex>
#include <cstdint>
#include <array>
#include <string>
#include <tuple>

// Passed whole to one write call, so its members have to be checked one by one against the
// descriptors.
struct Station {
    std::int32_t id = 0;
    std::string name;
};
// The tie holds references in the order the descriptors meet them, id first and then name;
// CASE_member_type_checked relies on that order.
inline auto zentra_items(const Station& s) { return std::tie(s.id, s.name); }

using zentra::input_format;
using zentra::output_format;

// The #elif chain compiles only the first case whose macro is defined. Each branch declares
// something called format because the closing cast uses that name. With no known CASE_ macro the
// cast itself fails to compile, so a failed compile alone doesn't show that the intended fault was
// found; the message has to name it.
void statement_formats()
{
#if defined(CASE_missing_period)
    // The same text compiles when wrapped in runtime_format, as made_at_run_time in
    // good_formats.cpp does, because the check then waits until the statement runs.
    output_format<float> format("(F5)");
#elif defined(CASE_d_above_w)
    // Six decimals cannot fit in a field five characters wide.
    output_format<double> format("(EN5.6)");
#elif defined(CASE_zero_exponent_width)
    output_format<double> format("(ES10.3E0)");
#elif defined(CASE_missing_number)
    output_format<std::int32_t> format("(I)");
#elif defined(CASE_missing_opening_parenthesis)
    output_format<std::int32_t> format("I5");
#elif defined(CASE_zero_tab)
    // Tab positions count from 1, so T0 lies before the first character of the record.
    output_format<std::int32_t> format("(T0,I5)");
#elif defined(CASE_count_not_allowed)
    // A literal takes no repeat count directly; a group such as 2('ab') can carry one.
    output_format<std::int32_t> format("(2'ab',I5)");
#elif defined(CASE_h_without_count)
    output_format<std::int32_t> format("(H,I5)");
#elif defined(CASE_nested_too_deep)
    output_format<std::int32_t> format("(((((((((((((((((((I5)))))))))))))))))))");
#elif defined(CASE_ends_early)
    output_format<std::int32_t> format("(I5");
#elif defined(CASE_illegal_character)
    output_format<std::int32_t> format("(I5,K)");
#elif defined(CASE_fault_beyond_the_last_value)
    // The walk stops at the second I5 and never reaches the K; the check does.
    output_format<std::int32_t> format("(2I5,K)");
#elif defined(CASE_minimum_above_width)
    output_format<std::int32_t> format("(I3.4)");
#elif defined(CASE_number_too_large)
    // One more than 2147483647, the largest Int32, which good_formats.cpp accepts as a count.
    output_format<std::int32_t> format("(2147483648X,I5)");
#elif defined(CASE_run_time_number)
    output_format<std::int32_t> format("(^X,I5)");
#elif defined(CASE_literal_in_input)
    input_format<std::int32_t> format("(I5,' ')");
#elif defined(CASE_empty_literal_in_input)
    // Even an empty literal is refused on input, while write_empty_literal shows that output
    // accepts it.
    input_format<std::int32_t> format("(I5,'')");
#elif defined(CASE_bits_read_without_width)
    // A Z without a width is refused here because it serves a value; zero_width_input ends in one
    // that serves none.
    input_format<std::int32_t> format("(Z)");
#elif defined(CASE_bits_read_with_zero_width)
    // The second value reverts to the group, whose B0 has no field to read.
    input_format<std::int32_t, std::int16_t> format("(I2,(B0.3))");
#elif defined(CASE_integer_under_f)
    output_format<std::int32_t> format("(1X,F5.2)");
#elif defined(CASE_real_under_i)
    output_format<float> format("(1X,I5)");
#elif defined(CASE_text_under_i)
    output_format<const char*> format("(1X,I5)");
#elif defined(CASE_logical_under_i)
    output_format<bool> format("(1X,I5)");
#elif defined(CASE_text_read_under_z)
    input_format<std::string> format("(Z4)");
#elif defined(CASE_logical_read_under_g)
    input_format<bool> format("(G5.1)");
#elif defined(CASE_complex_read_under_i)
    // A complex takes two descriptors: F5.2 reads the real part, then I3 meets the imaginary part.
    input_format<std::complex<float>> format("(F5.2,I3)");
#elif defined(CASE_real_read_under_q)
    input_format<std::int32_t, float> format("(Q,Q)");
#elif defined(CASE_integer_written_under_q)
    output_format<std::int32_t> format("(1X,Q)");
#elif defined(CASE_value_without_descriptor)
    // The blank literal serves no value, so repeating the format would never reach a descriptor
    // for the integer.
    output_format<std::int32_t> format("(' ')");
#elif defined(CASE_value_after_reversion)
    // The third value reverts to the group, whose I3 refuses a real.
    output_format<float, std::int32_t, float> format("(1X,F5.2,(I3))");
#elif defined(CASE_value_past_huge_counts)
    // The counts are reasoned about, not unrolled: the third value meets F5.2.
    output_format<std::int32_t, std::int32_t, std::int32_t> format("(1X,2147483647(2147483647('a')),2I5,F5.2)");
#elif defined(CASE_long_double_refused)
    output_format<long double> format("(F5.1)");
#elif defined(CASE_unsigned_under_f)
    output_format<unsigned> format("(F5.1)");
#elif defined(CASE_wide_read_under_f)
    input_format<long long> format("(F5.1)");
#elif defined(CASE_plain_char_under_i)
    // Plain char counts as one character of text, unlike signed char, which is an 8-bit integer.
    output_format<char> format("(I1)");
#elif defined(CASE_const_destination_refused)
    input_format<const std::int32_t> format("(I5)");
#elif defined(CASE_typed_write_mismatch)
    zentra::write("(1X,I5)", 1.5);
    // Only supplies the name the closing cast needs, leaving the call above as the single fault.
    int format = 0;
#elif defined(CASE_typed_read_literal)
    std::int32_t n = 0;
    zentra::read("(' ',I5)", n);
    int format = 0;
#elif defined(CASE_typed_long_double_refused)
    zentra::write("(1X,F5.1)", 5.0L);
    int format = 0;
#elif defined(CASE_memory_format_mismatch)
    std::string text = zentra::format("(I5)", 1.5);
    int format = 0;
#elif defined(CASE_memory_format_to_mismatch)
    char area[20];
    zentra::format_to(area, 10, "(F5.2)", std::int32_t{3});
    int format = 0;
#elif defined(CASE_memory_one_record_mismatch)
    char area[20];
    zentra::format_to(area, "(I4)", 2.5f);
    int format = 0;
#elif defined(CASE_memory_read_literal)
    std::int32_t n = 0;
    zentra::read_from("12", "('x',I2)", n);
    int format = 0;
#elif defined(CASE_memory_read_area_mismatch)
    const char area[8] = {};
    std::int32_t n = 0;
    // The 4 is the record length, making the area two records of four characters.
    zentra::read_from(std::span<const char>(area), 4, "(F4.1)", n);
    int format = 0;
#elif defined(CASE_memory_try_read_mismatch)
    float x = 0;
    (void)zentra::try_read_from("1.5", "(I3)", x);
    int format = 0;
#elif defined(CASE_array_counted_exactly)
    // The third element meets the F.
    std::array<std::int32_t, 3> counts{};
    zentra::write("(1X,2I3,F5.1)", counts);
    int format = 0;
#elif defined(CASE_member_type_checked)
    // I3 takes id, then F5.1 meets the text in name.
    zentra::write("(1X,I3,F5.1)", Station{});
    int format = 0;
#elif defined(CASE_integer_under_a)
    // A would send the value's raw bytes; a literal format refuses it.
    zentra::write("(1X,A)", 42);
    int format = 0;
#elif defined(CASE_ignored_status)
    // Format and value agree, so the dropped result is all there is to refuse. The try_read case
    // casts its result to void to keep the mismatch its only fault.
    zentra::try_write("(1X,I5)", std::int32_t{5});
    int format = 0;
#endif
    (void)format;
}
