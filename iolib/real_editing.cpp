#include "real_editing.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace {

using real32_fixed::EIGHT_DIGITS;
using real32_fixed::ShortFixed;
using real32_fixed::short_fixed;
using real32_fixed::WORD_DIGITS;
using real32_fixed::fixed_word;
using real32_fixed::write_fixed_word;

// Beyond ten digits every exponent fits: a digit exponent lies within
// about +-330 and a scale factor within the Int32 range.
constexpr int DIGITS_OF_ANY_EXPONENT = 10;
// Without Ee: the letter and two digits up to 99, three digits without the
// letter up to this.
constexpr long long LARGEST_THREE_DIGIT_EXPONENT = 999;

struct ExponentPart {
    char letter;            // '\0' when the letter gives way to a third digit
    long long value;
    long long digit_count;  // 0 when the text has no exponent part
};

// What a text shows, in order: the sign, a 0 before the point (F only),
// integer digits from the digit string, the point, zeros, fraction digits
// from the string, the exponent part. Positions past the end of the digit
// string show 0. The counts are 64-bit: d, e and the scale factor can each
// be near the Int32 limits, and their sums must not wrap.
struct RealLayout {
    bool negative;
    bool zero_before_point;
    long long integer_digits;
    long long fraction_zeros;
    long long fraction_digits;
    ExponentPart exponent;
};

bool is_zero(const DecimalDigits& digits)
{
    return digits.digit_count >= 1 && digits.digits[0] == '0';
}

// Rounds to the digits the form shows, never beyond the type's limit;
// true when the rounding made a new leading digit.
bool round_to_shown(DecimalDigits& digits, long long shown, int max_digits)
{
    return round_digits(digits, shown < max_digits ? static_cast<int>(shown) : max_digits);
}

long long text_length(const RealLayout& layout, bool plus_sign)
{
    long long length = (layout.negative || plus_sign) ? 1 : 0;
    length += layout.zero_before_point ? 1 : 0;
    length += layout.integer_digits + 1 + layout.fraction_zeros + layout.fraction_digits;
    if (layout.exponent.digit_count > 0)
        length += (layout.exponent.letter != '\0' ? 1 : 0) + 1 + layout.exponent.digit_count;
    return length;
}

char* write_exponent(const ExponentPart& part, char* out)
{
    if (part.letter != '\0')
        *out++ = part.letter;
    *out++ = part.value < 0 ? '-' : '+';
    long long magnitude = part.value < 0 ? -part.value : part.value;
    for (long long k = part.digit_count - 1; k >= 0; --k) {
        out[k] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    }
    return out + part.digit_count;
}

// The one step that turns a rounded digit string into text, for every
// form. A text longer than the field buffer takes the 520-asterisk signal.
int write_layout(const DecimalDigits& digits, const RealLayout& layout, bool plus_sign, char* field)
{
    if (text_length(layout, plus_sign) > EDIT_BUFFER_SIZE)
        return TOO_MANY_DIGITS;
    char* out = field;
    if (layout.negative)
        *out++ = '-';
    else if (plus_sign)
        *out++ = '+';
    if (layout.zero_before_point)
        *out++ = '0';
    out = copy_digits(digits, 0, layout.integer_digits, out);
    *out++ = '.';
    for (long long k = 0; k < layout.fraction_zeros; ++k)
        *out++ = '0';
    out = copy_digits(digits, layout.integer_digits, layout.fraction_digits, out);
    if (layout.exponent.digit_count > 0)
        out = write_exponent(layout.exponent, out);
    return static_cast<int>(out - field);
}

// A special text fills exactly w characters: cut, or padded with periods;
// a width of 0 is the text alone. No sign is written, for either infinity.
// Wider than the field buffer, it takes the 520-asterisk signal like any
// other text that would not fit.
int edit_special_text(const char* special, int w, char* field)
{
    if (w > EDIT_BUFFER_SIZE)
        return TOO_MANY_DIGITS;
    int length = static_cast<int>(std::strlen(special));
    if (w == 0)
        w = length;
    else if (w < 0)
        w = 0;
    int kept = length < w ? length : w;
    std::memcpy(field, special, static_cast<size_t>(kept));
    std::memset(field + kept, '.', static_cast<size_t>(w - kept));
    return w;
}

