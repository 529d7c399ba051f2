// The body of the calls fuzz target, shared with the corpus replay test.
//
// Layout of an input: byte 0 picks the console (bit 0: one shared unit as
// at a terminal; bit 1: standard output to a file, else the null device),
// byte 1 is the length of the console input that follows it; the rest is
// the program, read one byte per choice (zeros once it runs out).
// Standard input reads the console input from a file for one run;
// the file units are all closed at its end and the library's memory must
// then be what it was before.
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "calls_fuzz.h"
#include "file_connections.h"
#include "fuzz_checks.h"
#include "iolib.h"
#include "platform.h"
#include "statement.h"
#include "console_unit.h"

// Weak, so the program also links without a sanitizer runtime. The address is then null, which
// fuzz_calls tests before calling; its memory count stays 0 and the growth check passes.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes() __attribute__((weak));

namespace calls_fuzz {

using fuzz_checks::check;
using fuzz_checks::fail;
using fuzz_checks::on_trap;

// A cursor over the input bytes, which it does not own: they must outlive it. Equal bytes give
// equal choices, so changing the count in a pick, or the size of a table drawn from, changes what
// stored inputs mean.
class Program {
public:
    Program(const std::uint8_t* data, std::size_t size) : data(data), size(size) {}
    // Past the end this gives 0 and leaves the cursor alone, so a choice that began with the last
    // byte can still finish. Case 0 of each switch is therefore what a spent input selects.
    std::uint8_t next() { return at < size ? data[at++] : 0; }
    bool exhausted() const { return at >= size; }
    // The count must be positive. One byte is taken modulo it, so byte 200 with a count of 15
    // gives 5, and no result exceeds 255 whatever the count.
    int pick(int count) { return next() % count; }
    // The first byte is the highest: 00 00 01 02 gives 258. The value is gathered unsigned so that
    // the shifts never work on a sign bit.
    std::int32_t next32()
    {
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i)
            value = value << 8 | next();
        return static_cast<std::int32_t>(value);
    }
    // One byte for the length, from 0 to longest, then that many bytes. With longest 6 a first
    // byte of 9 gives 9 % 7 = 2 characters. Zero bytes may be among them, and the text is filled
    // up with zeros if the input ends.
    std::string raw(int longest)
    {
        int length = pick(longest + 1);
        std::string text;
        for (int i = 0; i < length; ++i)
            text += static_cast<char>(next());
        return text;
    }

private:
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at = 0;
};

// ---------------------------------------------------------------------------
// The private folder and its files.

// Made once a process, and removed with what it holds when the process
// exits, so that no run leaves it behind.

using fuzz_checks::PrivateFolder;

const std::string& folder()
{
    static PrivateFolder made("calls_fuzz");
    return made.path;
}

// Chosen for their edges as paths: a name that differs from another by trailing blanks, a
// directory, a file within it, the folder itself through the empty name, and a file below a
// directory that clear_folder does not make.
const char* const FILE_NAMES[] = {"a", "b", "c", "a  ", "sub", "sub/d", "", "missing/x"};
constexpr int FILE_NAME_COUNT = sizeof FILE_NAMES / sizeof FILE_NAMES[0];

// Run before each attempt so that an input does not depend on files an earlier one left. Results
// are ignored because a file that is not there and a directory that already is are the usual
// cases.
void clear_folder()
{
    for (const char* name : {"a", "b", "c", "sub/d"})
        unlink((folder() + "/" + name).c_str());
    mkdir((folder() + "/sub").c_str(), 0700);
}

// ---------------------------------------------------------------------------
// Texts: each kept alive for the call it is given to.

struct Text {
    std::string bytes;
    // False makes pointer() null but leaves length() as it is, so a null pointer can also go out
    // with a length of 2 or -1.
    bool given = true;
    bool measured = false;  // passed with length -1 and a zero byte after it
    Int32 length_override = 0;
    bool overridden = false;

    // Points into bytes, so the Text must stay alive and unchanged until the call that receives
    // the pointer returns.
    const char* pointer() const { return given ? bytes.c_str() : nullptr; }
    Int32 length() const
    {
        // The override wins over measured; otherwise the length is the byte count, zero bytes
        // included.
        if (overridden)
            return length_override;
        return measured ? -1 : static_cast<Int32>(bytes.size());
    }
};

// Draws one keyword argument: a listed word, no text at all, or up to six raw bytes. With three
// words pick(6) gives a word for 0 to 2, null for 3 and raw bytes for 4 and 5. A second choice
// then varies how the length is told or adds trailing blanks.
Text specifier(Program& program, const char* const* words, int word_count)
{
    Text text;
    int choice = program.pick(word_count + 3);
    if (choice < word_count)
        text.bytes = words[choice];
    else if (choice == word_count)
        text.given = false;
    else
        text.bytes = program.raw(6);
    int form = program.pick(4);
    if (form == 1)
        text.measured = true;
    else if (form == 2)
        text.bytes += "  ";
    else if (form == 3 && program.pick(4) == 0) {
        text.overridden = true;
        text.length_override = -1 - program.pick(3);  // -1 measures; lower is empty
        if (text.length_override == -1)
            text.measured = true;
    }
    return text;
}

