#include "file_connections.h"

#include <bit>
#include <mutex>
#include <new>

#include "binary_transfer.h"
#include "decimal_digits.h"
#include "process_end.h"
#include "platform.h"
#include "specifiers.h"
#include "storage.h"

namespace {

// The longest name the system takes, its zero byte included.
constexpr Int32 PATH_SIZE = 4096;
// Where SCRATCH files are made; the system reads no environment variables.
constexpr const char* SCRATCH_DIRECTORY = "/tmp";
// Names tried for a SCRATCH file when the system cannot make one without
// a name; each is created exclusively, so a name taken by another process
// only moves on to the next.
constexpr int SCRATCH_NAME_TRIES = 1000;

constexpr Int32 TOO_MANY_OPEN = 6776;
constexpr Int32 BAD_STATUS = 6304;
constexpr Int32 BAD_RECORD_LIMIT = 6308;
constexpr Int32 BAD_ACTION = 6310;
constexpr Int32 BAD_ACCESS = 6305;
constexpr Int32 BAD_FORM = 6306;
constexpr Int32 DIRECT_NEEDS_LENGTH = 6309;
constexpr Int32 BAD_BYTE_ORDER = 6318;
constexpr Int32 BAD_POSITION = 6313;
constexpr Int32 SCRATCH_WITH_NAME = 6319;
constexpr Int32 CANNOT_REMOVE = 6417;
constexpr Int32 READ_ONLY_UNIT = 6419;
constexpr Int32 WRITE_ONLY_UNIT = 6420;
constexpr Int32 NOT_REWINDABLE = 6410;
constexpr Int32 CANNOT_END_FILE = 6411;
constexpr Int32 NO_MEMORY_FOR_UNIT = 6701;
constexpr Int32 INQUIRE_OUT_OF_RANGE = 6785;
constexpr Int32 NO_FILE_NAME = 6787;
constexpr Int32 DELETE_READ_ONLY = 6788;
constexpr Int32 KEEP_SCRATCH = 6789;
constexpr Int32 BAD_CLOSE_STATUS = 6790;
constexpr Int32 CLOSE_CONSOLE = 6791;
constexpr Int32 DIFFERENT_REOPEN = 6796;

enum class OpenStatus { OLD, NEW, REPLACE, SCRATCH, UNKNOWN };

// The connections, in the order they were made; each unit is an object of
// its own, so that a statement can hold it while the table changes. The
// table lock is held only for looking up and changing the table, never
// while waiting for a unit or a system call that can wait.
std::mutex table_lock;
FileUnit** units = nullptr;
long unit_capacity = 0;
Int32 unit_count = 0;
// Open and close change connections one at a time: what an open checks
// (the file is not connected under another number) still holds when it
// connects. Held while opening a file, never while waiting for a unit.
std::mutex change_lock;
long scratch_names_used = 0;

using TableGuard = std::lock_guard<std::mutex>;

// Units by number: pages of 256 slots over the numbers in range, a page
// made when a unit under it is first connected; and units by their file,
// in a table of open addressing on device and inode. Finding, connecting
// and disconnecting a unit cost the same however many are connected.
constexpr Int32 NUMBER_PAGE_SIZE = 256;
constexpr Int32 NUMBER_PAGES = 65536 / NUMBER_PAGE_SIZE;
FileUnit** number_pages[NUMBER_PAGES] = {};
FileUnit** file_slots = nullptr;
long file_slot_capacity = 0;  // a power of two, or 0; at most half the slots hold a unit

Int32 number_index(Int32 number)
{
    return number + 32768;
}

FileUnit** number_slot(Int32 number)
{
    if (outside_unit_range(number))
        return nullptr;
    FileUnit** page = number_pages[number_index(number) / NUMBER_PAGE_SIZE];
    return page != nullptr ? &page[number_index(number) % NUMBER_PAGE_SIZE] : nullptr;
}

bool reserve_number_page(Int32 number)
{
    FileUnit**& page = number_pages[number_index(number) / NUMBER_PAGE_SIZE];
    if (page != nullptr)
        return true;
    page = static_cast<FileUnit**>(platform::grow_block(nullptr, NUMBER_PAGE_SIZE * sizeof(FileUnit*)));
    if (page == nullptr)
        return false;
    std::memset(page, 0, NUMBER_PAGE_SIZE * sizeof(FileUnit*));
    return true;
}

// Where the search for a file starts in slots of the capacity.
long home_slot(unsigned long long device, unsigned long long inode, long capacity)
{
    unsigned long long h = device * 0x9E3779B97F4A7C15ULL ^ inode * 0xC2B2AE3D27D4EB4FULL;
    return static_cast<long>((h ^ (h >> 29)) & static_cast<unsigned long long>(capacity - 1));
}

long home_of(const FileUnit* unit)
{
    return home_slot(unit->device, unit->inode, file_slot_capacity);
}

void place_by_file(FileUnit** slots, long capacity, FileUnit* unit)
{
    long i = home_slot(unit->device, unit->inode, capacity);
    while (slots[i] != nullptr)
        i = (i + 1) & (capacity - 1);
    slots[i] = unit;
}

// Room for one more unit by file, at most half the slots in use.
bool reserve_file_slots()
{
    if ((unit_count + 1L) * 2 <= file_slot_capacity)
        return true;
    long capacity = file_slot_capacity == 0 ? 16 : file_slot_capacity * 2;
    auto* grown = static_cast<FileUnit**>(platform::grow_block(nullptr, capacity * static_cast<long>(sizeof(FileUnit*))));
    if (grown == nullptr)
        return false;
    std::memset(grown, 0, static_cast<size_t>(capacity) * sizeof(FileUnit*));
    for (long i = 0; i < file_slot_capacity; ++i) {
        if (file_slots[i] != nullptr)
            place_by_file(grown, capacity, file_slots[i]);
    }
    platform::release_block(file_slots);
    file_slots = grown;
    file_slot_capacity = capacity;
    return true;
}

// Taken out with the slots after it shifted back, so that every unit stays
// reachable from its home slot.
void remove_by_file(const FileUnit* unit)
{
    long mask = file_slot_capacity - 1;
    long i = home_of(unit);
    while (file_slots[i] != unit)
        i = (i + 1) & mask;
    file_slots[i] = nullptr;
    for (long j = (i + 1) & mask; file_slots[j] != nullptr; j = (j + 1) & mask) {
        long home = home_of(file_slots[j]);
        // The unit at j may move back to i unless its home lies in (i, j].
        bool stays = i <= j ? (home > i && home <= j) : (home > i || home <= j);
        if (!stays) {
            file_slots[i] = file_slots[j];
            file_slots[j] = nullptr;
            i = j;
        }
    }
}

FileUnit* connected_under(Int32 number)
{
    FileUnit** slot = number_slot(number);
    return slot != nullptr ? *slot : nullptr;
}

Int32 unit_count_now()
{
    TableGuard guard(table_lock);
    return unit_count;
}

FileUnit* find_connected(Int32 number)
{
    TableGuard guard(table_lock);
    return connected_under(number);
}

OpenStatus open_status(TextArgument value)
{
    if (value.text == nullptr || specifier_is(value, "UNKNOWN"))
        return OpenStatus::UNKNOWN;
    if (specifier_is(value, "OLD"))
        return OpenStatus::OLD;
    if (specifier_is(value, "NEW"))
        return OpenStatus::NEW;
    if (specifier_is(value, "REPLACE"))
        return OpenStatus::REPLACE;
    if (specifier_is(value, "SCRATCH"))
        return OpenStatus::SCRATCH;
    raise_error(BAD_STATUS, KIND_OPEN);
}

FileAction open_action(TextArgument value)
{
    if (value.text == nullptr || specifier_is(value, "READWRITE"))
        return FileAction::READWRITE;
    if (specifier_is(value, "READ"))
        return FileAction::READ;
    if (specifier_is(value, "WRITE"))
        return FileAction::WRITE;
    raise_error(BAD_ACTION, KIND_OPEN);
}

FileAccess open_access(TextArgument value)
{
    if (value.text == nullptr || specifier_is(value, "SEQUENTIAL"))
        return FileAccess::SEQUENTIAL;
    if (specifier_is(value, "DIRECT"))
        return FileAccess::DIRECT;
    if (specifier_is(value, "STREAM"))
        return FileAccess::STREAM;
    raise_error(BAD_ACCESS, KIND_OPEN);
}

// Unformatted unless given: the default of direct and stream access.
bool open_unformatted(TextArgument value, FileAccess access)
{
    if (value.text == nullptr)
        return access != FileAccess::SEQUENTIAL;
    if (specifier_is(value, "UNFORMATTED"))
        return true;
    if (specifier_is(value, "FORMATTED"))
        return false;
    raise_error(BAD_FORM, KIND_OPEN);
}

// Whether items go in the other byte order than this machine's.
bool open_swapped(TextArgument value)
{
    constexpr bool LITTLE = std::endian::native == std::endian::little;
    if (value.text == nullptr || specifier_is(value, "NATIVE"))
        return false;
    if (specifier_is(value, "LITTLE_ENDIAN"))
        return !LITTLE;
    if (specifier_is(value, "BIG_ENDIAN"))
        return LITTLE;
    raise_error(BAD_BYTE_ORDER, KIND_OPEN);
}

const char* access_text(FileAccess access)
{
    switch (access) {
    case FileAccess::DIRECT:
        return "DIRECT";
    case FileAccess::STREAM:
        return "STREAM";
    case FileAccess::SEQUENTIAL:
        break;
    }
    return "SEQUENTIAL";
}

// True for APPEND; ASIS and REWIND both start a new connection at the
// start of the file.
bool open_at_end(TextArgument value)
{
    if (value.text == nullptr || specifier_is(value, "REWIND") || specifier_is(value, "ASIS"))
        return false;
    if (specifier_is(value, "APPEND"))
        return true;
    raise_error(BAD_POSITION, KIND_OPEN);
}

// Copies the name without its trailing blanks, with a zero byte after it.
Int32 checked_name(TextArgument file, char* path, StatementKind kind)
{
    Int32 length = trimmed_length(file);
    if (length == 0)
        raise_error(NO_FILE_NAME, kind);
    if (length >= PATH_SIZE || std::memchr(file.text, '\0', static_cast<size_t>(length)) != nullptr)
        raise_error(BAD_NAME, kind);
    std::memcpy(path, file.text, static_cast<size_t>(length));
    path[length] = '\0';
    return length;
}

const char* action_text(FileAction action)
{
    switch (action) {
    case FileAction::READ:
        return "READ";
    case FileAction::WRITE:
        return "WRITE";
    case FileAction::READWRITE:
        break;
    }
    return "READWRITE";
}

Int32 open_error_number(int error)
{
    switch (platform::classify_file_error(error)) {
    case platform::FileFault::NOT_FOUND:
        return FILE_NOT_FOUND;
    case platform::FileFault::EXISTS:
        return FILE_EXISTS;
    case platform::FileFault::TOO_MANY_OPEN:
        return TOO_MANY_OPEN;
    case platform::FileFault::BAD_NAME:
        return BAD_NAME;
    case platform::FileFault::DENIED:
        return ACCESS_DENIED;
    case platform::FileFault::DIRECTORY:
        return IS_DIRECTORY;
    case platform::FileFault::NO_SPACE:
        return WRITE_NO_SPACE;
    case platform::FileFault::TOO_LARGE:
        return FILE_TOO_LARGE;
    default:
        return CANNOT_OPEN;
    }
}

bool same_file(const FileUnit& unit, const platform::FileStatus& status)
{
    return unit.device == status.device && unit.inode == status.inode;
}

FileUnit* unit_of_file(const platform::FileStatus& status)
{
    if (file_slot_capacity == 0)
        return nullptr;
    long mask = file_slot_capacity - 1;
    for (long i = home_slot(status.device, status.inode, file_slot_capacity); file_slots[i] != nullptr;
         i = (i + 1) & mask) {
        if (same_file(*file_slots[i], status))
            return file_slots[i];
    }
    return nullptr;
}

FileUnit* unit_of_file_in_table(const platform::FileStatus& status)
{
    TableGuard guard(table_lock);
    return unit_of_file(status);
}

// Disconnects the unit, which the caller holds; it is gone even when
// writing its buffer, closing or deleting fails, and the failure is raised
// after. remove deletes a
// named file; a SCRATCH file has no name and goes with its handle. A
// statement that holds the unit keeps the object until it ends.
void disconnect(FileUnit& unit, bool remove, StatementKind kind)
{
    Int32 failure = unit.unreported_failure;
    if (failure == 0 && unit.dropped_record >= 0)
        failure = unit.cut_dropped_record();
    if (failure == 0)
        failure = unit.finish_output();
    int error = platform::close_handle(unit.handle);
    if (failure == 0 && error != 0)
        failure = file_write_error_number(error);
    if (remove && unit.path != nullptr && platform::remove_path(unit.path) != 0 && failure == 0)
        failure = CANNOT_REMOVE;
    {
        TableGuard guard(table_lock);
        Int32 index = unit.table_index;
        units[index] = units[unit_count - 1];
        units[index]->table_index = index;
        --unit_count;
        *number_slot(unit.number) = nullptr;
        remove_by_file(&unit);
        unit.table_index = -1;
        unit.connected = false;
    }
    if (last_found_unit == &unit)
        last_found_unit = nullptr;
    unit.handle = -1;
    unit.go_to(0);
    unit.destroy_when_released();
    if (failure != 0)
        raise_error(failure, kind);
}

platform::Opened open_scratch()
{
    platform::Opened opened = platform::open_unnamed_temporary(SCRATCH_DIRECTORY);
    if (opened.fd >= 0)
        return opened;
    // Created exclusively and unlinked at once: no other process can claim
    // the name first, and nothing is left behind.
    char path[64];
    for (int attempt = 0; attempt < SCRATCH_NAME_TRIES; ++attempt) {
        int length = static_cast<int>(std::strlen(SCRATCH_DIRECTORY));
        std::memcpy(path, SCRATCH_DIRECTORY, static_cast<size_t>(length));
        std::memcpy(path + length, "/iolib-scratch-", 15);
        length += 15;
        length += edit_integer(static_cast<Int32>(platform::process_id() & 0x7fffffff), 1, false, path + length);
        path[length++] = '-';
        length += edit_integer(static_cast<Int32>(scratch_names_used++ & 0x7fffffff), 1, false, path + length);
        path[length] = '\0';
        opened = platform::open_path(path, platform::OPEN_READ | platform::OPEN_WRITE | platform::OPEN_CREATE
                                               | platform::OPEN_EXCLUSIVE | platform::OPEN_PRIVATE);
        if (opened.fd >= 0) {
            platform::remove_path(path);
            return opened;
        }
        if (platform::classify_file_error(opened.error) != platform::FileFault::EXISTS)
            return opened;
    }
    return opened;
}

int access_flags(FileAction action)
{
    switch (action) {
    case FileAction::READ:
        return platform::OPEN_READ;
    case FileAction::WRITE:
        return platform::OPEN_WRITE;
    case FileAction::READWRITE:
        break;
    }
    return platform::OPEN_READ | platform::OPEN_WRITE;
}

// Opens the name for the action; without an action given, a file that
// cannot be opened for both is opened for what it allows.
platform::Opened open_named(const char* path, OpenStatus status, bool action_given, FileAction& action)
{
    int create = 0;
    if (status == OpenStatus::NEW)
        create = platform::OPEN_CREATE | platform::OPEN_EXCLUSIVE;
    else if (status != OpenStatus::OLD)
        create = platform::OPEN_CREATE;
    platform::Opened opened = platform::open_path(path, access_flags(action) | create);
    if (opened.fd >= 0 || action_given)
        return opened;
    platform::FileFault fault = platform::classify_file_error(opened.error);
    if (fault != platform::FileFault::DENIED && fault != platform::FileFault::DIRECTORY)
        return opened;
    // REPLACE empties the file, so it asks for write access: reading alone
    // is no fallback for it.
    constexpr FileAction FALLBACKS[] = {FileAction::READ, FileAction::WRITE};
    for (FileAction fallback : FALLBACKS) {
        if (status == OpenStatus::REPLACE && fallback == FileAction::READ)
            continue;
        platform::Opened retried = platform::open_path(path, access_flags(fallback) | create);
        if (retried.fd >= 0) {
            action = fallback;
            return retried;
        }
    }
    return opened;
}

struct Connection {
    OpenStatus status;
    FileAction action;
    bool action_given;
    bool at_end;
    bool carriage_control;
    Int32 record_limit;
    FileAccess access;
    bool unformatted;
    bool swapped;
};

// A second open of the file a unit is connected to changes nothing, and
// asks for nothing different.
void check_same_connection(const FileUnit& unit, const Connection& wanted)
{
    bool same = (wanted.status == OpenStatus::OLD || wanted.status == OpenStatus::UNKNOWN)
                && wanted.action_given == unit.action_given
                && (!wanted.action_given || wanted.action == unit.requested_action)
                && wanted.carriage_control == unit.carriage_control && wanted.access == unit.access
                && wanted.unformatted == unit.unformatted && wanted.swapped == unit.swap_bytes
                && wanted.record_limit == unit.opened_record_length();
    if (!same)
        raise_error(DIFFERENT_REOPEN, KIND_OPEN);
}

// Everything the new connection needs except its handle, got before the
// file is opened so that nothing can fail once it is.
// The unit comes held, and is let go once it is connected.
struct Reserved {
    FileUnit* unit;
    char* buffer;
    char* path;
};

void release_reserved(const Reserved& reserved)
{
    platform::release_block(reserved.buffer);
    platform::release_block(reserved.path);
    if (reserved.unit != nullptr) {
        reserved.unit->destroy_when_released();
        reserved.unit->release();
    }
}

Reserved reserve_connection(Int32 number, const char* path, Int32 path_length)
{
    {
        TableGuard guard(table_lock);
        units = static_cast<FileUnit**>(
            reserved_block(units, unit_capacity, unit_count + 1L, sizeof(FileUnit*), 8));
        if (!reserve_number_page(number) || !reserve_file_slots())
            raise_error(NO_MEMORY_FOR_UNIT, KIND_OPEN);
    }
    Reserved reserved{new_file_unit(), static_cast<char*>(platform::grow_block(nullptr, FILE_BUFFER_SIZE)), nullptr};
    if (path != nullptr) {
        reserved.path = static_cast<char*>(platform::grow_block(nullptr, path_length + 1L));
        if (reserved.path != nullptr)
            std::memcpy(reserved.path, path, static_cast<size_t>(path_length) + 1);
    }
    if (reserved.unit == nullptr || reserved.buffer == nullptr || (path != nullptr && reserved.path == nullptr)) {
        release_reserved(reserved);
        raise_error(NO_MEMORY_FOR_UNIT, KIND_OPEN);
    }
    return reserved;
}

[[noreturn]] void abandon(const Reserved& reserved, int fd, Int32 number)
{
    if (fd >= 0)
        platform::close_handle(fd);
    release_reserved(reserved);
    raise_error(number, KIND_OPEN);
}

void connect(Int32 number, const Connection& wanted, const char* path, Int32 path_length)
{
    Reserved reserved = reserve_connection(number, path, path_length);
    FileAction action = wanted.action;
    platform::Opened opened =
        wanted.status == OpenStatus::SCRATCH ? open_scratch() : open_named(path, wanted.status, wanted.action_given, action);
    if (opened.fd < 0)
        abandon(reserved, -1, open_error_number(opened.error));
    platform::FileStatus status = platform::status_of_handle(opened.fd);
    if (status.error != 0)
        abandon(reserved, opened.fd, CANNOT_OPEN);
    if (status.directory)
        abandon(reserved, opened.fd, IS_DIRECTORY);
    if (unit_of_file_in_table(status) != nullptr)
        abandon(reserved, opened.fd, ALREADY_CONNECTED);
    if (wanted.status == OpenStatus::REPLACE && status.regular) {
        int error = platform::truncate_handle(opened.fd, 0);
        if (error != 0)
            abandon(reserved, opened.fd, truncate_error_number(error, CANNOT_OPEN));
    }
    long long offset = 0;
    if (wanted.at_end) {
        platform::Offset end = platform::seek(opened.fd, 0, platform::SeekFrom::END);
        offset = end.offset > 0 ? end.offset : 0;
    }
    FileUnit& unit = *reserved.unit;
    unit.number = number;
    std::memcpy(unit.name, UnitName(number).text, sizeof unit.name);
    unit.handle = opened.fd;
    unit.path = reserved.path;
    unit.path_length = path_length;
    unit.device = status.device;
    unit.inode = status.inode;
    unit.regular = status.regular;
    unit.action = action;
    unit.action_given = wanted.action_given;
    unit.requested_action = wanted.action;
    unit.carriage_control = wanted.carriage_control;
    unit.access = wanted.access;
    unit.unformatted = wanted.unformatted;
    unit.swap_bytes = wanted.swapped;
    if (wanted.access == FileAccess::DIRECT)
        unit.record_length = wanted.record_limit;
    else
        unit.record_limit = wanted.record_limit;
    unit.buffer = reserved.buffer;
    unit.go_to(offset);
    {
        TableGuard guard(table_lock);
        unit.table_index = unit_count;
        units[unit_count++] = &unit;
        *number_slot(number) = &unit;
        place_by_file(file_slots, file_slot_capacity, &unit);
    }
    last_found_unit = &unit;
    last_found_number = number;
    unit.release();
}

// The connected unit a positioning call or query works on, held for it.
HeldFileUnit connected_unit(Int32 number, StatementKind kind)
{
    if (outside_unit_range(number))
        raise_error(UNIT_OUT_OF_RANGE, kind);
    HeldFileUnit unit(hold_file_unit(number));
    if (unit.get() == nullptr)
        raise_error(UNIT_NOT_CONNECTED, kind);
    unit->repair_after_error(kind);
    return unit;
}

void answer_connected(FileInquiry& inquiry, const FileUnit& unit)
{
    inquiry.connected = true;
    inquiry.exists = true;
    inquiry.unit = unit.number;
    inquiry.action = action_text(unit.action);
    inquiry.name_length = unit.path_length;
    inquiry.access = access_text(unit.access);
    inquiry.form = unit.unformatted ? "UNFORMATTED" : "FORMATTED";
    inquiry.record_length = unit.opened_record_length();
}

// What only the unit's holder may look at: where it stands.
void answer_position(FileInquiry& inquiry, FileUnit& unit)
{
    long long size = unit.file_size();
    // Bytes still in the buffer belong to the file too.
    if (size >= 0 && unit.is_writing() && unit.file_position() > size)
        size = unit.file_position();
    inquiry.size = size;
    inquiry.next_record = unit.access == FileAccess::DIRECT ? unit.next_record : 0;
    inquiry.position = unit.access == FileAccess::STREAM ? unit.file_position() + 1 : 0;
}

void copy_inquired_name(FileInquiry& inquiry, const char* name)
{
    if (inquiry.name == nullptr || inquiry.name_capacity <= 0 || name == nullptr)
        return;
    Int32 n = inquiry.name_length < inquiry.name_capacity ? inquiry.name_length : inquiry.name_capacity;
    std::memcpy(inquiry.name, name, static_cast<size_t>(n));
    if (n < inquiry.name_capacity)
        inquiry.name[n] = '\0';
}

void clear_answers(FileInquiry& inquiry)
{
    inquiry.connected = false;
    inquiry.exists = false;
    inquiry.unit = 0;
    inquiry.name_length = 0;
    inquiry.action = "UNDEFINED";
    inquiry.access = "UNDEFINED";
    inquiry.form = "UNDEFINED";
    inquiry.record_length = 0;
    inquiry.next_record = 0;
    inquiry.size = -1;
    inquiry.position = 0;
}

}  // namespace

