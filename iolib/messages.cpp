/*
 * Turns an error number into its one-line English text. The texts sit in constant arrays, one per
 * run of consecutive numbers, and a text's place in its array is its number less the first number
 * of the run. A table of blocks ties each run to its array; message_text searches that table and
 * error_message passes its argument straight on to it. A number that falls in none of the runs
 * gives an empty string. Nothing here is written at run time, so calls need no order, and the
 * pointers returned stay valid for the whole program.
 */
#include "errors.h"

#include <iterator>

// One text per error number, held as one array per block of numbers. A
// report copies its text into a fixed area of MESSAGE_AREA_SIZE bytes, so
// every text is a single line well under that bound and has no arguments.

namespace {

// 6096: numeric conversion.
constexpr const char* conversion_texts[] = {
    "invalid numeric value: the field holds no digits where a number is required",
    "numeric field too wide for the conversion buffer",
    "invalid logical value: the field must begin with T or F",
    "invalid complex value: a part is missing or malformed",
    "integer out of range: the value does not fit the destination",
    "invalid integer: the field holds a character that cannot be part of a whole number",
    "real number out of range: the value is too large for any real number",
    "invalid real number: the field holds characters that are not part of the number",
    "real number out of range: the value is too large for a single-precision real",
    "invalid digit for a hexadecimal, octal or binary field",
    "real number out of range: the value is too large for a double-precision real",
};
// The array takes its size from its initializers, and the text of a number is found by position
// alone, so one text too few or too many would shift the texts after it. A forgotten comma is
// caught too: adjacent literals join into one string and the count drops to 10 where 6106 - 6096 +
// 1 asks for 11. Two texts that change places keep the count, so their order has to be checked by
// eye.
static_assert(std::size(conversion_texts) == 6106 - 6096 + 1);

// 6200: format and item mismatch, formatted transfer.
constexpr const char* transfer_texts[] = {
    "formatted input/output on a unit that is not formatted",
    "unformatted input/output on a unit that is formatted",
    "backspace or end file on a unit opened for direct or stream access",
    "a position is allowed only on a unit opened for stream access",
    "an item has no edit descriptor left to match it in the format",
    "a character item needs an A edit descriptor",
    "a real item needs a real edit descriptor (F, D, E or G)",
    "an integer item needs an I edit descriptor",
    "a logical item needs an L edit descriptor",
    "a complex item needs a pair of real edit descriptors",
    "an item of unknown type cannot be transferred",
    "a record number is required for direct access",
    "a record number is allowed only on a unit opened for direct access",
    "a character written past the record length of records in memory",
    "a record written past the last record of records in memory",
};
// The last two places are tied to constants in memory_unit.h: MEMORY_RECORD_TOO_LONG, 6213, is
// index 13 and MEMORY_PAST_LAST_RECORD, 6214, is index 14. A new text therefore goes after them,
// as 6215, and not among them, where it would renumber both.
static_assert(std::size(transfer_texts) == 6214 - 6200 + 1);

// 6300: values and units.
constexpr const char* unit_texts[] = {
    "unit is not connected",
    "the file is already connected to another unit",
    "invalid integer: a second '#' after the radix",
    "invalid integer: the radix before '#' must be from 2 to 36",
    "invalid status value: it must be OLD, NEW, SCRATCH, REPLACE or UNKNOWN",
    "invalid access value: it must be SEQUENTIAL, DIRECT or STREAM",
    "invalid form value: it must be FORMATTED or UNFORMATTED",
    "invalid blank value: it must be NULL or ZERO",
    "invalid record length: it must be 0 (no limit) or greater",
    "a unit opened for direct access needs a record length greater than zero",
    "invalid action value: it must be READ, WRITE or READWRITE",
    "invalid share value for the file",
    "invalid carriage control value for the unit",
    "invalid position value: it must be ASIS, REWIND or APPEND",
    "unit number out of range: units are numbered -32767 to 32767",
    "invalid record number or position: it must be greater than zero",
    "invalid delimiter value: it must be APOSTROPHE, QUOTE or NONE",
    "invalid pad value: it must be YES or NO",
    "invalid byte order value: it must be NATIVE, BIG_ENDIAN or LITTLE_ENDIAN",
    "a scratch file cannot be given a name",
};
// Limits quoted in a text are plain characters, not taken from the code that applies them. The
// radix range of 2 to 36 in 6303, for instance, repeats the test in parse_radix_digits, so a
// change to one has to be made by hand in the other.
static_assert(std::size(unit_texts) == 6319 - 6300 + 1);

// 6400: file and record operations.
constexpr const char* file_texts[] = {
    "file not found",
    "file already exists",
    "too many units open",
    "invalid file name: it holds a zero byte or is too long",
    "access to the file denied",
    "read past end of file",
    "unformatted record counts disagree: the file does not hold records of this form",
    "input line too long: a console line holds at most 131 characters, which with its line feed fill the 132-byte record buffer",
    "record length exceeds the unit's record size or the largest count, 2147483647 characters",
    "backspace is not possible on this unit",
    "rewind is not possible on this unit",
    "end of file cannot be written on this unit",
    "write after the end of file of a sequential unit",
    "the file is locked by another process",
    "cannot position the file",
    "cannot open the file",
    "unit not connected: only the console units are available",
    "cannot delete the file",
    "the name is a directory, not a file",
    "the file is open for reading only",
    "the file is open for writing only",
    "cannot write: access denied",
    "cannot write: no space left on the device",
    "cannot write: the device reported an input/output fault",
    "the file is too large for the device",
    "the file ends inside a record",
};
// 26 texts, indexes 0 to 25. The figures in 6407 belong together: 131 characters and one line feed
// make the 132 bytes it names, so they change together or not at all.
static_assert(std::size(file_texts) == 6425 - 6400 + 1);

// 6500: reading.
constexpr const char* reading_texts[] = {
    "cannot read the input: the system reported a failure",
    "end of file: no more input",
    "end of record: the item needs more characters than the record holds",
    "input record too long for the unit's record size",
    "list-directed input is not available: an input statement needs a format",
    "invalid character in a hexadecimal, octal or binary field",
    "input line cut short by the end of the file",
    "invalid separator in list-directed input",
    "a repeat count in list-directed input must be positive",
    "a format for input cannot hold a literal string",
    "a character value in list-directed input lacks its closing delimiter",
    "invalid complex value in list-directed input",
    "namelist group name not found in the input",
    "namelist item name not found in the group",
    "namelist array subscript out of range",
    "namelist input holds more values than the item takes",
    "unformatted record holds fewer bytes than the items need",
};
// 17 texts, indexes 0 to 16. The end of input has a text here, 6501, and a similar one in the
// block before, 6405; they are separate numbers, so rewording one leaves the other as it was.
static_assert(std::size(reading_texts) == 6516 - 6500 + 1);

// 6600: list-directed and namelist transfer.
constexpr const char* list_texts[] = {
    "list-directed output record too long for the unit",
    "namelist output record too long for the unit",
    "a list-directed field does not fit the record",
};
// Even a block this short has its count checked, since the lookup trusts the block's bounds and
// would read beyond the array if they promised more texts than it holds.
static_assert(std::size(list_texts) == 6602 - 6600 + 1);

// 6700: memory exhaustion.
constexpr const char* memory_texts[] = {
    "out of memory",
    "not enough memory to connect the unit",
};
// This block cannot grow: 6702, the number after its last, already belongs to the next array.
// Another text about memory has to take a free number elsewhere, as the run-time block does with
// its own text on memory for a format.
static_assert(std::size(memory_texts) == 6701 - 6700 + 1);

// 6702: other run-time conditions: storage, arrays, calls, internal files,
// threads, locking, mathematics, the process environment, statements.
constexpr const char* run_time_texts[] = {
    "not enough memory for the format",
    "array is already allocated",
    "array is not allocated",
    "allocation size is too large",
    "allocation size is negative",
    "allocation size is too large",
    "the heap is corrupted",
    "stack overflow",
    "storage freed twice",
    "an input item was given a null destination",
    "deallocating a pointer that does not point to an allocated object",
    "format asks for more work between two items than the bound of 2147483648 units (entries loaded, bytes written or skipped, records ended)",
    "array subscript below its lower bound",
    "array subscript above its upper bound",
    "substring start out of range",
    "substring end out of range",
    "a character destination has no length: a std::string must be given the field's length first",
    "array shapes do not conform",
    "array rank does not match",
    "zero-size array where an element is required",
    "argument count does not match the routine",
    "argument type does not match the routine",
    "optional argument is not present",
    "routine entered again while it is still running",
    "assigned label is not in the list of the branch",
    "computed branch index out of range",
    "no case matches the selector value",
    "loop increment of zero",
    "read past the last record of an internal file",
    "internal file record too long",
    "records in memory need an area, a record length above 0 and a record count of 0 or more",
    "plain console records must be chosen before the first statement",
    "cannot create a thread",
    "too many threads",
    "thread ended with an input/output statement in progress",
    "an item or end call came with no input/output statement of that direction in progress",
    "input/output statement begun while another is in progress",
    "lock request on a unit that is not open for sharing",
    "lock already held by another process",
    "unlock of a region that is not locked",
    "lock region lies beyond the end of the file",
    "invalid locking mode",
    "locking is not supported on this device",
    "debug output unit cannot be opened",
    "debug output could not be written",
    "square root of a negative number",
    "logarithm of zero or a negative number",
    "arc sine or arc cosine argument out of range",
    "exponential argument too large",
    "zero raised to a zero or negative power",
    "negative number raised to a non-integer power",
    "hyperbolic function argument too large",
    "tangent argument too close to a pole",
    "integer division by zero",
    "integer remainder by zero",
    "integer overflow in arithmetic",
    "both arguments of the arc tangent are zero",
    "total loss of precision in a trigonometric argument",
    "partial loss of precision in a mathematical function",
    "mathematical function result underflows",
    "mathematical function result overflows",
    "invalid argument to a mathematical function",
    "invalid random number seed",
    "random number state is too short",
    "date or time not available from the system",
    "environment variable name too long",
    "environment variable not found",
    "command-line argument index out of range",
    "command-line argument too long for the destination",
    "cannot start the command",
    "the command ended with a failure",
    "cannot change the current directory",
    "path name too long",
    "file name too long",
    "too many open files in the process",
    "cannot write: the stream is not open for writing",
    "device not ready",
    "the device reported a hardware fault",
    "operation interrupted by a signal",
    "operation not supported on this device",
    "pipe closed by the reader",
    "console mode cannot be changed",
    "console code page cannot be changed",
    "inquiry about a unit number out of range",
    "an inquiry needs a unit or a file name, not both",
    "file name missing where one is required",
    "a read-only file cannot be deleted on close",
    "a scratch file cannot be kept on close",
    "invalid close status: it must be KEEP or DELETE",
    "a console unit cannot be closed",
    "end of file cannot be written on a unit opened for direct access",
    "backspace past the start of the file",
    "statement not allowed on a unit opened for append",
    "record length differs from the unit's record size",
    "unit is already connected with different properties",
    "a unit could not be closed at program end",
    "too many exit handlers",
    "program ended while an input/output statement was in progress",
    "a size target needs the advance value NO",
    "non-advancing transfer needs a format",
    "non-advancing transfer is not allowed with list-directed format",
    "an end-of-record target needs the advance value NO",
    "non-advancing transfer is not allowed on an internal file",
};
// 103 texts, indexes 0 to 102, too many to count by eye, so a known number helps to find a place:
// MEMORY_AREA_REFUSED in memory_unit.h is 6732, index 30, the text on records in memory needing an
// area. 6705 and 6707 carry the same words, so the text alone doesn't tell which number was
// reported; neither can be dropped as a duplicate without moving the numbers after it.
static_assert(std::size(run_time_texts) == 6804 - 6702 + 1);

// 6970: format faults found while compiling.
constexpr const char* format_edit_texts[] = {
    "format error: invalid format specification",
    "format error: EN or ES edit descriptor with d greater than w",
    "format error: exponent width of zero in EN or ES",
};
// The numbers 6973 to 6979 are unused, which leaves this block room for seven more texts before it
// would meet the next one.
static_assert(std::size(format_edit_texts) == 6972 - 6970 + 1);

// 6980: format faults found while compiling (6985 while reading), then
// statement arguments.
constexpr const char* format_texts[] = {
    "format error: a required number is missing",
    "format error: the format must begin with '('",
    "format error: a zero or signed number where it is not allowed",
    "format error: a repeat count where none is allowed",
    "format error: H or P needs a count",
    "format error: Z, O or B on input needs a field width greater than zero",
    "format error: groups nested more than 16 deep",
    "format error: a '.' is missing after the field width",
    "format error: the format ends too early (unclosed literal or parenthesis)",
    "format error: illegal character or token out of place",
    "format error: minimum digits greater than the field width",
    "format error: number too large",
    "format error: '^' needs a value that the statement does not supply",
    "a format and a namelist group cannot be given together",
    "a record number is not allowed with list-directed transfer",
    "an end-of-file target is not allowed on an output statement",
    "a size target is not allowed on an output statement",
    "invalid format argument: it is neither a text nor a label",
    "invalid status variable: it must be an integer",
    "invalid advance value: it must be YES or NO",
};
// 20 texts: 6980 to 6992 concern the format itself and open with "format error", and 6993 to 6999
// concern the statement's arguments. A text added to the first group would push the second along,
// so new ones go at the end, from 7000.
static_assert(std::size(format_texts) == 6999 - 6980 + 1);

// One run of consecutive numbers, both ends included, with the text of number n at texts[n -
// first]. The array is held as a bare pointer, which loses its length, so last is the only bound
// the lookup has.
struct MessageBlock {
    Int32 first;
    Int32 last;
    const char* const* texts;
};

// The bounds repeat those in the assertions above, which do not look at this table: adding a text
// means changing the array, its assertion and the row here together. If last stayed behind, the
// new number would yield the empty string; if it ran ahead, the lookup would read past the array.
// The runs do not overlap, so the order of the rows doesn't affect the result.
constexpr MessageBlock message_blocks[] = {
    {6096, 6106, conversion_texts},
    {6200, 6214, transfer_texts},
    {6300, 6319, unit_texts},
    {6400, 6425, file_texts},
    {6500, 6516, reading_texts},
    {6600, 6602, list_texts},
    {6700, 6701, memory_texts},
    {6702, 6804, run_time_texts},
    {6970, 6972, format_edit_texts},
    {6980, 6999, format_texts},
};

}  // namespace

// Searches the blocks in turn and indexes the first whose range holds the number. For 6213 the
// first row fails, as 6213 is above 6106; the second, 6200 to 6214, matches and gives
// transfer_texts[13], the character written past the record length.
const char* message_text(Int32 number)
{
    // Compared against both ends before subtracting, so that no number,
    // however far outside, overflows the index computation.
    for (const MessageBlock& block : message_blocks) {
        // Both ends belong to the block: 6200 gives index 0 and 6214 index 14, while 6215 matches
        // no row.
        if (number >= block.first && number <= block.last)
            return block.texts[number - block.first];
    }
    // Reached by numbers in the gaps, such as 6107 or 6973, and by those outside the whole range,
    // zero and negative ones included. The result is thus never null, and since no listed text is
    // empty, an empty one marks a number without a text.
    return "";
}

// Gives the same result as message_text for every number, the empty string included, so a change
// to the lookup there reaches the callers of both.
const char* error_message(Int32 number)
{
    return message_text(number);
}
