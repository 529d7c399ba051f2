/*
 * Carries out the I/O library's requests to the operating system: descriptor transfers, opening
 * and positioning files, process and thread exit, floating-point traps and heap blocks. Failures
 * mostly come back as an errno value inside the result, which name_of_error and
 * classify_file_error turn into the library's own categories; write_plainly instead leaves it in
 * errno for last_error. Calls a signal may interrupt are mostly repeated here, so callers seldom
 * see EINTR. Both routines that open files pass the new descriptor through above_standard_streams,
 * which keeps 0, 1 and 2 for the console. The exit and trap handlers are kept in file-level
 * variables shared by the whole process.
 */
#include "platform.h"

#include <atomic>
#include <cerrno>
#include <cfenv>
#include <csignal>
#include <cstdlib>
#include <poll.h>
#include <pthread.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Waits, without a time limit, until fd is ready for events; 0, or the
// errno of a failed wait.
int wait_until_ready(int fd, short events)
{
    pollfd watched{fd, events, 0};
    for (;;) {
        // A hang-up or error on the descriptor also counts as ready: the transfer repeated
        // afterwards then reports the actual condition.
        if (::poll(&watched, 1, -1) >= 0)
            return 0;
        if (errno != EINTR)
            return errno;
    }
}

}  // namespace

// A stream left non-blocking by whoever handed it over has no data yet,
// which is not a fault: the read waits for it as a blocking one would.
Transfer read_once(int fd, char* buffer, long capacity)
{
    for (;;) {
        ssize_t n = ::read(fd, buffer, static_cast<size_t>(capacity));
        if (n >= 0)
            return Transfer{n, 0};
        // Copied because the wait below replaces it with its own result: 0 after a successful
        // wait, which leads to another read, or the errno that ends the loop.
        int error = errno;
        if (error == EAGAIN || error == EWOULDBLOCK)
            error = wait_until_ready(fd, POLLIN);
        if (error != 0 && error != EINTR)
            return Transfer{-1, error};
    }
}

// May write fewer bytes than asked, so the caller goes on from the returned count. Unlike
// read_once it does not wait on a full non-blocking stream: EAGAIN goes back to the caller, who
// can use wait_until_writable.
Transfer write_once(int fd, const char* bytes, long length)
{
    for (;;) {
        ssize_t n = ::write(fd, bytes, static_cast<size_t>(length));
        if (n >= 0)
            return Transfer{n, 0};
        if (errno != EINTR)
            return Transfer{-1, errno};
    }
}

// One bare system call, with neither retry nor wait. After -1 the caller must fetch last_error
// before another call changes errno, then may use interrupted and wait_until_writable to decide
// whether to repeat.
long write_plainly(int fd, const char* bytes, long length)
{
    return ::write(fd, bytes, static_cast<size_t>(length));
}

int last_error()
{
    return errno;
}

bool interrupted(int error)
{
    return error == EINTR;
}

int wait_until_writable(int fd)
{
    return wait_until_ready(fd, POLLOUT);
}

SystemError name_of_error(int error)
{
    switch (error) {
    case 0:
        return SystemError::NONE;
    // Where the two names share one value, a second label would be a duplicate case and not
    // compile.
    case EAGAIN:
#if EWOULDBLOCK != EAGAIN
    case EWOULDBLOCK:
#endif
        return SystemError::WOULD_BLOCK;
    case ENOSPC:
        return SystemError::NO_SPACE;
    case EDQUOT:
        return SystemError::QUOTA_EXCEEDED;
    case EFBIG:
        return SystemError::FILE_TOO_LARGE;
    case EACCES:
        return SystemError::ACCESS_DENIED;
    case EPERM:
        return SystemError::NOT_PERMITTED;
    case EROFS:
        return SystemError::READ_ONLY_FILE_SYSTEM;
    case ETXTBSY:
        return SystemError::FILE_BUSY;
    case ENOLCK:
    case EDEADLK:
        return SystemError::LOCK_FAILED;
    case EPIPE:
        return SystemError::BROKEN_PIPE;
    case ECONNRESET:
        return SystemError::CONNECTION_RESET;
    case ENOTCONN:
    case ESHUTDOWN:
    case EDESTADDRREQ:
        return SystemError::NOT_CONNECTED;
    case EBADF:
        return SystemError::BAD_DESCRIPTOR;
    case EINVAL:
    case EISDIR:
        return SystemError::UNSUITABLE_OBJECT;
    case EIO:
        return SystemError::INPUT_OUTPUT;
    default:
        return SystemError::OTHER;
    }
}

