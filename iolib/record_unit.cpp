#include "record_unit.h"

#include "platform.h"

// The reports of a failed write, by cause.
namespace {
constexpr Int32 WRITE_ACCESS_DENIED = 6421;
constexpr Int32 WRITE_DEVICE_FAULT = 6423;
constexpr Int32 WRITE_NOT_OPEN = 6777;
constexpr Int32 WRITE_READER_GONE = 6782;
}  // namespace

// What a failed write means for the program. None is passed over: the
// bytes it was writing are lost, so the run cannot end as if they were out.
Int32 write_fault_number(int error)
{
    using platform::SystemError;
    switch (platform::name_of_error(error)) {
    case SystemError::NONE:  // nothing moved and no cause given
    case SystemError::NO_SPACE:
    case SystemError::QUOTA_EXCEEDED:
    case SystemError::FILE_TOO_LARGE:
        return WRITE_NO_SPACE;
    case SystemError::ACCESS_DENIED:
    case SystemError::NOT_PERMITTED:
    case SystemError::READ_ONLY_FILE_SYSTEM:
    case SystemError::FILE_BUSY:
    case SystemError::LOCK_FAILED:
        return WRITE_ACCESS_DENIED;
    case SystemError::BROKEN_PIPE:
    case SystemError::CONNECTION_RESET:
    case SystemError::NOT_CONNECTED:
        return WRITE_READER_GONE;
    case SystemError::BAD_DESCRIPTOR:
    case SystemError::UNSUITABLE_OBJECT:
        return WRITE_NOT_OPEN;
    case SystemError::WOULD_BLOCK:  // waited out before it comes here
    case SystemError::INPUT_OUTPUT:
    case SystemError::OTHER:
        return WRITE_DEVICE_FAULT;
    }
    return WRITE_DEVICE_FAULT;
}

long long largest_record_length = 2147483647;

void set_largest_record_for_tests(long long length)
{
    largest_record_length = length;
}

// ---------------------------------------------------------------------------
// Output

void RecordUnit::put_text_slowly(long long first, long long start, const char* text, long long end)
{
    // Columns from..to get text, or blanks when it is null; the room is
    // made as they go.
    auto fill = [this](long long from, long long to, const char* bytes) {
        while (from < to) {
            if (from - out_first_held >= out_room)
                make_output_room(to);
            long long room = out_room - (from - out_first_held);
            long long n = to - from < room ? to - from : room;
            put_text_or_blanks(out_bytes + (from - out_first_held), bytes, static_cast<std::size_t>(n));
            from += n;
            if (from > out_length)
                out_length = from;
        }
    };
    if (first > out_length)
        fill(out_length, first, nullptr);  // passed and never written: blanks
    fill(first, start, nullptr);
    fill(start, end, text);
    out_position = end;
}

void RecordUnit::move_to_column(long long column)
{
    long long lowest = out_floor > out_first_held ? out_floor : out_first_held;
    long long target = column - 1;
    out_position = target > lowest ? target : lowest;
}

// ---------------------------------------------------------------------------
// Input

namespace {

// The length of the bytes before the first record end among the first n.
int plain_length(const char* bytes, int n, bool cr_ends_record)
{
    const void* lf = std::memchr(bytes, LF, static_cast<std::size_t>(n));
    int length = lf != nullptr ? static_cast<int>(static_cast<const char*>(lf) - bytes) : n;
    if (cr_ends_record) {
        const void* cr = std::memchr(bytes, CR, static_cast<std::size_t>(length));
        if (cr != nullptr)
            length = static_cast<int>(static_cast<const char*>(cr) - bytes);
    }
    return length;
}

}  // namespace

// The plain bytes are taken in place, a run at a time; the byte path
// reads on and decides where the run ends. A field that meets the record's
// end steps back over it, which tells non-advancing input it was cut short.
int RecordUnit::take_field(int w, char* field)
{
    int count = 0;
    while (count < w) {
        InputRun run = buffered_input();
        if (run.length > 0) {
            int n = w - count < run.length ? w - count : run.length;
            int plain = plain_length(run.bytes, n, cr_ends_record);
            if (field != nullptr)
                std::memcpy(field + count, run.bytes, static_cast<std::size_t>(plain));
            in_next += plain;
            count += plain;
            if (plain == n)
                continue;
        }
        int c = next_input_char();
        if (is_record_end(c)) {
            unread_input_char();
            break;
        }
        if (field != nullptr)
            field[count] = static_cast<char>(c);
        ++count;
    }
    return count;
}

// A field ahead in the run needs no read and meets no condition; any
// other is taken once without being kept, from a mark that keeps its bytes
// in the buffer, and copied from there when it is whole. Inside a record
// every byte is one character, so the bytes from the mark are the field.
int RecordUnit::take_whole_field(int w, char* field)
{
    if (w <= in_end - in_next)
        return take_field(w, field);
    set_input_mark();
    struct Unmark {
        RecordUnit& unit;
        ~Unmark() { unit.clear_input_mark(); }
    } unmark{*this};
    int count = take_field(w, nullptr);
    if (count > 0)
        std::memcpy(field, input_mark(), static_cast<std::size_t>(count));
    return count;
}

int RecordUnit::drop_field_input(int n)
{
    return n > 0 ? take_field(n, nullptr) : 0;
}

// Positions passed are no characters taken.
int RecordUnit::skip_input(int n)
{
    int passed = drop_field_input(n);
    in_taken_base -= passed;
    return passed;
}

// The characters passed are no characters taken, and the end of the record
// they meet is no end-of-record condition: the fields after Q read them.
Int32 RecordUnit::characters_left()
{
    long long column = input_column();
    bool end_seen = record_end_seen;
    int left = skip_input(2147483647);
    move_input_to_column(column + 1);
    record_end_seen = end_seen;
    return left;
}

void RecordUnit::move_input_to_column(long long column)
{
    long long target = column > 1 ? column - 1 : 0;
    long long current = input_column();
    const char* start = kept_record_start();
    if (target >= current || start == nullptr)
        return;
    in_taken_base += current - target;
    // An empty run: the next byte is decided afresh by the kind.
    set_input_run(start + target, start + target, target);
    input_moved_back();
}
