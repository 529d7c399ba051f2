// A slow, plainly built twin of E, D, G, EN and ES editing for tests. The
// digits come from the exact decimal expansion rounded to 17 digits
// (exact_fixed.h, exact_decimal.h), then to the digits the field shows;
// the text is put together as strings. G takes its F form from the
// original value, not from the rounded one the library edits, and EN
// rounds again until its exponent settles: where the library takes a
// shortcut, the twin does the plain thing.
#pragma once

#include <optional>
#include <string>

#include "exact_decimal.h"
#include "exact_fixed.h"
#include "real_editing.h"

namespace exact {

// The 17 digits of a finite Real64 in the form exact_fixed.h works on.
inline Decimal seventeen_digits64(double value)
{
    Digits digits = reference_real64(value);
    if (digits.digits == "0")
        return Decimal{false, "", 0};
    return Decimal{digits.negative, digits.digits, digits.exponent};
}

// count digits of x rounded to min(count, limit) significant digits, then
// zeros; exponent receives the exponent of the rounded value.
inline std::string shown_digits(const Decimal& x, long count, long limit, long& exponent)
{
    Decimal rounded = x;
    round_to(rounded, count < limit ? count : limit);
    exponent = rounded.exponent;
    std::string digits = rounded.digits;
    digits.resize(static_cast<std::size_t>(count), '0');
    return digits;
}

inline std::string sign_of(const Decimal& x, bool plus_sign)
{
    if (x.negative && !x.digits.empty())
        return "-";
    return plus_sign ? "+" : "";
}

// Empty when the exponent does not fit its digits.
inline std::optional<std::string> exponent_text(long exponent, const RealDescriptor& descriptor)
{
    std::string magnitude = std::to_string(exponent < 0 ? -exponent : exponent);
    std::string sign = exponent < 0 ? "-" : "+";
    std::string letter(1, descriptor.exponent_letter);
    if (!descriptor.exponent_given) {
        if (magnitude.size() <= 2)
            return letter + sign + std::string(2 - magnitude.size(), '0') + magnitude;
        if (magnitude.size() == 3)
            return sign + magnitude;
        return std::nullopt;
    }
    if (descriptor.e <= 0 || static_cast<long>(magnitude.size()) > descriptor.e)
        return std::nullopt;
    return letter + sign + std::string(descriptor.e - magnitude.size(), '0') + magnitude;
}

inline std::optional<std::string> with_exponent(const std::string& mantissa, long exponent,
                                                const RealDescriptor& descriptor)
{
    std::optional<std::string> part = exponent_text(exponent, descriptor);
    if (!part)
        return std::nullopt;
    return mantissa + *part;
}

// Ew.d under kP.
inline std::optional<std::string> e_text(const Decimal& x, long limit, const RealDescriptor& descriptor)
{
    long d = descriptor.d;
    long k = descriptor.scale_factor;
    if (!((k == 0 && d >= 1) || (-d < k && k < 0) || (0 < k && k < d + 2)))
        return std::nullopt;
    long value_exponent = 0;
    std::string digits = shown_digits(x, k > 0 ? d + 1 : d + k, limit, value_exponent);
    std::string mantissa = k <= 0 ? "." + std::string(static_cast<std::size_t>(-k), '0') + digits
                                  : digits.substr(0, static_cast<std::size_t>(k)) + "." +
                                        digits.substr(static_cast<std::size_t>(k));
    long exponent = x.digits.empty() ? 0 : value_exponent - k;
    return with_exponent(sign_of(x, descriptor.plus_sign) + mantissa, exponent, descriptor);
}

inline std::optional<std::string> es_text(const Decimal& x, long limit, const RealDescriptor& descriptor)
{
    long value_exponent = 0;
    std::string digits = shown_digits(x, descriptor.d + 1L, limit, value_exponent);
    long exponent = x.digits.empty() ? 0 : value_exponent - 1;
    return with_exponent(sign_of(x, descriptor.plus_sign) + digits.substr(0, 1) + "." +
                             digits.substr(1),
                         exponent, descriptor);
}

inline long multiple_of_three_at_or_below(long n)
{
    long quotient = n / 3;
    if (quotient * 3 > n)
        --quotient;
    return quotient * 3;
}

inline std::optional<std::string> en_text(const Decimal& x, long limit, const RealDescriptor& descriptor)
{
    long d = descriptor.d;
    std::string sign = sign_of(x, descriptor.plus_sign);
    if (x.digits.empty())
        return with_exponent(sign + "0." + std::string(static_cast<std::size_t>(d), '0'), 0, descriptor);
    // A carry makes the value 1 followed by zeros, which is then laid out
    // again for its new exponent: 9.9996 under EN12.3 is "10.000E+00".
    Decimal rounded = x;
    long exponent = 0;
    long integer_digits = 0;
    for (;;) {
        long before = rounded.exponent;
        exponent = multiple_of_three_at_or_below(before - 1);
        integer_digits = before - exponent;
        round_to(rounded, integer_digits + d < limit ? integer_digits + d : limit);
        if (rounded.exponent == before)
            break;
    }
    std::string digits = rounded.digits;
    digits.resize(static_cast<std::size_t>(integer_digits + d), '0');
    return with_exponent(sign + digits.substr(0, static_cast<std::size_t>(integer_digits)) + "." +
                             digits.substr(static_cast<std::size_t>(integer_digits)),
                         exponent, descriptor);
}

inline std::string f_text_signed(const Decimal& x, long d, long limit, bool plus_sign)
{
    std::string text = fixed_text(x, static_cast<int>(d), limit);
    if (plus_sign && text[0] != '-')
        text = "+" + text;
    return text;
}

inline std::optional<std::string> g_text(const Decimal& x, long limit, const RealDescriptor& descriptor)
{
    long d = descriptor.d;
    if (d == 0)
        return e_text(x, limit, descriptor);
    std::string blanks(descriptor.exponent_given ? descriptor.e + 2u : 4u, ' ');
    if (x.digits.empty())
        return f_text_signed(x, d - 1, limit, descriptor.plus_sign) + blanks;
    Decimal rounded = x;
    round_to(rounded, d < limit ? d : limit);
    long p = rounded.exponent;
    if (0 <= p && p <= d)
        return f_text_signed(x, d - p, limit, descriptor.plus_sign) + blanks;
    return e_text(x, limit, descriptor);
}

// The unplaced text of a finite value under an exponent form, or nothing
// when the field is all asterisks whatever its width.
inline std::optional<std::string> exponent_form_text(const Decimal& x, long limit,
                                                     const RealDescriptor& descriptor)
{
    switch (descriptor.form) {
    case FORM_E:
        return e_text(x, limit, descriptor);
    case FORM_ES:
        return es_text(x, limit, descriptor);
    case FORM_EN:
        return en_text(x, limit, descriptor);
    case FORM_G:
        return g_text(x, limit, descriptor);
    case FORM_F:
        break;
    }
    return f_text_signed(x, descriptor.d, limit, descriptor.plus_sign);
}

}  // namespace exact
