// A slow, obviously exact twin of Fw.d editing for tests: the exact decimal
// expansion of a Real32 by schoolbook big-number arithmetic, rounded half
// away from zero to 17 significant digits, then to the digits the field
// shows (7 at most), then laid out as a scaled integer.
#pragma once

#include <bit>
#include <cstdint>
#include <string>

namespace exact {

// Decimal digits of a big integer, most significant first.
inline void multiply(std::string& digits, int factor)
{
    int carry = 0;
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        int product = (*it - '0') * factor + carry;
        *it = static_cast<char>('0' + product % 10);
        carry = product / 10;
    }
    while (carry != 0) {
        digits.insert(digits.begin(), static_cast<char>('0' + carry % 10));
        carry /= 10;
    }
}

// Adds one to the last digit; returns true when a new digit was prepended.
inline bool increment(std::string& digits)
{
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        if (*it != '9') {
            ++*it;
            return false;
        }
        *it = '0';
    }
    digits.insert(digits.begin(), '1');
    return true;
}

// The value is 0.digits times 10^exponent, digits without leading zeros.
struct Decimal {
    bool negative;
    std::string digits;  // empty for zero
    long exponent;
};

inline Decimal exact_value(float value)
{
    std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
    Decimal result{(bits >> 31) != 0, "", 0};
    int biased = static_cast<int>((bits >> 23) & 0xFF);
    std::uint32_t mantissa = bits & 0x7FFFFF;
    if (biased != 0)
        mantissa |= 0x800000;
    int power = (biased == 0 ? 1 : biased) - 127 - 23;  // value = mantissa * 2^power
    if (mantissa == 0)
        return result;
    std::string digits = std::to_string(mantissa);
    for (int k = 0; k < power; ++k)
        multiply(digits, 2);
    long point = static_cast<long>(digits.size());
    if (power < 0) {
        // m * 2^-n = m * 5^n / 10^n
        for (int k = 0; k < -power; ++k)
            multiply(digits, 5);
        point = static_cast<long>(digits.size()) + power;
    }
    std::size_t first = digits.find_first_not_of('0');
    point -= static_cast<long>(first);
    digits.erase(0, first);
    result.digits = digits;
    result.exponent = point;
    return result;
}

// Keeps count significant digits, half away from zero on the magnitude.
inline void round_to(Decimal& value, long count)
{
    if (static_cast<long>(value.digits.size()) <= count)
        return;
    bool up = value.digits[static_cast<std::size_t>(count)] >= '5';
    value.digits.resize(static_cast<std::size_t>(count));
    if (up && increment(value.digits))
        ++value.exponent;
    while (!value.digits.empty() && value.digits.back() == '0')
        value.digits.pop_back();
    if (value.digits.empty())
        value.exponent = 0;
}

// The digits every field starts from.
inline Decimal seventeen_digits(float value)
{
    Decimal x = exact_value(value);
    round_to(x, 17);
    return x;
}

// The unplaced Fw.d text of a finite value, from its 17 digits, showing
// at most limit significant digits (7 for a Real32).
inline std::string fixed_text(const Decimal& x, int d, long limit = 7)
{
    std::string scaled;  // the shown value times 10^d, as an integer
    if (!x.digits.empty() && x.exponent + d >= 0) {
        // Rounding to no digits at all still rounds 0.5 up to one unit.
        long shown = x.exponent + d;
        Decimal kept = x;
        long keep = shown < limit ? shown : limit;
        if (keep == 0) {
            kept.digits.assign(x.digits[0] >= '5' ? 1 : 0, '1');
            kept.exponent = x.exponent + 1;
        } else {
            round_to(kept, keep);
        }
        if (!kept.digits.empty()) {
            scaled = kept.digits;
            long zeros = kept.exponent + d - static_cast<long>(kept.digits.size());
            scaled.append(static_cast<std::size_t>(zeros), '0');
        }
    }
    bool nonzero = !scaled.empty();
    if (scaled.size() < static_cast<std::size_t>(d))
        scaled.insert(0, static_cast<std::size_t>(d) - scaled.size(), '0');
    std::string whole = scaled.substr(0, scaled.size() - static_cast<std::size_t>(d));
    std::string fraction = scaled.substr(scaled.size() - static_cast<std::size_t>(d));
    if (whole.empty() && d == 0)
        whole.assign(1, '0');
    std::string text = (x.negative && nonzero) ? "-" : "";
    return text + whole + "." + fraction;
}

inline std::string placed(const std::string& text, int w)
{
    if (static_cast<int>(text.size()) > w)
        return std::string(static_cast<std::size_t>(w), '*');
    return std::string(static_cast<std::size_t>(w) - text.size(), ' ') + text;
}

}  // namespace exact
