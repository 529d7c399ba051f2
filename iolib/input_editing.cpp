#include "input_editing.h"

#include <bit>
#include <cstdint>

#include "errors.h"
#include "units.h"

// Numbers are read without the floating-point unit wherever a value near
// the edge of the range could trap: the decimal value is converted with
// integer arithmetic, and the one floating-point step left (the short
// exact case) works on operands that cannot overflow or divide by zero.

namespace {

using Uint32 = std::uint32_t;
using Uint64 = std::uint64_t;
using Int64 = std::int64_t;
__extension__ typedef unsigned __int128 Uint128;

constexpr Int64 INT32_LARGEST = 2147483647;

bool is_decimal_digit(char c)
{
    return c >= '0' && c <= '9';
}

// ---------------------------------------------------------------------------
// Integer text

// Worth of a digit in radix forms: 0-9, then A-Z in either case as 10-35;
// 36 for a character that is a digit of no radix.
int digit_worth(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'Z')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 10;
    return 36;
}

int length_before_zero_byte(const char* text, int length)
{
    int end = 0;
    while (end < length && text[end] != '\0')
        ++end;
    return end;
}

bool is_most_negative_text(const char* text, int length)
{
    static constexpr char most_negative[] = "-2147483648";
    constexpr int most_negative_length = sizeof most_negative - 1;
    if (length != most_negative_length)
        return false;
    for (int i = 0; i < length; ++i)
        if (text[i] != most_negative[i])
            return false;
    return true;
}

// The magnitude never exceeds INT32_LARGEST, so negation cannot overflow.
IntegerText valid_integer(Int64 magnitude, bool negative)
{
    Int32 value = static_cast<Int32>(magnitude);
    return IntegerText{negative ? -value : value, INTEGER_VALID};
}

IntegerText parse_radix_digits(const char* text, int begin, int end, Int64 radix, bool negative)
{
    if (radix < 2 || radix > 36)
        return IntegerText{0, INTEGER_BAD_RADIX};
    Int64 magnitude = 0;
    for (int i = begin; i < end; ++i) {
        if (text[i] == '#')
            return IntegerText{0, INTEGER_SECOND_HASH};
        int worth = digit_worth(text[i]);
        if (worth >= radix)
            return IntegerText{0, INTEGER_BAD_CHARACTER};
        magnitude = magnitude * radix + worth;
        if (magnitude > INT32_LARGEST)
            return IntegerText{0, INTEGER_OVERFLOW};
    }
    return valid_integer(magnitude, negative);
}

// ---------------------------------------------------------------------------
// Real text: the grammar

// Beyond any sum of d, k and digit counts (each below 2^31) that could bring
// a clamped exponent back inside the power limits.
constexpr Int64 EXPONENT_CLAMP = 1000000000000LL;
constexpr Int64 POWER_LIMIT = 5200;

struct RealSyntax {
    bool number_found;
    bool negative;
    int mantissa_begin;  // first digit
    int mantissa_end;    // after the last digit or the point
    bool point_written;
    bool exponent_digits_written;
    Int64 exponent;  // clamped to +-EXPONENT_CLAMP
    int number_end;
    // The mantissa digits as one integer while there are at most
    // SHORT_MANTISSA_DIGITS of them: the common case converts from here.
    Uint64 short_mantissa;
    int mantissa_digits;
    int fraction_digits;
};

constexpr int SHORT_MANTISSA_DIGITS = 19;  // 10^19 - 1 fits 64 bits

bool is_sign(char c)
{
    return c == '+' || c == '-';
}

bool is_exponent_letter(char c)
{
    return c == 'E' || c == 'e' || c == 'D' || c == 'd';
}

// An exponent that starts at i: a letter with an optional sign, or a sign
// alone, then at least one digit. Returns where it ends, or i when none.
int read_exponent(const char* text, int i, int length, Int64& exponent)
{
    int j = i;
    if (j < length && is_exponent_letter(text[j]))
        ++j;
    bool negative = false;
    if (j < length && is_sign(text[j])) {
        negative = text[j] == '-';
        ++j;
    }
    if (j == i || j >= length || !is_decimal_digit(text[j]))
        return i;
    Int64 value = 0;
    for (; j < length && is_decimal_digit(text[j]); ++j)
        if (value < EXPONENT_CLAMP)
            value = value * 10 + (text[j] - '0');
    exponent = negative ? -value : value;
    return j;
}

