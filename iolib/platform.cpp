#include "platform.h"

#include <cerrno>
#include <cfenv>
#include <csignal>
#include <cstdlib>
#include <poll.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

namespace platform {

Transfer read_once(int fd, char* buffer, long capacity)
{
    for (;;) {
        ssize_t n = ::read(fd, buffer, static_cast<size_t>(capacity));
        if (n >= 0)
            return Transfer{n, 0};
        if (errno != EINTR)
            return Transfer{-1, errno};
    }
}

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

Transfer write_pieces(int fd, const Piece* pieces, int count)
{
    iovec vectors[MAX_PIECES];
    int used = 0;
    for (int i = 0; i < count && used < MAX_PIECES; ++i) {
        if (pieces[i].length <= 0)
            continue;
        vectors[used].iov_base = const_cast<char*>(pieces[i].bytes);
        vectors[used].iov_len = static_cast<size_t>(pieces[i].length);
        ++used;
    }
    for (;;) {
        ssize_t n = ::writev(fd, vectors, used);
        if (n >= 0)
            return Transfer{n, 0};
        if (errno != EINTR)
            return Transfer{-1, errno};
    }
}

int wait_until_writable(int fd)
{
    pollfd watched{fd, POLLOUT, 0};
    for (;;) {
        int n = ::poll(&watched, 1, -1);
        if (n >= 0)
            return 0;
        if (errno != EINTR)
            return errno;
    }
}

SystemError name_of_error(int error)
{
    switch (error) {
    case 0:
        return SystemError::NONE;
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

bool is_character_device(int fd)
{
    struct stat status;
    return ::fstat(fd, &status) == 0 && S_ISCHR(status.st_mode);
}

bool is_terminal(int fd)
{
    return ::isatty(fd) == 1;
}

void at_exit(void (*handler)())
{
    std::atexit(handler);
}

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
    trap_handler(cause_of(info->si_code));
}

}  // namespace

constexpr int ENABLED_TRAPS = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;

void enable_floating_point_traps(void (*handler)(TrapCause cause))
{
    trap_handler = handler;
    struct sigaction action {};
    action.sa_sigaction = on_signal;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGFPE, &action, nullptr);
    std::fesetround(FE_TONEAREST);
    std::feclearexcept(FE_ALL_EXCEPT);
    ::feenableexcept(ENABLED_TRAPS);
}

void clear_floating_point_flags()
{
    std::feclearexcept(FE_ALL_EXCEPT);
}

HeldTraps::HeldTraps() : saved_traps(::fedisableexcept(FE_ALL_EXCEPT))
{
}

HeldTraps::~HeldTraps()
{
    std::feclearexcept(FE_ALL_EXCEPT);
    if (saved_traps > 0)
        ::feenableexcept(saved_traps);
}

void* grow_block(void* block, long size)
{
    return std::realloc(block, static_cast<size_t>(size));
}

void release_block(void* block)
{
    std::free(block);
}

}  // namespace platform
