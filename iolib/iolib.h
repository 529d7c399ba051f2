// The statement and file calls that a program makes on the record I/O
// library. (C++ programs may prefer the typed layer over them,
// <zentra/io.h>.)
//
// The library starts the process before any main of the program runs: it
// arranges the console units and the floating-point environment, and at
// exit it closes the file units and ends the last open output line. A
// program defines its own main, or supplies program_main instead, which
// the library's main calls and whose result becomes the exit status. Each
// I/O statement is one begin call, one call per data item and one end
// call, in that order; the end call is required after every begin.
//
// Threads. Any number of threads may make these calls at once. A
// statement belongs to the thread that began it (its item and end calls
// come from that thread), and a unit serves one statement at a time: a
// statement on a unit another thread's statement holds waits for it to
// end; the two console units count as one. See THREADS in iolib(3).
//
// Status. Every call returns an Int32 status: 0, or the number of a
// run-time error that the statement asked to get back through its options.
// A condition that the statement did not ask for ends the process with its
// report on standard error and exit status 1, as does every floating-point
// trap of the program's own arithmetic. A returned condition writes no
// report. The call in which it occurred returns its number; from then on
// the statement is over for transfer: its later item calls store nothing,
// write nothing and return the same number, and its end call returns it
// too and leaves the library idle. So a statement's status is 0 exactly
// when it met no condition.
//
// What a returned condition leaves, so that the program can try again:
// - Input: items stored before the failing one keep their values, the
//   failing destination keeps its old one, and the rest of the current
//   record is dropped (from a file or a pipe the library reads on past its
//   line end): the next input statement starts at the next record. After
//   end of file the unit is reset, so a further read of a file or a pipe
//   meets end of file again, and one at a terminal waits for more typing.
// - Output: the records the statement completed are written, the one being
//   built is not; the next record starts afresh with its own carriage
//   control.
//
// Calls out of order are the program's bug and are always reported, with
// no status: a begin while a statement is in progress (6738), an item or
// end call with no statement of its direction begun (6737), and a return
// from the main routine with a statement still begun (6799). A null input
// destination is an error of its statement (6711).
#pragma once

#include <cstdint>

using Int8 = std::int8_t;
using Int16 = std::int16_t;
using Int32 = std::int32_t;
using Int64 = std::int64_t;
using UInt8 = std::uint8_t;
using UInt16 = std::uint16_t;
using UInt32 = std::uint32_t;
using UInt64 = std::uint64_t;
using Real32 = float;
using Real64 = double;

// Logical values keep their own types so that put_item and get_item can
// tell them from integers of the same size.
enum class Bool8 : std::int8_t { False = 0, True = 1 };
enum class Bool16 : std::int16_t { False = 0, True = 1 };
enum class Bool32 : std::int32_t { False = 0, True = 1 };

struct Complex64 {
    Real32 real;
    Real32 imaginary;
};
struct Complex128 {
    Real64 real;
    Real64 imaginary;
};

// The enumerator values are the item type codes of the protocol.
enum class ItemType : std::int32_t {
    Int8 = 1,
    Int16 = 2,
    Int32 = 3,
    Bool8 = 6,
    Bool16 = 7,
    Bool32 = 8,
    Char = 10,
    Real32 = 11,
    Real64 = 12,
    Complex64 = 14,
    Complex128 = 15,
    // 64-bit and unsigned integers: edited as the other integers are (I,
    // G, Z, O, B, list-directed); on input a value outside the type's
    // range, a negative one for an unsigned type among them, is 6100.
    Int64 = 16,
    UInt8 = 17,
    UInt16 = 18,
    UInt32 = 19,
    UInt64 = 20,
};

constexpr Int32 DEFAULT_INPUT_UNIT = -33000;
constexpr Int32 DEFAULT_OUTPUT_UNIT = -34000;

// Bits of the options argument: the conditions to get back as the status.
// End of file is 6501 (no more bytes, or Ctrl-Z at a line end or inside a
// field); end of record is 6502, which only non-advancing input meets;
// an error is every other number, the checks at begin included.
constexpr Int32 RETURN_ON_END_OF_FILE = 1;  // begin_read
constexpr Int32 RETURN_ON_END_OF_RECORD = 2;  // begin_read
constexpr Int32 RETURN_ON_READ_ERROR = 4;  // begin_read
constexpr Int32 RETURN_ON_WRITE_ERROR = 1;  // begin_write