// Fw.d: i digits before the point (or -i zeros after it), t digits shown
// from the string, after rounding to them.
RealLayout fixed_layout(DecimalDigits& digits, long long d, int max_digits)
{
    long long i = digits.exponent;
    long long t = i + d;
    bool negative = false;
    if (is_zero(digits)) {
        i = 0;
        t = d;
    } else if (i < -d) {
        // Below a tenth of the last place shown: only zeros after the point,
        // and a negative value that shows no nonzero digit loses its sign.
        i = -d;
        t = 0;
    } else {
        if (round_to_shown(digits, t, max_digits)) {
            ++i;
            ++t;
        }
        negative = digits.negative;
    }
    RealLayout layout{};
    layout.negative = negative;
    layout.zero_before_point = i == 0 && t == 0;  // 0.125 under F3.0 -> "0."
    layout.integer_digits = i > 0 ? i : 0;
    layout.fraction_zeros = i < 0 ? -i : 0;  // 0.05 under F6.3 -> ".050", no 0 first
    layout.fraction_digits = d - layout.fraction_zeros;
    return layout;
}

int edit_fixed(DecimalDigits& digits, int max_digits, long long d, Int32 scale_factor,
               bool plus_sign, char* field)
{
    // Past these bounds the text is all zeros or outgrows the buffer either
    // way; clamping keeps round_digits' exponent from wrapping.
    long long scaled = static_cast<long long>(digits.exponent) + scale_factor;
    if (scaled > EDIT_BUFFER_SIZE)
        scaled = EDIT_BUFFER_SIZE;
    if (scaled < -d - 1)
        scaled = -d - 1;
    digits.exponent = static_cast<Int32>(scaled);
    return write_layout(digits, fixed_layout(digits, d, max_digits), plus_sign, field);
}

// The exponent part of a shown exponent, or false when it does not fit
// its digits (so the field is all asterisks).
bool exponent_part(long long exponent, const RealDescriptor& descriptor, ExponentPart& part)
{
    long long magnitude = exponent < 0 ? -exponent : exponent;
    if (!descriptor.exponent_given) {
        if (magnitude > LARGEST_THREE_DIGIT_EXPONENT)
            return false;
        part = magnitude <= 99 ? ExponentPart{descriptor.exponent_letter, exponent, 2}
                               : ExponentPart{'\0', exponent, 3};
        return true;
    }
    if (descriptor.e <= 0)
        return false;
    if (descriptor.e < DIGITS_OF_ANY_EXPONENT) {
        long long limit = 1;
        for (int k = 0; k < descriptor.e; ++k)
            limit *= 10;
        if (magnitude >= limit)
            return false;
    }
    part = ExponentPart{descriptor.exponent_letter, exponent, descriptor.e};
    return true;
}

// Adds the exponent part to a mantissa layout and writes the text.
// value_exponent is the exponent a nonzero value shows; zero always
// shows 0, whatever the scale factor.
int write_exponent_text(const DecimalDigits& digits, const RealDescriptor& descriptor,
                        RealLayout& layout, long long value_exponent, char* field)
{
    long long exponent = is_zero(digits) ? 0 : value_exponent;
    if (!exponent_part(exponent, descriptor, layout.exponent))
        return FIELD_OF_ASTERISKS;
    layout.negative = digits.negative;
    return write_layout(digits, layout, descriptor.plus_sign, field);
}

