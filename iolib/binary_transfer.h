// Unformatted transfer on a file unit: items as their bytes, in the unit's
// byte order. In sequence every record carries a 4-byte signed count of its
// bytes before and after it; a record longer than a count can hold is
// written as pieces, the count before every piece but the last and the
// count after every piece but the first negated. Records by number are
// the unit's record length, padded with zero bytes; a stream holds the
// bytes alone.
#pragma once

#include <cstring>

#include "file_unit.h"
#include "memory_unit.h"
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
    bool sequential;        // the record has counts to check at its end
};
void start_binary_input(FileUnit& unit, BinaryReading& reading);

// Each part's bytes reversed, for the other byte order.
void swap_parts(char* bytes, long long size, int parts);
// count items of one type into a contiguous array, at once where the
// record's piece holds them all.
void read_binary_array(FileUnit& unit, BinaryReading& reading, ItemType type, void* destinations, Int32 count);

// A value of a constant size whose bytes the record's piece and the buffer
// both hold: taken at once, its copy a move.
template <int SIZE>
bool take_binary_value(FileUnit& unit, BinaryReading& reading, void* destination)
{
    char bytes[SIZE];
    if (reading.piece_left < SIZE || !unit.get_bytes_at_once(bytes, SIZE))
        return false;
    reading.piece_left -= SIZE;
    if (unit.swap_bytes)
        swap_parts(bytes, SIZE, 1);
    std::memcpy(destination, bytes, SIZE);
    return true;
}

// The common items, taken without the general path when they can be.
inline bool take_binary_at_once(FileUnit& unit, BinaryReading& reading, ItemType type, void* destination)
{
    switch (type) {
    case ItemType::Real64:
    case ItemType::Int64:
    case ItemType::UInt64:
        return take_binary_value<8>(unit, reading, destination);
    case ItemType::Int32:
    case ItemType::UInt32:
    case ItemType::Bool32:
    case ItemType::Real32:
        return take_binary_value<4>(unit, reading, destination);
    default:
        return false;
    }
}
void read_binary_item(FileUnit& unit, BinaryReading& reading, ItemType type, void* destination, Int32 length);
// The rest of the record is passed, its counts checked.
void finish_binary_input(FileUnit& unit, BinaryReading& reading);

// Backspace over one unformatted record, by its trailing count.
void backspace_binary_record(FileUnit& unit);

// A file's records by number as a store of the memory unit: formatted
// records of the unit's length, padded with blanks, with no line end.
class DirectRecords final : public RecordStore {
public:
    constexpr DirectRecords() = default;
    void start(FileUnit& file, long long first)
    {
        unit = &file;
        next = first;
    }
    const char* load_next(Int32& length) override;
    void store_next(const char* bytes, Int32 length) override;

private:
    FileUnit* unit = nullptr;
    long long next = 1;
};

// The longest piece of a record; a test may lower it, to reach the split
// without gigabytes.
void set_largest_piece_for_tests(long long length);