void occupy_closed_standard_streams()
{
    // Ascending order matters: open hands out the lowest free number, so with 0 and 2 closed, 0 is
    // filled first and 2 is then the lowest one left.
    for (int fd = STANDARD_INPUT; fd <= STANDARD_ERROR; ++fd) {
        struct stat status;
        if (::fstat(fd, &status) == 0 || errno != EBADF)
            continue;
        // Every lower descriptor is open, so the null device gets this one;
        // closed on exec, so that a program started from here finds the
        // stream closed as this one did.
        int flags = (fd == STANDARD_INPUT ? O_WRONLY : O_RDONLY) | O_CLOEXEC | O_NOCTTY;
        // The direction is the reverse of the stream's use, so a read from 0 or a write to 1 or 2
        // still fails with EBADF, as on a closed stream, instead of meeting end of file or losing
        // output silently.
        int opened = ::open("/dev/null", flags);
        if (opened >= 0 && opened != fd)
            ::close(opened);
    }
}

bool is_character_device(int fd)
{
    struct stat status;
    return ::fstat(fd, &status) == 0 && S_ISCHR(status.st_mode);
}

bool is_terminal(int fd)
{
    return ::isatty(fd) == 1;
}

namespace {

// A descriptor the system hands out is the lowest free one: with a
// standard stream closed, a file opened for a unit would take its number,
// and the console's bytes, or a report, would go into the file. A file's
// descriptor is moved above the three.
Opened above_standard_streams(int fd)
{
    if (fd > STANDARD_ERROR)
        return Opened{fd, 0};
    // Takes the lowest free number from 3 up and sets close-on-exec, which a plain duplicate would
    // drop. A file opened as 1 becomes, say, 3, and 1 is closed again.
    int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, STANDARD_ERROR + 1);
    // Saved before the close, which could overwrite it; it has meaning only if the duplication
    // failed.
    int error = errno;
    ::close(fd);
    if (moved < 0)
        return Opened{-1, error};
    return Opened{moved, 0};
}

}  // namespace

Opened open_path(const char* path, int flags)
{
    int access = O_RDONLY;
    if ((flags & OPEN_READ) != 0 && (flags & OPEN_WRITE) != 0)
        access = O_RDWR;
    else if ((flags & OPEN_WRITE) != 0)
        access = O_WRONLY;
    int system_flags = access | O_CLOEXEC | O_NOCTTY;
    if ((flags & OPEN_CREATE) != 0)
        system_flags |= O_CREAT;
    if ((flags & OPEN_EXCLUSIVE) != 0)
        system_flags |= O_EXCL;
    // Counts only when the file is created, and the process's umask still applies: 0666 under
    // umask 022 gives 0644.
    mode_t mode = (flags & OPEN_PRIVATE) != 0 ? 0600 : 0666;
    for (;;) {
        int fd = ::open(path, system_flags, mode);
        if (fd >= 0)
            return above_standard_streams(fd);
        if (errno != EINTR)
            return Opened{-1, errno};
    }
}

namespace {

bool unnamed_temporaries_refused = false;

}  // namespace

void refuse_unnamed_temporaries_for_tests(bool refuse)
{
    unnamed_temporaries_refused = refuse;
}

