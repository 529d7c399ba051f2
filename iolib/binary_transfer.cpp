/*
 * Moves typed items between memory and a file unit as raw bytes, for sequential, direct and stream
 * access. place_binary_statement comes first and puts the unit in place. Output then goes through
 * write_binary_record, which adds up the item sizes and emits counts, items or padding as the
 * access asks. Input runs start_binary_input, then item or array reads, then finish_binary_input,
 * all sharing one BinaryReading that tracks what is left of the current piece. Backspacing walks a
 * sequential record's counts from its end.
 */
#include "binary_transfer.h"

#include <cstring>

#include "platform.h"

namespace {

constexpr long long LARGEST_COUNT = 2147483647;
// Shared by all units. It stays between 1 and LARGEST_COUNT, so that a piece's length, negated or
// not, fits the four bytes of a count.
long long largest_piece = LARGEST_COUNT;

// Only Char uses length, and a negative one counts as zero; for every other type the size follows
// from the type alone.
long long item_size(ItemType type, Int32 length)
{
    if (type == ItemType::Char)
        return length > 0 ? length : 0;
    return zentra::format_rules::item_byte_size(type);
}

// The parts a value has in memory: one, or two for a complex pair.
int parts_of(ItemType type)
{
    return type == ItemType::Complex64 || type == ItemType::Complex128 ? 2 : 1;
}

}  // namespace

// Each part is reversed in place and the parts keep their order: with size 8 and parts 2, bytes 1
// 2 3 4 5 6 7 8 become 4 3 2 1 8 7 6 5. Reversing a complex value as one part would exchange its
// two halves.
void swap_parts(char* bytes, long long size, int parts)
{
    long long part = size / parts;
    for (int p = 0; p < parts; ++p) {
        char* first = bytes + p * part;
        for (long long i = 0, j = part - 1; i < j; ++i, --j) {
            char kept = first[i];
            first[i] = first[j];
            first[j] = kept;
        }
    }
}