int accumulate_digits(const char* text, int i, int length, RealSyntax& syntax)
{
    int begin = i;
    for (; i < length && is_decimal_digit(text[i]); ++i)
        if (syntax.mantissa_digits + (i - begin) < SHORT_MANTISSA_DIGITS)
            syntax.short_mantissa = syntax.short_mantissa * 10 + static_cast<Uint64>(text[i] - '0');
    syntax.mantissa_digits += i - begin;
    return i;
}

RealSyntax read_real_syntax(const char* text, int length)
{
    RealSyntax syntax{};
    int i = 0;
    if (i < length && is_sign(text[i])) {
        syntax.negative = text[i] == '-';
        ++i;
    }
    syntax.mantissa_begin = i;
    i = accumulate_digits(text, i, length, syntax);
    if (i == syntax.mantissa_begin)
        return RealSyntax{};
    if (i < length && text[i] == '.') {
        syntax.point_written = true;
        int fraction_begin = i + 1;
        i = accumulate_digits(text, fraction_begin, length, syntax);
        syntax.fraction_digits = i - fraction_begin;
    }
    syntax.number_found = true;
    syntax.mantissa_end = i;
    syntax.number_end = read_exponent(text, i, length, syntax.exponent);
    syntax.exponent_digits_written = syntax.number_end != i;
    return syntax;
}

// ---------------------------------------------------------------------------
// Real text: the significant digits

// A Real64 halfway point has at most 767 significant decimal digits, so the
// first 800 digits and a nonzero stand-in for the rest round alike.
constexpr int MAX_SIGNIFICANT_DIGITS = 800;

struct DecimalValue {
    unsigned char digits[MAX_SIGNIFICANT_DIGITS + 1];  // 0..9, first nonzero
    int digit_count;     // 0 for a zero value
    Int64 power;         // value = digits * 10^power, trailing zeros dropped
    Int64 dropped_count;  // digits beyond MAX_SIGNIFICANT_DIGITS (part of power)
};

void keep_digit(DecimalValue& decimal, int digit, bool& rest_nonzero)
{
    if (decimal.digit_count < MAX_SIGNIFICANT_DIGITS) {
        decimal.digits[decimal.digit_count++] = static_cast<unsigned char>(digit);
        return;
    }
    ++decimal.dropped_count;
    if (digit != 0)
        rest_nonzero = true;
}

void keep_zeros(DecimalValue& decimal, Int64 zeros, bool& rest_nonzero)
{
    while (zeros > 0 && decimal.digit_count < MAX_SIGNIFICANT_DIGITS) {
        keep_digit(decimal, 0, rest_nonzero);
        --zeros;
    }
    decimal.dropped_count += zeros;
}

// The mantissa digits without leading and trailing zeros, and the power of
// ten that goes with them before the scale factor and implied decimals.
DecimalValue significant_digits(const char* text, const RealSyntax& syntax)
{
    DecimalValue decimal;  // digits beyond digit_count are never read
    decimal.digit_count = 0;
    decimal.dropped_count = 0;
    Int64 zeros_pending = 0;
    Int64 fraction_digits = 0;
    bool after_point = false;
    bool rest_nonzero = false;
    for (int i = syntax.mantissa_begin; i < syntax.mantissa_end; ++i) {
        if (text[i] == '.') {
            after_point = true;
            continue;
        }
        if (after_point)
            ++fraction_digits;
        int digit = text[i] - '0';
        if (digit == 0) {
            if (decimal.digit_count > 0)
                ++zeros_pending;
            continue;
        }
        keep_zeros(decimal, zeros_pending, rest_nonzero);
        zeros_pending = 0;
        keep_digit(decimal, digit, rest_nonzero);
    }
    decimal.power = syntax.exponent - fraction_digits + zeros_pending;
    if (rest_nonzero) {
        // Stands for the dropped digits: strictly between the kept value and
        // the next one, which is all the rounding can see.
        decimal.digits[decimal.digit_count++] = 1;
        --decimal.dropped_count;
    }
    return decimal;
}

