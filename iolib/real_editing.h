// The text of a real value under F, E, D, G, EN and ES, before field
// placement. Each form decides how many digits it shows and where, rounds
// the digit string once to that, and hands the result to one layout step
// shared by all of them. Pure functions, no allocation.
#pragma once

#include "decimal_digits.h"

// The field buffer. A text that would not fit it (in particular one of
// 520 digits or more) takes the TOO_MANY_DIGITS signal: 520 asterisks.
constexpr int EDIT_BUFFER_SIZE = 520;
constexpr int TOO_MANY_DIGITS = -1;
// The form cannot show the value at all, whatever w is: a scale factor out
// of its range, Ew.0, or an exponent too long for its digits. The field
// becomes w asterisks (one when w is 0).
constexpr int FIELD_OF_ASTERISKS = -2;

enum RealForm : unsigned char {
    FORM_F,
    FORM_E,   // Ew.d, Ew.dEe, Ew.dDe, Dw.d
    FORM_G,   // Gw.d, Gw.dEe, Gw.dDe
    FORM_EN,  // engineering: the exponent a multiple of 3
    FORM_ES,  // scientific: one digit before the point
};

struct RealDescriptor {
    RealForm form;
    Int32 w;
    Int32 d;
    Int32 e;               // exponent digits; used only when exponent_given
    bool exponent_given;   // Ee or De was written
    char exponent_letter;  // 'E', or 'D' for Dw.d and the De forms
    Int32 scale_factor;
    bool plus_sign;
};

// The text of a real under the descriptor. Returns its length, or
// TOO_MANY_DIGITS, or FIELD_OF_ASTERISKS. field holds EDIT_BUFFER_SIZE
// bytes. The text is the same for every w, but for a special value, which
// fills w, and for G in F form, which has no blanks after it when w is 0:
// a w of 0 asks for the narrowest field.
int edit_real(Real32 value, const RealDescriptor& descriptor, char* field);
int edit_real64(Real64 value, const RealDescriptor& descriptor, char* field);

// Fw.d with no scale factor and no plus sign, the text edit_real writes
// for it: the form a format decides once, so each value goes straight to
// its digits.
int edit_plain_fixed(Real32 value, int w, int d, char* field);

