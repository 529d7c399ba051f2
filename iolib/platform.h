// All that the library asks of the operating system. Each call makes one
// system call (or one library call of the C run-time) and reports the raw
// outcome; what an outcome means is decided by the caller.
#pragma once

namespace platform {

constexpr int STANDARD_INPUT = 0;
constexpr int STANDARD_OUTPUT = 1;
constexpr int STANDARD_ERROR = 2;

struct Transfer {
    long bytes;  // bytes moved, or -1 on failure
    int error;   // 0, or the errno value of the failure
};

// One read or write; a call interrupted by a signal before any byte moved
// is retried.
Transfer read_once(int fd, char* buffer, long capacity);
Transfer write_once(int fd, const char* bytes, long length);
// The same write with nothing around it, no retry and no outcome taken
// apart: the system's call itself, made in place of this one, so that it
// adds no frame for the call to return through. Returns the bytes moved,
// or -1 with the cause in last_error(), which interrupted() tells.
long write_plainly(int fd, const char* bytes, long length);
int last_error();
bool interrupted(int error);

// Waits until a descriptor that refused bytes for now (a non-blocking
// stream that is full) can take some again, or reports that it never will.
// Returns 0, or the errno value of the failure.
int wait_until_writable(int fd);

// The errno values a caller tells apart, each under its own name; what a
// value means for a statement is the caller's to say.
enum class SystemError {
    NONE,
    WOULD_BLOCK,            // EAGAIN, EWOULDBLOCK
    NO_SPACE,               // ENOSPC
    QUOTA_EXCEEDED,         // EDQUOT
    FILE_TOO_LARGE,         // EFBIG
    ACCESS_DENIED,          // EACCES
    NOT_PERMITTED,          // EPERM
    READ_ONLY_FILE_SYSTEM,  // EROFS
    FILE_BUSY,              // ETXTBSY
    LOCK_FAILED,            // ENOLCK, EDEADLK
    BROKEN_PIPE,            // EPIPE
    CONNECTION_RESET,       // ECONNRESET
    NOT_CONNECTED,          // ENOTCONN, ESHUTDOWN, EDESTADDRREQ
    BAD_DESCRIPTOR,         // EBADF
    UNSUITABLE_OBJECT,      // EINVAL, EISDIR
    INPUT_OUTPUT,           // EIO
    OTHER,
};
SystemError name_of_error(int error);

// A standard stream the process was started without is given the null
// device, opened for the other direction: every transfer on it still fails
// as on a closed stream (EBADF), and no file opened later, by the library
// or by the program, takes its number and receives the console's bytes or
// a report. Run once at start-up, after the streams are classified.
void occupy_closed_standard_streams();

// A terminal, the null device or any other character device.
bool is_character_device(int fd);
// A terminal only: a device whose reads return one typed line at a time.
bool is_terminal(int fd);

void at_exit(void (*handler)());
// The handler runs when the calling thread ends, unless it is the thread
// that ends the process. One handler for every thread; the first call
// names it.
void watch_thread_exit(void (*handler)());
[[noreturn]] void exit_process(int status);      // runs the exit-time handlers
[[noreturn]] void exit_immediately(int status);  // runs nothing

// Floating-point environment: round to nearest, the given traps enabled,
// and a handler that receives the trap cause on the trapping thread.
enum class TrapCause { INVALID, DENORMAL, DIVIDE_BY_ZERO, OVERFLOW, UNDERFLOW, INEXACT,
                       SQUARE_ROOT, STACK_OVERFLOW, STACK_UNDERFLOW };
void enable_floating_point_traps(void (*handler)(TrapCause cause));
void clear_floating_point_flags();

// Runs the library's own floating-point work with the traps held off, so
// that a value near the edge of the range cannot stop the process.
class HeldTraps {
public:
    HeldTraps();
    ~HeldTraps();
    HeldTraps(const HeldTraps&) = delete;
    HeldTraps& operator=(const HeldTraps&) = delete;

private:
    int saved_traps;
};

// Heap for the parts of the library that grow with their input (format
// programs, the item list). Returns null when no memory can be had.
void* grow_block(void* block, long size);
void release_block(void* block);

// Files. A name is opened exactly as given: no shell, no expansion, no
// search path. Handles are closed on exec and never become a controlling
// terminal.
constexpr int OPEN_READ = 1;
constexpr int OPEN_WRITE = 2;
constexpr int OPEN_CREATE = 4;     // new files get 0666 less the umask
constexpr int OPEN_EXCLUSIVE = 8;  // with OPEN_CREATE: fail if the name exists
constexpr int OPEN_PRIVATE = 16;   // a new file gets 0600 instead

struct Opened {
    int fd;     // -1 on failure
    int error;  // 0, or the errno value
};
Opened open_path(const char* path, int flags);
// A file with no name in the directory, readable and writable, gone when
// its last handle closes.
Opened open_unnamed_temporary(const char* directory);
// For tests only: while set, open_unnamed_temporary fails as on a file
// system that has no unnamed files.
void refuse_unnamed_temporaries_for_tests(bool refuse);

// 0, or the errno value.
int close_handle(int fd);
int truncate_handle(int fd, long long length);
int remove_path(const char* path);

enum class SeekFrom { START, END };
struct Offset {
    long long offset;  // the new offset, or -1 on failure
    int error;
};
Offset seek(int fd, long long offset, SeekFrom from);

// A read at an offset that leaves the handle's own offset alone.
Transfer read_at(int fd, char* buffer, long capacity, long long offset);

struct FileStatus {
    int error;  // 0 when the file was found
    unsigned long long device;
    unsigned long long inode;
    bool directory;
    bool regular;
    long long size;
    bool pipe;  // a FIFO or a socket: what it gives is read once
};
FileStatus status_of_handle(int fd);
FileStatus status_of_path(const char* path);

// Makes what was written to the file durable on its device. 0 also for a
// file that has no device to sync (a pipe), or the errno value.
int sync_handle(int fd);
long process_id();

// What a failed file call means, as the file layer tells its errors apart.
enum class FileFault { NOT_FOUND, EXISTS, DENIED, DIRECTORY, BAD_NAME, TOO_MANY_OPEN, NO_SPACE,
                       TOO_LARGE, NOT_SEEKABLE, OTHER };
FileFault classify_file_error(int error);

}  // namespace platform