Opened open_unnamed_temporary(const char* directory)
{
    // The error a file system without unnamed files gives, so the caller takes the same path in
    // both cases.
    if (unnamed_temporaries_refused)
        return Opened{-1, EOPNOTSUPP};
#ifdef O_TMPFILE
    // With O_TMPFILE, O_EXCL means the file can never be given a name later; it vanishes with its
    // last descriptor.
    int fd = ::open(directory, O_TMPFILE | O_RDWR | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0)
        return above_standard_streams(fd);
    return Opened{-1, errno};
#else
    (void)directory;
    return Opened{-1, EOPNOTSUPP};
#endif
}

int close_handle(int fd)
{
    // A close interrupted by a signal has still released the handle on
    // this system: it is neither retried nor a failure.
    if (::close(fd) == 0 || errno == EINTR)
        return 0;
    return errno;
}

int truncate_handle(int fd, long long length)
{
    for (;;) {
        if (::ftruncate(fd, static_cast<off_t>(length)) == 0)
            return 0;
        if (errno != EINTR)
            return errno;
    }
}

int remove_path(const char* path)
{
    return ::unlink(path) == 0 ? 0 : errno;
}

Offset seek(int fd, long long offset, SeekFrom from)
{
    off_t done = ::lseek(fd, static_cast<off_t>(offset), from == SeekFrom::END ? SEEK_END : SEEK_SET);
    if (done < 0)
        return Offset{-1, errno};
    return Offset{static_cast<long long>(done), 0};
}

// Leaves the descriptor's file position alone, so it can be mixed with read_once and seek. On a
// pipe it fails with ESPIPE, which classify_file_error calls NOT_SEEKABLE.
Transfer read_at(int fd, char* buffer, long capacity, long long offset)
{
    for (;;) {
        ssize_t n = ::pread(fd, buffer, static_cast<size_t>(capacity), static_cast<off_t>(offset));
        if (n >= 0)
            return Transfer{n, 0};
        if (errno != EINTR)
            return Transfer{-1, errno};
    }
}

namespace {

// Reads errno itself, so nothing may come between the stat call and this one. Device and inode
// numbers together tell whether two paths or handles reach the same file.
FileStatus file_status(int result, const struct stat& status)
{
    if (result != 0)
        return FileStatus{errno, 0, 0, false, false, 0, false};
    return FileStatus{0, static_cast<unsigned long long>(status.st_dev),
                      static_cast<unsigned long long>(status.st_ino), S_ISDIR(status.st_mode),
                      S_ISREG(status.st_mode), static_cast<long long>(status.st_size),
                      S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode)};
}

}  // namespace

FileStatus status_of_handle(int fd)
{
    struct stat status {};
    int result = ::fstat(fd, &status);
    return file_status(result, status);
}

FileStatus status_of_path(const char* path)
{
    struct stat status {};
    int result = ::stat(path, &status);
    return file_status(result, status);
}

int sync_handle(int fd)
{
    if (::fsync(fd) == 0)
        return 0;
    // A pipe, a socket or a terminal has nothing on a device to make
    // durable.
    if (errno == EINVAL || errno == EROFS || errno == ENOTSUP || errno == ENOTTY)
        return 0;
    return errno;
}

long process_id()
{
    return static_cast<long>(::getpid());
}

// Coarser than name_of_error about refusals, and different on some codes: EISDIR is DIRECTORY here
// but UNSUITABLE_OBJECT there. Only for failures, since 0 would come out as OTHER.
FileFault classify_file_error(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return FileFault::NOT_FOUND;
    case EEXIST:
        return FileFault::EXISTS;
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
    case EBADF:  // a handle not open for the transfer asked of it
        return FileFault::DENIED;
    case EISDIR:
        return FileFault::DIRECTORY;
    case ENAMETOOLONG:
    case ELOOP:
    case EINVAL:
        return FileFault::BAD_NAME;
    case EMFILE:
    case ENFILE:
        return FileFault::TOO_MANY_OPEN;
    case ENOSPC:
    case EDQUOT:
        return FileFault::NO_SPACE;
    case EFBIG:
        return FileFault::TOO_LARGE;
    case ESPIPE:
        return FileFault::NOT_SEEKABLE;
    default:
        return FileFault::OTHER;
    }
}

