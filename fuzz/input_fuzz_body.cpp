// The body of the input fuzz target, shared with the corpus replay test.
//
// Layout of an input: byte 0 picks d, byte 1 the scale factor, byte 2 the
// format, byte 3 the item count; the rest is the text. A raised error ends
// the process, so the record is made safe first (no Ctrl-Z, an LF at the
// end and spare empty records for reversion) and the fields are scanned
// and parsed directly instead of through the item transfer.
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "../tests/support/console_capture.h"
#include "format_compile.h"
#include "fuzz_checks.h"
#include "errors.h"
#include "input_editing.h"
#include "number_text.h"
#include "input_fuzz.h"
#include "list_input.h"
#include "platform.h"
#include "console_unit.h"

namespace {

using fuzz_checks::check;
using fuzz_checks::fail;
using fuzz_checks::on_trap;

// The static flag limits the call to the first input of the process, since the fuzzer sends many
// inputs through the same process. From then on a trap ends in on_trap, which aborts the run.
void enable_traps_once()
{
    static bool enabled = false;
    if (enabled)
        return;
    platform::enable_floating_point_traps(on_trap);
    enabled = true;
}

// Indexed by byte 0 modulo the table size. Both ends of the 32-bit range are included, the lower
// one written as a subtraction because 2147483648 does not fit an int literal.
const int d_choices[] = {0, 1, 2, 3, 5, 9, 300, 2147483647, -7, -2147483647 - 1};
const int k_choices[] = {0, 1, -1, 2, -3, 100, -100, 2147483647, -2147483647 - 1};

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

// ---------------------------------------------------------------------------
// Integer reference: short texts only, in plain 64-bit arithmetic.

void check_integer(const std::string& text)
{
    // The status range check covers texts of every length. The comparison with the reference below
    // covers only those of at most 15 characters before the first NUL.
    IntegerText parsed = parse_integer_text(text.data(), static_cast<int>(text.size()));
    check(parsed.status >= INTEGER_VALID && parsed.status <= INTEGER_BAD_CHARACTER,
          "integer status out of range");
    // A NUL ends the number, so "12\0x" is judged as 12. Without a NUL, find returns npos and
    // substr takes the whole text.
    std::string number = text.substr(0, text.find('\0'));
    if (number.size() > 15)
        return;
    size_t i = 0;
    bool negative = false;
    if (!number.empty() && (number[0] == '+' || number[0] == '-')) {
        negative = number[0] == '-';
        i = 1;
    }
    std::int64_t radix = 10;
    bool hash_seen = false;
    std::int64_t value = 0;
    bool digits_seen = false;
    // An empty text or a lone sign never enters the loop and so counts as valid with value 0. The
    // loop stops at the first fault from the left, and that one decides the expected status.
    IntegerStatus expected = INTEGER_VALID;
    for (; i < number.size(); ++i) {
        char c = number[i];
        if (c == '#') {
            if (hash_seen) {
                expected = INTEGER_SECOND_HASH;
                break;
            }
            hash_seen = true;
            // The digits before # are the radix, 16 if there are none, and the value starts again
            // from zero. In "2#101" the 2 becomes the radix and the value runs 1, 2, 5; "#FF"
            // gives 255. The sign stays out of the radix, so "-2#11" is -3.
            radix = digits_seen ? value : 16;
            value = 0;
            if (radix < 2 || radix > 36) {
                expected = INTEGER_BAD_RADIX;
                break;
            }
            continue;
        }
        // 99 lies above every radix allowed here, so a character that is no digit fails the test
        // below. Letters keep it until a # has been seen; afterwards G is worth 16, which radix 16
        // refuses and radix 17 accepts.
        std::int64_t worth = 99;
        if (is_digit(c))
            worth = c - '0';
        else if (hash_seen && c >= 'a' && c <= 'z')
            worth = c - 'a' + 10;
        else if (hash_seen && c >= 'A' && c <= 'Z')
            worth = c - 'A' + 10;
        if (worth >= radix) {
            expected = INTEGER_BAD_CHARACTER;
            break;
        }
        // The value is at most 2^31 before this step and the radix at most 36, so the result stays
        // far inside 64 bits and the limit can be tested after the arithmetic.
        value = value * radix + worth;
        digits_seen = true;
        // The most negative value is one beyond the largest positive.
        if (value > (negative ? 2147483648LL : 2147483647LL)) {
            expected = INTEGER_OVERFLOW;
            break;
        }
    }
    check(parsed.status == expected, "integer status differs from the reference");
    if (expected == INTEGER_VALID)
        check(parsed.value == (negative ? -value : value), "integer value differs");
}

// ---------------------------------------------------------------------------
// Real reference: the grammar rewritten for strtod, which is correctly
// rounded; used on texts short enough that the power limits cannot differ.

struct ReferenceReal {
    // Also set when the exponent is too long to evaluate, so that fully_used can still be
    // compared.
    size_t used;
    // The text "skip" marks an exponent of more than 15 digits, for which check_real compares no
    // value.
    std::string strtod_text;  // empty when nothing was used
};

// Returns how much of the text forms a number and an equivalent text for strtod, with d and k
// folded into the exponent. For "125" with d = 2 and k = 1 that is "125E-3", or 0.125.
ReferenceReal reference_real(const std::string& text, int d, int k)
{
    size_t i = 0;
    std::string sign;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        sign = text[i++];
    size_t begin = i;
    while (i < text.size() && is_digit(text[i]))
        ++i;
    // A digit must come first, after an optional sign. Both ".5" and "-" therefore use nothing,
    // and even the sign is not counted as used.
    if (i == begin)
        return ReferenceReal{0, ""};
    bool point = false;
    if (i < text.size() && text[i] == '.') {
        point = true;
        ++i;
        while (i < text.size() && is_digit(text[i]))
            ++i;
    }
    std::string mantissa = text.substr(begin, i - begin);
    // j looks ahead while i stays at the end of the mantissa, so an exponent without digits is
    // left unused: "1.5E+" uses three characters. The letter may be missing if a sign is there, so
    // "1.5+3" has exponent 3.
    size_t j = i;
    if (j < text.size() && (text[j] == 'E' || text[j] == 'e' || text[j] == 'D' || text[j] == 'd'))
        ++j;
    std::string exponent_sign;
    if (j < text.size() && (text[j] == '+' || text[j] == '-'))
        exponent_sign = text[j++];
    size_t digits_begin = j;
    while (j < text.size() && is_digit(text[j]))
        ++j;
    // Digits right after the mantissa cannot be: it took them all.
    bool exponent_written = j > digits_begin && digits_begin > i;
    long long exponent = 0;
    size_t used = i;
    if (exponent_written) {
        // Fifteen digits fit a long long with ample room for subtracting d and k, even at the ends
        // of their range.
        if (j - digits_begin > 15)
            return ReferenceReal{j, "skip"};
        exponent = std::strtoll(text.substr(digits_begin, j - digits_begin).c_str(), nullptr, 10);
        if (exponent_sign == "-")
            exponent = -exponent;
        used = j;
    }
    // A written point cancels d, and a written exponent cancels k but not d. With d = 2 and k = 1,
    // "12E3" becomes "12E1", or 120, while "1.2" becomes "1.2E-1".
    if (!point)
        exponent -= d;
    if (!exponent_written)
        exponent -= k;
    return ReferenceReal{used, sign + mantissa + "E" + std::to_string(exponent)};
}

void check_real32_store(Real64 value)
{
    Real32 stored = round_to_real32(value);
    // Masking off the sign leaves the magnitude, whose bit pattern grows with the value. The
    // largest finite Real32 is 0x7F7FFFFF, so infinities and NaNs fail the check.
    std::uint32_t bits = std::bit_cast<std::uint32_t>(stored) & 0x7FFFFFFFu;
    check(bits <= 0x7F7FFFFFu, "stored Real32 not finite");
    float expected;
    {
        // The conversion may be inexact or underflow, which is no fault here. The block ends the
        // life of held before the check that follows.
        platform::HeldTraps held;
        expected = static_cast<float>(value);
    }
    check(std::bit_cast<std::uint32_t>(stored) == std::bit_cast<std::uint32_t>(expected),
          "Real32 store differs from the hardware conversion");
}

// Compares the normal parse with the exact path at every length, then with strtod for texts of up
// to 300 characters. Values are compared as bit patterns, so that a zero of the wrong sign counts
// as a difference.
void check_real(const std::string& text, int d, int k)
{
    RealText parsed = parse_real_text(text.data(), static_cast<int>(text.size()), d, k);
    RealText exact = parse_real_text_exact_path(text.data(), static_cast<int>(text.size()), d, k);
    check(parsed.overflowed == exact.overflowed && parsed.fully_used == exact.fully_used &&
              std::bit_cast<std::uint64_t>(parsed.value) == std::bit_cast<std::uint64_t>(exact.value),
          "the leading digits decided otherwise than the exact path");
    if (!parsed.overflowed) {
        std::uint64_t bits = std::bit_cast<std::uint64_t>(parsed.value);
        check((bits & 0x7FF0000000000000ULL) != 0x7FF0000000000000ULL, "Real64 not finite");
        // With the sign bit cleared, bit patterns order like magnitudes, so an integer comparison
        // applies the limit. Larger values are not put through the Real32 store.
        bool within = (bits & 0x7FFFFFFFFFFFFFFFULL) <= REAL32_INPUT_LIMIT_BITS;
        if (within)
            check_real32_store(parsed.value);
    }
    if (text.size() > 300)
        return;
    ReferenceReal reference = reference_real(text, d, k);
    check(parsed.fully_used == (reference.used == text.size()), "fully used differs");
    if (reference.strtod_text == "skip")
        return;
    // When nothing is used the result must be plus zero, even if the text starts with a minus
    // sign.
    if (reference.strtod_text.empty()) {
        check(!parsed.overflowed && parsed.value == 0.0 && !std::signbit(parsed.value),
              "nothing used must give zero");
        return;
    }
    double expected;
    {
        platform::HeldTraps held;
        expected = std::strtod(reference.strtod_text.c_str(), nullptr);
    }
    std::uint64_t expected_bits = std::bit_cast<std::uint64_t>(expected);
    // strtod signals overflow by an infinity of either sign, hence the cleared sign bit. In that
    // case the parsed value itself is not compared.
    bool expected_overflow = (expected_bits & 0x7FFFFFFFFFFFFFFFULL) == 0x7FF0000000000000ULL;
    check(parsed.overflowed == expected_overflow, "overflow differs from strtod");
    if (!expected_overflow)
        check(std::bit_cast<std::uint64_t>(parsed.value) == expected_bits,
              "value differs from strtod");
}

// ---------------------------------------------------------------------------
// The record through the console input, walked under a small format.

const char* const formats[] = {
    "(I3,F4.1)",       "(2F6.3)",          "(BZ,I4,BN,F5.2)", "(2P,F6.1,X,I2)",
    "(2(I2,1X),F3.0)", "(I6,(F4.2))",      "(3X,E8.2)",       "(I1)",
    "(F520.0)",        "(BZ,E9.2E2,-1P,D9.3)", "(G5.1,I600)", "(5X,2(BZ,F2.0),I3)",
};
// Also the divisor in fuzz_input that derives the second format choice from the same byte, so
// adding a format changes what existing corpus inputs select.
constexpr int FORMAT_COUNT = sizeof formats / sizeof formats[0];
constexpr int SPARE_RECORDS = 8;  // more than the items can revert through

void check_field_text(const char* text, int length)
{
    // A length of zero is a valid result, an empty field.
    check(length == FIELD_TOO_LONG || (length >= 0 && length <= FIELD_TEXT_LIMIT),
          "field length out of bounds");
    for (int i = 0; i < length; ++i)
        check(text[i] != '\r' && text[i] != '\n' && text[i] != ',' && text[i] != ' ' &&
                  text[i] != '\t',
              "field text holds a character the scanner drops");
}

// Takes the scanner's fields from a real walk and passes their texts to the integer and real
// checks, together with the d and scale factor the format has in force at that point.
void walk_record(const std::string& record, int format_choice, int item_count)
{
    std::string input = record + "\n" + std::string(SPARE_RECORDS, '\n');
    // The capture supplies the standard input the unit reads, so it is made before the statement
    // starts and lives until the record has ended.
    ConsoleCapture console(input);
    RecordUnit& unit = console_input_unit();
    unit.start_input_statement(false);
    const char* format = formats[format_choice % FORMAT_COUNT];
    FormatProgram program = compile_format(format, static_cast<Int32>(std::strlen(format)));
    FormatCursor cursor;
    start_format(cursor, program, true, false, unit);
    for (int item = 0; item < item_count; ++item) {
        next_edit_descriptor(cursor);
        // Each format in the table holds a data edit descriptor, so reversion can always deliver
        // another one, and a walk that stops early is a failure.
        check(is_data_edit_descriptor(cursor.kind), "the walk stopped without a descriptor");
        // Positions the format skips are gathered in pending_skip and must be passed before the
        // field is scanned. Clearing it afterwards keeps the next field from being shifted by the
        // same skip again.
        unit.skip_input(cursor.pending_skip);
        cursor.pending_skip = 0;
        bool integer = cursor.kind == EDIT_I;
        char text[FIELD_TEXT_SIZE];
        int length = scan_numeric_field(unit, cursor.w,
                                        integer ? FieldCategory::INTEGER : FieldCategory::REAL,
                                        cursor.blank_zero, text);
        check_field_text(text, length);
        // An overlong field is an accepted outcome here: its text is not parsed, and the walk goes
        // on with the next item.
        if (length == FIELD_TOO_LONG)
            continue;
        if (integer)
            check_integer(std::string(text, static_cast<size_t>(length)));
        else
            check_real(std::string(text, static_cast<size_t>(length)), cursor.d,
                       cursor.scale_factor);
    }
    finish_format(cursor);
    unit.end_input_record();
}

// ---------------------------------------------------------------------------
// The record's real fields as items, with a console read ending after cut
// bytes of it (after a first record of pad bytes; none when cut is
// negative), against the general scan and conversion of each field: the
// same values, the same error and the same column after each item, and
// with the same cut the same bytes of standard input read.

const char* const real_formats[] = {
    "(F60.0)",          "(BZ,F40.3)",    "(3F12.2)",  "(F7.0,1X,F30.5)",
    "(2P,F50.2)",       "(E45.0)",       "(G25.3)",   "(BZ,2F20.1)",
    "(F300.0)",         "(-3P,D33.4)",
};
constexpr int REAL_FORMAT_COUNT = sizeof real_formats / sizeof real_formats[0];

struct RealFieldsRead {
    // Bit patterns make the defaulted equality exact, telling the two zeros apart. An item that
    // raises adds no entry here or in columns.
    std::vector<std::uint64_t> bits;
    std::vector<long long> columns;
    // Zero if no condition was raised.
    Int32 error;
    long long consumed;  // bytes of standard input read
    bool operator==(const RealFieldsRead&) const = default;
};

// Reads the same record either through read_formatted_item or, when general is set, through the
// separate steps of scanning and converting, and records what can be observed of it.
RealFieldsRead read_real_fields(const std::string& record, int format_choice, int item_count, int cut,
                                bool general)
{
    std::string input;
    // The x's and their LF make RECORD_BUFFER_SIZE - cut bytes, so a read of a full buffer ends
    // after cut bytes of the record. With cut = 10 the pad is ten bytes short of the buffer. The
    // cut must stay below RECORD_BUFFER_SIZE, or the count of x's would turn negative.
    if (cut >= 0)
        input = std::string(static_cast<size_t>(RECORD_BUFFER_SIZE - 1 - cut), 'x') + "\n";
    input += record + "\n" + std::string(SPARE_RECORDS, '\n');
    ConsoleCapture console(input);
    RecordUnit& unit = console_input_unit();
    RealFieldsRead read{{}, {}, 0, 0};
    try {
        if (cut >= 0) {
            // A statement without items passes over the pad record, so that the next one starts at
            // the record under test.
            unit.start_input_statement(false);
            unit.end_input_record();
        }
        unit.start_input_statement(false);
        const char* format = real_formats[format_choice % REAL_FORMAT_COUNT];
        FormatProgram program = compile_format(format, static_cast<Int32>(std::strlen(format)));
        FormatCursor cursor;
        start_format(cursor, program, true, false, unit);
        for (int item = 0; item < item_count; ++item) {
            Real64 value = 0;
            if (general) {
                next_edit_descriptor(cursor);
                unit.skip_input(cursor.pending_skip);
                cursor.pending_skip = 0;
                char text[FIELD_TEXT_SIZE];
                int length = scan_numeric_field(unit, cursor.w, FieldCategory::REAL, cursor.blank_zero, text);
                // This route has to raise the errors itself, with the numbers the item transfer
                // uses, because the error number is part of the comparison.
                if (length == FIELD_TOO_LONG)
                    raise_read_error(ERROR_FIELD_TOO_WIDE);
                value = real_from_text(text, length, cursor.d, cursor.scale_factor, false, ERROR_BAD_REAL);
            } else {
                read_formatted_item(cursor, InputItem{ItemType::Real64, &value, 8});
            }
            read.bits.push_back(std::bit_cast<std::uint64_t>(value));
            read.columns.push_back(unit.input_column());
        }
    } catch (const RaisedCondition& condition) {
        read.error = condition.number;
    }
    // Moving by zero from the current position just reports the offset, which counts bytes read
    // ahead into the buffer and the pad as well.
    read.consumed = lseek(0, 0, SEEK_CUR);
    return read;
}

void check_real_fields(const std::string& record, int format_choice, int item_count, int cut)
{
    // The general route without a cut is the yardstick for both reads through the item transfer,
    // uncut and cut.
    RealFieldsRead reference = read_real_fields(record, format_choice, item_count, -1, true);
    check(read_real_fields(record, format_choice, item_count, -1, false) == reference,
          "real items differ from the general scan");
    RealFieldsRead cut_read = read_real_fields(record, format_choice, item_count, cut, false);
    // The pad and the cut change how many bytes are read, so this count is compared with a general
    // read under the same cut.
    if (cut >= 0)
        check(cut_read.consumed == read_real_fields(record, format_choice, item_count, cut, true).consumed,
              "real items cut by a read read other bytes than the general scan");
    // The count was settled above; copying it over leaves bits, columns and error to decide the
    // equality.
    cut_read.consumed = reference.consumed;
    check(cut_read == reference, "real items cut by a read differ from the general scan");
}

// ---------------------------------------------------------------------------
// The text as the input of list-directed statements, Ctrl-Z and all. The
// steps run below the statement calls, so a statement the text cannot
// serve ends in the raised condition with its number, never a report.

enum class ListItem { INT8, INT16, INT32, REAL32, REAL64, COMPLEX64, COMPLEX128, BOOL8, BOOL32,
                      CHAR };
// Must equal the number of enumerators, because a number below it is cast to ListItem. A new kind
// also needs a case in read_list_item.
constexpr int LIST_ITEM_KINDS = 10;
constexpr int LIST_TEXT_LENGTH = 5;
constexpr unsigned char GUARD = 0xA5;

struct ListDestinations {
    Int8 int8;
    Int16 int16;
    Int32 int32;
    Real32 real32;
    Real64 real64;
    Complex64 complex64;
    Complex128 complex128;
    Bool8 bool8;
    Bool32 bool32;
    unsigned char text[LIST_TEXT_LENGTH + 2];  // a guard byte on each side
};

// Any number outside this list, raised while the statements run, fails the target in
// read_list_statements.
bool is_list_input_error(Int32 number)
{
    for (Int32 known : {6097, 6098, 6100, 6101, 6102, 6103, 6104, 6302, 6303, 6501, 6507, 6508,
                        6510, 6511})
        if (number == known)
            return true;
    return false;
}

// The last member of each InputItem is the size in bytes, so a complex item counts both its parts.
// The Char item starts at text + 1, leaving a guard byte before and after its five characters.
void read_list_item(ListItem kind, ListDestinations& d)
{
    switch (kind) {
    case ListItem::INT8: read_list_directed_item(InputItem{ItemType::Int8, &d.int8, 1}); break;
    case ListItem::INT16: read_list_directed_item(InputItem{ItemType::Int16, &d.int16, 2}); break;
    case ListItem::INT32: read_list_directed_item(InputItem{ItemType::Int32, &d.int32, 4}); break;
    case ListItem::REAL32: read_list_directed_item(InputItem{ItemType::Real32, &d.real32, 4}); break;
    case ListItem::REAL64: read_list_directed_item(InputItem{ItemType::Real64, &d.real64, 8}); break;
    case ListItem::COMPLEX64:
        read_list_directed_item(InputItem{ItemType::Complex64, &d.complex64, 8});
        break;
    case ListItem::COMPLEX128:
        read_list_directed_item(InputItem{ItemType::Complex128, &d.complex128, 16});
        break;
    case ListItem::BOOL8: read_list_directed_item(InputItem{ItemType::Bool8, &d.bool8, 1}); break;
    case ListItem::BOOL32: read_list_directed_item(InputItem{ItemType::Bool32, &d.bool32, 4}); break;
    case ListItem::CHAR:
        read_list_directed_item(InputItem{ItemType::Char, d.text + 1, LIST_TEXT_LENGTH});
        break;
    }
}

// An exponent field of all ones means infinity or NaN. A Real32 argument is widened first, which
// keeps finite values finite and infinities infinite.
bool finite_bits(Real64 value)
{
    return (std::bit_cast<std::uint64_t>(value) & 0x7FF0000000000000ULL) != 0x7FF0000000000000ULL;
}

// What every item holds after a statement, served or not.
void check_list_destinations(const ListDestinations& d)
{
    check(finite_bits(d.real32) && finite_bits(d.complex64.real) &&
              finite_bits(d.complex64.imaginary),
          "list-directed Real32 not finite");
    check(finite_bits(d.real64) && finite_bits(d.complex128.real) &&
              finite_bits(d.complex128.imaginary),
          "list-directed Real64 not finite");
    // The stored number is inspected through int, which exposes a value that is neither of the two
    // enumerators.
    check(static_cast<int>(d.bool8) == 0 || static_cast<int>(d.bool8) == 1,
          "list-directed Bool8 neither true nor false");
    check(static_cast<int>(d.bool32) == 0 || static_cast<int>(d.bool32) == 1,
          "list-directed Bool32 neither true nor false");
    check(d.text[0] == GUARD && d.text[LIST_TEXT_LENGTH + 1] == GUARD,
          "list-directed Char written beyond its length");
}

// Two statements over the text: the second reads what the first left.
void read_list_statements(const std::string& text, std::uint8_t kinds, std::uint8_t step,
                          int item_count)
{
    ConsoleCapture console(text + "\n");
    // The destinations start out valid, so that the checks also hold for members no item has
    // written, including after an error at the first item.
    ListDestinations d{};
    d.bool8 = Bool8::False;
    d.bool32 = Bool32::False;
    std::memset(d.text, GUARD, sizeof d.text);
    try {
        for (int statement = 0; statement < 2; ++statement) {
            RecordUnit& unit = console_input_unit();
            unit.start_input_statement(false);
            start_list_directed_input(unit);
            for (int i = 0; i < item_count; ++i) {
                // Byte values choose the first kind and a stride of 1 to 7, and the second
                // statement starts one kind later. With kinds = 3 and step = 2 the first statement
                // takes kinds 3, 6, 9, 2 and the second 4, 7, 0, 3.
                int kind = (kinds + i * (1 + step % 7) + statement) % LIST_ITEM_KINDS;
                read_list_item(static_cast<ListItem>(kind), d);
                check_list_destinations(d);
            }
            finish_list_directed_input();
        }
    } catch (const RaisedCondition& condition) {
        // The try block encloses both statements, so a condition in the first one means the second
        // is not run.
        check(is_list_input_error(condition.number),
              "list-directed input raised an unexpected number");
    }
    // A raised condition jumps past the check inside the loop, so the destinations are examined
    // again for what the failed item left behind.
    check_list_destinations(d);
}

}  // namespace