namespace {

// An output item's bytes in memory order.
long long item_bytes(const IoItem& item, char* bytes, const char*& text)
{
    // A text left null tells the caller that the value is in bytes. Char sets text instead, since
    // a string can be longer than the 16 bytes the caller provides.
    text = nullptr;
    switch (item.type) {
    case ItemType::Int8:
    case ItemType::Bool8: {
        auto value = static_cast<signed char>(item.int32);
        std::memcpy(bytes, &value, 1);
        return 1;
    }
    case ItemType::Int16:
    case ItemType::Bool16: {
        auto value = static_cast<short>(item.int32);
        std::memcpy(bytes, &value, 2);
        return 2;
    }
    case ItemType::Int32:
    case ItemType::Bool32:
        std::memcpy(bytes, &item.int32, 4);
        return 4;
    case ItemType::UInt8: {
        auto value = static_cast<unsigned char>(item.uint64);
        std::memcpy(bytes, &value, 1);
        return 1;
    }
    case ItemType::UInt16: {
        auto value = static_cast<unsigned short>(item.uint64);
        std::memcpy(bytes, &value, 2);
        return 2;
    }
    case ItemType::UInt32: {
        auto value = static_cast<unsigned int>(item.uint64);
        std::memcpy(bytes, &value, 4);
        return 4;
    }
    case ItemType::Int64:
    case ItemType::UInt64:
        std::memcpy(bytes, &item.uint64, 8);
        return 8;
    case ItemType::Real32:
        std::memcpy(bytes, &item.real32[0], 4);
        return 4;
    case ItemType::Complex64:
        std::memcpy(bytes, item.real32, 8);
        return 8;
    case ItemType::Real64:
        std::memcpy(bytes, &item.real64[0], 8);
        return 8;
    case ItemType::Complex128:
        std::memcpy(bytes, item.real64, 16);
        return 16;
    case ItemType::Char:
        text = item.chars.text;
        return item.chars.length;
    default:
        return 0;
    }
}

// The common short copy inline, the rest through the unit's buffer.
inline void put_bytes(FileUnit& unit, const char* bytes, long long length)
{
    if (!unit.put_bytes_at_once(bytes, length))
        unit.put_bytes(bytes, length, KIND_WRITE);
}

// A count's four bytes in the unit's byte order, and back.
void count_bytes(const FileUnit& unit, long long count, char* bytes)
{
    // The narrowing loses nothing for the counts written here, since no piece is longer than
    // LARGEST_COUNT.
    auto value = static_cast<Int32>(count);
    std::memcpy(bytes, &value, 4);
    if (unit.swap_bytes)
        swap_parts(bytes, 4, 1);
}

// The swap is done in the caller's buffer, so bytes no longer holds the file's order afterwards.
Int32 count_of(const FileUnit& unit, char* bytes)
{
    if (unit.swap_bytes)
        swap_parts(bytes, 4, 1);
    Int32 value = 0;
    std::memcpy(&value, bytes, 4);
    return value;
}

void put_count(FileUnit& unit, long long count)
{
    char bytes[4];
    count_bytes(unit, count, bytes);
    put_bytes(unit, bytes, 4);
}

// Four bytes of a count; false at the end of the file before the first.
bool get_count(FileUnit& unit, long long& count)
{
    // Having no byte at all is left to the caller to judge: it is end of file before a record, but
    // a damaged record in the middle of one. One to three bytes are a fault in either case.
    char bytes[4];
    long long got = unit.get_bytes(bytes, 4, KIND_READ);
    if (got == 0)
        return false;
    if (got < 4)
        raise_error(RECORD_CUT_SHORT, KIND_READ);
    count = count_of(unit, bytes);
    return true;
}

// The count is already a long long here, so even the lowest Int32, -2147483648, can be negated
// without overflow.
long long magnitude(long long count)
{
    return count < 0 ? -count : count;
}

// A sequential record's bytes, cut into pieces with their counts.
class PieceWriter {
public:
    // The number of pieces is total divided by largest_piece, rounded up. With a largest piece of
    // 10, a total of 25 gives 24 / 10 + 1 = 3 pieces and a total of 20 gives 2. It must be known
    // at the start, because each leading count tells whether another piece follows.
    PieceWriter(FileUnit& unit, long long total) : unit(unit), pieces(total == 0 ? 1 : (total - 1) / largest_piece + 1), left(total)
    {
        open_piece();
    }

    void write(const char* bytes, long long length)
    {
        while (length > 0) {
            // A full piece is closed only when more bytes arrive. A record that exactly fills its
            // last piece therefore gets no empty piece after it, and finish closes that last one.
            if (piece_left == 0) {
                close_piece();
                open_piece();
            }
            long long n = length < piece_left ? length : piece_left;
            unit.put_bytes(bytes, n, KIND_WRITE);
            bytes += n;
            length -= n;
            piece_left -= n;
        }
    }

    void finish() { close_piece(); }

private:
    void open_piece()
    {
        piece_length = left < largest_piece ? left : largest_piece;
        left -= piece_length;
        piece_left = piece_length;
        // index still names the piece being opened, as close_piece advances it only after the
        // trailing count. For pieces of 10, 10 and 5 bytes the leading counts are -10, -10, 5 and
        // the trailing ones 10, -10, -5.
        bool last = index == pieces - 1;
        put_count(unit, last ? piece_length : -piece_length);
    }

    void close_piece()
    {
        put_count(unit, index == 0 ? piece_length : -piece_length);
        ++index;
    }

