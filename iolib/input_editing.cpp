#include "input_editing.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "decimal_to_binary.h"
#include "errors.h"
#include "io_item.h"
#include "number_text.h"
#include "record_unit.h"

namespace {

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
    // The digits at the front of bytes (at most available of them), kept as
    // they stand, as appends one at a time would keep them; returns how
    // many there were.
    int append_digits(const char* bytes, int available)
    {
        int count = 0;
        for (; count < available && bytes[count] >= '0' && bytes[count] <= '9'; ++count)
            append(bytes[count]);
        return count;
    }
    // The bytes at the front of bytes (at most available of them) that a
    // field holding a character keeps as they stand, kept as appends one at
    // a time would keep them; returns how many there were.
    int append_plain(const char* bytes, int available);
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

// Once a field holds a character, every byte is kept as it stands but the
// blanks, the record end, the comma and Ctrl-Z, which scan_char decides.
constexpr std::array<bool, 256> kept_as_it_stands = [] {
    std::array<bool, 256> table{};
    for (bool& kept : table)
        kept = true;
    for (int c : {int{' '}, int{'\t'}, int{CR}, int{LF}, int{','}, CTRL_Z})
        table[c] = false;
    return table;
}();

int FieldText::append_plain(const char* bytes, int available)
{
    int count = 0;
    while (count < available && kept_as_it_stands[static_cast<unsigned char>(bytes[count])])
        ++count;
    int room = FIELD_TEXT_LIMIT - length;
    int kept = count < room ? count : room;
    std::memcpy(text + length, bytes, static_cast<size_t>(kept));
    length += kept;
    if (kept < count)
        too_long = true;
    return count;
}

void scan_blank(FieldText& field, bool blank_zero)
{
    if (!blank_zero || field.empty() || field.last() == 'E' || field.last() == 'e')
        return;
    field.append('0');
}

// What one character of a numeric field does: it is kept (perhaps behind
// an inserted "0") or dropped, or the field ends before it (the record end)
// or with it (a comma, and Ctrl-Z, which is end of file).
enum class ScanStep { GO_ON, END_BEFORE, END_AFTER, END_OF_FILE };

ScanStep scan_char(const RecordUnit& unit, FieldText& field, int c, bool real, bool blank_zero)
{
    if (c == ' ' || c == '\t') {
        scan_blank(field, blank_zero);
        return ScanStep::GO_ON;
    }
    if (unit.is_record_end(c))
        return ScanStep::END_BEFORE;
    if (c == CTRL_Z)
        return ScanStep::END_OF_FILE;
    if (c == ',')
        return ScanStep::END_AFTER;
    if (c == '+' || c == '-') {
        bool first = field.empty();
        field.append(static_cast<char>(c));
        if (real && first)
            field.append('0');
        return ScanStep::GO_ON;
    }
    if (c == '.' && real && field.empty())
        field.append('0');
    if (c == '0' && !real && field.empty())
        return ScanStep::GO_ON;
    field.append(static_cast<char>(c));
    return ScanStep::GO_ON;
}

// Walks bytes of a field (at most available of them) as the scanner does,
// keeping what the field keeps; taken counts the bytes used, the one that
// ends the field among them unless it ends before it.
[[gnu::always_inline]] inline ScanStep scan_field_bytes(const RecordUnit& unit, FieldText& field, const char* bytes,
                                                       int available, bool real, bool blank_zero, int& taken)
{
    taken = 0;
    ScanStep step = ScanStep::GO_ON;
    while (taken < available && step == ScanStep::GO_ON) {
        // Once a field holds a character most of its bytes are kept as
        // they stand; before that, a real's leading digits are.
        int kept = 0;
        if (!field.empty())
            kept = field.append_plain(bytes + taken, available - taken);
        else if (real)
            kept = field.append_digits(bytes + taken, available - taken);
        taken += kept;
        if (kept > 0)
            continue;
        step = scan_char(unit, field, static_cast<unsigned char>(bytes[taken]), real, blank_zero);
        if (step != ScanStep::END_BEFORE)
            ++taken;
    }
    return step;
}

// ---------------------------------------------------------------------------
// Item transfer

constexpr Int32 ERROR_BAD_RADIX_DIGIT = 6105;

// X before a field moves it right, but never past the end of the record.
void skip_pending_positions(FormatCursor& cursor)
{
    if (cursor.pending_skip <= 0)
        return;
    cursor.unit->skip_input(cursor.pending_skip);
    cursor.pending_skip = 0;
}

// The field width of the current descriptor; an item left with no data edit
// descriptor reads no field.
int field_width(const FormatCursor& cursor)
{
    return is_data_edit_descriptor(cursor.kind) ? cursor.w : 0;
}

// The text of an I field, as scan_numeric_field leaves it.
int read_integer_field(const FormatCursor& cursor, char* text)
{
    require_descriptor_for<true>(cursor, ItemType::Int32);
    int length = scan_numeric_field(*cursor.unit, field_width(cursor), FieldCategory::INTEGER,
                                    cursor.blank_zero, text);
    if (length == FIELD_TOO_LONG)
        raise_read_error(ERROR_FIELD_TOO_WIDE);
    return length;
}

// The text of a real field. The field is consumed before its descriptor
// is checked.
int read_real_field(const FormatCursor& cursor, ItemType type, char* text)
{
    int length = scan_numeric_field(*cursor.unit, field_width(cursor), FieldCategory::REAL,
                                    cursor.blank_zero, text);
    require_descriptor_for<true>(cursor, type);
    if (length == FIELD_TOO_LONG)
        raise_read_error(ERROR_FIELD_TOO_WIDE);
    return length;
}

// The field is scanned as under I (blanks by the blank mode, leading zeros
// dropped), so a sign or a point reaches the parser and is a bad digit. A
// descriptor without a width has no field, and the statement ends rather
// than store a 0 read from nothing.
std::uint64_t read_radix_field(const FormatCursor& cursor, int digit_bits, int item_bits)
{
    Int32 refusal = zentra::format_rules::input_width_refusal(cursor.kind, cursor.sub_kind, cursor.w);
    if (refusal != 0)
        raise_read_error(refusal);
    char text[FIELD_TEXT_SIZE];
    int length = scan_numeric_field(*cursor.unit, field_width(cursor), FieldCategory::INTEGER,
                                    cursor.blank_zero, text);
    if (length == FIELD_TOO_LONG)
        raise_read_error(ERROR_FIELD_TOO_WIDE);
    RadixText parsed = parse_radix_text(text, length, digit_bits, item_bits);
    switch (parsed.status) {
    case RADIX_VALID:
        return parsed.bits;
    case RADIX_TOO_MANY_BITS:
        raise_read_error(ERROR_INTEGER_RANGE);
    case RADIX_BAD_DIGIT:
        break;
    }
    raise_read_error(ERROR_BAD_RADIX_DIGIT);
}

// The item takes the bits as they stand: FF under Z2 is -1 in an Int8.

// A plain integer field: blanks, an optional sign, digits and blanks, all
// w of them in the bytes the unit holds, at most PLAIN_INTEGER_DIGITS
// digits, no blank after them under BZ, and a value the item holds. The
// scanner would keep the same number (without its leading zeros, which
// change no value), so it is read where it stands; anything else, and any
// fault, is left to the scanner. Nothing is taken until the value is
// stored. The descriptor has been checked.
constexpr int PLAIN_INTEGER_DIGITS = 19;  // 10^19 - 1 fits 64 bits

bool read_plain_integer_item(const FormatCursor& cursor, const InputItem& item)
{
    int w = cursor.w;
    if (!is_data_edit_descriptor(cursor.kind) || w <= 0 || w >= FIELD_TEXT_LIMIT)
        return false;
    RecordUnit& unit = *cursor.unit;
    InputRun run = unit.peek_input_run();
    if (run.length < w)
        return false;
    const char* bytes = run.bytes;
    int i = skip_blank_run(bytes, 0, w, run.length);
    bool negative = skip_sign(bytes, i, w);
    std::uint64_t magnitude = 0;
    int digit_count = 0;
    i = gather_digit_run(bytes, i, w, run.length, PLAIN_INTEGER_DIGITS, magnitude, digit_count);
    if (digit_count == 0)
        return false;
    if (i < w && (cursor.blank_zero || skip_blank_run(bytes, i, w, run.length) != w))
        return false;
    if (!store_integer_magnitude(item, magnitude, negative))
        return false;
    unit.consume_input(w);
    return true;
}

// Q takes no characters: the count is of those the next fields may take.
void read_integer_item(const FormatCursor& cursor, const InputItem& item)
{
    if (zentra::format_rules::is_count_descriptor(cursor.kind, cursor.sub_kind)) {
        store_integer(item, cursor.unit->characters_left());
        return;
    }
    int digit_bits = zentra::format_rules::bits_per_digit(cursor.kind, cursor.sub_kind);
    if (digit_bits != 0) {
        store_integer_bits(item, read_radix_field(cursor, digit_bits, integer_type_bits(item.type)));
        return;
    }
    // The check read_integer_field makes first.
    require_descriptor_for<true>(cursor, ItemType::Int32);
    if (read_plain_integer_item(cursor, item))
        return;
    char text[FIELD_TEXT_SIZE];
    int length = read_integer_field(cursor, text);
    store_integer_text(item, text, length);
}

// A plain real field: blanks, an optional sign, digits with at most one
// point, nothing else, all of it in the bytes the unit holds (so no record
// end, comma, tab or Ctrl-Z inside), and at most PLAIN_DIGITS significant
// digits. Such a field is converted where it stands, without the copy
// scan_numeric_field makes; it is the same number that copy would hold,
// so the value is the same. Anything else is left to the general scan,
// and so is a value the fast conversion cannot decide: nothing is taken
// until the value is known.
constexpr int PLAIN_DIGITS = 19;

struct PlainReal {
    Real64 value;
    bool decided;
};

constexpr PlainReal UNDECIDED{0.0, false};

[[gnu::always_inline]] inline PlainReal plain_real_value(std::uint64_t value, std::int64_t power, bool negative)
{
    std::uint64_t sign = negative ? 0x8000000000000000ULL : 0;
    if (value == 0)
        return PlainReal{std::bit_cast<Real64>(sign), true};
    NearestReal64 nearest{0, false};
    if (!short_decimal_to_binary(value, power, nearest.bits) &&
        !leading_digits_to_binary(LeadingDigits{value, power, false}, nearest))
        return UNDECIDED;
    if (nearest.overflowed)
        return UNDECIDED;
    return PlainReal{std::bit_cast<Real64>(nearest.bits | sign), true};
}

// Why a field was not decided by the common shape: a blank among its
// characters (the blank mode decides it byte by byte), or something else
// (an exponent, a longer mantissa, another character), for which the
// field is read by the general scan.
enum class PlainShape { DECIDED, BLANK_INSIDE, OTHER };

struct ShapedReal {
    PlainReal real;
    PlainShape shape;
    int stop;  // where the shape was decided: a field cut before it is decided alike
};

// Passes the blanks ahead of a field's number and its sign; returns
// whether the sign is minus.
inline bool skip_to_digits(const char* bytes, int w, int& i)
{
    while (i < w && bytes[i] == ' ')
        ++i;
    return skip_sign(bytes, i, w);
}

// Where the scan of a field's mantissa stands: at at, value holding its
// significant digits (from the first nonzero one), digit_count all of its
// digits and fraction_digits those after the point, when one was passed.
struct MantissaScan {
    bool negative;
    int at;
    std::uint64_t value;
    int significant;
    int digit_count;
    bool point;
    int fraction_digits;
};

// A scan before the mantissa: past the blanks and the sign.
MantissaScan mantissa_scan_start(const char* bytes, int w)
{
    int i = 0;
    bool negative = skip_to_digits(bytes, w, i);
    return MantissaScan{negative, i, 0, 0, 0, false, 0};
}

// The common shape in one pass: blanks, a sign, digits, a point, digits,
// blanks, with no blank between the digits and at most PLAIN_DIGITS of
// them, leading zeros included. The field is the first w of the readable
// bytes; the digits are gathered in place. Where the shape is left for
// something other than a blank (a mantissa that goes on past them, an
// exponent), other is left where the longer scan goes on from.
[[gnu::always_inline]] inline ShapedReal plain_real_field_of_common_shape(const char* bytes, int w, int readable,
                                                                         int d, int k, bool blank_zero,
                                                                         MantissaScan& other)
{
    int i = skip_blank_run(bytes, 0, w, readable);
    bool negative = skip_sign(bytes, i, w);
    int digits_at = i;
    // A mantissa longer than PLAIN_DIGITS is given up at its next digit:
    // the runs stop there, and the digit found shows it.
    MantissaRun mantissa = gather_mantissa(bytes, i, w, readable, PLAIN_DIGITS);
    i = mantissa.stop;
    std::uint64_t value = mantissa.value;
    int digit_count = mantissa.digit_count;
    int fraction_digits = mantissa.fraction_digits;
    bool point = mantissa.point;
    if (i < w && bytes[i] != ' ') {
        // The longer scan goes on from here when the mantissa's first
        // digit is not 0: all the digits gathered are then significant.
        // Otherwise it starts anew after the sign.
        if (digit_count > 0 && bytes[digits_at] >= '1' && bytes[digits_at] <= '9')
            other = MantissaScan{negative, i, value, digit_count, digit_count, point, fraction_digits};
        else
            other = MantissaScan{negative, digits_at, 0, 0, 0, false, 0};
        return ShapedReal{UNDECIDED, PlainShape::OTHER, i};
    }
    // Trailing blanks are zeros under BZ, which the byte loop knows.
    if (digit_count == 0 || (i < w && blank_zero))
        return ShapedReal{UNDECIDED, PlainShape::BLANK_INSIDE, w};
    for (; i < w; ++i)
        if (bytes[i] != ' ')
            return ShapedReal{UNDECIDED, PlainShape::BLANK_INSIDE, w};
    PlainReal real = plain_real_value(value, -static_cast<std::int64_t>(point ? fraction_digits : d) - k, negative);
    return ShapedReal{real, real.decided ? PlainShape::DECIDED : PlainShape::OTHER, w};
}

// Blanks inside the field: each is dropped or a zero by the blank mode, as
// the scanner keeps them.
PlainReal plain_real_field_with_blanks(const char* bytes, int w, int d, int k, bool blank_zero)
{
    int i = 0;
    bool negative = skip_to_digits(bytes, w, i);
    std::uint64_t value = 0;
    int significant = 0;
    int digit_count = 0;
    int fraction_digits = 0;
    bool point = false;
    for (; i < w; ++i) {
        char c = bytes[i];
        // Once the field holds a character, a blank under BZ is a zero;
        // under BN it is dropped.
        if (c == ' ') {
            if (!blank_zero)
                continue;
            c = '0';
        }
        if (c == '.') {
            if (point)
                return UNDECIDED;
            point = true;
            continue;
        }
        unsigned digit = static_cast<unsigned>(c - '0');
        if (digit > 9)
            return UNDECIDED;
        ++digit_count;
        fraction_digits += point ? 1 : 0;
        if (value == 0 && digit == 0)
            continue;
        if (++significant > PLAIN_DIGITS)
            return UNDECIDED;
        value = value * 10 + digit;
    }
    if (digit_count == 0)
        return UNDECIDED;
    return plain_real_value(value, -static_cast<std::int64_t>(point ? fraction_digits : d) - k, negative);
}

// Any other field of one number between blanks: a mantissa of any length
// and an exponent (a letter E or D with an optional sign, or a sign
// alone, then digits), with no blank inside and none after it under BZ.
// Such a field is the text the scanner keeps (but for the 0 it puts after
// a sign or before a point, which changes no value), so it is read here in
// one pass: its first PLAIN_DIGITS significant digits decide the value,
// the later ones only count, and whether one of them is not zero. A field
// those digits cannot decide, or that is not a number whole, or whose
// value is beyond the Real64 range, is left to the general scan.
constexpr int PLAIN_EXPONENT_DIGITS = 6;

bool is_exponent_letter(char c)
{
    return c == 'E' || c == 'e' || c == 'D' || c == 'd';
}

// A mantissa whose first PLAIN_DIGITS significant digits did not decide its
// value, cut digits after them being nonzero: read again from begin to end
// (digits and a point, as the one pass found them), up to twice as many
// digits decide it almost always. power is that of the last of the first
// PLAIN_DIGITS. Rare (a few fields in a thousand), so apart.
[[gnu::noinline]] bool long_mantissa_to_binary(const char* bytes, int begin, int end, std::int64_t power,
                                               NearestReal64& nearest)
{
    std::uint64_t high = 0;
    std::uint64_t low = 0;
    int significant = 0;
    int low_digits = 0;
    bool truncated = false;
    for (int i = begin; i < end; ++i) {
        if (bytes[i] == '.')
            continue;
        unsigned digit = static_cast<unsigned>(bytes[i] - '0');
        if (significant == 0 && digit == 0)
            continue;
        if (significant < PLAIN_DIGITS) {
            high = high * 10 + digit;
        } else if (significant < 2 * PLAIN_DIGITS) {
            low = low * 10 + digit;
            ++low_digits;
        } else {
            truncated = truncated || digit != 0;
        }
        ++significant;
    }
    return long_leading_digits_to_binary(LongLeadingDigits{high, low, low_digits, power - low_digits, truncated},
                                         nearest);
}

[[gnu::always_inline]] inline PlainReal plain_real_number(const char* bytes, int w, int readable,
                                                         const MantissaScan& scan, int d, int k, bool blank_zero,
                                                         int& end)
{
    int i = scan.at;
    bool negative = scan.negative;
    std::uint64_t value = scan.value;
    int significant = scan.significant;
    int later_count = 0;
    bool later_nonzero = false;
    // One run of digits, before or after the point: zeros ahead of the
    // first significant digit add nothing, the next digits up to
    // PLAIN_DIGITS of them make the value, and the rest only count.
    // Returns the count of digits in the run.
    auto digit_run = [&](int& at) {
        int begin = at;
        if (significant == 0)
            while (at < w && bytes[at] == '0')
                ++at;
        if (significant < PLAIN_DIGITS)
            at = gather_digit_run(bytes, at, w, readable, PLAIN_DIGITS, value, significant);
        int later_begin = at;
        at = pass_digit_run(bytes, at, w, readable, later_nonzero);
        later_count += at - later_begin;
        return at - begin;
    };
    int digit_count = scan.digit_count;
    int fraction_digits = scan.fraction_digits;
    bool point = scan.point;
    if (!point) {
        digit_count += digit_run(i);
        point = i < w && bytes[i] == '.';
        i += point ? 1 : 0;
    }
    if (point) {
        int run = digit_run(i);
        fraction_digits += run;
        digit_count += run;
    }
    if (digit_count == 0)
        return UNDECIDED;
    int mantissa_end = i;
    // The scale factor acts only when no exponent is written.
    std::int64_t exponent = -static_cast<std::int64_t>(k);
    char after = i < w ? bytes[i] : ' ';
    bool letter = is_exponent_letter(after);
    if (letter || after == '+' || after == '-') {
        int j = i + (letter ? 1 : 0);
        bool exponent_negative = skip_sign(bytes, j, w);
        // The digits at once where eight bytes can be loaded; a longer
        // run is the general scan's, and is not gathered past its limit.
        int exponent_begin = j;
        std::int64_t written = 0;
        if (readable - j >= 8) {
            std::uint64_t chunk = eight_bytes(bytes + j);
            int count = leading_digit_count(chunk);
            count = count < w - j ? count : w - j;
            if (count <= 0 || count > PLAIN_EXPONENT_DIGITS)
                return UNDECIDED;
            written = static_cast<std::int64_t>(leading_digits_value(chunk, count));
            j += count;
        } else {
            for (; j < w && is_digit_byte(bytes[j]) && j - exponent_begin <= PLAIN_EXPONENT_DIGITS; ++j)
                written = written * 10 + (bytes[j] - '0');
            if (j == exponent_begin || j - exponent_begin > PLAIN_EXPONENT_DIGITS)
                return UNDECIDED;
        }
        exponent = exponent_negative ? -written : written;
        i = j;
    }
    // Blanks after the number are nothing under BN; under BZ they are
    // zeros the scanner appends, which the general scan knows. The field
    // ends after them: end says where.
    if (i < w && bytes[i] == ' ') {
        if (blank_zero)
            return UNDECIDED;
        do
            ++i;
        while (i < w && bytes[i] == ' ');
    }
    end = i;
    std::uint64_t sign = negative ? 0x8000000000000000ULL : 0;
    if (value == 0)
        return PlainReal{std::bit_cast<Real64>(sign), true};
    std::int64_t power = later_count - static_cast<std::int64_t>(point ? fraction_digits : d) + exponent;
    NearestReal64 nearest{0, false};
    bool decided = leading_digits_to_binary(LeadingDigits{value, power, later_nonzero}, nearest);
    if (!decided && later_nonzero)
        decided = long_mantissa_to_binary(bytes, mantissa_scan_start(bytes, w).at, mantissa_end, power, nearest);
    if (!decided || nearest.overflowed)
        return UNDECIDED;
    return PlainReal{std::bit_cast<Real64>(nearest.bits | sign), true};
}

// The same for the fields that come this way less often, which share one
// copy; the long fields of the common paths have it inline.
[[gnu::noinline]] PlainReal plain_real_number_apart(const char* bytes, int w, int readable, const MantissaScan& scan,
                                                    int d, int k, bool blank_zero, int& end)
{
    return plain_real_number(bytes, w, readable, scan, d, k, blank_zero, end);
}

// The bytes that end a numeric field early or that the scanner treats
// apart: the record end, the comma, Ctrl-Z and the tab.
constexpr std::array<bool, 256> field_stop = [] {
    std::array<bool, 256> table{};
    for (int c : {int{'\t'}, int{CR}, int{LF}, int{','}, CTRL_Z})
        table[c] = true;
    return table;
}();

// A field the common shape did not decide: where it ends in the run (at
// its width, the record end or a comma), then by its blanks.
// length is the field's characters; a comma after them is taken too, and a
// record end is stepped over and back as the scanner does.
struct FieldExtent {
    int length;
    bool comma;
    bool record_end;
    bool known;
};

FieldExtent field_extent(const RecordUnit& unit, InputRun run, int w)
{
    int n = run.length < w ? run.length : w;
    int i = 0;
    while (i < n && !field_stop[static_cast<unsigned char>(run.bytes[i])])
        ++i;
    if (i == n)
        return FieldExtent{i, false, false, n == w};
    int c = static_cast<unsigned char>(run.bytes[i]);
    if (c == ',')
        return FieldExtent{i, true, false, true};
    if (unit.is_record_end(c))
        return FieldExtent{i, false, true, true};
    return FieldExtent{0, false, false, false};  // a tab, Ctrl-Z or a CR that is data
}

bool store_plain_real(const InputItem& item, PlainReal plain)
{
    if (!plain.decided)
        return false;
    if (item.type == ItemType::Real32) {
        // Within the normal range the processor's conversion is the
        // rounding; beyond the input limit the general path reports.
        if (within_real32_normal_range(plain.value))
            *static_cast<Real32*>(item.destination) = static_cast<Real32>(plain.value);
        else if (beyond_real32_input_limit(plain.value))
            return false;
        else
            *static_cast<Real32*>(item.destination) = round_to_real32_in_integers(plain.value);
    } else {
        *static_cast<Real64*>(item.destination) = plain.value;
    }
    return true;
}

// The field's characters are taken, and a comma after them; a record end
// after them is stepped over and back, as the scanner does, so that
// non-advancing input knows the field was cut short.
void take_plain_field(RecordUnit& unit, const FieldExtent& extent)
{
    unit.consume_input(extent.length + (extent.comma ? 1 : 0));
    if (extent.record_end)
        unit.step_over_record_end_in_run();
}

// A field the scanner kept is most often one number whole: the scanner
// keeps no blank, and the 0 it puts after a sign or before a point changes
// no value. It is read by the same one pass; the general conversion takes
// what that pass leaves, and reports its faults.
PlainReal plain_real_text(const char* text, int length, int d, int k)
{
    int end = 0;
    PlainReal number =
        plain_real_number_apart(text, length, length, mantissa_scan_start(text, length), d, k, false, end);
    return end == length ? number : UNDECIDED;
}

// A field that runs on past the bytes the unit holds: a console read that
// ends inside it (the console reads one record buffer at a time), or a
// record that ends before the field's width. Its bytes are gathered once,
// as the scanner takes them: a run at a time, reading on only while the
// field still wants a character, up to the record end (stepped over and
// back), a comma (taken) or Ctrl-Z (taken, and end of file). The one pass
// then reads them where they stand; only a field it leaves is kept as the
// scanner keeps it, for the general conversion and its reports.
constexpr int EIGHT_BYTE_PADDING = 8;  // the loads of the digit runs may reach past the field

inline bool ends_scanned_field(const RecordUnit& unit, char byte)
{
    int c = static_cast<unsigned char>(byte);
    return field_stop[c] && c != '\t' && (c != CR || unit.is_record_end(c));
}

// Where the first byte from i on, before end, that may end a field is (end
// when there is none): eight bytes at a time, a byte below a blank or a
// comma being one, which ends_scanned_field then decides. A borrow of the
// test reaches only the bytes above the first such byte. The last eight
// bytes before end are loaded again for a shorter rest, shifted down.
inline int next_field_end_candidate(const char* bytes, int i, int end)
{
    constexpr std::uint64_t ONES = 0x0101010101010101ULL;
    constexpr std::uint64_t TOP_BITS = 0x8080808080808080ULL;
    auto candidates = [](std::uint64_t chunk) {
        std::uint64_t commas = chunk ^ (ONES * ',');
        return ((chunk - ONES * ' ') & ~chunk & TOP_BITS) | ((commas - ONES) & ~commas & TOP_BITS);
    };
    for (; end - i >= 8; i += 8) {
        std::uint64_t found = candidates(eight_bytes(bytes + i));
        if (found != 0)
            return i + (std::countr_zero(found) >> 3);
    }
    if (i == end)
        return end;
    if (end >= 8) {
        // The zeros shifted in above the rest are candidates past end.
        std::uint64_t found = candidates(eight_bytes(bytes + end - 8) >> (8 * (i - (end - 8))));
        int at = i + (std::countr_zero(found) >> 3);
        return at < end ? at : end;
    }
    for (; i < end; ++i)
        if (static_cast<unsigned char>(bytes[i]) < ' ' || bytes[i] == ',')
            return i;
    return end;
}

// The field's bytes into bytes (w of them at most), from the run peeked at
// its start; returns their count.
int gather_field_bytes(RecordUnit& unit, InputRun run, int w, char* bytes)
{
    int length = 0;
    for (;;) {
        int available = run.length < w - length ? run.length : w - length;
        int i = next_field_end_candidate(run.bytes, 0, available);
        while (i < available && !ends_scanned_field(unit, run.bytes[i]))
            i = next_field_end_candidate(run.bytes, i + 1, available);
        std::memcpy(bytes + length, run.bytes, static_cast<size_t>(i));
        length += i;
        if (i == available) {
            unit.consume_input(i);
            if (length == w)
                return length;
            run = unit.peek_input_run();
            continue;
        }
        int c = static_cast<unsigned char>(run.bytes[i]);
        if (c == ',' || c == CTRL_Z) {
            unit.consume_input(i + 1);
            if (c == CTRL_Z)
                raise_read_error(END_OF_FILE);
            return length;
        }
        // The field may be empty here, at the record's column 1, where
        // stepping back also tells the unit the record has begun.
        unit.consume_input(i);
        unit.next_input_char();
        unit.unread_input_char();
        return length;
    }
}

// The gathered bytes hold no byte that ends a field, so they are read as a
// field whose extent is known.
PlainReal gathered_real_value(const char* bytes, int length, int d, int k, bool blank_zero)
{
    int readable = length + EIGHT_BYTE_PADDING;
    MantissaScan scanned{};
    ShapedReal shaped = plain_real_field_of_common_shape(bytes, length, readable, d, k, blank_zero, scanned);
    if (shaped.shape == PlainShape::DECIDED)
        return shaped.real;
    if (shaped.shape == PlainShape::BLANK_INSIDE)
        return plain_real_field_with_blanks(bytes, length, d, k, blank_zero);
    if (shaped.stop >= length)
        return UNDECIDED;
    int end = 0;
    PlainReal number = plain_real_number(bytes, length, readable, scanned, d, k, blank_zero, end);
    return end == length ? number : UNDECIDED;
}

[[gnu::noinline]] void read_gathered_real_item(const FormatCursor& cursor, const InputItem& item, InputRun run)
{
    char bytes[FIELD_TEXT_SIZE + EIGHT_BYTE_PADDING];
    int length = gather_field_bytes(*cursor.unit, run, cursor.w, bytes);
    std::memset(bytes + length, 0, EIGHT_BYTE_PADDING);
    int d = cursor.d;
    int k = cursor.scale_factor;
    if (store_plain_real(item, gathered_real_value(bytes, length, d, k, cursor.blank_zero)))
        return;
    char text[FIELD_TEXT_SIZE];
    FieldText field(text);
    int taken = 0;
    scan_field_bytes(*cursor.unit, field, bytes, length, true, cursor.blank_zero, taken);
    int text_length = field.finish();
    if (text_length == FIELD_TOO_LONG)
        raise_read_error(ERROR_FIELD_TOO_WIDE);
    if (store_plain_real(item, plain_real_text(text, text_length, d, k)))
        return;
    store_real_text(item, text, text_length, d, k);
}

// Whether a byte of the run ends the field: a scan of the run then reads
// nothing more.
bool field_ends_in_run(const RecordUnit& unit, InputRun run)
{
    int i = next_field_end_candidate(run.bytes, 0, run.length);
    while (i < run.length && !ends_scanned_field(unit, run.bytes[i]))
        i = next_field_end_candidate(run.bytes, i + 1, run.length);
    return i < run.length;
}

// A field that runs on past the bytes the unit holds. Where nothing in
// them ends it, the scanner would read on for its next character: a unit
// that can reads on behind them instead, so that the field is whole in
// the run and read there as any other (the run is returned in run). What
// is still cut is gathered and read (true).
[[gnu::noinline]] bool read_cut_real_item(const FormatCursor& cursor, const InputItem& item, InputRun& run)
{
    RecordUnit& unit = *cursor.unit;
    if (!field_ends_in_run(unit, run)) {
        InputRun longer = unit.read_on_behind_run();
        if (longer.length > 0)
            run = longer;
    }
    if (run.length >= cursor.w || std::memchr(run.bytes, LF, static_cast<size_t>(run.length)) != nullptr)
        return false;
    read_gathered_real_item(cursor, item, run);
    return true;
}

// The number read on in the run, from where the common shape left it; a
// function apart, so that the common shape's short fields need none of its
// registers.
[[gnu::noinline]] bool read_long_real_in_run(const FormatCursor& cursor, const InputItem& item, InputRun run, int n,
                                             const MantissaScan& scanned)
{
    RecordUnit& unit = *cursor.unit;
    int w = cursor.w;
    int end = 0;
    PlainReal number =
        plain_real_number(run.bytes, n, run.length, scanned, cursor.d, cursor.scale_factor, cursor.blank_zero, end);
    FieldExtent extent{end, false, false, end == w};
    if (end < n && run.bytes[end] == ',')
        extent.comma = extent.known = true;
    else if (end < n && unit.is_record_end(static_cast<unsigned char>(run.bytes[end])))
        extent.record_end = extent.known = true;
    if (!extent.known || extent.length == 0 || !store_plain_real(item, number))
        return false;
    take_plain_field(unit, extent);
    return true;
}

bool read_plain_real_item(const FormatCursor& cursor, const InputItem& item)
{
    // A field that could keep more characters than the scanner holds is
    // its fault to report: with the 0 put after a sign, w + 1 at most. The
    // compile flagged the fields with a width below that and a descriptor
    // that takes a real.
    static_assert(PLAIN_INPUT_WIDTH_LIMIT == FIELD_TEXT_LIMIT);
    if (!cursor.plain_real_input)
        return false;
    RecordUnit& unit = *cursor.unit;
    InputRun run = unit.peek_input_run();
    int w = cursor.w;
    if (run.length > 0 && run.length < w && std::memchr(run.bytes, LF, static_cast<size_t>(run.length)) == nullptr &&
        read_cut_real_item(cursor, item, run))
        return true;
    int d = cursor.d;
    int k = cursor.scale_factor;
    bool blank_zero = cursor.blank_zero;
    // The common shape over the field, or over the part of it the run
    // holds; a field cut short by the record end or a comma is shaped again
    // without the bytes from there on.
    int n = run.length < w ? run.length : w;
    // Set only when the shape is left inside the field: one given up after
    // the whole field (a value the fast conversion cannot decide) is not
    // scanned again.
    MantissaScan scanned{};
    ShapedReal shaped = plain_real_field_of_common_shape(run.bytes, n, run.length, d, k, blank_zero, scanned);
    if (n == w && shaped.shape == PlainShape::DECIDED && store_plain_real(item, shaped.real)) {
        unit.consume_input(w);
        return true;
    }
    // The conversion could not decide the common shape: nor could it here.
    if (shaped.shape == PlainShape::OTHER && shaped.stop >= n)
        return false;
    // An exponent or a long mantissa: the number is read, and then where
    // it ends must be where the field ends.
    if (shaped.shape == PlainShape::OTHER && !field_stop[static_cast<unsigned char>(run.bytes[shaped.stop])])
        return read_long_real_in_run(cursor, item, run, n, scanned);
    FieldExtent extent = field_extent(unit, run, w);
    if (!extent.known || extent.length == 0)
        return false;
    if (extent.length < n && shaped.stop >= extent.length)
        shaped = plain_real_field_of_common_shape(run.bytes, extent.length, run.length, d, k, blank_zero, scanned);
    PlainReal plain = shaped.real;
    if (shaped.shape == PlainShape::BLANK_INSIDE)
        plain = plain_real_field_with_blanks(run.bytes, extent.length, d, k, blank_zero);
    else if (shaped.shape == PlainShape::OTHER) {
        int end = 0;
        plain = plain_real_number_apart(run.bytes, extent.length, run.length,
                                        mantissa_scan_start(run.bytes, extent.length), d, k, blank_zero, end);
        if (end != extent.length)
            return false;
    }
    if (!store_plain_real(item, plain))
        return false;
    take_plain_field(unit, extent);
    return true;
}

// A field the plain path left: scanned as the scanner keeps it, and
// converted, or reported, from that text. Apart, so that the plain path
// needs none of its stack.
[[gnu::noinline]] void read_scanned_real_item(const FormatCursor& cursor, const InputItem& item)
{
    char text[FIELD_TEXT_SIZE];
    int length = read_real_field(cursor, ItemType::Real64, text);
    if (store_plain_real(item, plain_real_text(text, length, cursor.d, cursor.scale_factor)))
        return;
    store_real_text(item, text, length, cursor.d, cursor.scale_factor);
}

[[gnu::always_inline]] inline void read_real_item(const FormatCursor& cursor, const InputItem& item)
{
    if (!read_plain_real_item(cursor, item))
        read_scanned_real_item(cursor, item);
}

Real64 read_complex_part(const FormatCursor& cursor, bool single_precision)
{
    char text[FIELD_TEXT_SIZE];
    int length = read_real_field(cursor, ItemType::Complex128, text);
    return real_from_text(text, length, cursor.d, cursor.scale_factor, single_precision,
                          ERROR_BAD_REAL);
}

// Two fields under two descriptors; both parts are stored only when both
// have been read.
void read_complex_item(FormatCursor& cursor, const InputItem& item)
{
    bool single_precision = item.type == ItemType::Complex64;
    Real64 real = read_complex_part(cursor, single_precision);
    next_edit_descriptor(cursor);
    skip_pending_positions(cursor);
    Real64 imaginary = read_complex_part(cursor, single_precision);
    store_complex(item, real, imaginary);
}

// Aw with w at least the length takes the rightmost characters of the
// field; a shorter field is left-justified and blank-padded. A short record
// counts as padded with blanks. w absent (0) means the item's length.
void read_character_item(const FormatCursor& cursor, const InputItem& item)
{
    require_descriptor_for<true>(cursor, ItemType::Char);
    char* destination = static_cast<char*>(item.destination);
    int length = item.length > 0 ? item.length : 0;
    int w = cursor.w > 0 ? cursor.w : length;
    // A record that ends before the rightmost characters leaves all blanks.
    RecordUnit& unit = *cursor.unit;
    bool reached = w <= length || unit.drop_field_input(w - length) == w - length;
    int taken = reached ? unit.take_whole_field(w < length ? w : length, destination) : 0;
    for (int i = taken; i < length; ++i)
        destination[i] = ' ';
}

// Lw: blanks, an optional point, then T or F in either case; the rest of
// the field is consumed and ignored.
void read_logical_item(const FormatCursor& cursor, const InputItem& item)
{
    require_descriptor_for<true>(cursor, ItemType::Bool32);
    char field[FIELD_TEXT_SIZE];
    int w = cursor.w > 0 ? cursor.w : 0;
    int length = cursor.unit->take_field(w < FIELD_TEXT_SIZE ? w : FIELD_TEXT_SIZE, field);
    if (length == FIELD_TEXT_SIZE && w > FIELD_TEXT_SIZE)
        cursor.unit->drop_field_input(w - FIELD_TEXT_SIZE);
    int i = 0;
    while (i < length && (field[i] == ' ' || field[i] == '\t'))
        ++i;
    if (i < length && field[i] == '.')
        ++i;
    store_logical_letter(item, i < length ? field[i] : '\0');
}

}  // namespace