// Each name that is given starts with the private folder, which keeps the files of the program
// inside it. Of ten choices the first eight are the listed names, 8 is a null name and 9 the
// overlong one.
Text file_name(Program& program)
{
    Text text;
    int choice = program.pick(FILE_NAME_COUNT + 2);
    if (choice < FILE_NAME_COUNT)
        text.bytes = folder() + "/" + FILE_NAMES[choice];
    else if (choice == FILE_NAME_COUNT)
        text.given = false;
    else
        text.bytes = folder() + "/" + std::string(4200, 'x');  // longer than the system takes
    if (program.pick(4) == 0)
        text.measured = true;
    return text;
}

// ---------------------------------------------------------------------------
// Formats: a small grammar with its counts capped, or raw bytes whose digit
// runs are cut to one digit so that no walk grows large.

const char* const DESCRIPTORS[] = {
    "I", "F", "E", "D", "G", "EN", "ES", "Z", "O", "B", "L", "A",
};
const char* const CONTROLS[] = {
    "X", "2X", "T5", "TL3", "TR2", "/", ":", "'lit'", "\"q\"\"q\"", "3H abc", "SP", "SS", "S", "BN", "BZ", "2P",
    "-1P", "$", "\\", "''",
};
// Small on purpose: together with the caps on counts and nesting they bound how much one format
// can produce.
const int WIDTHS[] = {0, 1, 2, 5, 12, 40};
const int DIGITS[] = {0, 1, 3, 9};

// Appends one element to format. Bytes 0, 1, 1, 4, 0, 2, 1 give F12.3: a descriptor, F, a width,
// 12, digits, 3, and no exponent part. The parts are drawn independently, so refused forms such as
// I.3 come up too; callers accept whatever status follows.
void append_descriptor(Program& program, std::string& format, int depth)
{
    // Choice 9, a repeated group, exists only at depth 0 and 1, so groups nest two deep at most
    // and the recursion ends. With up to three elements repeated up to three times per level, the
    // walk stays small.
    int choice = program.pick(depth < 2 ? 10 : 9);
    if (choice < 5) {
        format += DESCRIPTORS[program.pick(sizeof DESCRIPTORS / sizeof DESCRIPTORS[0])];
        if (program.pick(5) != 0)
            format += std::to_string(WIDTHS[program.pick(6)]);
        if (program.pick(3) == 0)
            format += "." + std::to_string(DIGITS[program.pick(4)]);
        if (program.pick(6) == 0)
            format += "E" + std::to_string(1 + program.pick(4));
    } else if (choice < 9) {
        format += CONTROLS[program.pick(sizeof CONTROLS / sizeof CONTROLS[0])];
    } else {
        format += std::to_string(1 + program.pick(3)) + "(";
        int count = 1 + program.pick(3);
        for (int i = 0; i < count; ++i) {
            if (i > 0)
                format += ",";
            append_descriptor(program, format, depth + 1);
        }
        format += ")";
    }
}

// Draws a whole format: null in one case of eight, raw bytes in another, the grammar in the rest.
// The last choice hands some over with length -1 and others with a length from -2 to -6.
Text format_text(Program& program)
{
    Text text;
    int choice = program.pick(8);
    if (choice == 0) {
        text.given = false;  // list-directed
        // Returns before the length forms are drawn, so a null format goes out with length 0.
        return text;
    }
    if (choice == 1) {
        bool digit_before = false;
        for (char c : program.raw(14)) {
            bool digit = c >= '0' && c <= '9';
            // The skipped digit leaves digit_before true, so the whole rest of a run is dropped:
            // I1234X56 becomes I1X5.
            if (digit && digit_before)
                continue;
            digit_before = digit;
            text.bytes += c;
        }
    } else {
        text.bytes = "(";
        int count = 1 + program.pick(4);
        for (int i = 0; i < count; ++i) {
            if (i > 0)
                text.bytes += ",";
            append_descriptor(program, text.bytes, 0);
        }
        // One format in eight lacks its closing parenthesis, which the library has to answer with
        // a status.
        if (program.pick(8) != 0)
            text.bytes += ")";
    }
    int form = program.pick(6);
    if (form == 0)
        text.measured = true;
    else if (form == 1) {
        text.overridden = true;
        text.length_override = -2 - program.pick(5);
    }
    return text;
}

// ---------------------------------------------------------------------------
// Units and their model.

// More numbered units than the first reservation of connections holds.
const Int32 UNITS[] = {DEFAULT_INPUT_UNIT, DEFAULT_OUTPUT_UNIT, 1, 2, 3, 4, 5, 6, 8, 9, -7, 32767, -32767, 32768, 0};
constexpr int UNIT_COUNT = sizeof UNITS / sizeof UNITS[0];

// What the program knows of the library's state: where the choices come from and what the
// statement under way has returned. The begin functions set the statement fields, the item and end
// calls are checked against them, and only end_statement clears statement_begun.
struct Run {
    Program program;
    long long console_input_length;
    // Decides in run_program whether the next step may begin a statement or must continue one.
    // This flag is what keeps the calls in order.
    bool statement_begun = false;
    bool reading = false;
    Int32 statement_unit = 0;
    Int32 status = 0;  // the statement's returned condition so far
    // Null unless a formatted read on a unit was given a size target; then it points to the static
    // in begin_statement.
    Int32* size_target = nullptr;
};

void check_status(Int32 status)
{
    // Holds for the number of each call that goes through here: 0, or one that error_message has a
    // text for.
    check(status == 0 || error_message(status)[0] != '\0', "status without a message");
}