constinit thread_local FileUnit* last_found_unit = nullptr;
constinit thread_local Int32 last_found_number = 0;

FileUnit* hold_file_unit_by_table(Int32 number)
{
    for (;;) {
        FileUnit* unit = find_connected(number);
        if (unit == nullptr)
            return nullptr;
        unit->hold();
        if (unit->connected && unit->number == number) {
            last_found_unit = unit;
            last_found_number = number;
            return unit;
        }
        // Disconnected while this thread waited: looked up again.
        unit->release();
    }
}

FileUnit& select_file_unit(Int32 number, StatementKind kind, FileUnit* held)
{
    // A unit closed since the statement's begin may be connected anew.
    if (held != nullptr && !held->connected) {
        held->release();
        held = nullptr;
    }
    HeldFileUnit unit(held != nullptr ? held : hold_file_unit(number));
    if (unit.get() == nullptr)
        raise_error(UNIT_NOT_CONNECTED, kind);
    if (kind == KIND_WRITE && unit->action == FileAction::READ)
        raise_error(READ_ONLY_UNIT, kind);
    if (kind == KIND_READ && unit->action == FileAction::WRITE)
        raise_error(WRITE_ONLY_UNIT, kind);
    unit->repair_after_error(kind);
    return unit.keep();
}

namespace {

// The change lock, and the unit connected under the number held: no
// other open or close changes the number's connection while the caller
// works. A unit another thread holds is waited for without the lock, so
// that an open or close elsewhere never waits behind that statement.
struct ConnectionChange {
    std::unique_lock<std::mutex> change;
    HeldFileUnit connected;
};

ConnectionChange begin_change(Int32 number)
{
    for (;;) {
        std::unique_lock<std::mutex> change(change_lock);
        FileUnit* unit = find_connected(number);
        if (unit == nullptr || unit->try_hold())
            return ConnectionChange{std::move(change), HeldFileUnit(unit)};
        change.unlock();
        unit->hold();
        unit->release();
    }
}

}  // namespace