// ---------------------------------------------------------------------------
// Real text: conversion of digits * 10^power to the nearest Real64

constexpr Uint64 REAL64_SIGN_BIT = 0x8000000000000000ULL;
constexpr Uint64 REAL64_INFINITY_BITS = 0x7FF0000000000000ULL;
constexpr int REAL64_MANTISSA_BITS = 53;
constexpr int REAL64_LOWEST_BIT = -1074;  // weight of the last subnormal bit
constexpr int REAL64_HIGHEST_EXPONENT = 1023;

struct Conversion {
    Uint64 bits;  // magnitude bits
    bool overflowed;
};

// Up to 801 digits scaled down by 10^1125 (the smallest power that still
// reaches the subnormal range) and shifted left by 66 bits for the quotient
// fit in 3804 bits.
constexpr int BIG_LIMBS = 128;

struct BigInteger {
    Uint32 limbs[BIG_LIMBS];  // least significant first
    int size;                 // limbs in use; no leading zero limb
};

void multiply_add(BigInteger& n, Uint32 factor, Uint32 addend)
{
    Uint64 carry = addend;
    for (int i = 0; i < n.size; ++i) {
        Uint64 product = static_cast<Uint64>(n.limbs[i]) * factor + carry;
        n.limbs[i] = static_cast<Uint32>(product);
        carry = product >> 32;
    }
    if (carry != 0 && n.size < BIG_LIMBS)
        n.limbs[n.size++] = static_cast<Uint32>(carry);
}

constexpr Uint32 POWERS_OF_TEN_32[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000,
                                      100000000, 1000000000};

void multiply_by_power_of_ten(BigInteger& n, Int64 power)
{
    for (; power >= 9; power -= 9)
        multiply_add(n, POWERS_OF_TEN_32[9], 0);
    if (power > 0)
        multiply_add(n, POWERS_OF_TEN_32[power], 0);
}

BigInteger big_from_digits(const DecimalValue& decimal)
{
    BigInteger n{};
    for (int i = 0; i < decimal.digit_count;) {
        Uint32 chunk = 0;
        int chunk_digits = 0;
        for (; chunk_digits < 9 && i < decimal.digit_count; ++chunk_digits, ++i)
            chunk = chunk * 10 + decimal.digits[i];
        multiply_add(n, POWERS_OF_TEN_32[chunk_digits], chunk);
    }
    return n;
}

BigInteger big_one()
{
    BigInteger n{};
    n.limbs[0] = 1;
    n.size = 1;
    return n;
}

int bit_length(const BigInteger& n)
{
    if (n.size == 0)
        return 0;
    return (n.size - 1) * 32 + std::bit_width(n.limbs[n.size - 1]);
}

void shift_left(BigInteger& n, int bits)
{
    int limb_shift = bits / 32;
    int bit_shift = bits % 32;
    int new_size = n.size + limb_shift + 1;
    if (new_size > BIG_LIMBS)
        new_size = BIG_LIMBS;  // cannot happen within the bounds checked before
    for (int i = new_size - 1; i >= 0; --i) {
        int source = i - limb_shift;
        Uint64 high = source >= 0 && source < n.size ? n.limbs[source] : 0;
        Uint64 low = source - 1 >= 0 && source - 1 < n.size ? n.limbs[source - 1] : 0;
        Uint64 combined = (high << 32 | low) << bit_shift;
        n.limbs[i] = static_cast<Uint32>(combined >> 32);
    }
    n.size = new_size;
    while (n.size > 0 && n.limbs[n.size - 1] == 0)
        --n.size;
}

void shift_right_one(BigInteger& n)
{
    for (int i = 0; i < n.size; ++i) {
        Uint32 next = i + 1 < n.size ? n.limbs[i + 1] : 0;
        n.limbs[i] = n.limbs[i] >> 1 | next << 31;
    }
    while (n.size > 0 && n.limbs[n.size - 1] == 0)
        --n.size;
}