// Every later call of a statement returns the condition that ended it.
void check_statement_status(Run& run, Int32 status)
{
    check_status(status);
    // The first nonzero condition sticks. If an item returns 5, the remaining items and the end
    // call must return 5 as well. The begin functions set run.status to 0 first, or a new
    // statement would be held to the condition of the one before.
    if (run.status != 0)
        check(status == run.status, "a later call of the statement returned another number");
    run.status = status;
}

Int32 file_options(Program& program)
{
    // The return option is set in both cases, so a failed file call comes back as a status to
    // check. One call in eight adds the bits 0x70.
    return RETURN_ON_FILE_ERROR | (program.pick(8) == 0 ? 0x70 : 0);
}

// One file operation on a drawn unit, used between statements and in the middle of one. Its status
// goes to check_status alone and never into run.status, so the conditions of an open statement are
// still compared among themselves.
void file_call(Run& run)
{
    Program& program = run.program;
    Int32 unit = UNITS[program.pick(UNIT_COUNT)];
    Int32 status = 0;
    switch (program.pick(8)) {
    case 0: {
        static const char* const STATUSES[] = {"OLD", "NEW", "REPLACE", "SCRATCH", "UNKNOWN", "old"};
        static const char* const ACTIONS[] = {"READ", "WRITE", "READWRITE", "readwrite"};
        static const char* const POSITIONS[] = {"REWIND", "ASIS", "APPEND"};
        // Three zeros make that limit the most frequent. The lowest Int32 is written as a
        // difference because 2147483648 does not fit an int before the minus sign applies.
        static const Int32 LIMITS[] = {0, 0, 0, 1, 5, 80, -1, -2147483647 - 1, 2147483647};
        // Drawn into separate locals, which fixes the order in which the input bytes are spent and
        // keeps the texts alive until open_file has returned.
        Text file = file_name(program);
        Text file_status = specifier(program, STATUSES, 6);
        Text action = specifier(program, ACTIONS, 4);
        Text position = specifier(program, POSITIONS, 3);
        OpenSpecifiers specifiers{};
        specifiers.file = {file.pointer(), file.length()};
        specifiers.status = {file_status.pointer(), file_status.length()};
        specifiers.action = {action.pointer(), action.length()};
        specifiers.position = {position.pointer(), position.length()};
        specifiers.console_carriage_control = program.pick(2) == 0;
        specifiers.record_length_limit = LIMITS[program.pick(9)];
        // Binary units by number and as streams, now and then.
        static const char* const ACCESSES[] = {"SEQUENTIAL", "DIRECT", "STREAM", "direct"};
        static const char* const FORMS[] = {"UNFORMATTED", "FORMATTED", "BINARY"};
        static const char* const ORDERS[] = {"NATIVE", "BIG_ENDIAN", "LITTLE_ENDIAN", "MIDDLE"};
        // Declared outside the if because specifiers holds pointers into them that open_file reads
        // after that block has ended. In two calls of three they stay unused and the specifiers
        // keep their zeroed values.
        Text access{};
        Text form{};
        Text order{};
        if (program.pick(3) == 0) {
            access = specifier(program, ACCESSES, 4);
            form = specifier(program, FORMS, 3);
            order = specifier(program, ORDERS, 4);
            specifiers.access = {access.pointer(), access.length()};
            specifiers.form = {form.pointer(), form.length()};
            specifiers.byte_order = {order.pointer(), order.length()};
        }
        status = open_file(unit, specifiers, file_options(program));
        break;
    }
    case 1: {
        static const char* const STATUSES[] = {"KEEP", "DELETE", "keep"};
        Text close_status = specifier(program, STATUSES, 3);
        status = close_file(unit, {close_status.pointer(), close_status.length()}, file_options(program));
        break;
    }
    case 2:
        status = rewind_file(unit, file_options(program));
        break;
    case 3:
        status = backspace_file(unit, file_options(program));
        break;
    case 4:
        status = end_file(unit, file_options(program));
        break;
    case 5: {
        bool at_end = false;
        status = query_end_of_file(unit, program.pick(4) == 0 ? nullptr : &at_end, file_options(program));
        break;
    }
    case 6:
    case 7: {
        static const Int32 CAPACITIES[] = {0, 1, 4, 64, 5000, -3};
        Int32 capacity = CAPACITIES[program.pick(6)];
        // Room for the largest capacity, 5000, with 16 marked bytes before it and 16 after. The
        // name is placed at offset 16.
        std::string room(5000 + 32, '\x5a');
        FileInquiry inquiry{};
        // Null whenever the capacity is 0, and in one case of four otherwise, so a positive or
        // negative capacity can also come without a place.
        inquiry.name = capacity != 0 && program.pick(4) != 0 ? room.data() + 16 : nullptr;
        inquiry.name_capacity = capacity;
        FileInquiry* asked = program.pick(6) == 0 ? nullptr : &inquiry;
        if (program.pick(2) == 0) {
            status = inquire_unit(unit, asked, file_options(program));
        } else {
            Text file = file_name(program);
            status = inquire_file({file.pointer(), file.length()}, asked, file_options(program));
        }
        // A negative capacity allows no write at all. With a capacity of 4 only bytes 16 to 19 may
        // change, and the loops below require the rest to keep their mark; this holds whatever the
        // status was.
        long long written = capacity > 0 ? capacity : 0;
        for (long long i = 0; i < 16; ++i)
            check(room[i] == '\x5a', "inquire wrote before the name");
        for (long long i = 16 + written; i < static_cast<long long>(room.size()); ++i)
            check(room[i] == '\x5a', "inquire wrote past the name's room");
        // The answers are examined only after success and only when the library was given a place
        // for them.
        if (asked != nullptr && status == 0) {
            check(inquiry.action != nullptr && inquiry.action[0] != '\0', "inquire left no action");
            check(inquiry.name_length >= 0, "negative name length");
        }
        break;
    }
    }
    check_status(status);
}

