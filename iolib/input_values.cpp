/*
 * Converts the text or numeric value of an input field to the type of the item that receives it,
 * and writes the result through the item's destination pointer. Integers are handled as a
 * magnitude plus a sign, checked against the limits of the item's type, then reduced to a bit
 * pattern that one shared routine stores at the right width. Reals are parsed and checked before
 * any rounding to single precision. Conversion failures are raised as read errors before the
 * destination is written, except in the one integer routine that reports a misfit to its caller.
 */
#include "input_values.h"

#include <cstring>

#include "errors.h"
#include "io_item.h"
#include "number_text.h"

namespace {

constexpr Int32 ERROR_SECOND_HASH = 6302;
constexpr Int32 ERROR_BAD_RADIX = 6303;

// The largest magnitude each type takes, without and with a minus.
struct IntegerRange {
    UInt64 largest_positive;
    UInt64 largest_negative;
};

// Unsigned types have a negative limit of 0, so a negative zero fits but -1 does not. Types not
// listed get the signed 32-bit limits.
IntegerRange range_of(ItemType type)
{
    switch (type) {
    case ItemType::Int8:
        return {127, 128};
    case ItemType::Int16:
        return {32767, 32768};
    case ItemType::Int64:
        return {9223372036854775807ULL, 9223372036854775808ULL};
    case ItemType::UInt8:
        return {255, 0};
    case ItemType::UInt16:
        return {65535, 0};
    case ItemType::UInt32:
        return {4294967295ULL, 0};
    case ItemType::UInt64:
        return {~UInt64{0}, 0};
    default:
        return {2147483647, 2147483648ULL};
    }
}

// A value outside the item's range, a negative one for an unsigned item
// among them, is out of range like any too large for its type.
WideIntegerText integer_from_text(const char* text, int length, ItemType type)
{
    IntegerRange range = range_of(type);
    WideIntegerText parsed = parse_wide_integer_text(text, length, range.largest_positive, range.largest_negative);
    // The cases that raise need no break because raise_read_error does not return.
    switch (parsed.status) {
    case INTEGER_VALID:
        return parsed;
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

}  // namespace

[[noreturn]] void raise_read_error(Int32 number)
{
    raise_error(number, KIND_READ);
}

void store_integer_text(const InputItem& item, const char* text, int length)
{
    WideIntegerText parsed = integer_from_text(text, length, item.type);
    // Unsigned subtraction wraps, giving the two's complement pattern: magnitude 128 with a minus
    // becomes a value whose low byte is 0x80, which is -128 in an Int8.
    UInt64 bits = parsed.negative ? 0 - parsed.magnitude : parsed.magnitude;
    store_integer_bits(item, bits);
}

// Returns false with the destination untouched when the value does not fit, leaving the caller to
// choose the response.
bool store_integer_magnitude(const InputItem& item, UInt64 magnitude, bool negative)
{
    IntegerRange range = range_of(item.type);
    if (magnitude > (negative ? range.largest_negative : range.largest_positive))
        return false;
    store_integer_bits(item, negative ? 0 - magnitude : magnitude);
    return true;
}

void store_integer(const InputItem& item, Int32 value)
{
    IntegerRange range = range_of(item.type);
    // Widening before negating keeps the smallest Int32 from overflowing: -2147483648 yields
    // magnitude 2147483648.
    UInt64 magnitude = value < 0 ? 0 - static_cast<UInt64>(static_cast<Int64>(value)) : static_cast<UInt64>(value);
    if (magnitude > (value < 0 ? range.largest_negative : range.largest_positive))
        raise_read_error(ERROR_INTEGER_RANGE);
    store_integer_bits(item, static_cast<UInt64>(static_cast<Int64>(value)));
}

// Keeps just the low bits that the item's width holds and checks no range, so callers must do that
// first.
void store_integer_bits(const InputItem& item, UInt64 bits)
{
    switch (integer_type_bits(item.type)) {
    case 8: {
        std::uint8_t value = static_cast<std::uint8_t>(bits);
        std::memcpy(item.destination, &value, sizeof value);
        return;
    }
    case 16: {
        std::uint16_t value = static_cast<std::uint16_t>(bits);
        std::memcpy(item.destination, &value, sizeof value);
        return;
    }
    case 64:
        std::memcpy(item.destination, &bits, sizeof bits);
        return;
    default: {
        std::uint32_t value = static_cast<std::uint32_t>(bits);
        std::memcpy(item.destination, &value, sizeof value);
        return;
    }
    }
}

Real64 real_from_text(const char* text, int length, int d, int k, bool single_precision,
                      Int32 bad_text)
{
    RealText parsed = parse_real_text(text, length, d, k);
    // Overflow is tested first, so it takes precedence over unused trailing text.
    if (parsed.overflowed)
        raise_read_error(ERROR_REAL_OVERFLOW);
    if (!parsed.fully_used)
        raise_read_error(bad_text);
    // The limit is tested on the double value, before the caller rounds it to Real32.
    if (single_precision && beyond_real32_input_limit(parsed.value))
        raise_read_error(ERROR_REAL32_RANGE);
    return parsed.value;
}

void store_real_text(const InputItem& item, const char* text, int length, int d, int k)
{
    if (item.type == ItemType::Real32) {
        Real64 value = real_from_text(text, length, d, k, true, ERROR_BAD_REAL);
        *static_cast<Real32*>(item.destination) = round_to_real32(value);
        return;
    }
    *static_cast<Real64*>(item.destination) = real_from_text(text, length, d, k, false, ERROR_BAD_REAL);
}

void store_complex(const InputItem& item, Real64 real, Real64 imaginary)
{
    if (item.type == ItemType::Complex64) {
        *static_cast<Complex64*>(item.destination) =
            Complex64{round_to_real32(real), round_to_real32(imaginary)};
        return;
    }
    *static_cast<Complex128*>(item.destination) = Complex128{real, imaginary};
}

void store_logical_letter(const InputItem& item, char letter)
{
    bool value;
    if (letter == 'T' || letter == 't')
        value = true;
    else if (letter == 'F' || letter == 'f')
        value = false;
    else
        raise_read_error(ERROR_BAD_LOGICAL);
    // The letter has been validated by now, so a bad one leaves the destination unchanged.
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
