/*
 * Checks the editing of Real32 and Real64 values into Fortran-style output fields in two ways:
 * against texts written out in tables, and against an exact decimal reference. In the table tests
 * a short descriptor text is parsed into a RealDescriptor, the editor fills a character buffer and
 * returns a length or a signal, and the result is brought to the field width and compared. Two
 * tests stress the limits instead, with buffer-sized texts and operands close to the Int32 range.
 * The last one draws values and descriptors from a single seeded generator and compares the
 * editor's unplaced text with the reference, so the order of draws decides which cases are run.
 */
#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "exact_exponent.h"
#include "real_editing.h"

namespace {

// Going through the bit pattern names values exactly where a decimal literal would be awkward:
// 0x00000001 is the smallest subnormal, 0x7F7FFFFF the largest finite Real32.
float real32_of(std::uint32_t bits) { return std::bit_cast<float>(bits); }
double real64_of(std::uint64_t bits) { return std::bit_cast<double>(bits); }

// Exponent bits all set with a zero fraction make an infinity; the negative one is written as
// -INF32, and both edit to the same 1#INF text.
const float INF32 = real32_of(0x7F800000);
const float IND32 = real32_of(0xFFC00000);  // the default not-a-number

// A descriptor as a format writes it, with the settings before it:
// "SP,2PE10.3E2", "D10.3", "ES12.3E3", "G10.3D2".
RealDescriptor descriptor_of(std::string text)
{
    // The defaults stand for whatever the text leaves out: a two-digit exponent that was not asked
    // for, letter E, scale factor 0 and no plus sign.
    RealDescriptor descriptor{FORM_F, 0, 0, 2, false, 'E', 0, false};
    // SP, has to be taken off before the search for P below. Otherwise that search would stop at
    // the P of SP and std::stoi would throw on "S".
    if (text.rfind("SP,", 0) == 0) {
        descriptor.plus_sign = true;
        text = text.substr(3);
    }
    // What stands before the P is the signed scale factor: "-2PE10.3" gives -2 and leaves "E10.3".
    std::size_t p = text.find('P');
    if (p != std::string::npos) {
        descriptor.scale_factor = std::stoi(text.substr(0, p));
        text = text.substr(p + 1);
    }
    // The two-letter forms are tested first. Taken as a plain E, "EN12.3" would leave "N12.3", on
    // which std::stoi throws.
    if (text.rfind("EN", 0) == 0 || text.rfind("ES", 0) == 0) {
        descriptor.form = text[1] == 'N' ? FORM_EN : FORM_ES;
        text = text.substr(2);
    } else {
        // D has no form of its own: it is FORM_E with the letter D. Any other first letter than G
        // or F also ends up as FORM_E.
        descriptor.form = text[0] == 'G' ? FORM_G : text[0] == 'F' ? FORM_F : FORM_E;
        descriptor.exponent_letter = text[0] == 'D' ? 'D' : 'E';
        text = text.substr(1);
    }
    // std::stoi reports in used how many characters it read, which is how the parser steps on. For
    // "10.3E2" it reads 10 with used at 2, so used + 1 skips the point and leaves "3E2". The point
    // is assumed, so a descriptor without one is not handled.
    std::size_t used = 0;
    descriptor.w = std::stoi(text, &used);
    text = text.substr(used + 1);  // past the point
    descriptor.d = std::stoi(text, &used);
    text = text.substr(used);
    // An exponent part replaces the letter set from the form: "G10.3D2" ends with letter D and e
    // of 2. exponent_given keeps an explicit E2 apart from the default width of 2, which matters
    // once an exponent reaches three digits.
    if (!text.empty()) {
        descriptor.exponent_given = true;
        descriptor.exponent_letter = text[0];
        descriptor.e = std::stoi(text.substr(1));
    }
    return descriptor;
}

// The text as the editor returns it: "<520>" for the 520-asterisk signal,
// "<*>" for a field of asterisks whatever its width.
std::string signal_or_text(int length, const char* field)
{
    // Both signals are ruled out before the length is used as a character count, since on a signal
    // the return value does not measure any text.
    if (length == TOO_MANY_DIGITS)
        return "<520>";
    if (length == FIELD_OF_ASTERISKS)
        return "<*>";
    // The string is built from the returned length, so the test does not depend on a terminating
    // zero in the buffer.
    return std::string(field, static_cast<std::size_t>(length));
}

// Brings a result to the width w, so that it can be compared with a full field in a table. The
// asterisk marker carries no width and is expanded here: "<*>" at width 8 becomes eight asterisks.
// Other texts, the marker "<520>" included, go to exact::placed.
std::string placed(const std::string& text, int w)
{
    if (text == "<*>")
        return std::string(static_cast<std::size_t>(w), '*');
    return exact::placed(text, w);
}

// The editor's text can be shorter than its field: E20.3E12 yields 18 characters. The width from
// the descriptor is therefore applied afterwards by placed.
std::string field_of(float value, const char* descriptor_text)
{
    RealDescriptor descriptor = descriptor_of(descriptor_text);
    char field[EDIT_BUFFER_SIZE];
    return placed(signal_or_text(edit_real(value, descriptor, field), field), descriptor.w);
}

// The Real64 twin of field_of; it differs in the editor function it calls.
std::string field_of64(double value, const char* descriptor_text)
{
    RealDescriptor descriptor = descriptor_of(descriptor_text);
    char field[EDIT_BUFFER_SIZE];
    return placed(signal_or_text(edit_real64(value, descriptor, field), field), descriptor.w);
}

// Takes the decimal digits of the value instead of the value itself. The limit is the number of
// significant digits that may be shown, 7 for Real32 and 16 for Real64. An empty optional means
// that the form cannot show the value and becomes the same asterisk marker the editor's signal
// does, so both sides pass through placed alike.
std::string reference_field(const exact::Decimal& x, long limit, const char* descriptor_text)
{
    RealDescriptor descriptor = descriptor_of(descriptor_text);
    std::optional<std::string> text = exact::exponent_form_text(x, limit, descriptor);
    return placed(text ? *text : "<*>", descriptor.w);
}

// Rows and headings share this size and are matched by index. Changing it means widening the
// Real64 table too, whose loop runs over all columns without looking for a null heading.
constexpr int COLUMNS = 8;

// Expected fields stand in the order of the table's headings. Fields left out of the initializer
// are null pointers, which is allowed only under null headings.
struct Row {
    float value;
    const char* fields[COLUMNS];
};

// A table with fewer than eight columns ends its headings with nullptr; check_table stops at the
// first one.
struct Table {
    const char* columns[COLUMNS];
    std::vector<Row> rows;
};

// Every cell of the table from the editor, and every finite cell from the
// exact reference as well, so that the table and the twin keep each other
// honest.
void check_table(const Table& table)
{
    for (const Row& row : table.rows) {
        // The traces name the value and the descriptor in a failure message, since the line number
        // is the same for every cell.
        SCOPED_TRACE(row.value);
        for (int c = 0; c < COLUMNS && table.columns[c] != nullptr; ++c) {
            SCOPED_TRACE(table.columns[c]);
            EXPECT_EQ(field_of(row.value, table.columns[c]), row.fields[c]);
            // Infinities and not-a-numbers are held against the table alone, as the reference
            // works from decimal digits, which they do not have.
            if (std::isfinite(row.value)) {
                EXPECT_EQ(reference_field(exact::seventeen_digits(row.value), 7, table.columns[c]),
                          row.fields[c]);
            }
        }
    }
}

// Width, sign, letter and exponent size vary along the columns. E8.3 has no room to spare:
// .150E+01 fills its 8 characters, so -1.5 needs 9 and turns into asterisks. E9.3E1 fails the same
// way for 1.0e10, whose exponent 11 does not fit one digit. Negative zero is expected without a
// sign.
TEST(EditReal, EditsEAndDForms)
{
    check_table({
        {"E10.3", "E8.3", "E14.8", "E9.3E1", "1PE10.3", "-2PE10.3", "D10.3", "E11.3D3"},
        {
            {1.5f, {"  .150E+01", ".150E+01", " .15000000E+01", "  .150E+1", " 1.500E+00", "  .002E+03", "  .150D+01", "  .150D+001"}},
            {-1.5f, {" -.150E+01", "********", "-.15000000E+01", " -.150E+1", "-1.500E+00", " -.002E+03", " -.150D+01", " -.150D+001"}},
            {0.0f, {"  .000E+00", ".000E+00", " .00000000E+00", "  .000E+0", " 0.000E+00", "  .000E+00", "  .000D+00", "  .000D+000"}},
            {-0.0f, {"  .000E+00", ".000E+00", " .00000000E+00", "  .000E+0", " 0.000E+00", "  .000E+00", "  .000D+00", "  .000D+000"}},
            {123.4f, {"  .123E+03", ".123E+03", " .12340000E+03", "  .123E+3", " 1.234E+02", "  .001E+05", "  .123D+03", "  .123D+003"}},
            {0.001f, {"  .100E-02", ".100E-02", " .10000000E-02", "  .100E-2", " 1.000E-03", "  .001E+00", "  .100D-02", "  .100D-002"}},
            // Carries: the exponent rises and the digits are laid out again.
            {9.9996f, {"  .100E+02", ".100E+02", " .99996000E+01", "  .100E+2", " 1.000E+01", "  .001E+04", "  .100D+02", "  .100D+002"}},
            // Seven significant digits at most, then zeros.
            {123456789.0f, {"  .123E+09", ".123E+09", " .12345680E+09", "  .123E+9", " 1.235E+08", "  .001E+11", "  .123D+09", "  .123D+009"}},
            {1.0e10f, {"  .100E+11", ".100E+11", " .10000000E+11", "*********", " 1.000E+10", "  .001E+13", "  .100D+11", "  .100D+011"}},
            {1.0e-10f, {"  .100E-09", ".100E-09", " .10000000E-09", "  .100E-9", " 1.000E-10", "  .001E-07", "  .100D-09", "  .100D-009"}},
            {real32_of(0x7F7FFFFF), {"  .340E+39", ".340E+39", " .34028230E+39", "*********", " 3.403E+38", "  .003E+41", "  .340D+39", "  .340D+039"}},
            {real32_of(0x00000001), {"  .140E-44", ".140E-44", " .14012980E-44", "*********", " 1.401E-45", "  .001E-42", "  .140D-44", "  .140D-044"}},
            {INF32, {"1#INF.....", "1#INF...", "1#INF.........", "1#INF....", "1#INF.....", "1#INF.....", "1#INF.....", "1#INF......"}},
            {-INF32, {"1#INF.....", "1#INF...", "1#INF.........", "1#INF....", "1#INF.....", "1#INF.....", "1#INF.....", "1#INF......"}},
            {IND32, {"1#IND.....", "1#IND...", "1#IND.........", "1#IND....", "1#IND.....", "1#IND.....", "1#IND.....", "1#IND......"}},
        },
    });
}

// k digits before the point while k < d + 2, -k zeros after it while
// -k < d; any other k, and Ew.0 without one, cannot show the value.
TEST(EditReal, PlacesThePointByTheScaleFactor)
{
    // With d of 3, factor k puts k digits before the point and d - k + 1 after it: 3P shows 1.5 as
    // 150.0E-02, 4P as 1500.E-03, and 5P has no place left. A negative factor spends decimals on
    // zeros: -1P leaves two digits, .015E+02, and -2P leaves one, so .0015 rounds up to .002E+03.
    // Zero keeps exponent 0 whatever the factor.
    check_table({
        {"-3PE12.3", "-2PE12.3", "-1PE12.3", "E12.3", "1PE12.3", "3PE12.3", "4PE12.3", "5PE12.3"},
        {
            {1.5f, {"************", "    .002E+03", "    .015E+02", "    .150E+01", "   1.500E+00", "   150.0E-02", "   1500.E-03", "************"}},
            {-1.5f, {"************", "   -.002E+03", "   -.015E+02", "   -.150E+01", "  -1.500E+00", "  -150.0E-02", "  -1500.E-03", "************"}},
            {0.0f, {"************", "    .000E+00", "    .000E+00", "    .000E+00", "   0.000E+00", "   000.0E+00", "   0000.E+00", "************"}},
        },
    });
    // With no decimals, E12.0 has no digit to show and 2P is already out of range, which leaves
    // 1P: 1.5 becomes 2.E+00, the tie going away from zero. SP puts a plus on zero as well. The
    // last two headings are null, so the rows give six fields.
    check_table({
        {"E12.0", "1PE12.0", "2PE12.0", "SP,E12.3", "SP,1PE12.3", "E3.0", nullptr, nullptr},
        {
            {1.5f, {"************", "      2.E+00", "************", "   +.150E+01", "  +1.500E+00", "***"}},
            {-1.5f, {"************", "     -2.E+00", "************", "   -.150E+01", "  -1.500E+00", "***"}},
            {0.0f, {"************", "      0.E+00", "************", "   +.000E+00", "  +0.000E+00", "***"}},
        },
    });
}

// The scale factor does not act on either.
TEST(EditReal, EditsEngineeringAndScientificForms)
{
    // EN keeps the exponent a multiple of 3 with one to three digits before the point: 12345 is
    // 12.345E+03, while ES gives 1.235E+04. EN12.3E1 cannot show the largest value because its
    // exponent 36 needs two digits. The last two columns repeat ES10.3 and EN12.3 under a scale
    // factor and must match them.
    check_table({
        {"ES10.3", "ES12.3E3", "EN12.3", "EN12.3E1", "EN9.1", "SP,ES10.3", "1PES10.3", "-1PEN12.3"},
        {
            {1.5f, {" 1.500E+00", "  1.500E+000", "   1.500E+00", "    1.500E+0", "  1.5E+00", "+1.500E+00", " 1.500E+00", "   1.500E+00"}},
            {-1.5f, {"-1.500E+00", " -1.500E+000", "  -1.500E+00", "   -1.500E+0", " -1.5E+00", "-1.500E+00", "-1.500E+00", "  -1.500E+00"}},
            {0.0f, {" 0.000E+00", "  0.000E+000", "   0.000E+00", "    0.000E+0", "  0.0E+00", "+0.000E+00", " 0.000E+00", "   0.000E+00"}},
            // Under EN9.1 the carry moves the exponent to the next multiple of 3.
            {999.96f, {" 1.000E+03", "  1.000E+003", " 999.960E+00", "  999.960E+0", "  1.0E+03", "+1.000E+03", " 1.000E+03", " 999.960E+00"}},
            {12345.0f, {" 1.235E+04", "  1.235E+004", "  12.345E+03", "   12.345E+3", " 12.3E+03", "+1.235E+04", " 1.235E+04", "  12.345E+03"}},
            {0.0001234f, {" 1.234E-04", "  1.234E-004", " 123.400E-06", "  123.400E-6", "123.4E-06", "+1.234E-04", " 1.234E-04", " 123.400E-06"}},
            {1.0e10f, {" 1.000E+10", "  1.000E+010", "  10.000E+09", "   10.000E+9", " 10.0E+09", "+1.000E+10", " 1.000E+10", "  10.000E+09"}},
            {1.0e-5f, {" 1.000E-05", "  1.000E-005", "  10.000E-06", "   10.000E-6", " 10.0E-06", "+1.000E-05", " 1.000E-05", "  10.000E-06"}},
            {real32_of(0x7F7FFFFF), {" 3.403E+38", "  3.403E+038", " 340.282E+36", "************", "340.3E+36", "+3.403E+38", " 3.403E+38", " 340.282E+36"}},
            {real32_of(0x00000001), {" 1.401E-45", "  1.401E-045", "   1.401E-45", "************", "  1.4E-45", "+1.401E-45", " 1.401E-45", "   1.401E-45"}},
            {INF32, {"1#INF.....", "1#INF.......", "1#INF.......", "1#INF.......", "1#INF....", "1#INF.....", "1#INF.....", "1#INF......."}},
        },
    });
}

// F form with d-p decimals when N, the value rounded to d digits, has p
// digits before the point (0 <= p <= d), then blanks for the exponent;
// otherwise E form, which alone takes the scale factor.
TEST(EditReal, EditsGeneralFormAsFOrE)
{
    // Rounding comes before the choice of form. With d of 3, 0.09996 rounds to .100 and stays in F
    // form, while with d of 5 it stays below .1 and goes to E form. At the other end 99.96 becomes
    // 100. but 999.6 becomes 1000, four digits, hence .100E+04. The blanks number e + 2: four by
    // default, five under E3. Zero is shown with d - 1 decimals.
    check_table({
        {"G10.3", "G12.5", "G11.3E3", "2PG10.3", "G10.3D2", "1PG10.0", "SP,G10.3", "G8.3"},
        {
            {0.0f, {"   .00    ", "   .0000    ", "   .00     ", "   .00    ", "   .00    ", "    0.E+00", "  +.00    ", " .00    "}},
            {0.5f, {"  .500    ", "  .50000    ", "  .500     ", "  .500    ", "  .500    ", "    5.E-01", " +.500    ", ".500    "}},
            {-0.5f, {" -.500    ", " -.50000    ", " -.500     ", " -.500    ", " -.500    ", "   -5.E-01", " -.500    ", "********"}},
            {0.09996f, {"  .100    ", "  .99960E-01", "  .100     ", "  .100    ", "  .100    ", "    1.E-01", " +.100    ", ".100    "}},
            {0.099f, {"  .990E-01", "  .99000E-01", "  .990E-001", " 99.00E-03", "  .990D-01", "    1.E-01", " +.990E-01", ".990E-01"}},
            {1.5f, {"  1.50    ", "  1.5000    ", "  1.50     ", "  1.50    ", "  1.50    ", "    2.E+00", " +1.50    ", "1.50    "}},
            {9.9996f, {"  10.0    ", "  9.9996    ", "  10.0     ", "  10.0    ", "  10.0    ", "    1.E+01", " +10.0    ", "10.0    "}},
            {99.96f, {"  100.    ", "  99.960    ", "  100.     ", "  100.    ", "  100.    ", "    1.E+02", " +100.    ", "100.    "}},
            {999.6f, {"  .100E+04", "  999.60    ", "  .100E+004", " 99.96E+01", "  .100D+04", "    1.E+03", " +.100E+04", ".100E+04"}},
            {123456.0f, {"  .123E+06", "  .12346E+06", "  .123E+006", " 12.35E+04", "  .123D+06", "    1.E+05", " +.123E+06", ".123E+06"}},
            {1.0e10f, {"  .100E+11", "  .10000E+11", "  .100E+011", " 10.00E+09", "  .100D+11", "    1.E+10", " +.100E+11", ".100E+11"}},
            {INF32, {"1#INF.....", "1#INF.......", "1#INF......", "1#INF.....", "1#INF.....", "1#INF.....", "1#INF.....", "1#INF..."}},
            {IND32, {"1#IND.....", "1#IND.......", "1#IND......", "1#IND.....", "1#IND.....", "1#IND.....", "1#IND.....", "1#IND..."}},
        },
    });
}

// The Real64 counterpart of Row. A full row is expected here, since the loop below does not skip
// null fields.
struct Row64 {
    double value;
    const char* fields[COLUMNS];
};

// A Real64 shows up to 16 digits, and its exponents pass 99: three digits
// then, without the letter, unless Ee asks for exactly e.
TEST(EditReal64, WritesThreeDigitExponentsAndSixteenDigits)
{
    // E12.4, E12.4E2 and E13.4E3 differ just in how the exponent is asked for, which separates the
    // letterless form, the asterisks and the full three digits.
    const char* columns[] = {"E12.4", "E12.4E2", "E13.4E3", "D12.4", "ES12.4", "1PE12.4", "E24.17", "G12.4"};
    // For 1.0e100 the exponent is 101: E12.4 drops the letter and writes .1000+101, E12.4E2 gives
    // asterisks, and E13.4E3 keeps the letter. In -1.0e-100 the E form has exponent -99 and still
    // fits two digits, while ES needs -100. E24.17 asks for one digit more than the 16 shown, so
    // its last digit is a zero.
    const Row64 rows[] = {
        {1.0 / 3.0, {"   .3333E+00", "   .3333E+00", "   .3333E+000", "   .3333D+00", "  3.3333E-01", "  3.3333E-01", "  .33333333333333330E+00", "   .3333    "}},
        {1.0e100, {"   .1000+101", "************", "   .1000E+101", "   .1000+101", "  1.0000+100", "  1.0000+100", "  .10000000000000000+101", "   .1000+101"}},
        {-1.0e-100, {"  -.1000E-99", "  -.1000E-99", "  -.1000E-099", "  -.1000D-99", " -1.0000-100", " -1.0000-100", " -.10000000000000000E-99", "  -.1000E-99"}},
        {real64_of(0x7FEFFFFFFFFFFFFF), {"   .1798+309", "************", "   .1798E+309", "   .1798+309", "  1.7977+308", "  1.7977+308", "  .17976931348623160+309", "   .1798+309"}},
        {real64_of(0x0000000000000001), {"   .4941-323", "************", "   .4941E-323", "   .4941-323", "  4.9407-324", "  4.9407-324", "  .49406564584124650-323", "   .4941-323"}},
        {real64_of(0xFFF0000000000000), {"1#INF.......", "1#INF.......", "1#INF........", "1#INF.......", "1#INF.......", "1#INF.......", "1#INF...................", "1#INF......."}},
    };
    for (const Row64& row : rows) {
        SCOPED_TRACE(row.value);
        for (int c = 0; c < COLUMNS; ++c) {
            SCOPED_TRACE(columns[c]);
            EXPECT_EQ(field_of64(row.value, columns[c]), row.fields[c]);
            if (std::isfinite(row.value)) {
                EXPECT_EQ(reference_field(exact::seventeen_digits64(row.value), 16, columns[c]),
                          row.fields[c]);
            }
        }
    }
}

// Exponents beyond what any value has, through the scale factor; texts at
// the size of the buffer; operands near the Int32 limits.
TEST(EditReal, NeverOutgrowsTheFieldBufferNorWraps)
{
    char field[EDIT_BUFFER_SIZE];
    // The scale factor is a separate argument and overwrites the one descriptor_of set, so a P
    // prefix in the text would have no effect here. Results are compared without placed, which
    // keeps the two signals and the exact text length visible.
    auto text = [&](float value, const char* descriptor_text, int scale_factor = 0) {
        RealDescriptor descriptor = descriptor_of(descriptor_text);
        descriptor.scale_factor = scale_factor;
        return signal_or_text(edit_real(value, descriptor, field), field);
    };
    // 1.5 is .15E+01, so factor 1200 makes the exponent 1 - 1200 = -1199. The exponent that does
    // not fit is expected to win over the text that is too long; the next case gives it room and
    // the length decides.
    EXPECT_EQ(text(1.5f, "E2000.1500", 1200), "<*>");  // exponent -1199: four digits
    EXPECT_EQ(text(1.5f, "E2000.1500E4", 1200), "<520>");  // it fits them; the text does not
    // The point, 515 decimals and E+01 add up to 1 + 515 + 4 = 520 characters, which is still
    // accepted. The minus sign in the next case makes 521.
    EXPECT_EQ(text(1.5f, "E600.515"), ".15" + std::string(513, '0') + "E+01");  // 520 characters
    EXPECT_EQ(text(-1.5f, "E600.515"), "<520>");
    EXPECT_EQ(text(1.5f, "ES600.2147483647"), "<520>");
    EXPECT_EQ(text(1.5f, "EN600.2147483647"), "<520>");
    EXPECT_EQ(text(1.5f, "G600.2147483647"), "<520>");
    // Here -k < d fails, as 2147483648 is not below 2147483647, so asterisks are due. Negating
    // this factor in Int32 would overflow.
    EXPECT_EQ(text(1.5f, "E600.2147483647", INT_MIN), "<*>");
    // This factor is within range, since k < d + 2, though d + 2 does not fit an Int32. The
    // exponent is then 1 - 2147483647, ten digits, so the default width gives asterisks, while E10
    // in the next case holds it and leaves the length to decide.
    EXPECT_EQ(text(1.5f, "E600.2147483647", INT_MAX), "<*>");
    EXPECT_EQ(text(1.5f, "E600.2147483647E10", INT_MAX), "<520>");
    EXPECT_EQ(text(1.5f, "E20.3E2147483647"), "<520>");
    EXPECT_EQ(text(1.5f, "G20.3E2147483647"), "<520>");
    // An exponent width above what the value needs is filled with zeros: eleven of them and the 1.
    // A width of 0, in the next case, leaves no digit for the exponent.
    EXPECT_EQ(text(1.5f, "E20.3E12"), ".150E+" + std::string(11, '0') + "1");
    EXPECT_EQ(text(1.5f, "E20.3E0"), "<*>");
}

// Operands from the edges of their ranges in every combination the
// random draw reaches: each text stays inside the buffer (a sanitized
// build sees any write past it) and every result is a length or a signal.
TEST(EditReal, StaysInsideTheBufferForAnyOperands)
{
    // The sizes crowd around 520, where sign, point and exponent decide whether a text still fits,
    // and around INT_MAX, where adding even a small count would overflow.
    const Int32 sizes[] = {0, 1, 2, 3, 7, 9, 10, 16, 17, 100, 510, 514, 515, 516, 517, 518, 519, 520,
                           521, 1000, INT_MAX - 2, INT_MAX - 1, INT_MAX};
    const Int32 scales[] = {INT_MIN, INT_MIN + 1, -1000, -517, -10, -2, -1, 0, 1, 2, 10, 516, 517, 1000,
                            INT_MAX - 1, INT_MAX};
    const RealForm forms[] = {FORM_F, FORM_E, FORM_G, FORM_EN, FORM_ES};
    const float values[] = {0.0f, -1.5f, 9.9996f, real32_of(0x7F7FFFFF), real32_of(0x80000001), INF32};
    // The fixed seed makes each run draw the same operands. Members in a braced list are evaluated
    // from left to right, so the draws also reach the same members in each build.
    std::mt19937 random(7);
    // Takes the array by reference; passed as a pointer, sizeof would no longer give the number of
    // elements.
    auto pick = [&](const auto& choices) {
        return choices[random() % (sizeof choices / sizeof choices[0])];
    };
    char field[EDIT_BUFFER_SIZE];
    for (int n = 0; n < 20000; ++n) {
        RealDescriptor descriptor{pick(forms), pick(sizes), pick(sizes), pick(sizes), random() % 2 == 0,
                                  'E', pick(scales), random() % 2 == 0};
        float value = pick(values);
        // Even rounds go through the Real32 editor and odd ones through the Real64 editor, both on
        // the same buffer.
        int length = n % 2 == 0 ? edit_real(value, descriptor, field)
                                : edit_real64(static_cast<double>(value), descriptor, field);
        // No text is compared here, just the range of the result. The assertion ends the test at
        // the first bad one and prints the operands needed to repeat it.
        bool valid = length == TOO_MANY_DIGITS || length == FIELD_OF_ASTERISKS ||
                     (length >= 0 && length <= EDIT_BUFFER_SIZE);
        ASSERT_TRUE(valid) << length << " form " << int{descriptor.form} << " w " << descriptor.w
                           << " d " << descriptor.d << " e " << descriptor.e << " k "
                           << descriptor.scale_factor;
    }
}

// Values of every exponent, the hard classes complete (powers of two, the
// neighbours of powers of ten, the subnormal edge, the largest value,
// decimal ties), each under random E, D, ES, EN and G descriptors, against
// the exact reference.
class ReferenceCheck {
public:
    // Values and descriptors come from this one engine, so the seed fixes the run of 32-bit draws
    // behind both.
    explicit ReferenceCheck(unsigned seed) : random(seed) {}