// ---------------------------------------------------------------------------
// Items.

constexpr int GUARD = 16;
constexpr unsigned char GUARD_BYTE = 0xa5;

// One item's storage between two guard strips. The array is aligned to 16 and GUARD is 16, so
// place() is aligned for the widest item as well; another GUARD has to remain a multiple of 16.
// The 128 bytes between the strips are the longest text that get_random_item puts here.
struct Destination {
    alignas(16) unsigned char bytes[GUARD + 128 + GUARD];
    int room;
    // Marks the whole array, so it must come before the item call. Calling it again with another
    // length keeps the address that place() gave.
    void fill(int length)
    {
        room = length;
        std::memset(bytes, GUARD_BYTE, sizeof bytes);
    }
    void* place() { return bytes + GUARD; }
    // The room the item does not use counts as guard too: for a room of 4, bytes 0 to 15 and 20 to
    // 159 must still hold the mark.
    void check_guards() const
    {
        for (int i = 0; i < GUARD; ++i)
            check(bytes[i] == GUARD_BYTE, "a destination was written before its start");
        for (int i = GUARD + room; i < static_cast<int>(sizeof bytes); ++i)
            check(bytes[i] == GUARD_BYTE, "a destination was written past its length");
    }
};

// Sixteen choices of twenty are edge values, among them both zeros, a subnormal, infinities and a
// NaN; the other four build a number from 64 random bits.
Real64 real_value(Program& program)
{
    static const Real64 VALUES[] = {0.0, -0.0, 1.5, -2.25e-3, 1e300, -1e-300, 4.9e-324, DBL_MAX,
                                    FLT_MAX, 1e10, 123456789.0, 0.5, HUGE_VAL, -HUGE_VAL, NAN, 0.1};
    int choice = program.pick(20);
    if (choice < 16)
        return VALUES[choice];
    // Through the unsigned 32-bit type first, or a negative draw would extend its sign over the
    // upper half.
    std::uint64_t bits = static_cast<std::uint32_t>(program.next32());
    bits = bits << 32 | static_cast<std::uint32_t>(program.next32());
    // A signalling NaN would trap in the program's own hands already.
    if ((bits >> 52 & 0x7ff) == 0x7ff && (bits & 0xfffffffffffffull) != 0)
        bits |= 0x8000000000000ull;
    Real64 value;
    // Copying the bytes keeps the exact pattern, where a conversion would turn the integer into a
    // number of the same value.
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

Real32 real32_value(Program& program)
{
    // Not all of these are exact: 16777217 is 2^24 + 1, one more than a float can hold, and rounds
    // to 16777216.
    static const Real32 VALUES[] = {0.0f, -0.0f, 1.5f, -2.25e-3f, 1e30f, -1e-30f, 1.4e-45f, FLT_MAX,
                                    1e10f, 123456.7f, 0.5f, HUGE_VALF, -HUGE_VALF, NAN, 0.1f, 16777217.0f};
    int choice = program.pick(20);
    if (choice < 16)
        return VALUES[choice];
    std::uint32_t bits = static_cast<std::uint32_t>(program.next32());
    // A signalling NaN would trap in the program's own hands already.
    if ((bits & 0x7f800000u) == 0x7f800000u && (bits & 0x007fffffu) != 0)
        bits |= 0x00400000u;
    Real32 value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Draws a type and a value and lets overload resolution choose the put_item, so the casts decide
// which one is tested. The caller compares the returned condition with the statement's earlier
// ones.
Int32 put_random_item(Program& program)
{
    switch (program.pick(17)) {
    case 12:
        return put_item(static_cast<Int64>(static_cast<UInt64>(program.next32()) << 32 | static_cast<UInt32>(program.next32())));
    case 13:
        return put_item(static_cast<UInt8>(program.next()));
    case 14:
        return put_item(static_cast<UInt16>(program.next32()));
    case 15:
        return put_item(static_cast<UInt32>(program.next32()));
    case 16:
        // The lower half goes through UInt32 so that a negative draw fills its own 32 bits and
        // does not spill ones into the upper half.
        return put_item(static_cast<UInt64>(program.next32()) << 32 | static_cast<UInt32>(program.next32()));
    case 0:
        return put_item(static_cast<Int8>(program.next()));
    case 1:
        return put_item(static_cast<Int16>(program.next32()));
    case 2:
        return put_item(program.next32());
    case 3:
        return put_item(static_cast<Bool8>(program.pick(3)));
    case 4:
        return put_item(static_cast<Bool16>(program.pick(3)));
    case 5:
        return put_item(static_cast<Bool32>(program.next32()));
    case 6: {
        static const Int32 LENGTHS[] = {0, 1, 3, 10, 100, -1, -5};
        if (program.pick(16) == 0) {
            // Longer than a file unit's buffer.
            std::string text(70000, static_cast<char>(' ' + program.pick(95)));
            return put_item(text.data(), static_cast<Int32>(text.size()));
        }
        std::string text = program.raw(100);
        Int32 length = LENGTHS[program.pick(7)];
        // Cuts the length to what was drawn, so put_item is never told of characters that are not
        // there: 100 with a text of 7 becomes 7. Negative lengths pass unchanged.
        if (length > static_cast<Int32>(text.size()))
            length = static_cast<Int32>(text.size());
        return put_item(program.pick(8) == 0 ? nullptr : text.data(), length);
    }
    case 7:
        return put_item(real32_value(program));
    case 8:
        return put_item(real_value(program));
    case 9:
        return put_item(real32_value(program), real32_value(program));
    case 10:
        return put_item(real_value(program), real_value(program));
    default:
        // Choice 11 lands here and gives -1, 0 or 1.
        return put_item(static_cast<Int32>(program.pick(3) - 1));
    }
}

// Reads one item into guarded storage, or through a null pointer in one case of ten. The guards
// are checked whatever status comes back, since a refused item must not write outside its room
// either.
Int32 get_random_item(Program& program)
{
    Destination destination;
    bool null = program.pick(10) == 0;
    Int32 status = 0;
    int type = program.pick(16);
    // Bytes per type in the order of the cases below; a new case needs its entry here. Entry 6 is
    // 0 because the text case sets its own room.
    static const int SIZES[] = {1, 2, 4, 1, 2, 4, 0, 4, 8, 8, 16, 8, 1, 2, 4, 8};
    destination.fill(SIZES[type]);
    void* place = null ? nullptr : destination.place();
    switch (type) {
    case 0:
        status = get_item(static_cast<Int8*>(place));
        break;
    case 1:
        status = get_item(static_cast<Int16*>(place));
        break;
    case 2:
        status = get_item(static_cast<Int32*>(place));
        break;
    case 3:
        status = get_item(static_cast<Bool8*>(place));
        break;
    case 4:
        status = get_item(static_cast<Bool16*>(place));
        break;
    case 5:
        status = get_item(static_cast<Bool32*>(place));
        break;
    case 6: {
        static const Int32 LENGTHS[] = {0, 1, 3, 10, 128, -1, -5, 70000};
        Int32 length = LENGTHS[program.pick(8)];
        // Too long for Destination, so this text gets a heap block with its own guards. The loop
        // compares byte i from the front and from the back in one pass, and the function returns
        // without using destination.
        if (length > 128) {
            std::string room(static_cast<size_t>(length) + 2 * GUARD, static_cast<char>(GUARD_BYTE));
            status = get_item(null ? nullptr : room.data() + GUARD, length);
            for (size_t i = 0; i < GUARD; ++i)
                check(room[i] == static_cast<char>(GUARD_BYTE) && room[room.size() - 1 - i] == static_cast<char>(GUARD_BYTE),
                      "a long destination was written outside its length");
            return status;
        }
        // Marks again now that the length is known. For a zero or negative length the room is 0
        // and any write counts as a fault.
        destination.fill(length > 0 ? length : 0);
        status = get_item(static_cast<char*>(place), length);
        break;
    }
    case 7:
        status = get_item(static_cast<Real32*>(place));
        break;
    case 8:
        status = get_item(static_cast<Real64*>(place));
        break;
    case 9:
        status = get_item(static_cast<Complex64*>(place));
        break;
    case 10:
        status = get_item(static_cast<Complex128*>(place));
        break;
    case 11:
        status = get_item(static_cast<Int64*>(place));
        break;
    case 12:
        status = get_item(static_cast<UInt8*>(place));
        break;
    case 13:
        status = get_item(static_cast<UInt16*>(place));
        break;
    case 14:
        status = get_item(static_cast<UInt32*>(place));
        break;
    default:
        status = get_item(static_cast<UInt64*>(place));
        break;
    }
    destination.check_guards();
    return status;
}

// ---------------------------------------------------------------------------
// Statements.

// Records in memory: an area behind and before guard bytes that no
// statement may touch, whatever its format asks.
constexpr int MEMORY_ROOM = 512;
// At namespace scope because a statement goes on over several calls after the function that began
// it has returned.
unsigned char memory_area[GUARD + MEMORY_ROOM + GUARD];
// Tells end_statement to check the guards of memory_area. Both kinds of begin set it, as the value
// would otherwise carry over from the statement before.
bool memory_statement = false;

void check_memory_guards()
{
    for (int i = 0; i < GUARD; ++i)
        check(memory_area[i] == GUARD_BYTE && memory_area[GUARD + MEMORY_ROOM + i] == GUARD_BYTE,
              "a statement on records in memory wrote outside its area");
}

// Begins a statement whose records lie in memory_area, in the direction already drawn in
// run.reading. The area is marked and filled anew each time, so the guard check at the end speaks
// for this statement alone.
void begin_memory_statement(Run& run)
{
    Program& program = run.program;
    std::memset(memory_area, GUARD_BYTE, sizeof memory_area);
    char* area = reinterpret_cast<char*>(memory_area + GUARD);
    // Spends one or two input bytes per character: about a quarter become line ends, the others
    // printable characters. When the input runs out the rest of the area is line ends.
    for (int i = 0; i < MEMORY_ROOM; ++i)
        area[i] = static_cast<char>(program.pick(4) == 0 ? '\n' : ' ' + program.pick(95));
    static const Int32 LENGTHS[] = {1, 2, 5, 10, 80, 512, 0, -1};
    Int32 record_length = LENGTHS[program.pick(8)];
    // As many whole records as fit: length 80 gives 512 / 80 = 6, which is 480 bytes. For length 0
    // or -1 there is nothing to divide by, so the count is 0 to 2.
    Int32 count = record_length > 0 ? MEMORY_ROOM / record_length : program.pick(3);
    Text format = format_text(program);
    Int32 status;
    run.size_target = nullptr;
    if (run.reading) {
        Int32 options = RETURN_ON_END_OF_FILE | RETURN_ON_READ_ERROR | RETURN_ON_END_OF_RECORD;
        if (program.pick(2) == 0)
            status = begin_read_lines(area, program.pick(MEMORY_ROOM + 1), format.pointer(), format.length(), options);
        else
            status = begin_read_memory(area, record_length, count, format.pointer(), format.length(), options);
    } else if (program.pick(3) == 0) {
        status = begin_write_lines(format.pointer(), format.length(), RETURN_ON_WRITE_ERROR);
    } else {
        // Static, so the address passed on stays good through the item calls and the end call that
        // follow this function.
        static MemoryRecords records;
        records = MemoryRecords{area, record_length, count, -1, -1};
        status = begin_write_memory(&records, format.pointer(), format.length(), RETURN_ON_WRITE_ERROR);
    }
    run.statement_unit = 0;
    memory_statement = true;
    // Set even when the begin call returned a condition: the item calls and the end call still
    // follow and must repeat that number.
    run.statement_begun = true;
    run.status = 0;
    check_statement_status(run, status);
}

// Draws the direction, then one of three kinds: records in memory, the forms without an advance
// value, or an ordinary formatted statement. Each path leaves the run's fields describing the new
// statement before its first status is checked. It must not be called while a statement is begun.
void begin_statement(Run& run)
{
    Program& program = run.program;
    run.reading = program.pick(2) == 0;
    if (program.pick(6) == 0)
        return begin_memory_statement(run);
    memory_statement = false;
    // Nineteen choices for fifteen units: the four extra ones select the default unit of the drawn
    // direction, which with its own entry comes up in 5 of 19.
    int unit_choice = program.pick(UNIT_COUNT + 4);
    // The console units come up most often.
    Int32 unit = unit_choice >= UNIT_COUNT ? (run.reading ? DEFAULT_INPUT_UNIT : DEFAULT_OUTPUT_UNIT)
                                           : UNITS[unit_choice];
    if (program.pick(8) == 0) {
        // An unformatted statement: in sequence, by record number or at a
        // stream position.
        static const Int64 PLACES[] = {1, 2, 3, 0, -1, 1LL << 40, 9223372036854775807LL};
        Int32 options = run.reading ? RETURN_ON_END_OF_FILE | RETURN_ON_READ_ERROR | RETURN_ON_END_OF_RECORD
                                    : RETURN_ON_WRITE_ERROR;
        Int64 place = PLACES[program.pick(7)];
        Int32 status = 0;
        switch (program.pick(4)) {
        case 0:
            status = run.reading ? begin_read_unformatted(unit, options) : begin_write_unformatted(unit, options);
            break;
        // This one is formatted, so it alone draws a format; case 1 is the unformatted form by
        // record number.
        case 3: {
            Text format = format_text(program);
            status = run.reading ? begin_read_record(unit, place, format.pointer(), format.length(), options)
                                 : begin_write_record(unit, place, format.pointer(), format.length(), options);
            break;
        }
        case 1:
            status = run.reading ? begin_read_unformatted_record(unit, place, options)
                                 : begin_write_unformatted_record(unit, place, options);
            break;
        default:
            status = run.reading ? begin_read_unformatted_at(unit, place, options)
                                 : begin_write_unformatted_at(unit, place, options);
            break;
        }
        run.statement_begun = true;
        run.statement_unit = unit;
        run.size_target = nullptr;
        run.status = 0;
        check_statement_status(run, status);
        return;
    }
    // This text and the advance value end with this function while the items come later, so the
    // begin call has to take what it needs from them before it returns.
    Text format = format_text(program);
    static const char* const ADVANCES[] = {"NO", "YES", "no", "No  "};
    Text advance = specifier(program, ADVANCES, 4);
    // In one statement of eight, random values for bits 8 to 15 of the options.
    Int32 high_bits = program.pick(8) == 0 ? static_cast<Int32>(program.next() << 8) : 0;
    Int32 status;
    run.size_target = nullptr;
    if (run.reading) {
        // Advancing input never meets end of record; anything else might.
        Int32 options = RETURN_ON_END_OF_FILE | RETURN_ON_READ_ERROR | RETURN_ON_END_OF_RECORD;
        // Only a read without an advance value drops this option. With one that may be NO, an end
        // of record could occur and would then not come back as a status.
        if (!advance.given && program.pick(3) == 0)
            options &= ~RETURN_ON_END_OF_RECORD;
        // Static because end_statement reads it after this function has returned.
        static Int32 size_target;
        // A negative start that no valid size equals, so a size of 0 stored later still shows as a
        // change.
        size_target = -12345;
        Int32* size = program.pick(3) == 0 ? &size_target : nullptr;
        run.size_target = size;
        status = begin_read(unit, format.pointer(), format.length(), advance.pointer(), advance.length(), size,
                            options | high_bits);
    } else {
        status = begin_write(unit, format.pointer(), format.length(), advance.pointer(), advance.length(),
                             RETURN_ON_WRITE_ERROR | high_bits);
    }
    run.statement_begun = true;
    run.statement_unit = unit;
    run.status = 0;
    check_statement_status(run, status);
}

// Makes the end call that fits the direction, holds its status to the statement's earlier ones and
// lets the next step begin something new. Memory statements have their guards checked here, after
// the last call that could write.
void end_statement(Run& run)
{
    if (!run.reading) {
        check_statement_status(run, end_write());
        run.statement_begun = false;
        if (memory_statement) {
            check_memory_guards();
            WrittenLines lines = written_lines();
            check(lines.length >= 0 && (lines.length == 0 || lines.text != nullptr), "written lines without a text");
        }
        return;
    }
    // Taken just before end_read so that the size check below runs only if that call stored
    // something. Going from -12345 to 7 is checked; an unchanged target is left alone.
    Int32 before = run.size_target != nullptr ? *run.size_target : 0;
    check_statement_status(run, end_read());
    run.statement_begun = false;
    if (memory_statement)
        check_memory_guards();
    if (run.size_target == nullptr || *run.size_target == before)
        return;
    Int32 size = *run.size_target;
    check(size >= 0, "negative size");
    // Only for this unit is an upper limit known, the number of bytes fuzz_calls put on standard
    // input.
    if (run.statement_unit == DEFAULT_INPUT_UNIT)
        check(size <= run.console_input_length, "size beyond the console input");
}

// One step inside a statement. Of ten choices six move an item, one makes a file call and three
// end the statement, so most statements get a few items before their end.
void statement_step(Run& run)
{
    Program& program = run.program;
    int choice = program.pick(10);
    if (choice < 6) {
        check_statement_status(run, run.reading ? get_random_item(program) : put_random_item(program));
    } else if (choice == 6) {
        // A file call inside a statement leaves the statement as it found it.
        file_call(run);
    } else {
        end_statement(run);
    }
}

// A format of literals and moves only, written on a file unit of its
// own, must give the record that a plain model gives: an array of columns
// where a text replaces what is there, moves only move, and the record
// ends at the farthest column a text reached.
void check_tabs_against_model(Program& program)
{
    std::string format = "(";
    std::string model;
    // Counted from 0 while T counts from 1, hence T5 sets it to 4. It may run past the end of
    // model, which grows only when a text is placed.
    long position = 0;
    int count = 1 + program.pick(8);
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            format += ",";
        int n = 1 + program.pick(12);
        switch (program.pick(5)) {
        case 0: {
            std::string text;
            // Counts down through 0, so a literal has one to four letters and is never empty.
            for (int length = program.pick(4); length >= 0; --length)
                text += static_cast<char>('a' + program.pick(26));
            format += "'" + text + "'";
            // Fills a gap left by a move with blanks. For 'ab',T5,'c' the model grows from 2 to 5
            // characters and becomes "ab  c"; for 'abc',TL2,'x' nothing grows and it becomes
            // "axc".
            if (static_cast<long>(model.size()) < position + static_cast<long>(text.size()))
                model.resize(static_cast<std::size_t>(position) + text.size(), ' ');
            model.replace(static_cast<std::size_t>(position), text.size(), text);
            position += static_cast<long>(text.size());
            break;
        }
        case 1:
            format += "T" + std::to_string(n);
            position = n - 1;
            break;
        case 2:
            format += "TL" + std::to_string(n);
            // A move to the left stops at the first column: TL5 from position 3 gives 0.
            position = position > n ? position - n : 0;
            break;
        case 3:
            format += "TR" + std::to_string(n);
            position += n;
            break;
        default:
            format += std::to_string(n) + "X";
            position += n;
            break;
        }
    }
    format += ")";
    std::string path = folder() + "/tabs";
    OpenSpecifiers specifiers{};
    specifiers.file = TextArgument{path.c_str(), -1};
    specifiers.status = TextArgument{"REPLACE", -1};
    specifiers.action = TextArgument{"WRITE", -1};
    // Not among UNITS, so this file does not disturb a unit the program has connected.
    constexpr Int32 MODEL_UNIT = 31;
    // Here, unlike in file_call, each status must be 0: name, specifiers and format are all valid,
    // so a refusal is itself an error.
    check(open_file(MODEL_UNIT, specifiers, RETURN_ON_FILE_ERROR) == 0, "the model's file does not open");
    check(begin_write(MODEL_UNIT, format.c_str(), -1, nullptr, 0, RETURN_ON_WRITE_ERROR) == 0, "a tab format refused");
    check(end_write() == 0, "a record of literals and tabs not written");
    check(close_file(MODEL_UNIT, TextArgument{nullptr, 0}, RETURN_ON_FILE_ERROR) == 0, "the model's file does not close");
    std::string written;
    // Read back with system calls, so the comparison does not rely on the library's own input. If
    // the file does not open, written stays empty and the check at the end fails.
    int fd = open(path.c_str(), O_RDONLY);
    char chunk[256];
    for (ssize_t n; fd >= 0 && (n = read(fd, chunk, sizeof chunk)) > 0;)
        written.append(chunk, static_cast<std::size_t>(n));
    if (fd >= 0)
        close(fd);
    unlink(path.c_str());
    check(written == model + "\n", "a record of literals and tabs differs from the model");
}

// Alternates between the idle state, where files, statements and the tab model are drawn, and an
// open statement, where only statement_step runs. The cap of 96 steps bounds the time of a long
// input. A spent input makes the last pick 0, so a statement stays begun only if the cap stopped
// the loop with bytes left.
void run_program(Run& run)
{
    Program& program = run.program;
    for (int step = 0; step < 96 && !program.exhausted(); ++step) {
        if (run.statement_begun) {
            statement_step(run);
            continue;
        }
        int choice = program.pick(8);
        // Begins and ends a statement of its own, so it may run only here, where none is open.
        if (choice == 0)
            check_tabs_against_model(program);
        else if (choice < 3)
            file_call(run);
        else
            begin_statement(run);
    }
    // The end call may be missing from the last statement: the program
    // would end with it begun. The library is put back to idle here.
    if (run.statement_begun && program.pick(2) == 0)
        end_statement(run);
}

// ---------------------------------------------------------------------------
// The process around one run.

struct Streams {
    // Copies of the process's own descriptors 0 and 1, which the destructor puts back.
    int saved_input;
    int saved_output;

    // Puts the run's streams on descriptors 0 and 1 and creates the console units last, once both
    // are in place.
    Streams(const std::uint8_t* input, std::size_t length, int console)
    {
        saved_input = dup(0);
        saved_output = dup(1);
        char name[] = "/tmp/calls_fuzz_input_XXXXXX";
        int fd = mkstemp(name);
        if (fd < 0)
            fail("no input file");
        // The name goes at once while the open descriptor keeps the file, so nothing is left
        // behind however the run ends.
        unlink(name);
        if (write(fd, input, length) != static_cast<ssize_t>(length))
            fail("input file not written");
        // Writing left the offset at the end, and dup2 shares it: without this the program would
        // meet end of file at once.
        lseek(fd, 0, SEEK_SET);
        dup2(fd, 0);
        close(fd);
        bool output_to_file = (console & 2) != 0;
        char output_name[] = "/tmp/calls_fuzz_output_XXXXXX";
        int output = output_to_file ? mkstemp(output_name) : open("/dev/null", O_WRONLY);
        if (output < 0)
            fail("no output stream");
        if (output_to_file)
            unlink(output_name);
        dup2(output, 1);
        close(output);
        bool shared = (console & 1) != 0;
        // Console values 0 to 3 give (false, true), (true, true), (false, false) and (true, true):
        // with a shared unit the second argument is true even when output goes to a file.
        create_console_units(shared, shared || !output_to_file);
    }
    // Runs at the end of the attempt's block. Without the two closes each attempt would use up two
    // more descriptors.
    ~Streams()
    {
        dup2(saved_input, 0);
        dup2(saved_output, 1);
        close(saved_input);
        close(saved_output);
    }
    // A copy would restore and close the same saved descriptors a second time.
    Streams(const Streams&) = delete;
    Streams& operator=(const Streams&) = delete;
};

// The traps stay on for the process, so later inputs return early.
void enable_traps_once()
{
    static bool enabled = false;
    if (enabled)
        return;
    platform::enable_floating_point_traps(on_trap);
    enabled = true;
}

}  // namespace calls_fuzz

