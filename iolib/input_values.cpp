#include "input_values.h"

#include "errors.h"
#include "number_text.h"

namespace {

constexpr Int32 ERROR_SECOND_HASH = 6302;
constexpr Int32 ERROR_BAD_RADIX = 6303;

Int32 integer_from_text(const char* text, int length)
{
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

}  // namespace

[[noreturn]] void raise_read_error(Int32 number)
{
    raise_error(number, KIND_READ);
}

void store_integer_text(const InputItem& item, const char* text, int length)
{
    store_integer(item, integer_from_text(text, length));
}

void store_integer(const InputItem& item, Int32 value)
{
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

Real64 real_from_text(const char* text, int length, int d, int k, bool single_precision,
                      Int32 bad_text)
{
    RealText parsed = parse_real_text(text, length, d, k);
    if (parsed.overflowed)
        raise_read_error(ERROR_REAL_OVERFLOW);
    if (!parsed.fully_used)
        raise_read_error(bad_text);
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