// Fw.d of a Real32 by exact integer steps: inline, for a plan that places
// its F fields in the record calls it for each, and a call and its saved
// registers cost a good part of the field.
namespace real32_fixed {

// Fw.d of a Real32, for d up to SHORT_FIXED_DIGITS: the value times 10^d,
// rounded once, half away from zero, to its seven leading digits at most.
// The digit string's path rounds twice, to 17 digits and then to the
// shown ones, and the two agree here: the value is m * 2^e with m below
// 2^24, so the fraction of m * 5^k * 2^(e + k), k up to 12, is a multiple
// of 2^(e + k), which lies farther below a half than half a unit of the
// 17th digit. Exact integer steps and no division by a variable power of
// ten before the text; taken is false for any other value (not finite, or
// too large for them).
constexpr int SHORT_FIXED_DIGITS = 12;
constexpr std::uint64_t LARGEST_SHORT_FIXED = 9999999;
inline constexpr std::uint64_t POWERS_OF_FIVE[SHORT_FIXED_DIGITS + 1] = {
    1ULL, 5ULL, 25ULL, 125ULL, 625ULL, 3125ULL, 15625ULL, 78125ULL, 390625ULL, 1953125ULL, 9765625ULL,
    48828125ULL, 244140625ULL};

struct ScaledValue {
    bool fits;               // below 2^63
    std::uint64_t whole;     // floor(m * 5^fives * 2^shift)
    std::uint64_t rounded;   // the same rounded half away from zero
};

inline ScaledValue scaled_significand(std::uint64_t significand, int fives, int shift)
{
    std::uint64_t product = significand * POWERS_OF_FIVE[fives];  // below 2^52
    if (shift >= 0) {
        constexpr int WIDEST_SHIFT = 11;
        if (shift > WIDEST_SHIFT)
            return ScaledValue{product == 0, 0, 0};
        return ScaledValue{true, product << shift, product << shift};
    }
    // Below 2^52, a value shifted farther lies below a half.
    if (shift < -52)
        return ScaledValue{true, 0, 0};
    // The product's bits down to the half of the last place kept: the
    // whole part is them less the last, the rounded one them plus one,
    // less the last.
    std::uint64_t halves = product >> (-shift - 1);
    return ScaledValue{true, halves >> 1, (halves + 1) >> 1};
}

constexpr std::uint64_t EIGHT_DIGITS = 100000000;
constexpr int WORD_DIGITS = 8;

// The digits of a value below 10^8 as one word, and how many of them go
// before the point: none when the value is below 10^d, but for F0 forms,
// which show one 0 for zero (0.125 under F3.0 -> "0.").
struct FixedWord {
    std::uint64_t digits;
    int integer_digits;
};

[[gnu::always_inline]] inline FixedWord fixed_word(std::uint64_t shown, int d)
{
    std::uint64_t digits = eight_digit_word(static_cast<std::uint32_t>(shown));
    int integer_digits = shown_word_digits(digits) - d;
    return FixedWord{digits, integer_digits > 0 ? integer_digits : 0};
}

[[gnu::always_inline]] inline char* write_fixed_word(FixedWord word, int d, char* out)
{
    store_digit_word(word.digits, WORD_DIGITS - d - word.integer_digits, out);
    out += word.integer_digits;
    *out++ = '.';
    store_digit_word(word.digits, WORD_DIGITS - d, out);
    return out + d;
}

// The value times 10^d as the text shows it, and whether the text has a
// minus; taken is false for a value the short path does not serve.
struct ShortFixed {
    bool taken;
    bool negative;
    std::uint64_t shown;
};

[[gnu::always_inline]] inline ShortFixed short_fixed(Real32 value, int d)
{
    std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
    std::uint32_t biased = (bits >> 23) & 0xFF;
    if (biased == 0xFF || d < 0 || d > SHORT_FIXED_DIGITS)
        return ShortFixed{false, false, 0};
    std::uint64_t fraction = bits & 0x7FFFFF;
    std::uint64_t significand = biased == 0 ? fraction : fraction | 0x800000;
    int shift = (biased == 0 ? -149 : static_cast<int>(biased) - 150) + d;
    ScaledValue scaled = scaled_significand(significand, d, shift);
    if (!scaled.fits)
        return ShortFixed{false, false, 0};
    std::uint64_t shown = scaled.rounded;
    if (shown > LARGEST_SHORT_FIXED) {
        // More than seven digits: rounded at the seventh, zeros after it.
        int beyond = decimal_digit_count(scaled.whole) - REAL32_MAX_DIGITS;
        if (beyond > d)
            return ShortFixed{false, false, 0};
        if (beyond > 0)
            shown = scaled_significand(significand, d - beyond, shift - beyond).rounded * DECIMAL_POWERS[beyond];
    }
    // A value that rounds to no nonzero digit loses its sign.
    return ShortFixed{true, (bits >> 31) != 0 && shown != 0, shown};
}

}  // namespace real32_fixed

// The same text right-justified in place, when it takes the short path
// of a Real32 (at most eight digits, d at most 8) and no more than room
// characters: it ends at end, nothing before it is written, and up to 8
// bytes past end are. Returns its length, or NOT_PLACED with nothing
// written.
inline int place_plain_fixed(Real32 value, int d, int room, char* end)
{
    using namespace real32_fixed;
    ShortFixed fixed = short_fixed(value, d);
    if (!fixed.taken || fixed.shown >= EIGHT_DIGITS || d > WORD_DIGITS)
        return NOT_PLACED;
    FixedWord word = fixed_word(fixed.shown, d);
    int length = (fixed.negative ? 1 : 0) + word.integer_digits + 1 + d;
    if (length > room)
        return NOT_PLACED;
    char* out = end - length;
    if (fixed.negative)
        *out++ = '-';
    write_fixed_word(word, d, out);
    return length;
}

// Fw.d given by its parts, a shorthand for the tests and benchmarks of F.
int edit_real(Real32 value, int w, int d, int scale_factor, bool plus_sign, char* field);
int edit_real64(Real64 value, int w, int d, int scale_factor, bool plus_sign, char* field);