    // The verdict falls when the object goes out of scope. It counts the mismatches that compare
    // no longer printed, along with the number of fields tried.
    ~ReferenceCheck() { EXPECT_EQ(mismatches, 0) << "of " << checked << " fields"; }

    // The decimal digits are worked out once per value and reused for each descriptor drawn; the
    // editor gets the value itself. The limit of 7 must agree with what edit_real shows.
    void check(float value, int descriptors)
    {
        exact::Decimal x = exact::seventeen_digits(value);
        for (int n = 0; n < descriptors; ++n)
            compare(value, x, 7, random_descriptor(), [&](const RealDescriptor& r, char* f) {
                return edit_real(value, r, f);
            });
    }

    // As check, with the Real64 editor and its limit of 16 digits.
    void check64(double value, int descriptors)
    {
        exact::Decimal x = exact::seventeen_digits64(value);
        for (int n = 0; n < descriptors; ++n)
            compare(value, x, 16, random_descriptor(), [&](const RealDescriptor& r, char* f) {
                return edit_real64(value, r, f);
            });
    }

    // Hands out the engine itself, not a copy. Values drawn by the test and descriptors drawn by
    // check come from one sequence, so an added or removed draw changes the cases after it.
    std::mt19937& generator() { return random; }

private:
    RealDescriptor random_descriptor()
    {
        // E and G are listed twice and so come up twice as often as ES and EN. F form is absent,
        // as the comparison is about exponent forms.
        static const RealForm forms[] = {FORM_E, FORM_E, FORM_ES, FORM_EN, FORM_G, FORM_G};
        // Width 40 exceeds the longest text these ranges can give, so asterisks come from the
        // scale factor or the exponent and not from the width. Decimals run from 0 to 18, past
        // both digit limits, e from 0 to 3 and the scale factor from -3 to 3.
        RealDescriptor descriptor{forms[random() % 6], 40, static_cast<Int32>(random() % 19),
                                  static_cast<Int32>(random() % 4), random() % 2 == 0,
                                  random() % 3 == 0 ? 'D' : 'E',
                                  static_cast<Int32>(random() % 7) - 3, random() % 4 == 0};
        // ES and EN carry the letter E, as descriptor_of gives them; the letter D is left to the E
        // and G forms.
        if (descriptor.form == FORM_EN || descriptor.form == FORM_ES)
            descriptor.exponent_letter = 'E';
        return descriptor;
    }