// A null format_text means list-directed transfer; format_length -1 means
// the text runs up to its first zero byte. A null advance_text means no
// advance value; "YES" is the same, and "NO" (either case, blanks after
// it) makes the transfer non-advancing, which needs a format (6802):
// - Output: the last record goes out at once, its first character still
//   carriage control (a prompt is "(' Name? ')" or "(1X,A)"), and stays
//   open. The next output statement continues it on the same line, taking
//   no carriage-control character from it, and the answer of the next
//   input statement is typed on the prompt's line. At exit the line gets
//   its line end.
// - Input: the rest of the record stays for the next input statement,
//   which goes on where this one stopped. A field that the record's end
//   cuts short takes what the record holds (blanks beyond it), is stored,
//   and then raises end of record, 6502. On the shared console unit (both
//   streams at a terminal) one buffer serves both directions, so an
//   output statement between two non-advancing reads drops the rest of
//   the pending input record.
// size_target of a non-advancing read receives, at the end call, the count
// of characters that its data edit descriptors took from the record
// (blanks beyond a short record not counted), also when the statement
// ended with a returned condition. With "YES" a size target is refused
// (6800); with no advance value nothing is stored through it.
Int32 begin_write(Int32 unit, const char* format_text, Int32 format_length,
                  const char* advance_text, Int32 advance_length, Int32 options);
Int32 begin_read(Int32 unit, const char* format_text, Int32 format_length,
                 const char* advance_text, Int32 advance_length, Int32* size_target,
                 Int32 options);

// Records in memory: a statement that formats into, or reads from, the
// program's own characters instead of a unit. The items and the end call
// are those of every statement; the options are begin_write's and
// begin_read's. A format of null is list-directed, with the record length
// as the line length (records of 80 characters for lines). There is no
// carriage control (the first character of a record is data), no advance
// value and no size target. Nothing is allocated per statement, and no
// byte outside the area is read or written, whatever the format asks.
//
// Output starts at the area's first record; each record the statement
// writes is padded with blanks to the record length, "/" and reversion
// move to the next one, and records it does not reach are left as they
// were. A character written past the record length is 6213, a record past
// the last one 6214 (returned with RETURN_ON_WRITE_ERROR); a move past the
// record length with nothing written there is no error. A list-directed
// value that cannot fit in a record is 6602; a long Char value runs on
// into the next record. records_written and last_length are set by
// end_write: the records the statement wrote and the characters written
// into the last of them before its padding. An area of null, a record
// length below 1 or a record count below 0 is 6732.
struct MemoryRecords {
    char* area;
    Int32 record_length;
    Int32 record_count;
    Int32 records_written;
    Int32 last_length;
};
Int32 begin_write_memory(MemoryRecords* records, const char* format_text, Int32 format_length,
                         Int32 options);

// Output as lines of any length, held in the library's store: after
// end_write, written_lines gives them joined by LF, with no LF after the
// last and no padding; the text stays until the next statement begins.
Int32 begin_write_lines(const char* format_text, Int32 format_length, Int32 options);
struct WrittenLines {
    const char* text;
    Int32 length;
    Int32 records;
};
WrittenLines written_lines();

// Input starts at the area's first record; a field beyond the record's end
// reads blanks, as on a file, and reading past the last record is end of
// file, 6501.
Int32 begin_read_memory(const char* area, Int32 record_length, Int32 record_count,
                        const char* format_text, Int32 format_length, Int32 options);
// Input from the lines of a text of length bytes: LF ends a record, a CR
// just before it is dropped, and a last line without LF is still a record.
Int32 begin_read_lines(const char* text, Int32 length, const char* format_text, Int32 format_length,
                       Int32 options);

// Unformatted statements, on a file unit opened with the form UNFORMATTED:
// each item is its bytes in the unit's byte order (a Char item its
// characters, a complex pair its two parts, a logical the bytes of its
// integer), with no format. The options are begin_write's and begin_read's.
// In sequence (the next record): every record carries a 4-byte signed
// count of its bytes before and after it; a read takes its items from one
// record, and one that asks for more than the record holds is 6516. A
// record number (from 1) is for a unit opened for direct access, where
// record n is the record length's bytes at offset (n-1) x record length,
// padded with zero bytes; a record beyond the end of the file is end of
// file, 6501. A position (from 1) is for a unit opened for stream access:
// the bytes alone, from there. Without a position a stream statement goes
// on where the last one ended.
// Formatted records by number, on a unit opened for direct access with the
// form FORMATTED: record n (from 1) is the record length's characters at
// offset (n-1) x record length, padded with blanks, with no line end; a
// slash or reversion goes on to the next record number. A record beyond
// the end of the file is end of file (6501); list-directed transfer takes
// no record number (6994).
Int32 begin_write_record(Int32 unit, Int64 record_number, const char* format_text, Int32 format_length,
                         Int32 options);