int scan_numeric_field(RecordUnit& unit, int w, FieldCategory category, bool blank_zero, char* text)
{
    FieldText field(text);
    bool real = category == FieldCategory::REAL;
    // The field is walked in runs of the record's unread bytes, and the bytes
    // it took are passed over once per run; a new record is read only where
    // the field still wants a character, as one at a time would.
    for (int position = 0; position < w;) {
        InputRun run = unit.peek_input_run();
        int available = run.length < w - position ? run.length : w - position;
        int taken = 0;
        ScanStep step = scan_field_bytes(unit, field, run.bytes, available, real, blank_zero, taken);
        unit.consume_input(taken);
        position += taken;
        if (step == ScanStep::END_OF_FILE)
            raise_read_error(END_OF_FILE);
        if (step == ScanStep::END_BEFORE) {
            // Stepping back over the record's end is what tells
            // non-advancing input that the field was cut short.
            unit.next_input_char();
            unit.unread_input_char();
        }
        if (step != ScanStep::GO_ON)
            break;
    }
    return field.finish();
}

void read_formatted_item(FormatCursor& cursor, const InputItem& item)
{
    next_edit_descriptor(cursor);
    skip_pending_positions(cursor);
    // The reals first: most items of formatted input are.
    if (item.type == ItemType::Real32 || item.type == ItemType::Real64) {
        read_real_item(cursor, item);
        return;
    }
    if (is_integer_type(item.type))
        return read_integer_item(cursor, item);
    switch (item.type) {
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
    default:  // the reals and the integers, above, and no other type
        break;
    }
    raise_read_error(zentra::format_rules::UNKNOWN_ITEM_TYPE);
}

void finish_formatted_input(FormatCursor& cursor)
{
    finish_format(cursor);
    cursor.unit->end_input_record();
}