    // The Edit callable hides which editor is used. A Real32 value widens to double exactly, so
    // the hexadecimal form in the message identifies the operand without loss.
    template <typename Edit>
    void compare(double value, const exact::Decimal& x, long limit, const RealDescriptor& descriptor,
                 Edit edit)
    {
        ++checked;
        char field[EDIT_BUFFER_SIZE];
        std::string got = signal_or_text(edit(descriptor, field), field);
        std::optional<std::string> want = exact::exponent_form_text(x, limit, descriptor);
        if (got == (want ? *want : "<*>"))
            return;
        // Details are printed for the first ten mismatches to keep the log readable; later ones
        // are still counted, and the destructor fails on them.
        if (++mismatches <= 10)
            ADD_FAILURE() << std::hexfloat << value << " form " << int{descriptor.form} << " d "
                          << descriptor.d << " e " << descriptor.e << (descriptor.exponent_given ? "" : "(absent)")
                          << " k " << descriptor.scale_factor << ": \"" << got << "\" expected \""
                          << (want ? *want : "<*>") << "\"";
    }

    std::mt19937 random;
    long checked = 0;
    long mismatches = 0;
};

TEST(EditReal, AgreesWithTheExactReferenceOnExponentForms)
{
    // check has to outlive the reference below, and its destructor at the end of the test reports
    // the total.
    ReferenceCheck check(20261222);
    std::mt19937& random = check.generator();
    for (int k = 0; k < 2000; ++k) {
        std::uint32_t bits = random();
        // Exponent bits all set would mean an infinity or a not-a-number. The mask clears bit 30,
        // which turns the exponent field 0xFF into 0x7F: 0x7F800000 becomes 0x3F800000, which is
        // 1.0. The sign and fraction stay as drawn.
        if ((bits & 0x7F800000) == 0x7F800000)
            bits &= 0xBFFFFFFF;  // keep them finite
        check.check(real32_of(bits), 8);
    }
    // From the smallest subnormal, 2 to the -149, to the largest power of two a Real32 holds.
    // std::ldexp gives each of them exactly.
    for (int exponent = -149; exponent <= 127; ++exponent)
        check.check(std::ldexp(1.0f, exponent), 8);
    // Just below a power of ten the digits are a run of nines, where rounding carries into a new
    // exponent; just above it they must not. At -45 the nearest Real32 is the smallest subnormal,
    // so its lower neighbour is zero. At 38 the upper neighbour is still finite.
    for (int power = -45; power <= 38; ++power) {
        float near = static_cast<float>(std::pow(10.0, power));
        check.check(near, 4);
        check.check(std::nextafter(near, 0.0f), 8);
        check.check(-std::nextafter(near, INF32), 8);
    }
    // The smallest and largest subnormals, the smallest normal value, the largest finite value and
    // negative zero, with more descriptors each because there are few of them.
    for (std::uint32_t bits : {0x00000001u, 0x007FFFFFu, 0x00800000u, 0x7F7FFFFFu, 0x80000000u})
        check.check(real32_of(bits), 40);
    std::uniform_int_distribution<int> small(0, 99999);
    for (int k = 0; k < 1000; ++k) {
        // A whole number plus a half, divided by a power of two up to 2048, is exact in a Real32:
        // 17 bits for the number and one for the half. Its decimal expansion ends in 5, so it is a
        // tie when cut just before that digit: 2.5 over 2 is 1.25, a tie at one decimal.
        float half = (static_cast<float>(small(random)) + 0.5f) / static_cast<float>(1 << (k % 12));
        check.check(k % 2 == 0 ? half : -half, 6);
    }
    for (int k = 0; k < 1000; ++k) {
        std::uint64_t bits = (std::uint64_t{random()} << 32) | random();
        // The same step for Real64: clearing bit 62 turns the exponent field 0x7FF into 0x3FF,
        // giving a magnitude from 1 up to 2.
        if ((bits & 0x7FF0000000000000ull) == 0x7FF0000000000000ull)
            bits &= 0xBFFFFFFFFFFFFFFFull;
        check.check64(real64_of(bits), 6);
    }
    // Steps of 7 keep the run short while crossing the range from subnormals up to 1e307, so
    // two-digit and three-digit exponents both occur. Starting from there, the upper neighbour
    // stays finite.
    for (int power = -323; power <= 308; power += 7) {
        double near = std::pow(10.0, power);
        check.check64(std::nextafter(near, 0.0), 4);
        check.check64(std::nextafter(near, HUGE_VAL), 4);
    }
}

}  // namespace