    FileUnit& unit;
    long long pieces;
    long long left;
    long long index = 0;
    long long piece_length = 0;
    long long piece_left = 0;
};

// The bytes of one item to emit, their size a constant for each type, so
// that the copy of the common case is a move.
template <int SIZE, typename Emit>
void emit_value(const void* value, bool swap, int parts, Emit& emit)
{
    // The value is copied first, so that a swap never changes the caller's item.
    char bytes[SIZE];
    std::memcpy(bytes, value, SIZE);
    if (swap)
        swap_parts(bytes, SIZE, parts);
    emit(bytes, SIZE);
}

template <typename Emit>
void emit_items(const IoItem* items, Int32 count, bool swap, Emit emit)
{
    for (Int32 i = 0; i < count; ++i) {
        const IoItem& item = items[i];
        switch (item.type) {
        case ItemType::Real64:
        case ItemType::Int64:
        case ItemType::UInt64:
            // The address of real64 serves the 64-bit integers too, which relies on IoItem keeping
            // these members at the same place. The 4-byte case below relies on the same for int32
            // and real32.
            emit_value<8>(&item.real64[0], swap, 1, emit);
            break;
        case ItemType::Int32:
        case ItemType::Bool32:
        case ItemType::Real32:
            emit_value<4>(&item.int32, swap, 1, emit);
            break;
        default: {
            char bytes[16];
            const char* text = nullptr;
            long long size = item_bytes(item, bytes, text);
            if (text != nullptr) {
                ItemType element = item.element_type;
                // Text goes out as it stands when no swap is asked for, or when its elements are
                // characters or have the zero ItemType. Otherwise the text is an array of wider
                // elements, and each is swapped in bytes so that the source stays unchanged.
                if (!swap || element == ItemType::Char || element == ItemType{}) {
                    emit(text, size);
                    break;
                }
                long long element_size = item_size(element, 0);
                for (long long at = 0; at + element_size <= size; at += element_size) {
                    std::memcpy(bytes, text + at, static_cast<size_t>(element_size));
                    swap_parts(bytes, element_size, parts_of(element));
                    emit(bytes, element_size);
                }
                break;
            }
            if (swap)
                swap_parts(bytes, size, parts_of(item.type));
            emit(bytes, size);
            break;
        }
        }
    }
}

// Bytes an item needs that the file does not hold: a stream ends where its
// bytes end, at an item's start; a record may not.
[[noreturn]] void raise_short_read(const FileUnit& unit, bool nothing_taken)
{
    raise_error(unit.access == FileAccess::STREAM && nothing_taken ? END_OF_FILE : RECORD_CUT_SHORT, KIND_READ);
}

// The offset of record number (from 1) of a direct unit; false when no
// offset can hold it.
bool record_offset(const FileUnit& unit, long long number, long long& offset)
{
    constexpr long long LARGEST_OFFSET = 0x7fffffffffffffffLL;
    // Dividing the limit, rather than multiplying first, keeps the test itself from overflowing.
    // With records of 100 bytes, number 3 gives offset 200.
    if (number < 1 || number - 1 > LARGEST_OFFSET / unit.record_length)
        return false;
    offset = (number - 1) * unit.record_length;
    return true;
}

// A record right after the one written last goes into the buffer; any
// other is written where it belongs.
void place_direct_write(FileUnit& unit, long long offset)
{
    if (!(unit.is_writing() && unit.file_position() == offset))
        unit.move_to(offset, KIND_WRITE);
    unit.begin_bytes_output(KIND_WRITE);
}

// The end of the current piece: its trailing count agrees with its length,
// and the next piece's count is read.
void next_piece(FileUnit& unit, BinaryReading& reading)
{
    long long trailing = 0;
    if (!get_count(unit, trailing))
        raise_error(RECORD_CUT_SHORT, KIND_READ);
    // Only the magnitudes are compared, since the sign of a trailing count marks whether a piece
    // came before it, not its length.
    if (magnitude(trailing) != reading.piece_length)
        raise_error(COUNTS_DISAGREE, KIND_READ);
    if (!reading.more_pieces)
        return;
    long long leading = 0;
    if (!get_count(unit, leading))
        raise_error(RECORD_CUT_SHORT, KIND_READ);
    reading.piece_length = magnitude(leading);
    reading.piece_left = reading.piece_length;
    reading.more_pieces = leading < 0;
}

// A count that claims more bytes than the file holds is refused before any
// of them is read.
void check_piece_fits(FileUnit& unit, const BinaryReading& reading)
{
    // A piece that is wholly in the buffer needs no look at the file's size.
    if (reading.piece_length <= unit.bytes_buffered())
        return;
    long long size = unit.file_size();
    // The 4 is the trailing count. At position 50 of a 100-byte file a piece of 46 bytes just
    // fits, and one of 47 is refused. A negative size skips the test.
    if (size >= 0 && unit.file_position() + reading.piece_length + 4 > size)
        raise_error(RECORD_CUT_SHORT, KIND_READ);
}

Int32 count_at(FileUnit& unit, long long offset)
{
    char bytes[4];
    platform::Transfer got = platform::read_at(unit.handle, bytes, 4, offset);
    if (got.bytes != 4)
        raise_error(CANNOT_BACKSPACE, KIND_BACKSPACE);
    return count_of(unit, bytes);
}

}  // namespace

