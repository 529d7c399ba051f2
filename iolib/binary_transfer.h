// Unformatted transfer on a file unit: items as their bytes, in the unit's
// byte order. In sequence every record carries a 4-byte signed count of its
// bytes before and after it; a record longer than a count can hold is
// written as pieces, the count before every piece but the last and the
// count after every piece but the first negated. Records by number are
// the unit's record length, padded with zero bytes; a stream holds the
// bytes alone.
#pragma once

#include "file_unit.h"
#include "io_item.h"

// Where a statement works: the unit's next record or position, a record
// number (from 1) or a stream position (from 1).
enum class BinaryPlace { NEXT, RECORD, POSITION };

// The numbers of the faults of unformatted transfer.
constexpr Int32 FORMATTED_ON_UNFORMATTED = 6200;
constexpr Int32 UNFORMATTED_ON_FORMATTED = 6201;
constexpr Int32 SEQUENTIAL_ON_DIRECT = 6202;
constexpr Int32 POSITION_NOT_STREAM = 6203;
constexpr Int32 RECORD_NUMBER_REQUIRED = 6211;
constexpr Int32 RECORD_NUMBER_NOT_DIRECT = 6212;
constexpr Int32 BAD_RECORD_NUMBER = 6315;
constexpr Int32 COUNTS_DISAGREE = 6406;
constexpr Int32 RECORD_CUT_SHORT = 6425;
constexpr Int32 RECORD_TOO_SHORT = 6516;

// The statement's place checked against the unit's access, and the unit
// moved there.
void place_binary_statement(FileUnit& unit, BinaryPlace place, long long where, StatementKind kind);

// Output: the whole record, written at the end of the statement.
void write_binary_record(FileUnit& unit, const IoItem* items, Int32 count);

// Input: what is left of the record being read.
struct BinaryReading {
    long long piece_left;   // bytes of the current piece not yet taken
    long long piece_length;
    bool more_pieces;       // the current piece is not the last
    bool first_piece;
    bool started;           // sequential: the record's first count was read
    bool sequential;
};
void start_binary_input(FileUnit& unit, BinaryReading& reading);
void read_binary_item(FileUnit& unit, BinaryReading& reading, ItemType type, void* destination, Int32 length);
// The rest of the record is passed, its counts checked.
void finish_binary_input(FileUnit& unit, BinaryReading& reading);

// Backspace over one unformatted record, by its trailing count.
void backspace_binary_record(FileUnit& unit);

// The longest piece of a record; a test may lower it, to reach the split
// without gigabytes.
void set_largest_piece_for_tests(long long length);