// Ew.d under the scale factor k. With k = 0 the digits all follow the
// point; with k < 0, -k zeros come first; with k > 0, k digits stand
// before the point and d-k+1 after it. Any other k cannot be shown.
int edit_exponent_form(DecimalDigits& digits, int max_digits, long long d,
                       const RealDescriptor& descriptor, char* field)
{
    long long k = descriptor.scale_factor;
    bool k_shows_a_digit = (k == 0 && d >= 1) || (k < 0 && -d < k) || (k > 0 && k < d + 2);
    if (!k_shows_a_digit)
        return FIELD_OF_ASTERISKS;
    RealLayout layout{};
    layout.integer_digits = k > 0 ? k : 0;
    layout.fraction_zeros = k < 0 ? -k : 0;
    layout.fraction_digits = k > 0 ? d - k + 1 : d + k;
    round_to_shown(digits, layout.integer_digits + layout.fraction_digits, max_digits);
    return write_exponent_text(digits, descriptor, layout, digits.exponent - k, field);
}

// ESw.d: one digit before the point, d after it.
int edit_scientific_form(DecimalDigits& digits, int max_digits, long long d,
                         const RealDescriptor& descriptor, char* field)
{
    RealLayout layout{};
    layout.integer_digits = 1;
    layout.fraction_digits = d;
    round_to_shown(digits, 1 + d, max_digits);
    return write_exponent_text(digits, descriptor, layout, digits.exponent - 1, field);
}

// Digits before the point in engineering form: 1 to 3, so that the
// exponent of a value 0.d1d2... times 10^exponent becomes a multiple of 3.
long long engineering_integer_digits(long long exponent)
{
    long long below = exponent - 1;  // the exponent of d1.d2...
    long long remainder = below % 3;
    return 1 + (remainder < 0 ? remainder + 3 : remainder);
}

// ENw.d: 1 to 3 digits before the point and d after it. A carry makes a
// new leading digit, which may move the exponent to the next multiple of
// 3: 999.96 under EN9.1 -> "1.0E+03". The string is then 1 and zeros, so
// the digits need no second rounding.
int edit_engineering_form(DecimalDigits& digits, int max_digits, long long d,
                          const RealDescriptor& descriptor, char* field)
{
    RealLayout layout{};
    layout.fraction_digits = d;
    layout.integer_digits = is_zero(digits) ? 1 : engineering_integer_digits(digits.exponent);
    round_to_shown(digits, layout.integer_digits + d, max_digits);
    if (!is_zero(digits))
        layout.integer_digits = engineering_integer_digits(digits.exponent);
    return write_exponent_text(digits, descriptor, layout,
                               digits.exponent - layout.integer_digits, field);
}

// Blanks after the F text of a G field, where the exponent part would be.
int append_blanks(int length, long long blanks, char* field)
{
    if (length < 0)
        return length;
    if (length + blanks > EDIT_BUFFER_SIZE)
        return TOO_MANY_DIGITS;
    std::memset(field + length, ' ', static_cast<size_t>(blanks));
    return length + static_cast<int>(blanks);
}

// Gw.d: a value whose rounding to d significant digits N has p digits
// before the point (10^(p-1) <= |N| < 10^p, 0 <= p <= d) is shown in F
// form with d-p decimals, then blanks where the exponent would stand; any
// other value in E form, the only case the scale factor acts on. F editing
// of N shows exactly the digits N has, so N is what is edited. The blanks
// keep the F texts of a column of fields in line with its E texts; G0.d
// has no column to keep, and the narrowest field holds no blanks.
int edit_general_form(DecimalDigits& digits, int max_digits, long long d,
                      const RealDescriptor& descriptor, char* field)
{
    if (d == 0)
        return edit_exponent_form(digits, max_digits, d, descriptor, field);
    long long blanks = descriptor.exponent_given ? static_cast<long long>(descriptor.e) + 2 : 4;
    if (descriptor.w == 0)
        blanks = 0;
    if (is_zero(digits))
        return append_blanks(edit_fixed(digits, max_digits, d - 1, 0, descriptor.plus_sign, field),
                             blanks, field);
    DecimalDigits rounded = digits;
    round_to_shown(rounded, d, max_digits);
    long long p = rounded.exponent;
    if (p < 0 || p > d)
        return edit_exponent_form(digits, max_digits, d, descriptor, field);
    return append_blanks(edit_fixed(rounded, max_digits, d - p, 0, descriptor.plus_sign, field),
                         blanks, field);
}