int compare(const BigInteger& a, const BigInteger& b)
{
    if (a.size != b.size)
        return a.size < b.size ? -1 : 1;
    for (int i = a.size - 1; i >= 0; --i)
        if (a.limbs[i] != b.limbs[i])
            return a.limbs[i] < b.limbs[i] ? -1 : 1;
    return 0;
}

// a -= b, with a >= b.
void subtract(BigInteger& a, const BigInteger& b)
{
    Uint64 borrow = 0;
    for (int i = 0; i < a.size; ++i) {
        Uint64 subtrahend = (i < b.size ? b.limbs[i] : 0) + borrow;
        Uint64 limb = a.limbs[i];
        borrow = limb < subtrahend ? 1 : 0;
        a.limbs[i] = static_cast<Uint32>(limb - subtrahend);
    }
    while (a.size > 0 && a.limbs[a.size - 1] == 0)
        --a.size;
}

// Rounds quotient * 2^-shift (plus a nonzero remainder below its last bit
// when inexact) to a Real64 magnitude, subnormals included.
Conversion round_binary(Uint128 quotient, int shift, bool inexact)
{
    int length = 0;
    for (Uint128 q = quotient; q != 0; q >>= 1)
        ++length;
    int leading_exponent = length - 1 - shift;
    if (leading_exponent > REAL64_HIGHEST_EXPONENT)
        return Conversion{0, true};
    int lowest = leading_exponent - (REAL64_MANTISSA_BITS - 1);
    if (lowest < REAL64_LOWEST_BIT)
        lowest = REAL64_LOWEST_BIT;
    int drop = lowest + shift;  // at least 12 bits: the quotient has 65 or more
    if (drop > length)
        return Conversion{0, false};  // below half the smallest subnormal
    Uint128 kept = quotient >> drop;
    Uint128 rest = quotient - (kept << drop);
    Uint128 half = static_cast<Uint128>(1) << (drop - 1);
    if (rest > half || (rest == half && (inexact || (kept & 1) != 0)))
        ++kept;
    // The hidden bit of kept lands in the exponent field, so a carry out of
    // the mantissa or out of the subnormal range moves the exponent by one.
    Uint64 bits = (static_cast<Uint64>(lowest - REAL64_LOWEST_BIT) << 52) + static_cast<Uint64>(kept);
    if (bits >= REAL64_INFINITY_BITS)
        return Conversion{0, true};
    return Conversion{bits, false};
}

// digits * 10^power by one long division that yields 65 or 66 bits.
Conversion convert_exactly(const DecimalValue& decimal, Int64 power)
{
    BigInteger numerator = big_from_digits(decimal);
    BigInteger denominator = big_one();
    if (power >= 0)
        multiply_by_power_of_ten(numerator, power);
    else
        multiply_by_power_of_ten(denominator, -power);
    int shift = 65 - bit_length(numerator) + bit_length(denominator);
    if (shift >= 0)
        shift_left(numerator, shift);
    else
        shift_left(denominator, -shift);
    shift_left(denominator, 65);
    Uint128 quotient = 0;
    for (int bit = 65; bit >= 0; --bit) {
        quotient <<= 1;
        if (compare(numerator, denominator) >= 0) {
            subtract(numerator, denominator);
            quotient |= 1;
        }
        shift_right_one(denominator);
    }
    return round_binary(quotient, shift, numerator.size != 0);
}