void open_unit(Int32 number, const OpenSpecifiers& specifiers)
{
    if (outside_unit_range(number))
        raise_error(UNIT_OUT_OF_RANGE, KIND_OPEN);
    ConnectionChange change = begin_change(number);
    FileUnit* connected = change.connected.get();
    Connection wanted{open_status(specifiers.status), open_action(specifiers.action),
                      specifiers.action.text != nullptr, open_at_end(specifiers.position),
                      specifiers.console_carriage_control, specifiers.record_length_limit,
                      FileAccess::SEQUENTIAL, false, false};
    wanted.access = open_access(specifiers.access);
    wanted.unformatted = open_unformatted(specifiers.form, wanted.access);
    wanted.swapped = open_swapped(specifiers.byte_order);
    if (wanted.record_limit < 0)
        raise_error(BAD_RECORD_LIMIT, KIND_OPEN);
    if (wanted.access == FileAccess::DIRECT && wanted.record_limit == 0)
        raise_error(DIRECT_NEEDS_LENGTH, KIND_OPEN);
    char path[PATH_SIZE];
    Int32 path_length = 0;
    if (wanted.status == OpenStatus::SCRATCH) {
        if (trimmed_length(specifiers.file) > 0)
            raise_error(SCRATCH_WITH_NAME, KIND_OPEN);
    } else {
        path_length = checked_name(specifiers.file, path, KIND_OPEN);
        platform::FileStatus existing = platform::status_of_path(path);
        // A pipe reached by name is read: a unit that held a write end of
        // its own would wait for ever after the last line.
        if (existing.error == 0 && existing.pipe && !wanted.action_given)
            wanted.action = FileAction::READ;
        if (existing.error == 0) {
            if (connected != nullptr && same_file(*connected, existing)) {
                check_same_connection(*connected, wanted);
                return;
            }
            if (unit_of_file_in_table(existing) != nullptr)
                raise_error(ALREADY_CONNECTED, KIND_OPEN);
            if (existing.directory)
                raise_error(IS_DIRECTORY, KIND_OPEN);
        }
    }
    if (connected != nullptr)
        disconnect(*connected, false, KIND_OPEN);
    connect(number, wanted, wanted.status == OpenStatus::SCRATCH ? nullptr : path, path_length);
}