void at_exit(void (*handler)())
{
    std::atexit(handler);
}

namespace {

pthread_key_t thread_exit_key;
pthread_once_t thread_exit_key_made = PTHREAD_ONCE_INIT;
std::atomic<void (*)()> thread_exit_handler{nullptr};

void run_thread_exit_handler(void*)
{
    thread_exit_handler.load(std::memory_order_acquire)();
}

void make_thread_exit_key()
{
    pthread_key_create(&thread_exit_key, run_thread_exit_handler);
}

}  // namespace

void watch_thread_exit(void (*handler)())
{
    void (*none)() = nullptr;
    // The first handler registered stays for the whole process; a later call with another one only
    // marks its own thread. It is stored before the key gets a value, so an exiting thread finds
    // it set.
    thread_exit_handler.compare_exchange_strong(none, handler, std::memory_order_acq_rel);
    pthread_once(&thread_exit_key_made, make_thread_exit_key);
    // Any value but null: the system calls the handler for it.
    static char watched;
    // The value belongs to the calling thread, so each thread to be watched must make this call
    // itself.
    pthread_setspecific(thread_exit_key, &watched);
}

// Runs the handlers registered through at_exit; exit_immediately skips them.
void exit_process(int status)
{
    std::exit(status);
}

void exit_immediately(int status)
{
    ::_exit(status);
}

namespace {

void (*trap_handler)(TrapCause) = nullptr;

TrapCause cause_of(int code)
{
    switch (code) {
    case FPE_FLTDIV:
    case FPE_INTDIV:
        return TrapCause::DIVIDE_BY_ZERO;
    case FPE_FLTOVF:
    case FPE_INTOVF:
        return TrapCause::OVERFLOW;
    case FPE_FLTUND:
        return TrapCause::UNDERFLOW;
    case FPE_FLTRES:
        return TrapCause::INEXACT;
    default:
        return TrapCause::INVALID;
    }
}

void on_signal(int, siginfo_t* info, void*)
{
    // The handler must not return from a hardware trap: the faulting instruction would run again
    // and trap again.
    trap_handler(cause_of(info->si_code));
}

}  // namespace

// Underflow and inexact results stay untrapped, since ordinary arithmetic produces them
// constantly.
constexpr int ENABLED_TRAPS = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;

void enable_floating_point_traps(void (*handler)(TrapCause cause))
{
    // Set before the signal action is installed, because on_signal calls through it unchecked.
    trap_handler = handler;
    struct sigaction action {};
    action.sa_sigaction = on_signal;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGFPE, &action, nullptr);
    std::fesetround(FE_TONEAREST);
    // A flag left from earlier arithmetic could trap as soon as its exception is enabled.
    std::feclearexcept(FE_ALL_EXCEPT);
    ::feenableexcept(ENABLED_TRAPS);
}

void clear_floating_point_flags()
{
    std::feclearexcept(FE_ALL_EXCEPT);
}

// Turns off the calling thread's traps for the object's lifetime and keeps the set that was
// enabled, or -1 if the call failed.
HeldTraps::HeldTraps() : saved_traps(::fedisableexcept(FE_ALL_EXCEPT))
{
}

HeldTraps::~HeldTraps()
{
    // Exceptions raised while the traps were held are dropped first, or restoring the traps could
    // set one off late.
    std::feclearexcept(FE_ALL_EXCEPT);
    // Skips both -1 and 0. An inner object made while another holds the traps saves 0, so they
    // stay off until the outer one ends.
    if (saved_traps > 0)
        ::feenableexcept(saved_traps);
}

// A null block gives a fresh allocation. On failure the result is null and the old block remains
// valid and the caller's to release, so the result must be checked before it replaces the old
// pointer.
void* grow_block(void* block, long size)
{
    return std::realloc(block, static_cast<size_t>(size));
}

void release_block(void* block)
{
    std::free(block);
}

}  // namespace platform