constexpr double EXACT_POWERS_OF_TEN[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                          1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                          1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr int LARGEST_EXACT_POWER = 22;
constexpr Uint64 LARGEST_EXACT_INTEGER = 1ULL << 53;

// integer * 10^power when both are small enough to be exact as Real64
// operands: then one correctly rounded operation gives the nearest value,
// and with a result within 1e-22..1e38 it cannot trap.
bool convert_short(Uint64 integer, Int64 power, Uint64& bits)
{
    if (integer > LARGEST_EXACT_INTEGER || power < -LARGEST_EXACT_POWER ||
        power > LARGEST_EXACT_POWER)
        return false;
    double value = static_cast<double>(integer);
    value = power >= 0 ? value * EXACT_POWERS_OF_TEN[power] : value / EXACT_POWERS_OF_TEN[-power];
    bits = std::bit_cast<Uint64>(value);
    return true;
}

Conversion convert_decimal(const DecimalValue& decimal, Int64 power)
{
    // digits * 10^power lies in [10^(count+power-1), 10^(count+power)).
    Int64 magnitude = decimal.digit_count + power;
    if (magnitude - 1 > 308)
        return Conversion{0, true};   // at least 1e309
    if (magnitude < -323)
        return Conversion{0, false};  // below 1e-324, under half the smallest subnormal
    if (decimal.digit_count <= SHORT_MANTISSA_DIGITS) {
        Uint64 integer = 0;
        for (int i = 0; i < decimal.digit_count; ++i)
            integer = integer * 10 + decimal.digits[i];
        Uint64 bits = 0;
        if (convert_short(integer, power, bits))
            return Conversion{bits, false};
    }
    return convert_exactly(decimal, power);
}

Real64 signed_real(Uint64 magnitude_bits, bool negative)
{
    return std::bit_cast<Real64>(magnitude_bits | (negative ? REAL64_SIGN_BIT : 0));
}

// ---------------------------------------------------------------------------
// Field scanning

class FieldText {
public:
    explicit FieldText(char* text) : text(text) {}

    void append(char c)
    {
        if (length < FIELD_TEXT_LIMIT)
            text[length++] = c;
        else
            too_long = true;
    }
    bool empty() const { return length == 0 && !too_long; }
    char last() const { return length > 0 ? text[length - 1] : '\0'; }
    int finish()
    {
        text[length] = '\0';
        return too_long ? FIELD_TOO_LONG : length;
    }

private:
    char* text;
    int length = 0;
    bool too_long = false;
};

void scan_blank(FieldText& field, bool blank_zero)
{
    if (!blank_zero || field.empty() || field.last() == 'E' || field.last() == 'e')
        return;
    field.append('0');
}

// ---------------------------------------------------------------------------
// Item transfer

constexpr Int32 ERROR_FIELD_TOO_WIDE = 6097;
constexpr Int32 ERROR_BAD_LOGICAL = 6098;
constexpr Int32 ERROR_INTEGER_RANGE = 6100;
constexpr Int32 ERROR_BAD_INTEGER = 6101;
constexpr Int32 ERROR_REAL_OVERFLOW = 6102;
constexpr Int32 ERROR_BAD_REAL = 6103;
constexpr Int32 ERROR_REAL32_RANGE = 6104;
constexpr Int32 ERROR_CHARACTER_DESCRIPTOR = 6205;
constexpr Int32 ERROR_REAL_DESCRIPTOR = 6206;
constexpr Int32 ERROR_INTEGER_DESCRIPTOR = 6207;
constexpr Int32 ERROR_LOGICAL_DESCRIPTOR = 6208;
constexpr Int32 ERROR_COMPLEX_DESCRIPTOR = 6209;
constexpr Int32 ERROR_UNKNOWN_TYPE = 6210;
constexpr Int32 ERROR_SECOND_HASH = 6302;
constexpr Int32 ERROR_BAD_RADIX = 6303;
constexpr Int32 ERROR_END_OF_FILE = 6501;

[[noreturn]] void raise_read_error(Int32 number)
{
    raise_error(number, KIND_READ);
}

// X before a field moves it right, but never past the end of the record.
void skip_pending_positions(FormatCursor& cursor)
{
    skip_input(cursor.pending_skip);
    cursor.pending_skip = 0;
}

// The field width of the current descriptor; an item left with no data edit
// descriptor reads no field.
int field_width(const FormatCursor& cursor)
{
    return is_data_edit_descriptor(cursor.kind) ? cursor.w : 0;
}

Int32 read_integer_field(const FormatCursor& cursor)
{
    if (!is_integer_descriptor(cursor))
        raise_read_error(ERROR_INTEGER_DESCRIPTOR);
    char text[FIELD_TEXT_SIZE];
    int length = scan_numeric_field(field_width(cursor), FieldCategory::INTEGER,
                                    cursor.blank_zero, text);
    if (length == FIELD_TOO_LONG)
        raise_read_error(ERROR_FIELD_TOO_WIDE);
    IntegerText parsed = parse_integer_text(text, length);
    switch (parsed.status) {
    case INTEGER_VALID:
        return parsed.value;
    case INTEGER_OVERFLOW:
        raise_read_error(ERROR_INTEGER_RANGE);
    case INTEGER_SECOND_HASH:
        raise_read_error(ERROR_SECOND_HASH);
    case INTEGER_BAD_RADIX:
        raise_read_error(ERROR_BAD_RADIX);
    case INTEGER_BAD_CHARACTER:
        break;
    }
    raise_read_error(ERROR_BAD_INTEGER);
}

bool beyond_real32_input_limit(Real64 value)
{
    return (std::bit_cast<Uint64>(value) & ~REAL64_SIGN_BIT) > REAL32_INPUT_LIMIT_BITS;
}

// The field is consumed before its descriptor is checked.
Real64 read_real_field(const FormatCursor& cursor, bool single_precision, Int32 descriptor_error)
{
    char text[FIELD_TEXT_SIZE];
    int length = scan_numeric_field(field_width(cursor), FieldCategory::REAL,
                                    cursor.blank_zero, text);
    if (!is_real_descriptor(cursor))
        raise_read_error(descriptor_error);
    if (length == FIELD_TOO_LONG)
        raise_read_error(ERROR_FIELD_TOO_WIDE);
    RealText parsed = parse_real_text(text, length, cursor.d, cursor.scale_factor);
    if (parsed.overflowed)
        raise_read_error(ERROR_REAL_OVERFLOW);
    if (!parsed.fully_used)
        raise_read_error(ERROR_BAD_REAL);
    if (single_precision && beyond_real32_input_limit(parsed.value))
        raise_read_error(ERROR_REAL32_RANGE);
    return parsed.value;
}

void read_integer_item(const FormatCursor& cursor, const InputItem& item)
{
    Int32 value = read_integer_field(cursor);
    switch (item.type) {
    case ItemType::Int8:
        if (value < -128 || value > 127)
            raise_read_error(ERROR_INTEGER_RANGE);
        *static_cast<Int8*>(item.destination) = static_cast<Int8>(value);
        return;
    case ItemType::Int16:
        if (value < -32768 || value > 32767)
            raise_read_error(ERROR_INTEGER_RANGE);
        *static_cast<Int16*>(item.destination) = static_cast<Int16>(value);
        return;
    default:
        *static_cast<Int32*>(item.destination) = value;
        return;
    }
}

void read_real_item(const FormatCursor& cursor, const InputItem& item)
{
    if (item.type == ItemType::Real32) {
        Real64 value = read_real_field(cursor, true, ERROR_REAL_DESCRIPTOR);
        *static_cast<Real32*>(item.destination) = round_to_real32(value);
        return;
    }
    *static_cast<Real64*>(item.destination) = read_real_field(cursor, false, ERROR_REAL_DESCRIPTOR);
}

// Two fields under two descriptors; both parts are stored only when both
// have been read.
void read_complex_item(FormatCursor& cursor, const InputItem& item)
{
    bool single_precision = item.type == ItemType::Complex64;
    Real64 real = read_real_field(cursor, single_precision, ERROR_COMPLEX_DESCRIPTOR);
    next_edit_descriptor(cursor);
    skip_pending_positions(cursor);
    Real64 imaginary = read_real_field(cursor, single_precision, ERROR_COMPLEX_DESCRIPTOR);
    if (single_precision) {
        *static_cast<Complex64*>(item.destination) =
            Complex64{round_to_real32(real), round_to_real32(imaginary)};
        return;
    }
    *static_cast<Complex128*>(item.destination) = Complex128{real, imaginary};
}

// Aw with w at least the length takes the rightmost characters of the
// field; a shorter field is left-justified and blank-padded. A short record
// counts as padded with blanks. w absent (0) means the item's length.
void read_character_item(const FormatCursor& cursor, const InputItem& item)
{
    if (cursor.kind != EDIT_A)
        raise_read_error(ERROR_CHARACTER_DESCRIPTOR);
    char* destination = static_cast<char*>(item.destination);
    int length = item.length > 0 ? item.length : 0;
    int w = cursor.w > 0 ? cursor.w : length;
    // A record that ends before the rightmost characters leaves all blanks.
    bool reached = w <= length || skip_input(w - length) == w - length;
    int taken = reached ? take_field(w < length ? w : length, destination) : 0;
    for (int i = taken; i < length; ++i)
        destination[i] = ' ';
}

// Lw: blanks, an optional point, then T or F in either case; the rest of
// the field is consumed and ignored.
void read_logical_item(const FormatCursor& cursor, const InputItem& item)
{
    if (cursor.kind != EDIT_L)
        raise_read_error(ERROR_LOGICAL_DESCRIPTOR);
    char field[FIELD_TEXT_SIZE];
    int w = cursor.w > 0 ? cursor.w : 0;
    int length = take_field(w < FIELD_TEXT_SIZE ? w : FIELD_TEXT_SIZE, field);
    if (length == FIELD_TEXT_SIZE && w > FIELD_TEXT_SIZE)
        skip_input(w - FIELD_TEXT_SIZE);
    int i = 0;
    while (i < length && (field[i] == ' ' || field[i] == '\t'))
        ++i;
    if (i < length && field[i] == '.')
        ++i;
    if (i >= length)
        raise_read_error(ERROR_BAD_LOGICAL);
    bool value;
    if (field[i] == 'T' || field[i] == 't')
        value = true;
    else if (field[i] == 'F' || field[i] == 'f')
        value = false;
    else
        raise_read_error(ERROR_BAD_LOGICAL);
    switch (item.type) {
    case ItemType::Bool8:
        *static_cast<Bool8*>(item.destination) = value ? Bool8::True : Bool8::False;
        return;
    case ItemType::Bool16:
        *static_cast<Bool16*>(item.destination) = value ? Bool16::True : Bool16::False;
        return;
    default:
        *static_cast<Bool32*>(item.destination) = value ? Bool32::True : Bool32::False;
        return;
    }
}

}  // namespace