void read_binary_array(FileUnit& unit, BinaryReading& reading, ItemType type, void* destinations, Int32 count)
{
    long long size = item_size(type, 0);
    long long total = size * count;
    char* into = static_cast<char*>(destinations);
    // An array that runs past the current piece is read item by item, because read_binary_item can
    // cross into the next piece, even within one value.
    if (total > reading.piece_left) {
        for (Int32 i = 0; i < count; ++i)
            read_binary_item(unit, reading, type, into + i * size, 0);
        return;
    }
    long long got = unit.get_bytes(into, total, KIND_READ);
    reading.piece_left -= got;
    if (got < total)
        raise_short_read(unit, got == 0);
    if (unit.swap_bytes) {
        for (Int32 i = 0; i < count; ++i)
            swap_parts(into + i * size, size, parts_of(type));
    }
}

void set_largest_piece_for_tests(long long length)
{
    // A length out of range, zero included, restores the full limit.
    largest_piece = length > 0 && length <= LARGEST_COUNT ? length : LARGEST_COUNT;
}

void place_binary_statement(FileUnit& unit, BinaryPlace place, long long where, StatementKind kind)
{
    if (!unit.unformatted)
        raise_error(UNFORMATTED_ON_FORMATTED, kind);
    switch (unit.access) {
    case FileAccess::SEQUENTIAL:
        if (place == BinaryPlace::RECORD)
            raise_error(RECORD_NUMBER_NOT_DIRECT, kind);
        if (place == BinaryPlace::POSITION)
            raise_error(POSITION_NOT_STREAM, kind);
        break;
    case FileAccess::DIRECT: {
        if (place == BinaryPlace::NEXT)
            raise_error(RECORD_NUMBER_REQUIRED, kind);
        if (place == BinaryPlace::POSITION)
            raise_error(POSITION_NOT_STREAM, kind);
        long long offset = 0;
        if (!record_offset(unit, where, offset))
            raise_error(BAD_RECORD_NUMBER, kind);
        // Set before any transfer, so the next record number moves on even if this statement then
        // meets end of file.
        unit.next_record = where + 1;
        if (kind == KIND_WRITE) {
            place_direct_write(unit, offset);
            return;
        }
        // A record beyond the end of the file is end of file; one the end
        // cuts short, a fault of the file.
        if (unit.load_record_at(offset, unit.record_length, false, kind) == 0)
            raise_error(END_OF_FILE, kind);
        return;
    }
    case FileAccess::STREAM:
        if (place == BinaryPlace::RECORD)
            raise_error(RECORD_NUMBER_NOT_DIRECT, kind);
        if (place == BinaryPlace::POSITION) {
            if (where < 1)
                raise_error(BAD_RECORD_NUMBER, kind);
            // Positions count from 1 and offsets from 0, so position 1 is the first byte. With
            // NEXT the unit stays where it is.
            unit.move_to(where - 1, kind);
        }
        break;
    }
    if (kind == KIND_WRITE)
        unit.begin_bytes_output(kind);
    else
        unit.begin_bytes_input(kind);
}