void close_unit(Int32 number, TextArgument status)
{
    if (number == DEFAULT_INPUT_UNIT || number == DEFAULT_OUTPUT_UNIT)
        raise_error(CLOSE_CONSOLE, KIND_CLOSE);
    if (outside_unit_range(number))
        raise_error(UNIT_OUT_OF_RANGE, KIND_CLOSE);
    bool keep = status.text == nullptr || specifier_is(status, "KEEP");
    if (!keep && !specifier_is(status, "DELETE"))
        raise_error(BAD_CLOSE_STATUS, KIND_CLOSE);
    ConnectionChange change = begin_change(number);
    FileUnit* connected = change.connected.get();
    if (connected == nullptr)
        return;
    bool scratch = connected->path == nullptr;
    bool remove = status.text == nullptr ? scratch : !keep;
    if (scratch && !remove)
        raise_error(KEEP_SCRATCH, KIND_CLOSE);
    if (remove && connected->action == FileAction::READ)
        raise_error(DELETE_READ_ONLY, KIND_CLOSE);
    disconnect(*connected, remove, KIND_CLOSE);
}

void rewind_unit(Int32 number)
{
    HeldFileUnit held = connected_unit(number, KIND_REWIND);
    FileUnit& unit = *held;
    unit.finish_output_or_raise(KIND_REWIND);
    unit.settle_position(KIND_REWIND);
    platform::Offset moved = platform::seek(unit.handle, 0, platform::SeekFrom::START);
    if (moved.offset < 0)
        raise_error(platform::classify_file_error(moved.error) == platform::FileFault::NOT_SEEKABLE ? NOT_REWINDABLE
                                                                                                    : CANNOT_POSITION,
                    KIND_REWIND);
    unit.go_to(0);
}