IntegerText parse_integer_text(const char* text, int length)
{
    int end = length_before_zero_byte(text, length);
    if (is_most_negative_text(text, end))
        return IntegerText{static_cast<Int32>(-INT32_LARGEST - 1), INTEGER_VALID};
    int i = 0;
    bool negative = false;
    if (end > 0 && is_sign(text[0])) {
        negative = text[0] == '-';
        i = 1;
    }
    Int64 magnitude = 0;
    bool digits_seen = false;
    for (; i < end; ++i) {
        if (text[i] == '#')
            return parse_radix_digits(text, i + 1, end, digits_seen ? magnitude : 16, negative);
        if (!is_decimal_digit(text[i]))
            return IntegerText{0, INTEGER_BAD_CHARACTER};
        magnitude = magnitude * 10 + (text[i] - '0');
        if (magnitude > INT32_LARGEST)
            return IntegerText{0, INTEGER_OVERFLOW};
        digits_seen = true;
    }
    return valid_integer(magnitude, negative);
}

RealText parse_real_text(const char* text, int length, int d, int k)
{
    if (length < 0)
        length = 0;
    RealSyntax syntax = read_real_syntax(text, length);
    if (!syntax.number_found)
        return RealText{0.0, false, length == 0};
    bool fully_used = syntax.number_end == length;
    Int64 adjustment = 0;
    if (!syntax.exponent_digits_written)
        adjustment -= k;
    if (!syntax.point_written)
        adjustment -= d;
    if (syntax.mantissa_digits <= SHORT_MANTISSA_DIGITS) {
        // Trailing zeros left in place change neither the value nor, for
        // a power this small, the limits.
        if (syntax.short_mantissa == 0)
            return RealText{signed_real(0, syntax.negative), false, fully_used};
        Uint64 bits = 0;
        if (convert_short(syntax.short_mantissa,
                          syntax.exponent - syntax.fraction_digits + adjustment, bits))
            return RealText{signed_real(bits, syntax.negative), false, fully_used};
    }
    DecimalValue decimal = significant_digits(text, syntax);
    if (decimal.digit_count == 0)
        return RealText{signed_real(0, syntax.negative), false, fully_used};
    Int64 power = decimal.power + adjustment;
    if (power > POWER_LIMIT)
        return RealText{0.0, true, fully_used};
    if (power < -POWER_LIMIT)
        return RealText{signed_real(0, syntax.negative), false, fully_used};
    Conversion conversion = convert_decimal(decimal, power + decimal.dropped_count);
    if (conversion.overflowed)
        return RealText{0.0, true, fully_used};
    return RealText{signed_real(conversion.bits, syntax.negative), false, fully_used};
}

