#include "list_output.h"

#include "errors.h"
#include "io_item.h"
#include "record_unit.h"

namespace {

// A value wider than a list-directed record.
constexpr Int32 VALUE_WIDER_THAN_RECORD = 6602;

// How one width of real is laid out.
struct RealLayout {
    int width;
    int decimals;
    int exponent_digits;
    int max_digits;  // significant digits shown; later positions print 0
};

constexpr RealLayout REAL32_LAYOUT{LIST_REAL_WIDTH, LIST_REAL_DECIMALS, LIST_EXPONENT_DIGITS,
                                   REAL32_MAX_DIGITS};
constexpr RealLayout REAL64_LAYOUT{LIST_REAL64_WIDTH, LIST_REAL64_DECIMALS,
                                   LIST_REAL64_EXPONENT_DIGITS, REAL64_MAX_DIGITS};

// A complex value: "(", two real texts, ",", ")". The longest text of any
// item but Char.
constexpr int COMPLEX_TEXT_SIZE = 2 * LIST_TEXT_SIZE + 3;

struct ListWriter {
    int pending_blanks;
    int columns_left;
    bool separator_due;
    RecordUnit* unit;
    int line_width;  // the columns after a record's first blank
};

// Every record begins with its blank, one that nothing follows too.
void end_record(ListWriter& writer)
{
    if (writer.unit->output_record_length() == 0)
        writer.unit->put_text(0, 1, nullptr, 0);
    writer.unit->end_output_record();
    writer.columns_left = writer.line_width;
}

int write_special(const char* special, const RealLayout& layout, char* text)
{
    int length = 0;
    for (; special[length] != '\0'; ++length)
        text[length] = special[length];
    for (; length < layout.width - 2; ++length)
        text[length] = '.';
    return length;
}

// Magnitudes from 1 up to 10^(width - decimals - 2): i integer digits, the
// point, the decimals. The bound leaves room for the sign in the field;
// only a Real64 whose 16 digits round up to a new one can overflow it.
int write_fixed(DecimalDigits& digits, const RealLayout& layout, char* text)
{
    int integer_digits = digits.exponent;
    int total_digits = integer_digits + layout.decimals;
    if (round_digits(digits, total_digits < layout.max_digits ? total_digits : layout.max_digits))
        ++integer_digits;
    text[0] = '-';
    int length = digits.negative ? 1 : 0;
    char* out = copy_digits(digits, 0, integer_digits, text + length);
    *out++ = '.';
    return static_cast<int>(copy_digits(digits, integer_digits, layout.decimals, out) - text);
}

// d.dddddd, the letter E, the signed exponent. An exponent too long for its
// digits drops the letter to make room for one more digit.
int write_exponent_form(DecimalDigits& digits, const RealLayout& layout, char* text)
{
    round_digits(digits, layout.max_digits);
    bool zero = digits.digits[0] == '0';
    int exponent = zero ? 0 : digits.exponent - 1;
    text[0] = '-';
    int length = digits.negative ? 1 : 0;
    text[length++] = digits.digits[0];
    text[length++] = '.';
    length = static_cast<int>(copy_digits(digits, 1, layout.decimals, text + length) - text);
    int magnitude = exponent < 0 ? -exponent : exponent;
    int exponent_digits = layout.exponent_digits;
    int limit = 1;
    for (int i = 0; i < exponent_digits; ++i)
        limit *= 10;
    if (magnitude < limit)
        text[length++] = 'E';
    else
        ++exponent_digits;
    text[length++] = exponent < 0 ? '-' : '+';
    for (int i = exponent_digits - 1; i >= 0; --i) {
        text[length + i] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    }
    return length + exponent_digits;
}

// The form is chosen on the exponent before rounding: a value that rounds
// up to a new leading digit keeps the form its own digits chose.
int edit_real_digits(DecimalDigits& digits, const RealLayout& layout, char* text)
{
    if (digits.special != nullptr)
        return write_special(digits.special, layout, text);
    if (digits.exponent >= 1 && digits.exponent < layout.width - layout.decimals - 1)
        return write_fixed(digits, layout, text);
    return write_exponent_form(digits, layout, text);
}

int edit_complex(DecimalDigits real, DecimalDigits imaginary, const RealLayout& layout, char* text)
{
    int length = 0;
    text[length++] = '(';
    length += edit_real_digits(real, layout, text + length);
    text[length++] = ',';
    length += edit_real_digits(imaginary, layout, text + length);
    text[length++] = ')';
    return length;
}

// A numeric text right-justified in its field, after a separator blank
// when a numeric field stands before it. A field that does not fit starts
// a new record; its separator then becomes that record's first character.
void place_numeric(ListWriter& writer, const char* text, int length, int field_width)
{
    if (writer.separator_due)
        ++field_width;
    else
        writer.separator_due = true;
    writer.pending_blanks += field_width - length;
    if (writer.pending_blanks < 0)  // a Real64 that rounded up out of its field
        writer.pending_blanks = 0;
    if (field_width >= writer.columns_left) {
        if (field_width >= writer.line_width)
            raise_error(VALUE_WIDER_THAN_RECORD, KIND_WRITE);
        end_record(writer);
    }
    writer.unit->put_text(0, writer.pending_blanks, text, length);
    writer.pending_blanks = 0;
    writer.columns_left -= field_width;
}

// Character text gets no blanks of its own; only the record's first blank
// may stand before it. Text longer than the record is cut over as many
// records as it needs, each beginning with its carriage-control blank.
void place_chars(ListWriter& writer, const char* text, int length)
{
    if (writer.pending_blanks != 1)
        writer.pending_blanks = 0;
    if (length > 0 && writer.line_width < 1)
        raise_error(VALUE_WIDER_THAN_RECORD, KIND_WRITE);
    while (length > 0) {
        if (length < writer.columns_left) {
            writer.unit->put_text(0, writer.pending_blanks, text, length);
            writer.pending_blanks = 0;
            writer.columns_left -= length;
            break;
        }
        writer.unit->put_text(0, writer.pending_blanks, text, writer.columns_left);
        text += writer.columns_left;
        length -= writer.columns_left;
        end_record(writer);
        writer.pending_blanks = 1;
    }
    writer.separator_due = false;
}

// Logical values count as numeric: they take a separator blank and a
// field of width 1, as integers take theirs of width 11.
void place_item(ListWriter& writer, const IoItem& item)
{
    char text[COMPLEX_TEXT_SIZE];
    switch (item.type) {
    case ItemType::Int8:
    case ItemType::Int16:
    case ItemType::Int32:
        place_numeric(writer, text, edit_integer(item.int32, 1, false, text), LIST_INT_WIDTH);
        return;
    case ItemType::Int64:
    case ItemType::UInt8:
    case ItemType::UInt16:
    case ItemType::UInt32:
    case ItemType::UInt64: {
        // An unsigned value takes the field of the signed integer of its size.
        IntegerValue value = integer_value_of(item);
        int width = integer_type_bits(item.type) == 64 ? LIST_INT64_WIDTH : LIST_INT_WIDTH;
        place_numeric(writer, text, edit_integer_magnitude(value.magnitude, value.negative, 1, false, text), width);
        return;
    }
    case ItemType::Bool8:
    case ItemType::Bool16:
    case ItemType::Bool32:
        text[0] = item.int32 != 0 ? 'T' : 'F';
        place_numeric(writer, text, 1, 1);
        return;
    case ItemType::Real32:
        place_numeric(writer, text, edit_list_real(item.real32[0], text), LIST_REAL_WIDTH);
        return;
    case ItemType::Real64:
        place_numeric(writer, text, edit_list_real64(item.real64[0], text), LIST_REAL64_WIDTH);
        return;
    case ItemType::Complex64:
        place_numeric(writer, text,
                      edit_complex(real_to_digits(item.real32[0]), real_to_digits(item.real32[1]),
                                   REAL32_LAYOUT, text),
                      2 * LIST_REAL_WIDTH + 3);
        return;
    case ItemType::Complex128:
        place_numeric(writer, text,
                      edit_complex(real64_to_digits(item.real64[0]), real64_to_digits(item.real64[1]),
                                   REAL64_LAYOUT, text),
                      2 * LIST_REAL64_WIDTH + 3);
        return;
    case ItemType::Char:
        place_chars(writer, item.chars.text, item.chars.length);
        return;
    }
}

}  // namespace

void run_list_directed_output(const IoItem* items, int item_count, RecordUnit& unit)
{
    Int32 record_length = unit.list_record_length();
    int line_width = record_length > 0 ? record_length - 1 : LIST_LINE_WIDTH;
    ListWriter writer{1, line_width, false, &unit, line_width};
    for (int i = 0; i < item_count; ++i)
        place_item(writer, items[i]);
    end_record(writer);
}

// The digits are edited where they were made: a copy of the structure
// would read back in wide loads the bytes just written one at a time.
int edit_list_real(Real32 value, char* text)
{
    DecimalDigits digits = real_to_digits(value);
    return edit_real_digits(digits, REAL32_LAYOUT, text);
}

int edit_list_real64(Real64 value, char* text)
{
    DecimalDigits digits = real64_to_digits(value);
    return edit_real_digits(digits, REAL64_LAYOUT, text);
}
