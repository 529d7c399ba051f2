#include "list_input.h"

#include <bit>
#include <cstdint>

#include "errors.h"
#include "units.h"

// A value is read in two steps: its characters are taken from the records
// into one value text, by the lexical form the item's type asks for (a
// delimited text for Char, a parenthesised pair for complex, a word for
// the rest), and the text is then converted and stored. The copies of a
// repeated constant are converted from the same text, each by the type of
// its own item.

namespace {

using Int64 = std::int64_t;

constexpr Int32 ERROR_FIELD_TOO_WIDE = 6097;
constexpr Int32 ERROR_BAD_LOGICAL = 6098;
constexpr Int32 ERROR_INTEGER_RANGE = 6100;
constexpr Int32 ERROR_BAD_INTEGER = 6101;
constexpr Int32 ERROR_REAL_OVERFLOW = 6102;
constexpr Int32 ERROR_BAD_REAL = 6103;
constexpr Int32 ERROR_REAL32_RANGE = 6104;
constexpr Int32 ERROR_SECOND_HASH = 6302;
constexpr Int32 ERROR_BAD_RADIX = 6303;
constexpr Int32 ERROR_END_OF_FILE = 6501;
constexpr Int32 ERROR_BAD_SEPARATOR = 6507;
constexpr Int32 ERROR_REPEAT_COUNT = 6508;
constexpr Int32 ERROR_OPEN_DELIMITER = 6510;
constexpr Int32 ERROR_BAD_COMPLEX = 6511;

// Characters kept from one value: a console record holds at most 130, and
// a delimited text running on over many records keeps its first 4096. A
// longer number is refused (6097); a longer text is cut there.
constexpr int VALUE_TEXT_SIZE = 4096;

constexpr Int64 LARGEST_REPEAT = 2147483647;

struct ValueText {
    char text[VALUE_TEXT_SIZE];
    int length;
    bool too_long;  // characters beyond VALUE_TEXT_SIZE were read and dropped
};

// Where the statement stands among its values.
struct ListPosition {
    bool separator_due;  // a value or a null was served; a comma now separates
    bool slash_seen;     // every item left keeps its value
    Int32 repeats_left;  // copies of the last value still to serve
    bool repeating_null;
};

ListPosition list;
// The value being served, kept for the copies of a repeat.
ValueText value;

[[noreturn]] void raise_read_error(Int32 number)
{
    raise_error(number, KIND_READ);
}

bool is_blank(int c)
{
    return c == ' ' || c == '\t';
}

bool is_decimal_digit(int c)
{
    return c >= '0' && c <= '9';
}

// Blanks, a comma, a slash and a record end end an undelimited value.
bool ends_value(int c)
{
    return is_blank(c) || c == ',' || c == '/' || is_record_end(c);
}

bool is_delimiter(int c)
{
    return c == '\'' || c == '"';
}

void keep(int c)
{
    if (value.length < VALUE_TEXT_SIZE)
        value.text[value.length++] = static_cast<char>(c);
    else
        value.too_long = true;
}

void clear_value()
{
    value.length = 0;
    value.too_long = false;
}

int peek_input_char()
{
    int c = next_input_char();
    unread_input_char();
    return c;
}

// The next character that is neither a blank nor a record end, left
// unread. A record end acts as a blank: the next record is read.
int skip_blanks()
{
    for (;;) {
        int c = next_input_char();
        if (is_blank(c))
            continue;
        if (is_record_end(c)) {
            unread_input_char();  // end_input_record consumes it
            end_input_record();
            continue;
        }
        if (c == CTRL_Z)
            raise_read_error(ERROR_END_OF_FILE);
        unread_input_char();
        return c;
    }
}

// ---------------------------------------------------------------------------
// Taking a value's characters from the records

// A word up to the next blank, comma, slash or record end.
void scan_undelimited()
{
    for (;;) {
        int c = next_input_char();
        if (ends_value(c)) {
            unread_input_char();
            return;
        }
        if (c == CTRL_Z)
            raise_read_error(ERROR_END_OF_FILE);
        keep(c);
    }
}

// Between apostrophes or quotes; a doubled delimiter stands for one. The
// text runs on over record ends, which are not part of it.
void scan_delimited()
{
    int delimiter = next_input_char();
    for (;;) {
        int c = next_input_char(ERROR_OPEN_DELIMITER);
        if (is_record_end(c)) {
            unread_input_char();
            end_input_record();
            continue;
        }
        if (c == delimiter) {
            if (next_input_char() != delimiter) {
                unread_input_char();
                return;
            }
        }
        keep(c);
    }
}

// One part of a complex pair, with the blanks and record ends around it.
void scan_complex_part()
{
    skip_blanks();
    for (;;) {
        int c = next_input_char();
        if (ends_value(c) || c == ')') {
            unread_input_char();
            break;
        }
        if (c == CTRL_Z)
            raise_read_error(ERROR_END_OF_FILE);
        keep(c);
    }
    skip_blanks();
}

void take_complex_mark(int mark)
{
    if (next_input_char() != mark)
        raise_read_error(ERROR_BAD_COMPLEX);
    keep(mark);
}

// "(re,im)" is kept without the blanks and record ends inside it.
void scan_complex()
{
    take_complex_mark('(');
    scan_complex_part();
    take_complex_mark(',');
    scan_complex_part();
    take_complex_mark(')');
}

// A delimited text or a pair ends where it closes; a separator must follow.
void expect_separator()
{
    int c = peek_input_char();
    if (c == CTRL_Z)
        raise_read_error(ERROR_END_OF_FILE);
    if (!ends_value(c))
        raise_read_error(ERROR_BAD_SEPARATOR);
}

bool is_complex(ItemType type)
{
    return type == ItemType::Complex64 || type == ItemType::Complex128;
}

// digits_taken: the value began with decimal digits that were not a repeat
// count; they are already in the value text.
void scan_constant(ItemType type, bool digits_taken)
{
    int c = peek_input_char();
    if (type == ItemType::Char && !digits_taken && is_delimiter(c)) {
        scan_delimited();
        expect_separator();
        return;
    }
    if (is_complex(type)) {
        if (digits_taken || c != '(')
            raise_read_error(ERROR_BAD_COMPLEX);
        scan_complex();
        expect_separator();
        return;
    }
    scan_undelimited();
}

// ---------------------------------------------------------------------------
// Converting the value text and storing it

void check_number_length()
{
    if (value.too_long)
        raise_read_error(ERROR_FIELD_TOO_WIDE);
}

Int32 integer_value()
{
    check_number_length();
    // Leading zeros are dropped as the I field scanner drops them, so that
    // "00#FF" is radix 16, not radix 0.
    const char* text = value.text;
    int length = value.length;
    while (length > 0 && *text == '0') {
        ++text;
        --length;
    }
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

void store_integer(const InputItem& item)
{
    Int32 integer = integer_value();
    switch (item.type) {
    case ItemType::Int8:
        if (integer < -128 || integer > 127)
            raise_read_error(ERROR_INTEGER_RANGE);
        *static_cast<Int8*>(item.destination) = static_cast<Int8>(integer);
        return;
    case ItemType::Int16:
        if (integer < -32768 || integer > 32767)
            raise_read_error(ERROR_INTEGER_RANGE);
        *static_cast<Int16*>(item.destination) = static_cast<Int16>(integer);
        return;
    default:
        *static_cast<Int32*>(item.destination) = integer;
        return;
    }
}

// The text as the F field scanner keeps it: a 0 after a leading sign or
// before a leading point, so that "-.5" reads as -0.5 and "-" as -0.
// normalized holds length + 1 bytes.
int normalized_real_text(const char* text, int length, char* normalized)
{
    int out = 0;
    int i = 0;
    if (i < length && (text[i] == '+' || text[i] == '-')) {
        normalized[out++] = text[i++];
        normalized[out++] = '0';
    } else if (i < length && text[i] == '.') {
        normalized[out++] = '0';
    }
    for (; i < length; ++i)
        normalized[out++] = text[i];
    return out;
}

bool beyond_real32_input_limit(Real64 number)
{
    constexpr std::uint64_t MAGNITUDE_BITS = 0x7FFFFFFFFFFFFFFFULL;
    return (std::bit_cast<std::uint64_t>(number) & MAGNITUDE_BITS) > REAL32_INPUT_LIMIT_BITS;
}

// A real read as F input reads it with no implied decimals and no scale
// factor. bad_text is the error for a text that is not all number.
Real64 real_value(const char* text, int length, bool single_precision, Int32 bad_text)
{
    char normalized[VALUE_TEXT_SIZE + 1];
    int normalized_length = normalized_real_text(text, length, normalized);
    RealText parsed = parse_real_text(normalized, normalized_length, 0, 0);
    if (parsed.overflowed)
        raise_read_error(ERROR_REAL_OVERFLOW);
    if (!parsed.fully_used)
        raise_read_error(bad_text);
    if (single_precision && beyond_real32_input_limit(parsed.value))
        raise_read_error(ERROR_REAL32_RANGE);
    return parsed.value;
}

void store_real(const InputItem& item)
{
    check_number_length();
    bool single_precision = item.type == ItemType::Real32;
    Real64 real = real_value(value.text, value.length, single_precision, ERROR_BAD_REAL);
    if (single_precision)
        *static_cast<Real32*>(item.destination) = round_to_real32(real);
    else
        *static_cast<Real64*>(item.destination) = real;
}

// Both parts are converted before either is stored.
void store_complex(const InputItem& item)
{
    check_number_length();
    const char* text = value.text;
    int length = value.length;
    if (length < 2 || text[0] != '(' || text[length - 1] != ')')
        raise_read_error(ERROR_BAD_COMPLEX);
    int comma = 1;
    while (comma < length - 1 && text[comma] != ',')
        ++comma;
    int real_length = comma - 1;
    int imaginary_length = length - 2 - comma;
    if (comma == length - 1 || real_length == 0 || imaginary_length == 0)
        raise_read_error(ERROR_BAD_COMPLEX);
    bool single_precision = item.type == ItemType::Complex64;
    Real64 real = real_value(text + 1, real_length, single_precision, ERROR_BAD_COMPLEX);
    Real64 imaginary =
        real_value(text + comma + 1, imaginary_length, single_precision, ERROR_BAD_COMPLEX);
    if (single_precision)
        *static_cast<Complex64*>(item.destination) =
            Complex64{round_to_real32(real), round_to_real32(imaginary)};
    else
        *static_cast<Complex128*>(item.destination) = Complex128{real, imaginary};
}

// An optional point, then T or F in either case; the rest of the word is
// not looked at (".TRUE.", "t", "Fine").
void store_logical(const InputItem& item)
{
    int i = value.length > 0 && value.text[0] == '.' ? 1 : 0;
    char letter = i < value.length ? value.text[i] : '\0';
    bool truth;
    if (letter == 'T' || letter == 't')
        truth = true;
    else if (letter == 'F' || letter == 'f')
        truth = false;
    else
        raise_read_error(ERROR_BAD_LOGICAL);
    switch (item.type) {
    case ItemType::Bool8:
        *static_cast<Bool8*>(item.destination) = truth ? Bool8::True : Bool8::False;
        return;
    case ItemType::Bool16:
        *static_cast<Bool16*>(item.destination) = truth ? Bool16::True : Bool16::False;
        return;
    default:
        *static_cast<Bool32*>(item.destination) = truth ? Bool32::True : Bool32::False;
        return;
    }
}

// Padded with blanks or cut on the right to the item's length.
void store_characters(const InputItem& item)
{
    char* destination = static_cast<char*>(item.destination);
    int length = item.length > 0 ? item.length : 0;
    int copied = value.length < length ? value.length : length;
    for (int i = 0; i < copied; ++i)
        destination[i] = value.text[i];
    for (int i = copied; i < length; ++i)
        destination[i] = ' ';
}

void store_value(const InputItem& item)
{
    switch (item.type) {
    case ItemType::Int8:
    case ItemType::Int16:
    case ItemType::Int32:
        store_integer(item);
        return;
    case ItemType::Real32:
    case ItemType::Real64:
        store_real(item);
        return;
    case ItemType::Complex64:
    case ItemType::Complex128:
        store_complex(item);
        return;
    case ItemType::Bool8:
    case ItemType::Bool16:
    case ItemType::Bool32:
        store_logical(item);
        return;
    case ItemType::Char:
        store_characters(item);
        return;
    }
}

// ---------------------------------------------------------------------------
// Separators, nulls and repeats

enum class ValueStart { VALUE, NULL_VALUE, SLASH };

// Moves over the separator due before the next value. A comma is left
// unread when it follows a null, as the separator after that null.
ValueStart find_value()
{
    int c = skip_blanks();
    if (c == ',') {
        if (!list.separator_due)
            return ValueStart::NULL_VALUE;  // a comma first: the first item is null
        next_input_char();
        c = skip_blanks();
        if (c == ',')
            return ValueStart::NULL_VALUE;
    }
    if (c == '/')
        return ValueStart::SLASH;
    return ValueStart::VALUE;
}

// Decimal digits and "*" make a repeat count: r*c is r copies of c, and r*
// followed by a separator r null values. Digits without "*" begin the value.
void read_value(const InputItem& item)
{
    clear_value();
    Int64 count = 0;
    int c = next_input_char();
    for (; is_decimal_digit(c); c = next_input_char()) {
        keep(c);
        count = count * 10 + (c - '0');
        if (count > LARGEST_REPEAT)
            count = LARGEST_REPEAT;
    }
    if (c != '*' || value.length == 0) {
        unread_input_char();
        scan_constant(item.type, value.length > 0);
        store_value(item);
        return;
    }
    if (count == 0)
        raise_read_error(ERROR_REPEAT_COUNT);
    clear_value();
    list.repeats_left = static_cast<Int32>(count - 1);
    list.repeating_null = ends_value(peek_input_char());
    if (list.repeating_null)
        return;
    scan_constant(item.type, false);
    store_value(item);
}

}  // namespace

void start_list_directed_input()
{
    list = ListPosition{};
}

void read_list_directed_item(const InputItem& item)
{
    if (list.slash_seen)
        return;
    if (list.repeats_left > 0) {
        --list.repeats_left;
        if (!list.repeating_null)
            store_value(item);
        return;
    }
    ValueStart start = find_value();
    if (start == ValueStart::SLASH) {
        list.slash_seen = true;
        return;
    }
    list.separator_due = true;
    if (start == ValueStart::VALUE)
        read_value(item);
}

void finish_list_directed_input()
{
    end_input_record();
}