Real32 round_to_real32(Real64 value)
{
    constexpr Uint32 REAL32_SIGN_BIT = 0x80000000U;
    constexpr Uint32 REAL32_LARGEST_BITS = 0x7F7FFFFFU;
    constexpr int REAL32_LOWEST_BIT = -149;
    Uint64 bits = std::bit_cast<Uint64>(value);
    Uint32 sign = (bits & REAL64_SIGN_BIT) != 0 ? REAL32_SIGN_BIT : 0;
    int biased_exponent = static_cast<int>(bits >> 52 & 0x7FF);
    if (biased_exponent == 0x7FF)
        return std::bit_cast<Real32>(sign | REAL32_LARGEST_BITS);
    if (biased_exponent == 0)  // zero, or a Real64 subnormal: far below any Real32
        return std::bit_cast<Real32>(sign);
    Uint64 mantissa = (bits & 0xFFFFFFFFFFFFFULL) | 1ULL << 52;
    int leading_exponent = biased_exponent - 1023;
    int lowest = leading_exponent - 23;
    if (lowest < REAL32_LOWEST_BIT)
        lowest = REAL32_LOWEST_BIT;
    int drop = lowest - (leading_exponent - 52);  // 29 or more
    if (drop > 53)  // under half the smallest subnormal
        return std::bit_cast<Real32>(sign);
    Uint64 kept = mantissa >> drop;
    Uint64 rest = mantissa - (kept << drop);
    Uint64 half = 1ULL << (drop - 1);
    if (rest > half || (rest == half && (kept & 1) != 0))
        ++kept;
    Uint64 result = (static_cast<Uint64>(lowest - REAL32_LOWEST_BIT) << 23) + kept;
    if (result > REAL32_LARGEST_BITS)
        result = REAL32_LARGEST_BITS;
    return std::bit_cast<Real32>(sign | static_cast<Uint32>(result));
}