namespace {

void write_whole_record(FileUnit& unit, const IoItem* items, Int32 count)
{
    // The total is needed before the first byte goes out: it is the leading count of a sequential
    // record, and it lets a direct record that is too long be refused with nothing emitted. It
    // must agree with what emit_items emits.
    long long total = 0;
    for (Int32 i = 0; i < count; ++i)
        total += item_size(items[i].type, items[i].type == ItemType::Char ? items[i].chars.length : 0);
    switch (unit.access) {
    case FileAccess::SEQUENTIAL: {
        if (total <= largest_piece) {
            put_count(unit, total);
            emit_items(items, count, unit.swap_bytes,
                       [&](const char* bytes, long long n) { put_bytes(unit, bytes, n); });
            put_count(unit, total);
            break;
        }
        PieceWriter writer(unit, total);
        emit_items(items, count, unit.swap_bytes, [&](const char* bytes, long long n) { writer.write(bytes, n); });
        writer.finish();
        break;
    }
    case FileAccess::DIRECT: {
        if (total > unit.record_length)
            raise_error(RECORD_TOO_LONG, KIND_WRITE);
        emit_items(items, count, unit.swap_bytes,
                   [&](const char* bytes, long long n) { put_bytes(unit, bytes, n); });
        static constexpr char ZEROS[256] = {};
        // The rest of the record is filled in blocks: 300 bytes in a record of 1000 leave 700,
        // written as 256, 256 and 188.
        for (long long left = unit.record_length - total; left > 0;) {
            long long n = left < static_cast<long long>(sizeof ZEROS) ? left : sizeof ZEROS;
            unit.put_bytes(ZEROS, n, KIND_WRITE);
            left -= n;
        }
        break;
    }
    case FileAccess::STREAM:
        emit_items(items, count, unit.swap_bytes,
                   [&](const char* bytes, long long n) { put_bytes(unit, bytes, n); });
        break;
    }
    unit.end_binary_record();
}

}  // namespace

void write_binary_record(FileUnit& unit, const IoItem* items, Int32 count)
{
    // Taken before the leading count is put, so that a record that fails partway is discarded
    // together with its count.
    long long start = unit.file_position();
    try {
        write_whole_record(unit, items, count);
    } catch (const RaisedCondition&) {
        unit.discard_from(start);
        throw;
    }
}

void start_binary_input(FileUnit& unit, BinaryReading& reading)
{
    reading = BinaryReading{0, 0, false, unit.access == FileAccess::SEQUENTIAL};
    switch (unit.access) {
    case FileAccess::SEQUENTIAL: {
        long long leading = 0;
        if (!get_count(unit, leading))
            raise_error(END_OF_FILE, KIND_READ);
        reading.piece_length = magnitude(leading);
        reading.piece_left = reading.piece_length;
        reading.more_pieces = leading < 0;
        check_piece_fits(unit, reading);
        break;
    }
    case FileAccess::DIRECT:
        // A direct record is treated as a single piece with no successor, so asking for more than
        // its length raises RECORD_TOO_SHORT.
        reading.piece_length = unit.record_length;
        reading.piece_left = unit.record_length;
        break;
    case FileAccess::STREAM:
        // A stream has no records, so its piece is made too long to run out; the end shows as a
        // short read instead.
        reading.piece_length = 0x7fffffffffffffffLL;
        reading.piece_left = reading.piece_length;
        break;
    }
}