// Splits the input, then runs it with fresh streams and state, tears everything down and compares
// the allocated bytes before and after. Growth leads to one repetition of the same input.
void fuzz_calls(const std::uint8_t* data, std::size_t size)
{
    using namespace calls_fuzz;
    enable_traps_once();
    clear_folder();
    Program header(data, size);
    int console = header.next();
    // Guards inputs shorter than the two header bytes. For size 1 the offset is 1 and both parts
    // are empty. For size 5 with a second byte of 200, the console input is cut to the 3 bytes
    // that remain and the program is empty.
    std::size_t offset = size < 2 ? size : 2;
    std::size_t input_length = header.next();
    if (input_length > size - offset)
        input_length = size - offset;
    const std::uint8_t* input = data + offset;
    const std::uint8_t* calls = input + input_length;
    std::size_t calls_length = size - offset - input_length;
    auto allocated = [] {
        return __sanitizer_get_current_allocated_bytes != nullptr ? __sanitizer_get_current_allocated_bytes() : 0;
    };
    // The count is the process's, and the fuzzer's own thread allocates
    // while it starts: growth in one run is checked by a second run of the
    // same input, which a library that keeps memory grows again.
    for (int attempt = 0;; ++attempt) {
        std::size_t allocated_before = allocated();
        {
            Streams streams(input, input_length, console);
            reset_statement_state();
            Run run{Program(calls, calls_length), static_cast<long long>(input_length)};
            run_program(run);
            // The teardown stays inside the block, while descriptors 0 and 1 are still the run's,
            // so a pending line end goes to its output and not to the process's. The console
            // storage goes last, after that line end is written.
            check(close_all_file_units(), "a unit failed to close");
            release_retired_file_units();
            write_pending_line_end();
            release_statement_state();
            reset_statement_state();
            release_console_storage();
        }
        // Counted after the block has ended, so the memory of streams and run is already returned
        // and does not show as growth.
        if (allocated() <= allocated_before)
            return;
        // Growth is let pass on attempt 0 and fails on attempt 1. The folder is cleared in between
        // so that the second run meets the same files as the first.
        check(attempt == 0, "the library kept memory");
        clear_folder();
    }
}
