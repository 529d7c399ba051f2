#include "list_input.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "decimal_to_binary.h"
#include "errors.h"
#include "io_item.h"
#include "number_text.h"
#include "record_unit.h"

// A value is read in two steps: its characters are taken from the records
// into one value text, by the lexical form the item's type asks for (a
// delimited text for Char, a parenthesised pair for complex, a word for
// the rest), and the text is then converted and stored. The copies of a
// repeated constant are converted from the same text, each by the type of
// its own item.

constinit thread_local ListPosition list_position{};

namespace {

using Int64 = std::int64_t;

constexpr Int32 ERROR_BAD_SEPARATOR = 6507;
constexpr Int32 ERROR_REPEAT_COUNT = 6508;
constexpr Int32 ERROR_OPEN_DELIMITER = 6510;
constexpr Int32 ERROR_BAD_COMPLEX = 6511;

// Characters kept from one value: a console record holds at most 131, and
// a delimited text running on over many records keeps its first 4096. A
// longer number is refused (6097); a longer text is cut there.
constexpr int VALUE_TEXT_SIZE = 4096;

constexpr Int64 LARGEST_REPEAT = 2147483647;

struct ValueText {
    char text[VALUE_TEXT_SIZE];
    int length;
    bool too_long;  // characters beyond VALUE_TEXT_SIZE were read and dropped
};

RecordUnit& input()
{
    return *list_position.unit;
}
// The value being served, kept for the copies of a repeat.
constinit thread_local ValueText value{};

// A CR that does not end the record (in a file or in memory only LF does)
// separates values as a blank does: a word already ends at it, and taken
// as a value of its own it would make every item after it an empty one.
bool is_blank(int c)
{
    return c == ' ' || c == '\t' || (c == CR && !input().is_record_end(c));
}

bool is_decimal_digit(int c)
{
    return c >= '0' && c <= '9';
}

bool is_delimiter(int c)
{
    return c == '\'' || c == '"';
}

// The bytes that end an undelimited value: blanks, a comma, a slash and a
// record end; and Ctrl-Z, which is end of file wherever a value may stand.
// The first scan of a value also stops at "*", which may end a repeat
// count; and the plain read of a real passes the blanks and tabs before
// it. One table serves all three, as bits.
constexpr unsigned char WORD_END = 1;
constexpr unsigned char STAR = 2;
constexpr unsigned char PLAIN_BLANK = 4;
constexpr std::array<unsigned char, 256> WORD_STOPS = [] {
    std::array<unsigned char, 256> stops{};
    for (int c : {int{' '}, int{'\t'}, int{','}, int{'/'}, CR, LF, CTRL_Z})
        stops[static_cast<std::size_t>(c)] = WORD_END;
    stops[' '] |= PLAIN_BLANK;
    stops['\t'] |= PLAIN_BLANK;
    stops['*'] = STAR;
    return stops;
}();

bool ends_word(int c)
{
    return (WORD_STOPS[static_cast<std::size_t>(c)] & WORD_END) != 0;
}

bool not_word_end(int c)
{
    return !ends_word(c);
}

bool not_word_end_or_star(int c)
{
    return (WORD_STOPS[static_cast<std::size_t>(c)] & (WORD_END | STAR)) == 0;
}

// A separator may follow a value; Ctrl-Z there is end of file.
bool ends_value(int c)
{
    return ends_word(c) && c != CTRL_Z;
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
    int c = input().next_input_char();
    input().unread_input_char();
    return c;
}

// Moves over the bytes for which takes holds, kept in the value text when
// keep_them; returns the first other byte, left unread. The buffered bytes
// are scanned in place; a read is made only when they are used up, and
// its end of file raises end_of_file_error. takes is asked once per byte.
template <typename Takes>
int take_while(Takes takes, bool keep_them, Int32 end_of_file_error = END_OF_FILE)
{
    for (;;) {
        InputRun run = input().buffered_input();
        int taken = 0;
        // The length in a local: a store through the char array could
        // otherwise be taken to change it, and it would be reloaded per byte.
        int length = value.length;
        for (; taken < run.length; ++taken) {
            int c = static_cast<unsigned char>(run.bytes[taken]);
            if (!takes(c))
                break;
            if (!keep_them)
                continue;
            if (length < VALUE_TEXT_SIZE)
                value.text[length++] = static_cast<char>(c);
            else
                value.too_long = true;
        }
        value.length = length;
        input().consume_input(taken);
        if (taken < run.length)
            return static_cast<unsigned char>(run.bytes[taken]);
        int c = input().next_input_char(end_of_file_error);
        if (!takes(c)) {
            input().unread_input_char();
            return c;
        }
        if (keep_them)
            keep(c);
    }
}

// The next character that is neither a blank nor a record end, left
// unread. A record end acts as a blank: the next record is read.
int skip_blanks()
{
    for (;;) {
        int c = take_while(is_blank, false);
        if (input().is_record_end(c)) {
            input().end_input_record();  // consumes the record end left unread
            continue;
        }
        if (c == CTRL_Z)
            raise_read_error(END_OF_FILE);
        return c;
    }
}

// ---------------------------------------------------------------------------
// Taking a value's characters from the records

// A word up to the next blank, comma, slash or record end.
void scan_undelimited()
{
    if (take_while(not_word_end, true) == CTRL_Z)
        raise_read_error(END_OF_FILE);
}

// Between apostrophes or quotes; a doubled delimiter stands for one. The
// text runs on over record ends, which are not part of it.
void scan_delimited()
{
    int delimiter = input().next_input_char();
    auto in_text = [delimiter](int c) { return c != delimiter && !input().is_record_end(c); };
    for (;;) {
        int c = take_while(in_text, true, ERROR_OPEN_DELIMITER);
        if (input().is_record_end(c)) {
            input().end_input_record();
            continue;
        }
        input().next_input_char();  // the delimiter
        if (peek_input_char() != delimiter)
            return;
        keep(input().next_input_char());
    }
}

// One part of a complex pair, with the blanks and record ends around it.
void scan_complex_part()
{
    skip_blanks();
    if (take_while([](int c) { return !ends_word(c) && c != ')'; }, true) == CTRL_Z)
        raise_read_error(END_OF_FILE);
    skip_blanks();
}

void take_complex_mark(int mark)
{
    if (input().next_input_char() != mark)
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
        raise_read_error(END_OF_FILE);
    if (!ends_value(c))
        raise_read_error(ERROR_BAD_SEPARATOR);
}

bool is_complex(ItemType type)
{
    return type == ItemType::Complex64 || type == ItemType::Complex128;
}

// c is the first byte of the constant, not yet taken.
void scan_constant(ItemType type, int c)
{
    if (type == ItemType::Char && is_delimiter(c)) {
        scan_delimited();
        expect_separator();
        return;
    }
    if (is_complex(type)) {
        if (c != '(')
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

// Leading zeros are dropped as the I field scanner drops them, so that
// "00#FF" is radix 16, not radix 0.
void store_integer_value(const InputItem& item)
{
    check_number_length();
    const char* text = value.text;
    int length = value.length;
    while (length > 0 && *text == '0') {
        ++text;
        --length;
    }
    store_integer_text(item, text, length);
}

// Most real texts start with a digit, after a sign or not: the 0 that
// normalized_real_text puts in would change nothing, and they are read
// where they stand.
bool starts_with_digit(const char* text, int length)
{
    int digit_at = length > 0 && (text[0] == '+' || text[0] == '-') ? 1 : 0;
    return digit_at < length && is_decimal_digit(text[digit_at]);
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

// Apart from store_real_value, so that the common text's path does not
// set up the 4 KiB copy.
void store_normalized_real(const InputItem& item)
{
    char normalized[VALUE_TEXT_SIZE + 1];
    int length = normalized_real_text(value.text, value.length, normalized);
    store_real_text(item, normalized, length, 0, 0);
}

// A real is read as F input reads it, with no implied decimals and no
// scale factor.
void store_real_value(const InputItem& item)
{
    check_number_length();
    if (!starts_with_digit(value.text, value.length)) {
        store_normalized_real(item);
        return;
    }
    store_real_text(item, value.text, value.length, 0, 0);
}

// A part that is not all number makes the pair a bad complex constant.
Real64 complex_part_value(const char* text, int length, bool single_precision)
{
    if (starts_with_digit(text, length))
        return real_from_text(text, length, 0, 0, single_precision, ERROR_BAD_COMPLEX);
    char normalized[VALUE_TEXT_SIZE + 1];
    int normalized_length = normalized_real_text(text, length, normalized);
    return real_from_text(normalized, normalized_length, 0, 0, single_precision,
                          ERROR_BAD_COMPLEX);
}

// Both parts are converted before either is stored.
void store_complex_value(const InputItem& item)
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
    Real64 real = complex_part_value(text + 1, real_length, single_precision);
    Real64 imaginary = complex_part_value(text + comma + 1, imaginary_length, single_precision);
    store_complex(item, real, imaginary);
}

// An optional point, then T or F in either case; the rest of the word is
// not looked at (".TRUE.", "t", "Fine").
void store_logical_value(const InputItem& item)
{
    int i = value.length > 0 && value.text[0] == '.' ? 1 : 0;
    store_logical_letter(item, i < value.length ? value.text[i] : '\0');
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
    if (is_integer_type(item.type))
        return store_integer_value(item);
    switch (item.type) {
    case ItemType::Real32:
    case ItemType::Real64:
        store_real_value(item);
        return;
    case ItemType::Complex64:
    case ItemType::Complex128:
        store_complex_value(item);
        return;
    case ItemType::Bool8:
    case ItemType::Bool16:
    case ItemType::Bool32:
        store_logical_value(item);
        return;
    case ItemType::Char:
        store_characters(item);
        return;
    default:  // the integers, above
        return;
    }
}

// ---------------------------------------------------------------------------
// Separators, nulls and repeats

enum class ValueStart { VALUE, NULL_VALUE, SLASH };

// Moves over the separator due before the next value, whose first byte,
// left unread, becomes first. A comma is left unread when it follows a
// null, as the separator after that null.
ValueStart find_value(int& first)
{
    int c = skip_blanks();
    first = c;
    if (c == ',') {
        if (!list_position.separator_due)
            return ValueStart::NULL_VALUE;  // a comma first: the first item is null
        input().next_input_char();
        c = skip_blanks();
        first = c;
        if (c == ',')
            return ValueStart::NULL_VALUE;
    }
    if (c == '/')
        return ValueStart::SLASH;
    return ValueStart::VALUE;
}

// The "*" of r*c or r* is next.
void read_repeat(const InputItem& item, Int64 count)
{
    if (count == 0)
        raise_read_error(ERROR_REPEAT_COUNT);
    input().next_input_char();
    clear_value();
    list_position.repeats_left = static_cast<Int32>(count - 1);
    int c = peek_input_char();
    list_position.repeating_null = ends_value(c);
    if (list_position.repeating_null)
        return;
    scan_constant(item.type, c);
    store_value(item);
}

// The value text so far as a repeat count: decimal digits only. A count
// too long to keep is not one; its value then reads as a number too wide.
bool repeat_count(Int64& count)
{
    if (value.length == 0 || value.too_long)
        return false;
    count = 0;
    for (int i = 0; i < value.length; ++i) {
        if (!is_decimal_digit(value.text[i]))
            return false;
        count = count * 10 + (value.text[i] - '0');
        if (count > LARGEST_REPEAT)
            count = LARGEST_REPEAT;
    }
    return true;
}

// The common real value, read where it stands: blanks and, when a
// separator is due, one comma with blanks around it; then a sign, digits
// with at most one point, at most PLAIN_DIGITS of them, and then in the
// same run a blank, comma, slash or record end. It is the value that
// find_value and the word scan would come to, and it is converted as
// store_real_value converts it. Anything else (a null, a slash, "*", an
// exponent, a longer mantissa, a run that ends first, a CR), or a value
// the fast conversion cannot decide, is left untaken for them.
constexpr int PLAIN_DIGITS = 19;

int skip_plain_blanks(const char* bytes, int i, int length)
{
    while (i < length && (WORD_STOPS[static_cast<unsigned char>(bytes[i])] & PLAIN_BLANK) != 0)
        ++i;
    return i;
}

[[gnu::always_inline]] inline bool read_plain_real_value(const InputItem& item)
{
    InputRun run = input().buffered_input();
    const char* bytes = run.bytes;
    int length = run.length;
    int i = skip_plain_blanks(bytes, 0, length);
    if (i < length && bytes[i] == ',' && list_position.separator_due)
        i = skip_plain_blanks(bytes, i + 1, length);
    bool negative = skip_sign(bytes, i, length);
    // One digit more than PLAIN_DIGITS is gathered, to show the mantissa too long.
    MantissaRun mantissa = gather_mantissa(bytes, i, length, length, PLAIN_DIGITS + 1);
    i = mantissa.stop;
    std::uint64_t digits = mantissa.value;
    int digit_count = mantissa.digit_count;
    int fraction_digits = mantissa.fraction_digits;
    if (digit_count == 0 || digit_count > PLAIN_DIGITS || i >= length)
        return false;
    int next = static_cast<unsigned char>(bytes[i]);
    if (!ends_word(next) || next == CTRL_Z)
        return false;
    Real64 result = 0;
    std::uint64_t sign = negative ? 0x8000000000000000ULL : 0;
    if (digits == 0) {
        result = std::bit_cast<Real64>(sign);
    } else {
        NearestReal64 nearest{0, false};
        if (!short_decimal_to_binary(digits, -fraction_digits, nearest.bits) &&
            !leading_digits_to_binary(LeadingDigits{digits, -fraction_digits, false}, nearest))
            return false;
        if (nearest.overflowed)
            return false;
        result = std::bit_cast<Real64>(nearest.bits | sign);
    }
    if (item.type == ItemType::Real32) {
        if (beyond_real32_input_limit(result))
            return false;
        *static_cast<Real32*>(item.destination) = round_to_real32(result);
    } else {
        *static_cast<Real64*>(item.destination) = result;
    }
    input().consume_input(i);
    return true;
}

bool is_real(ItemType type)
{
    return type == ItemType::Real64 || type == ItemType::Real32;
}

// first is the value's first byte, not yet taken. Decimal digits and "*"
// make a repeat count: r*c is r copies of c, and r* followed by a separator
// r null values. Most values are a word, taken in one pass that stops
// early only at a "*".
void read_value(const InputItem& item, int first)
{
    clear_value();
    if (is_real(item.type) && read_plain_real_value(item))
        return;
    if (is_delimiter(first) || first == '(') {
        scan_constant(item.type, first);
        store_value(item);
        return;
    }
    int c = take_while(not_word_end_or_star, true);
    Int64 count = 0;
    if (c == '*' && repeat_count(count)) {
        read_repeat(item, count);
        return;
    }
    if (c == '*')
        c = take_while(not_word_end, true);  // the "*" is part of the word
    if (c == CTRL_Z)
        raise_read_error(END_OF_FILE);
    store_value(item);
}

}  // namespace

void read_list_directed_item(const InputItem& item)
{
    if (list_position.slash_seen)
        return;
    // Most values are plain reals, and are read before the separator is
    // looked for on its own.
    if (list_position.repeats_left == 0 && is_real(item.type) && read_plain_real_value(item)) {
        list_position.separator_due = true;
        return;
    }
    if (list_position.repeats_left > 0) {
        --list_position.repeats_left;
        if (!list_position.repeating_null)
            store_value(item);
        return;
    }
    int first = 0;
    ValueStart start = find_value(first);
    if (start == ValueStart::SLASH) {
        list_position.slash_seen = true;
        return;
    }
    list_position.separator_due = true;
    if (start == ValueStart::VALUE)
        read_value(item, first);
}

void finish_list_directed_input()
{
    input().end_input_record();
}