int edit_real_digits(DecimalDigits& digits, int max_digits, const RealDescriptor& descriptor,
                     char* field)
{
    if (digits.special != nullptr)
        return edit_special_text(digits.special, descriptor.w, field);
    long long d = descriptor.d < 0 ? 0 : descriptor.d;
    switch (descriptor.form) {
    case FORM_F:
        break;
    case FORM_E:
        return edit_exponent_form(digits, max_digits, d, descriptor, field);
    case FORM_G:
        return edit_general_form(digits, max_digits, d, descriptor, field);
    case FORM_EN:
        return edit_engineering_form(digits, max_digits, d, descriptor, field);
    case FORM_ES:
        return edit_scientific_form(digits, max_digits, d, descriptor, field);
    }
    return edit_fixed(digits, max_digits, d, descriptor.scale_factor, descriptor.plus_sign, field);
}

RealDescriptor fixed_descriptor(int w, int d, int scale_factor, bool plus_sign)
{
    return RealDescriptor{FORM_F, w, d, 0, false, 'E', scale_factor, plus_sign};
}

// Fw.d without a scale factor, whose digits make an integer below 2^64:
// the value times 10^d, rounded where the digit string would be (to
// max_digits significant digits at most, the places past them zero), is
// that integer, and the text is its digits with the point set in. The
// same text as the digit string's path, without writing the string.
constexpr int DIRECT_FIXED_DIGITS = 19;
constexpr int NOT_SHORT_FIXED = -3;
constexpr std::uint64_t POWERS_OF_TEN[DIRECT_FIXED_DIGITS + 1] = {
    1ULL, 10ULL, 100ULL, 1000ULL, 10000ULL, 100000ULL, 1000000ULL, 10000000ULL, 100000000ULL,
    1000000000ULL, 10000000000ULL, 100000000000ULL, 1000000000000ULL, 10000000000000ULL,
    100000000000000ULL, 1000000000000000ULL, 10000000000000000ULL, 100000000000000000ULL,
    1000000000000000000ULL, 10000000000000000000ULL};

// Only F without a scale factor takes the integer path; the other forms
// go to the digit string without looking at the significand first.
bool fixed_directly(const RealDescriptor& descriptor)
{
    return descriptor.form == FORM_F && descriptor.scale_factor == 0 && descriptor.d <= DIRECT_FIXED_DIGITS;
}

bool fits_directly(const DecimalSignificand& value, const RealDescriptor& descriptor)
{
    return static_cast<long long>(value.exponent) + (descriptor.d < 0 ? 0 : descriptor.d) <= DIRECT_FIXED_DIGITS;
}

int edit_fixed_directly(const DecimalSignificand& value, int max_digits, const RealDescriptor& descriptor,
                        char* field)
{
    int d = descriptor.d < 0 ? 0 : descriptor.d;
    int shown_digits = value.exponent + d;
    std::uint64_t shown = 0;
    if (shown_digits >= 0 && value.significand != 0) {
        int keep = shown_digits < max_digits ? shown_digits : max_digits;
        std::uint64_t place = POWERS_OF_TEN[SIGNIFICANT_DIGITS - keep];
        std::uint64_t kept = value.significand / place;
        // Half away from zero on the first digit dropped.
        kept += value.significand - kept * place >= place / 2;
        shown = kept * POWERS_OF_TEN[shown_digits - keep];
    }
    // Written in order, each part where it stands: the sign, the integer
    // digits, the point and d fraction digits.
    std::uint64_t integer_part = shown / POWERS_OF_TEN[d];
    char* out = field;
    // A value that rounds to no nonzero digit loses its sign.
    if (value.negative && shown != 0)
        *out++ = '-';
    else if (descriptor.plus_sign)
        *out++ = '+';
    if (integer_part != 0)
        out = write_digits_exactly(integer_part, decimal_digit_count(integer_part), out);
    else if (d == 0)
        *out++ = '0';  // 0.125 under F3.0 -> "0."
    *out++ = '.';
    out = write_digits_exactly(shown - integer_part * POWERS_OF_TEN[d], d, out);
    return static_cast<int>(out - field);
}

