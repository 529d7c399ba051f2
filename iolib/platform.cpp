#include "platform.h"

#include <cerrno>
#include <cfenv>
#include <csignal>
#include <cstdlib>
#include <sys/stat.h>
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

WriteFault classify_write_error(int error)
{
    switch (error) {
    case 0:
        return WriteFault::NONE;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return WriteFault::NO_SPACE;
    case EACCES:
    case EPERM:
    case EBADF:  // a stream not open for writing
    case EROFS:
    case EAGAIN:  // a lock held on the file or a full non-blocking pipe
        return WriteFault::ACCESS_DENIED;
    default:
        return WriteFault::OTHER;
    }
}

bool is_character_device(int fd)
{
    struct stat status;
    return ::fstat(fd, &status) == 0 && S_ISCHR(status.st_mode);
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