int scan_numeric_field(int w, FieldCategory category, bool blank_zero, char* text)
{
    FieldText field(text);
    bool real = category == FieldCategory::REAL;
    for (int position = 0; position < w; ++position) {
        int c = next_input_char();
        if (c == ' ' || c == '\t') {
            scan_blank(field, blank_zero);
            continue;
        }
        if (is_record_end(c)) {
            unread_input_char();
            break;
        }
        if (c == CTRL_Z)
            raise_read_error(ERROR_END_OF_FILE);
        if (c == ',')
            break;
        if (c == '+' || c == '-') {
            bool first = field.empty();
            field.append(static_cast<char>(c));
            if (real && first)
                field.append('0');
            continue;
        }
        if (c == '.' && real && field.empty())
            field.append('0');
        if (c == '0' && !real && field.empty())
            continue;
        field.append(static_cast<char>(c));
    }
    return field.finish();
}

void read_formatted_item(FormatCursor& cursor, const InputItem& item)
{
    next_edit_descriptor(cursor);
    skip_pending_positions(cursor);
    switch (item.type) {
    case ItemType::Int8:
    case ItemType::Int16:
    case ItemType::Int32:
        read_integer_item(cursor, item);
        return;
    case ItemType::Real32:
    case ItemType::Real64:
        read_real_item(cursor, item);
        return;
    case ItemType::Complex64:
    case ItemType::Complex128:
        read_complex_item(cursor, item);
        return;
    case ItemType::Char:
        read_character_item(cursor, item);
        return;
    case ItemType::Bool8:
    case ItemType::Bool16:
    case ItemType::Bool32:
        read_logical_item(cursor, item);
        return;
    }
    raise_read_error(ERROR_UNKNOWN_TYPE);
}

void finish_formatted_input(FormatCursor& cursor)
{
    finish_format(cursor);
    end_input_record();
}