void backspace_unit(Int32 number)
{
    HeldFileUnit held = connected_unit(number, KIND_BACKSPACE);
    FileUnit& unit = *held;
    if (unit.access != FileAccess::SEQUENTIAL)
        raise_error(SEQUENTIAL_ON_DIRECT, KIND_BACKSPACE);
    unit.finish_output_or_raise(KIND_BACKSPACE);
    unit.settle_position(KIND_BACKSPACE);
    if (unit.unformatted) {
        if (unit.file_position() > 0)
            backspace_binary_record(unit);
        return;
    }
    long long at = unit.file_position();
    if (at == 0)
        return;
    long long start = unit.record_start_before(at);
    platform::Offset moved = platform::seek(unit.handle, start, platform::SeekFrom::START);
    if (moved.offset < 0)
        raise_error(CANNOT_BACKSPACE, KIND_BACKSPACE);
    unit.go_to(start);
}

void end_file_of_unit(Int32 number)
{
    HeldFileUnit held = connected_unit(number, KIND_ENDFILE);
    FileUnit& unit = *held;
    if (unit.access == FileAccess::DIRECT)
        raise_error(SEQUENTIAL_ON_DIRECT, KIND_ENDFILE);
    if (unit.action == FileAction::READ)
        raise_error(READ_ONLY_UNIT, KIND_ENDFILE);
    unit.finish_output_or_raise(KIND_ENDFILE);
    unit.settle_position(KIND_ENDFILE);
    if (!unit.regular)
        raise_error(CANNOT_END_FILE, KIND_ENDFILE);
    long long at = unit.file_position();
    int error = platform::truncate_handle(unit.handle, at);
    if (error != 0)
        raise_error(truncate_error_number(error, CANNOT_END_FILE), KIND_ENDFILE);
    unit.go_to(at);
}

