#include "list_input.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <type_traits>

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
// it, and ends the value at a word end that is not Ctrl-Z. One table
// serves them all, as bits.
constexpr unsigned char WORD_END = 1;
constexpr unsigned char STAR = 2;
constexpr unsigned char PLAIN_BLANK = 4;
constexpr unsigned char VALUE_END = 8;
constexpr unsigned char COMMA = 16;
constexpr unsigned char SIGN = 32;
constexpr std::array<unsigned char, 256> WORD_STOPS = [] {
    std::array<unsigned char, 256> stops{};
    for (int c : {int{' '}, int{'\t'}, int{','}, int{'/'}, CR, LF, CTRL_Z})
        stops[static_cast<std::size_t>(c)] = c == CTRL_Z ? WORD_END : WORD_END | VALUE_END;
    stops[' '] |= PLAIN_BLANK;
    stops['\t'] |= PLAIN_BLANK;
    stops[','] |= COMMA;
    stops['*'] = STAR;
    stops['+'] = SIGN;
    stops['-'] = SIGN;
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

// Passes the blanks, the comma when one is due and the sign before the
// value's digits; returns where they start.
[[gnu::always_inline]] inline int skip_to_plain_digits(const char* bytes, int length, bool& negative)
{
    int i = skip_plain_blanks(bytes, 0, length);
    if (i < length && bytes[i] == ',' && list_position.separator_due)
        i = skip_plain_blanks(bytes, i + 1, length);
    negative = skip_sign(bytes, i, length);
    return i;
}

// The common start of a value: at most eight blanks, passed in one step,
// and then its sign or its first digit, with SHORT_VALUE_READABLE bytes
// held. A tab, more blanks or a comma take the byte steps. Returns where
// the digits start, or -1 when fewer than SHORT_MANTISSA_READABLE bytes
// are held from there.
constexpr int SHORT_VALUE_READABLE = 8 + 1 + SHORT_MANTISSA_READABLE;

[[gnu::always_inline]] inline int skip_to_short_digits(const char* bytes, int length, bool& negative)
{
    // The top bit stops the count at the last of the eight, where a ninth
    // blank leaves the step.
    constexpr std::uint64_t EIGHT_BLANKS = 0x2020202020202020ULL;
    constexpr std::uint64_t LAST_BYTE_MARK = 1ULL << 63;
    int i = std::countr_zero((eight_bytes(bytes) ^ EIGHT_BLANKS) | LAST_BYTE_MARK) >> 3;
    unsigned char kind = WORD_STOPS[static_cast<unsigned char>(bytes[i])];
    if ((kind & (PLAIN_BLANK | COMMA)) != 0) {
        i = skip_plain_blanks(bytes, i, length);
        if (i < length && bytes[i] == ',' && list_position.separator_due)
            i = skip_plain_blanks(bytes, i + 1, length);
        if (length - i < 1 + SHORT_MANTISSA_READABLE)
            return -1;
        kind = WORD_STOPS[static_cast<unsigned char>(bytes[i])];
    }
    negative = bytes[i] == '-';
    return i + ((kind & SIGN) != 0 ? 1 : 0);
}

// The digits end the value at stop, in the same run.
bool ends_plain_value(const char* bytes, int stop, int length)
{
    return stop < length && (WORD_STOPS[static_cast<unsigned char>(bytes[stop])] & VALUE_END) != 0;
}

// digits * 10^-fraction_digits, both as the mantissa left them, at most
// PLAIN_DIGITS digits: below 2^53 the quotient by an exact power of ten is
// the one rounding.
bool is_exact_plain_real(std::uint64_t digits)
{
    return digits <= LARGEST_EXACT_INTEGER;
}

Real64 exact_plain_real(std::uint64_t digits, int fraction_digits, bool negative)
{
    // fraction_digits is at most PLAIN_DIGITS, within the exact powers.
    std::uint64_t bits =
        std::bit_cast<std::uint64_t>(static_cast<Real64>(digits) / EXACT_POWERS_OF_TEN[fraction_digits]);
    return std::bit_cast<Real64>(bits | (negative ? REAL64_SIGN_BIT_MASK : 0));
}

// Above 2^53 the estimate decides, or leaves the value to the word scan.
bool estimated_plain_real(std::uint64_t digits, int fraction_digits, bool negative, Real64& result)
{
    NearestReal64 nearest{0, false};
    if (!leading_digits_to_binary(LeadingDigits{digits, -fraction_digits, false}, nearest) || nearest.overflowed)
        return false;
    result = std::bit_cast<Real64>(nearest.bits | (negative ? REAL64_SIGN_BIT_MASK : 0));
    return true;
}

// The value into the item, and the unit's position past it: false, with
// nothing stored or taken, for a Real32 beyond its input limit, which the
// word scan reports.
[[gnu::always_inline]] inline bool store_plain_real(const InputItem& item, Real64 result, int stop)
{
    if (item.type == ItemType::Real32) {
        if (beyond_real32_input_limit(result))
            return false;
        *static_cast<Real32*>(item.destination) = round_to_real32(result);
    } else {
        *static_cast<Real64*>(item.destination) = result;
    }
    input().consume_input(stop);  // stop is past a digit
    return true;
}

// Any plain real, its digits gathered by the general steps.
bool read_plain_real_value(const InputItem& item)
{
    InputRun run = input().buffered_input();
    bool negative = false;
    int i = skip_to_plain_digits(run.bytes, run.length, negative);
    // One digit more than PLAIN_DIGITS is gathered, to show the mantissa too long.
    MantissaRun mantissa = gather_mantissa(run.bytes, i, run.length, run.length, PLAIN_DIGITS + 1);
    if (mantissa.digit_count == 0 || mantissa.digit_count > PLAIN_DIGITS ||
        !ends_plain_value(run.bytes, mantissa.stop, run.length))
        return false;
    Real64 result = 0;
    if (is_exact_plain_real(mantissa.value))
        result = exact_plain_real(mantissa.value, mantissa.fraction_digits, negative);
    else if (!estimated_plain_real(mantissa.value, mantissa.fraction_digits, negative, result))
        return false;
    return store_plain_real(item, result, mantissa.stop);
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

// Every item but those a plain real serves where it stands: a repeat's
// copies, the items after a slash, and a value behind a separator found
// on its own (a record end, a null, a tab or blank run the plain read
// leaves, any other type and shape).
[[gnu::noinline]] void read_other_list_item(const InputItem& item)
{
    if (list_position.slash_seen)
        return;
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

// The ways out of the common value below: each takes the item over, and
// none comes back to it, so that the common value's frame holds nothing of
// theirs.

[[gnu::noinline]] void read_plain_or_other_item(const InputItem& item)
{
    if (read_plain_real_value(item)) {
        list_position.separator_due = true;
        return;
    }
    read_other_list_item(item);
}

[[gnu::noinline]] void store_plain_or_read_other_item(const InputItem& item, Real64 result, int stop)
{
    if (store_plain_real(item, result, stop)) {
        list_position.separator_due = true;
        return;
    }
    read_other_list_item(item);
}

[[gnu::noinline]] void estimate_plain_or_read_other_item(const InputItem& item, std::uint64_t digits,
                                                         int fraction_digits, bool negative, int stop)
{
    Real64 result = 0;
    if (estimated_plain_real(digits, fraction_digits, negative, result))
        store_plain_or_read_other_item(item, result, stop);
    else
        read_other_list_item(item);
}

// A plain real of the common shape into a Real64 item, stored here when
// its digits are at most 2^53, or into a Real32 item (Real), whose store
// checks the input limit out of line. A larger mantissa goes to the
// estimate, any other shape to the general steps or the word scan.
template <typename Real>
[[gnu::always_inline]] inline void read_short_plain_real(const InputItem& item)
{
    RecordUnit& unit = input();
    InputRun run = unit.buffered_input();
    if (run.length < SHORT_VALUE_READABLE)
        return read_plain_or_other_item(item);
    bool negative = false;
    int i = skip_to_short_digits(run.bytes, run.length, negative);
    MantissaRun mantissa{};
    if (i < 0 || !gather_short_mantissa(run.bytes, i, mantissa))
        return read_plain_or_other_item(item);
    // The stop is within the bytes held: the mantissa reads further.
    if (mantissa.digit_count == 0 || mantissa.digit_count > PLAIN_DIGITS ||
        (WORD_STOPS[static_cast<unsigned char>(run.bytes[mantissa.stop])] & VALUE_END) == 0)
        return read_other_list_item(item);
    if (!is_exact_plain_real(mantissa.value))
        return estimate_plain_or_read_other_item(item, mantissa.value, mantissa.fraction_digits, negative,
                                                 mantissa.stop);
    Real64 result = exact_plain_real(mantissa.value, mantissa.fraction_digits, negative);
    if constexpr (std::is_same_v<Real, Real32>) {
        return store_plain_or_read_other_item(item, result, mantissa.stop);
    } else {
        *static_cast<Real64*>(item.destination) = result;
        unit.consume_input(mantissa.stop);
        list_position.separator_due = true;
    }
}

[[gnu::noinline]] void read_short_plain_real32(const InputItem& item)
{
    read_short_plain_real<Real32>(item);
}

}  // namespace

// Most values are plain reals of the common shape, read before the
// separator is looked for on its own; every other case leaves by a call.
void read_list_directed_item(const InputItem& item)
{
    if (list_position.repeats_left != 0 || list_position.slash_seen)
        return read_other_list_item(item);
    if (item.type == ItemType::Real64)
        return read_short_plain_real<Real64>(item);
    if (item.type == ItemType::Real32)
        return read_short_plain_real32(item);
    read_other_list_item(item);
}

void finish_list_directed_input()
{
    input().end_input_record();
}