Int32 begin_read_record(Int32 unit, Int64 record_number, const char* format_text, Int32 format_length,
                        Int32 options);
Int32 begin_write_unformatted(Int32 unit, Int32 options);
Int32 begin_read_unformatted(Int32 unit, Int32 options);
Int32 begin_write_unformatted_record(Int32 unit, Int64 record_number, Int32 options);
Int32 begin_read_unformatted_record(Int32 unit, Int64 record_number, Int32 options);
Int32 begin_write_unformatted_at(Int32 unit, Int64 stream_position, Int32 options);
Int32 begin_read_unformatted_at(Int32 unit, Int64 stream_position, Int32 options);

// count items of one type from a contiguous array, the same as count item
// calls of that type in order (not for Char: a text is one item).
Int32 put_items(ItemType type, const void* values, Int32 count);
Int32 get_items(ItemType type, void* destinations, Int32 count);

// Output items: the value is captured now and written at end_write. A Char
// text is copied; a negative length is empty text.
Int32 put_item(Int8 value);
Int32 put_item(Int16 value);
Int32 put_item(Int32 value);
Int32 put_item(Int64 value);
Int32 put_item(UInt8 value);
Int32 put_item(UInt16 value);
Int32 put_item(UInt32 value);
Int32 put_item(UInt64 value);
Int32 put_item(Bool8 value);
Int32 put_item(Bool16 value);
Int32 put_item(Bool32 value);
Int32 put_item(const char* text, Int32 length);
Int32 put_item(Real32 value);
Int32 put_item(Real64 value);
Int32 put_item(Real32 real, Real32 imaginary);
Int32 put_item(Real64 real, Real64 imaginary);
// A Char text that is not copied: its bytes must stay as they are until
// end_write returns. A long text then costs no copy before it is written.
Int32 put_text_in_place(const char* text, Int32 length);

// Input items: the destination holds its new value when the call returns.
Int32 get_item(Int8* destination);
Int32 get_item(Int16* destination);
Int32 get_item(Int32* destination);
Int32 get_item(Int64* destination);
Int32 get_item(UInt8* destination);
Int32 get_item(UInt16* destination);
Int32 get_item(UInt32* destination);
Int32 get_item(UInt64* destination);
Int32 get_item(Bool8* destination);
Int32 get_item(Bool16* destination);
Int32 get_item(Bool32* destination);
// A negative length is a destination with no length at all, refused
// (6718); a length of 0 reads an empty field.
Int32 get_item(char* destination, Int32 length);
Int32 get_item(Real32* destination);
Int32 get_item(Real64* destination);
Int32 get_item(Complex64* destination);
Int32 get_item(Complex128* destination);

Int32 end_write();
Int32 end_read();

// Plain console records, for a program of the Unix kind: LF line ends,
// written with each record, the first character of a record data (no
// carriage control), no line end owed at exit, and report lines ended by
// LF. Made before the first statement; after it the call is refused with
// a report (6733). The default stays the console's own records.
Int32 use_plain_console();

// The message text of a run-time error number, as its report shows it;
// "" for a number the library does not use.
const char* error_message(Int32 number);

// Supplied by a program that does not define main. Its result becomes the
// exit status.
Int32 program_main(Int32 argument_count, char** arguments, char** environment);

// Files: numbered units connected to named files.
//
// Every file call returns an Int32 status: 0, or, when its options hold
// RETURN_ON_FILE_ERROR, the number of the error that ended the call.
// Without that bit an error ends the process after its report, which
// names the call and the unit number: "run-time error F6400: OPEN(7)".
// A failed call leaves its unit usable; a close that fails has still
// disconnected the unit, and an open that fails after closing the unit's
// earlier connection leaves it not connected.
//
// Unit numbers run from -32767 to 32767. A text argument is an address
// and a length; a null address means the specifier is not given, and
// length -1 means the text runs up to its first zero byte. Specifier
// values are compared as the advance value is: either case, blanks
// allowed after the value but not before it.
//
// Records in a file are lines ended by LF. On input a CR just before the
// LF is dropped and a last line without LF is still a record. Output is
// buffered and written at close, rewind, backspace, end-file, before a
// read of the same unit, at exit and before a run-time report ends the
// process. Writing a record makes it the last one of the file: whatever
// followed the position the write started at is removed.
constexpr Int32 RETURN_ON_FILE_ERROR = 1;