void read_binary_item(FileUnit& unit, BinaryReading& reading, ItemType type, void* destination, Int32 length)
{
    if (take_binary_at_once(unit, reading, type, destination))
        return;
    long long size = item_size(type, length);
    char bytes[16];
    // Characters go straight to the destination and are not swapped. Other values are gathered in
    // bytes, so the destination is written only once the value is complete and in memory order.
    char* into = type == ItemType::Char ? static_cast<char*>(destination) : bytes;
    long long taken = 0;
    while (taken < size) {
        // A value may straddle pieces: with 3 bytes left, an 8-byte item takes those 3, passes the
        // counts and takes 5 from the next piece. The loop tests again after the move, since the
        // next piece may be empty.
        if (reading.piece_left == 0) {
            if (!reading.more_pieces)
                raise_error(RECORD_TOO_SHORT, KIND_READ);
            next_piece(unit, reading);
            check_piece_fits(unit, reading);
            continue;
        }
        long long n = size - taken < reading.piece_left ? size - taken : reading.piece_left;
        long long got = unit.get_bytes(into + taken, n, KIND_READ);
        taken += got;
        reading.piece_left -= got;
        if (got < n)
            raise_short_read(unit, taken == 0);
    }
    if (type == ItemType::Char)
        return;
    if (unit.swap_bytes)
        swap_parts(bytes, size, parts_of(type));
    std::memcpy(destination, bytes, static_cast<size_t>(size));
}

void finish_binary_input(FileUnit& unit, BinaryReading& reading)
{
    if (!reading.sequential)
        return;
    for (;;) {
        unit.skip_bytes(reading.piece_left, KIND_READ);
        reading.piece_left = 0;
        // Saved first, because next_piece replaces the flag with that of the piece it opens. After
        // the last piece, next_piece checks the trailing count and reads no further.
        bool more = reading.more_pieces;
        next_piece(unit, reading);
        if (!more)
            return;
        check_piece_fits(unit, reading);
    }
}

const char* DirectRecords::load_next(Int32& length)
{
    length = 0;
    long long offset = 0;
    // Null means that the number has no offset, and next then stays as it was. Otherwise next
    // moves on, and length is what load_record_at reports, not the unit's record length.
    if (!record_offset(*unit, next, offset))
        return nullptr;
    long long got = unit->load_record_at(offset, unit->record_length, true, KIND_READ);
    unit->next_record = ++next;
    length = static_cast<Int32>(got);
    return unit->bytes_at_position();
}

void DirectRecords::store_next(const char* bytes, Int32 length)
{
    long long offset = 0;
    if (!record_offset(*unit, next, offset))
        raise_error(BAD_RECORD_NUMBER, KIND_WRITE);
    place_direct_write(*unit, offset);
    // Exactly length bytes are written and nothing is padded here, so the caller supplies the full
    // record.
    unit->put_bytes(bytes, length, KIND_WRITE);
    unit->next_record = ++next;
}

void backspace_binary_record(FileUnit& unit)
{
    long long at = unit.file_position();
    for (;;) {
        // Even an empty piece takes 8 bytes, its two counts, so nothing can end before offset 8.
        if (at < 8)
            raise_error(CANNOT_BACKSPACE, KIND_BACKSPACE);
        Int32 trailing = count_at(unit, at - 4);
        long long length = magnitude(trailing);
        // Steps back over both counts and the bytes between them. Pieces of 10, 10 and 5 bytes
        // written from offset 0 end at 49; the starts found are 36, 18 and 0, where the trailing
        // count 10 is not negative and ends the walk.
        long long start = at - 8 - length;
        if (start < 0 || magnitude(count_at(unit, start)) != length)
            raise_error(COUNTS_DISAGREE, KIND_BACKSPACE);
        at = start;
        // The count after every piece but the first is negated.
        if (trailing >= 0)
            break;
    }
    // The unit is moved only after the counts of every piece passed have been found to agree.
    unit.move_to(at, KIND_BACKSPACE);
}