// The digits of shown / 10^d with the point set in, at out, as
// edit_fixed_directly writes them: no 0 before the point but under F0
// forms. Returns the end. Eight digits or fewer come from one word in a
// register, stored by whole words: the field buffer has room behind them,
// and each store covers the bytes the one before it left over.
[[gnu::always_inline]] inline char* write_fixed_digits(std::uint64_t shown, int d, char* out)
{
    if (shown < EIGHT_DIGITS && d <= WORD_DIGITS)
        return write_fixed_word(fixed_word(shown, d), d, out);
    std::uint64_t integer_part = shown / POWERS_OF_TEN[d];
    if (integer_part != 0)
        out = write_digits_exactly(integer_part, decimal_digit_count(integer_part), out);
    else if (d == 0)
        *out++ = '0';
    *out++ = '.';
    return write_digits_exactly(shown - integer_part * POWERS_OF_TEN[d], d, out);
}

[[gnu::always_inline]] inline int edit_short_fixed(Real32 value, int d, bool plus_sign, char* field)
{
    ShortFixed fixed = short_fixed(value, d);
    if (!fixed.taken)
        return NOT_SHORT_FIXED;
    char* out = field;
    if (fixed.negative)
        *out++ = '-';
    else if (plus_sign)
        *out++ = '+';
    return static_cast<int>(write_fixed_digits(fixed.shown, d, out) - field);
}

}  // namespace

// The digits are edited where they were made: a copy of the structure
// would read back in wide loads the bytes just written one at a time.
int edit_real(Real32 value, const RealDescriptor& descriptor, char* field)
{
    if (descriptor.form == FORM_F && descriptor.scale_factor == 0) {
        int length = edit_short_fixed(value, descriptor.d, descriptor.plus_sign, field);
        if (length != NOT_SHORT_FIXED)
            return length;
    }
    DecimalSignificand significand;
    if (fixed_directly(descriptor) && real_significand(value, significand) && fits_directly(significand, descriptor))
        return edit_fixed_directly(significand, REAL32_MAX_DIGITS, descriptor, field);
    DecimalDigits digits = real_to_digits(value);
    return edit_real_digits(digits, REAL32_MAX_DIGITS, descriptor, field);
}

int edit_real64(Real64 value, const RealDescriptor& descriptor, char* field)
{
    DecimalSignificand significand;
    if (fixed_directly(descriptor) && real64_significand(value, significand)
        && fits_directly(significand, descriptor))
        return edit_fixed_directly(significand, REAL64_MAX_DIGITS, descriptor, field);
    DecimalDigits digits = real64_to_digits(value);
    return edit_real_digits(digits, REAL64_MAX_DIGITS, descriptor, field);
}

int edit_plain_fixed(Real32 value, int w, int d, char* field)
{
    int length = edit_short_fixed(value, d, false, field);
    if (length != NOT_SHORT_FIXED)
        return length;
    RealDescriptor descriptor = fixed_descriptor(w, d, 0, false);
    DecimalSignificand significand;
    if (d <= DIRECT_FIXED_DIGITS && real_significand(value, significand) && fits_directly(significand, descriptor))
        return edit_fixed_directly(significand, REAL32_MAX_DIGITS, descriptor, field);
    return edit_real(value, descriptor, field);
}

int edit_real(Real32 value, int w, int d, int scale_factor, bool plus_sign, char* field)
{
    return edit_real(value, fixed_descriptor(w, d, scale_factor, plus_sign), field);
}

int edit_real64(Real64 value, int w, int d, int scale_factor, bool plus_sign, char* field)
{
    return edit_real64(value, fixed_descriptor(w, d, scale_factor, plus_sign), field);
}