void fuzz_input(const std::uint8_t* data, std::size_t size)
{
    enable_traps_once();
    std::uint8_t head[4] = {};
    // Missing head bytes stay zero and the text is then empty, so even an empty input runs through
    // every check. The size test below keeps memcpy from being called with a null pointer.
    std::size_t head_size = size < 4 ? size : 4;
    if (head_size > 0)
        std::memcpy(head, data, head_size);
    std::string text;
    if (size > head_size)
        text.assign(reinterpret_cast<const char*>(data) + head_size, size - head_size);

    int d = d_choices[head[0] % (sizeof d_choices / sizeof d_choices[0])];
    int k = k_choices[head[1] % (sizeof k_choices / sizeof k_choices[0])];
    check_integer(text);
    check_real(text, d, k);

    // Line ends in the text are kept, so it may form several records. The 2000-character cap
    // applies to the two record walks; the parsers and the list-directed statements get the whole
    // text.
    std::string record;
    for (char c : text)
        if (c != CTRL_Z && record.size() < 2000)
            record += c;
    walk_record(record, head[2], 1 + head[3] % 6);
    // The quotient of byte 2 picks the real format and its remainder the one in walk_record: 30
    // gives real format 2 and format 6. The final modulo keeps the cut from 0 to
    // RECORD_BUFFER_SIZE - 1, as the padding requires.
    check_real_fields(record, head[2] / FORMAT_COUNT, 1 + head[3] % 4, (head[0] * 7 + head[1]) % RECORD_BUFFER_SIZE);
    read_list_statements(text, head[2], head[1], 1 + head[3] % 8);
}