bool unit_at_end_of_file(Int32 number)
{
    HeldFileUnit held = connected_unit(number, KIND_EOF);
    FileUnit& unit = *held;
    if (unit.is_writing())
        return true;
    if (unit.action == FileAction::WRITE) {
        platform::FileStatus status = platform::status_of_handle(unit.handle);
        return !unit.regular || status.error != 0 || unit.file_position() >= status.size;
    }
    return unit.at_end_of_data(KIND_EOF);
}

void flush_unit(Int32 number, bool to_device)
{
    if (number == DEFAULT_INPUT_UNIT || number == DEFAULT_OUTPUT_UNIT)
        return;
    HeldFileUnit held = connected_unit(number, KIND_WRITE);
    FileUnit& unit = *held;
    Int32 failure = unit.write_pending();
    if (failure != 0)
        raise_error(failure, KIND_WRITE);
    if (!to_device)
        return;
    int error = platform::sync_handle(unit.handle);
    if (error != 0)
        raise_error(file_write_error_number(error), KIND_WRITE);
}

void inquire_by_unit(Int32 number, FileInquiry* inquiry)
{
    if (outside_unit_range(number))
        raise_error(INQUIRE_OUT_OF_RANGE, KIND_INQUIRE);
    if (inquiry == nullptr)
        return;
    clear_answers(*inquiry);
    HeldFileUnit connected(hold_file_unit(number));
    if (connected.get() != nullptr) {
        answer_connected(*inquiry, *connected);
        answer_position(*inquiry, *connected);
        copy_inquired_name(*inquiry, connected->path);
    }
}