struct TextArgument {
    const char* text;
    Int32 length;
};

struct OpenSpecifiers {
    // The file's name, opened exactly as given after trailing blanks are
    // dropped. Required unless status is SCRATCH, which refuses it.
    TextArgument file;
    // OLD (must exist), NEW (must not exist), REPLACE (created or
    // emptied), SCRATCH (a fresh unnamed file in /tmp, gone at close) or
    // UNKNOWN (the default: opened if it exists, else created).
    TextArgument status;
    // READ, WRITE or READWRITE. When it is not given, a file that cannot
    // be opened for both is opened for what it allows (inquire says which).
    TextArgument action;
    // REWIND or ASIS (the start of the file, the default) or APPEND (its end).
    TextArgument position;
    // True: the first character of every output record is carriage
    // control as on the console, and lines end in CR LF, written in front
    // of the next record or at close. False: the first character is data
    // and every record ends in LF.
    bool console_carriage_control;
    // The longest record, in characters, that the unit reads or writes;
    // 0 for no limit. For direct access, required: the length of every
    // record, in characters or bytes.
    Int32 record_length_limit;
    // SEQUENTIAL (the default), DIRECT or STREAM.
    TextArgument access;
    // FORMATTED or UNFORMATTED; the default is FORMATTED in sequence and
    // UNFORMATTED for direct and stream access.
    TextArgument form;
    // The byte order of unformatted items and counts: NATIVE (the
    // default), BIG_ENDIAN or LITTLE_ENDIAN.
    TextArgument byte_order;
};

// Connects the unit to the file. A unit connected to the same file keeps
// its connection and position unchanged; one connected to another file is
// closed first. A file is connected to one unit at a time.
Int32 open_file(Int32 unit, const OpenSpecifiers& specifiers, Int32 options);

// Writes the unit's buffer and disconnects it. status is KEEP (the
// default) or DELETE (the default, and the only value, for SCRATCH).
// Closing a unit that is not connected does nothing.
Int32 close_file(Int32 unit, TextArgument status, Int32 options);

// Back to the start of the file.
Int32 rewind_file(Int32 unit, Int32 options);

// Back to the start of the record before the current position, or of the
// record the position is in; nothing at the start of the file.
Int32 backspace_file(Int32 unit, Int32 options);

// The file ends at the current position: what follows it is removed.
Int32 end_file(Int32 unit, Int32 options);

// Sets at_end to whether the unit stands at the end of its file.
Int32 query_end_of_file(Int32 unit, bool* at_end, Int32 options);

// The unit's buffered records go to the system now; with FLUSH_TO_DEVICE
// in the options also to the device (a file that has none to sync, such as
// a pipe, takes that part as done). A record left open by non-advancing
// output stays open: its line end is still owed. The console units write
// every record at its end, so for them there is nothing to do.
constexpr Int32 FLUSH_TO_DEVICE = 2;
Int32 flush_file(Int32 unit, Int32 options);

struct FileInquiry {
    // Set by the caller: where the file's name is copied, and its room in
    // bytes. A zero byte follows the name when there is room for it.
    char* name;
    Int32 name_capacity;
    // Answers.
    bool connected;     // by unit: the unit is connected; by name: the file is connected to a unit
    bool exists;        // the file exists and is not a directory
    Int32 unit;         // the unit connected to the file, when connected
    Int32 name_length;  // the name's full length; 0 for an unnamed SCRATCH file or no connection
    const char* action; // "READ", "WRITE" or "READWRITE"; "UNDEFINED" when not connected
    const char* access; // "SEQUENTIAL", "DIRECT" or "STREAM"; "UNDEFINED" when not connected
    const char* form;   // "FORMATTED" or "UNFORMATTED"; "UNDEFINED" when not connected
    Int32 record_length;  // direct access: of each record; otherwise the record length limit
    Int64 next_record;    // direct access: the record after the last one used; 0 otherwise
    Int64 size;           // the file's size in bytes; -1 when unknown or not connected
    Int64 position;       // stream access: where the next statement goes on (from 1); 0 otherwise
};

// What is known of a unit, or of a file by its name.
Int32 inquire_unit(Int32 unit, FileInquiry* inquiry, Int32 options);
Int32 inquire_file(TextArgument file, FileInquiry* inquiry, Int32 options);