void inquire_by_name(TextArgument file, FileInquiry* inquiry)
{
    char path[PATH_SIZE];
    Int32 path_length = checked_name(file, path, KIND_INQUIRE);
    if (inquiry == nullptr)
        return;
    clear_answers(*inquiry);
    platform::FileStatus status = platform::status_of_path(path);
    inquiry->exists = status.error == 0 && !status.directory;
    TableGuard guard(table_lock);
    FileUnit* connected = status.error == 0 ? unit_of_file(status) : nullptr;
    if (connected != nullptr) {
        answer_connected(*inquiry, *connected);
        copy_inquired_name(*inquiry, connected->path);
    } else {
        inquiry->name_length = path_length;
        copy_inquired_name(*inquiry, path);
    }
}

namespace {

// The unit for the end of the process or of a harness's run: the owner of
// the end waits for a unit only until its deadline and keeps what it
// takes; otherwise it is taken as a file call takes it.
bool take_for_closing(FileUnit& unit)
{
    if (process_end::owned_here())
        return unit.hold_for_end();
    unit.hold();
    return true;
}

// The unit at the index, or null past the end; the table may change
// between two looks, when a unit another thread held is let go.
FileUnit* unit_at(Int32 index)
{
    TableGuard guard(table_lock);
    return index < unit_count ? units[index] : nullptr;
}

}  // namespace

void write_file_buffers()
{
    for (Int32 i = 0; FileUnit* unit = unit_at(i); ++i) {
        if (!unit->hold_for_end() || !unit->connected)
            continue;
        Int32 failure = unit->write_pending();
        if (unit->unreported_failure == 0)
            unit->unreported_failure = failure;
    }
}

bool close_all_file_units()
{
    bool all_closed = true;
    bool ending = process_end::owned_here();
    for (Int32 i = unit_count_now(); i-- > 0;) {
        FileUnit* unit = unit_at(i);
        if (unit == nullptr || !take_for_closing(*unit))
            continue;
        if (!unit->connected) {
            if (!ending)
                unit->release();
            continue;
        }
        char name[UNIT_NAME_SIZE];
        std::memcpy(name, unit->name, sizeof name);
        try {
            disconnect(*unit, false, KIND_CLOSE);
        } catch (const RaisedCondition& condition) {
            all_closed = false;
            write_condition_report(condition, name);
        }
        if (!ending)
            unit->release();
    }
    TableGuard guard(table_lock);
    if (unit_count == 0) {
        platform::release_block(units);
        units = nullptr;
        unit_capacity = 0;
        for (FileUnit**& page : number_pages) {
            platform::release_block(page);
            page = nullptr;
        }
        platform::release_block(file_slots);
        file_slots = nullptr;
        file_slot_capacity = 0;
    }
    last_found_unit = nullptr;
    return all_closed;
}
