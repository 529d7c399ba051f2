/*
 * Starts a program in a forked child with its standard streams on files, pipes, devices or a
 * pseudo-terminal, holds a conversation with it, and returns its output, error text and status.
 * run_program opens a pair of ends per stream, puts the child's ends on descriptors 0 to 2 and
 * keeps the others for itself. One poll loop both collects output and sends steps, because a step
 * may wait for text the loop has yet to read. The harness must close its copies of the child's
 * ends before that loop, or the pipes would not reach end of file.
 */
#include "run_program.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <stdexcept>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto RUN_TIME_LIMIT = std::chrono::seconds(20);

// Echo and output processing off, canonical input on: the harness sees the
// program's bytes as written, and each typed line is one read. With echo,
// the typed bytes come back among the program's, where a screen has them.
void make_plain_terminal(int fd, bool echo)
{
    termios mode{};
    tcgetattr(fd, &mode);
    mode.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL);
    if (echo)
        mode.c_lflag |= ECHO;
    // Ctrl-D is taken as end of file only in canonical mode, so a step that sends it depends on
    // this flag.
    mode.c_lflag |= ICANON;
    // With output processing on, a line feed can become CR LF, and a record end written as CR LF
    // would arrive as CR CR LF.
    mode.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    tcsetattr(fd, TCSANOW, &mode);
}

struct Ends {
    int child = -1;   // the end the program gets
    int parent = -1;  // the end the harness keeps (-1 for none)
};

Ends open_stream(Stream kind, bool for_input, const std::string& bytes, int terminal_slave)
{
    int pipe_ends[2];
    switch (kind) {
    case Stream::FILE:
        if (for_input)
            return {temporary_file(bytes), -1};
        {
            int fd = temporary_file("");
            // Both descriptors share one open file, so the harness can still read the output after
            // it closes the child's end; the file has no name to open it by.
            return {fd, dup(fd)};
        }
    case Stream::PIPE:
        if (pipe(pipe_ends) != 0)
            throw std::runtime_error("pipe");
        return for_input ? Ends{pipe_ends[0], pipe_ends[1]} : Ends{pipe_ends[1], pipe_ends[0]};
    case Stream::DEV_NULL:
        return {open("/dev/null", for_input ? O_RDONLY : O_WRONLY), -1};
    case Stream::DEV_FULL:
        return {open("/dev/full", O_WRONLY), -1};
    case Stream::TERMINAL:
        // A duplicate for each stream lets every end be closed on its own, apart from the slave
        // descriptor itself.
        return {dup(terminal_slave), -1};
    case Stream::DIRECTORY:
        return {open("/", O_RDONLY | O_DIRECTORY), -1};
    case Stream::READ_ONLY: {
        int fd = temporary_file("");
        // The temporary file is open for reading and writing. Opening it again through /proc gives
        // a read-only descriptor, and works although the name is already unlinked.
        int reader = open(("/proc/self/fd/" + std::to_string(fd)).c_str(), O_RDONLY);
        close(fd);
        return {reader, -1};
    }
    case Stream::CLOSED:
        return {-1, -1};
    }
    return {-1, -1};
}

// A negative fd stands for a closed stream: the target is closed, so the program does not inherit
// the harness's own stream there.
void place(int fd, int target)
{
    if (fd < 0)
        close(target);
    else if (fd != target)
        dup2(fd, target);
}

}  // namespace

int temporary_file(const std::string& bytes)
{
    char name[] = "/tmp/run_program_XXXXXX";
    int fd = mkstemp(name);
    if (fd < 0)
        throw std::runtime_error("mkstemp");
    // The file lives on until its last descriptor closes, so no run leaves one behind, even when a
    // test fails.
    unlink(name);
    if (!bytes.empty() && write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
        throw std::runtime_error("write");
    lseek(fd, 0, SEEK_SET);
    return fd;
}

std::string read_whole(int fd)
{
    std::string bytes;
    char chunk[4096];
    lseek(fd, 0, SEEK_SET);
    for (;;) {
        ssize_t n = read(fd, chunk, sizeof chunk);
        if (n <= 0)
            break;
        bytes.append(chunk, static_cast<size_t>(n));
    }
    return bytes;
}

// The names serve as GoogleTest parameter names, which must hold only letters, digits and
// underscores.
std::string arrangement_name(Stream input)
{
    switch (input) {
    case Stream::FILE:
        return "InputFromFile";
    case Stream::PIPE:
        return "InputFromPipe";
    case Stream::TERMINAL:
        return "BothOnTerminal";
    case Stream::DEV_NULL:
        return "NullDevice";
    case Stream::DEV_FULL:
        return "FullDevice";
    case Stream::CLOSED:
        return "Closed";
    case Stream::DIRECTORY:
        return "Directory";
    case Stream::READ_ONLY:
        return "ReadOnly";
    }
    return "Unknown";
}

void PrintTo(Stream stream, std::ostream* out)
{
    *out << arrangement_name(stream);
}

std::string program_path(const std::string& name)
{
    const char* directory = std::getenv("ZENTRA_TEST_PROGRAMS");
    return std::string(directory != nullptr ? directory : ".") + "/" + name;
}

Result run_program(const ProgramRun& run)
{
    bool terminal = run.input == Stream::TERMINAL || run.output == Stream::TERMINAL;
    int master = -1;
    int slave = -1;
    if (terminal) {
        if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0)
            throw std::runtime_error("openpty");
        make_plain_terminal(slave, run.terminal_echo);
    }
    Ends input = open_stream(run.input, true, run.input_bytes, slave);
    Ends output = open_stream(run.output, false, "", slave);
    Ends error = open_stream(run.error, false, "", slave);
    bool output_file = run.output == Stream::FILE;

    pid_t child = fork();
    if (child == 0) {
        // Keep the child's own copies out of the way of the targets first.
        int in = input.child >= 0 ? fcntl(input.child, F_DUPFD, 10) : -1;
        int out = output.child >= 0 ? fcntl(output.child, F_DUPFD, 10) : -1;
        int err = error.child >= 0 ? fcntl(error.child, F_DUPFD, 10) : -1;
        if (terminal)
            setsid();
        place(in, 0);
        place(out, 1);
        place(err, 2);
        // The fork also copied the harness's ends. If the program kept the write end of its own
        // input pipe, it would wait for ever instead of meeting end of file.
        for (int fd = 3; fd < 1024; ++fd)
            close(fd);
        std::vector<char*> argv;
        std::string path = run.program;
        argv.push_back(path.data());
        std::vector<std::string> arguments = run.arguments;
        for (std::string& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        execv(path.c_str(), argv.data());
        // Reached only when execv fails. _exit skips the exit handlers and the buffered output
        // that the child copied from the harness.
        _exit(127);
    }
    for (int fd : {input.child, output.child, error.child, slave})
        if (fd >= 0)
            close(fd);

    Result result;
    int output_reader = output_file ? -1 : (run.output == Stream::TERMINAL ? master : output.parent);
    int error_reader = run.error == Stream::TERMINAL ? -1 : error.parent;
    int sender = run.input == Stream::TERMINAL ? master : input.parent;
    size_t next_step = 0;
    bool output_open = output_reader >= 0;
    bool error_open = error_reader >= 0;
    auto started = Clock::now();
    bool waiting_drain = false;

    // Sends steps in order until one is not ready. The search covers all output so far, so text
    // that has already appeared satisfies a later step at once.
    auto send_ready_steps = [&] {
        while (sender >= 0 && next_step < run.steps.size()) {
            const Step& step = run.steps[next_step];
            if (result.output.find(step.wait_for) == std::string::npos && !step.wait_for.empty())
                return;
            // FIONREAD counts the bytes still in the pipe. Sending before it reaches 0 could merge
            // two steps into one read; the next pass of the loop tries again.
            if (run.input == Stream::PIPE && waiting_drain) {
                int unread = 0;
                ioctl(sender, FIONREAD, &unread);
                if (unread > 0)
                    return;
            }
            if (step.signal_number != 0)
                kill(child, step.signal_number);
            else if (!step.send.empty() && write(sender, step.send.data(), step.send.size()) < 0)
                break;
            waiting_drain = true;
            ++next_step;
        }
        // Once the last step has been read, closing the pipe gives the program end of file. With
        // no steps this happens on the first pass.
        if (next_step == run.steps.size() && run.input == Stream::PIPE && sender >= 0) {
            int unread = 0;
            ioctl(sender, FIONREAD, &unread);
            if (unread == 0) {
                close(sender);
                sender = -1;
            }
        }
    };

    while ((output_open || error_open) && Clock::now() - started < RUN_TIME_LIMIT) {
        send_ready_steps();
        pollfd watched[2];
        int count = 0;
        if (output_open)
            watched[count++] = {output_reader, POLLIN, 0};
        if (error_open)
            watched[count++] = {error_reader, POLLIN, 0};
        // The 10 ms timeout brings the loop back to the steps and to waitpid even when the program
        // is silent.
        if (poll(watched, static_cast<nfds_t>(count), 10) <= 0) {
            // A pseudo-terminal never reports end of file; the child's end
            // is seen through waitpid.
            if (terminal && waitpid(child, &result.status, WNOHANG) == child) {
                // The child is reaped and its raw status is already in the result, so these two
                // values prevent a second wait or a kill of a process that is gone.
                terminal = false;
                child = -1;
            }
            if (child == -1 && output_reader == master) {
                char chunk[4096];
                int flags = fcntl(master, F_GETFL);
                // Output may still be queued after the child has ended. Without blocking, the
                // reads stop when the queue is empty.
                fcntl(master, F_SETFL, flags | O_NONBLOCK);
                ssize_t n;
                while ((n = read(master, chunk, sizeof chunk)) > 0)
                    result.output.append(chunk, static_cast<size_t>(n));
                output_open = false;
            }
            continue;
        }
        for (int i = 0; i < count; ++i) {
            if (watched[i].revents == 0)
                continue;
            char chunk[4096];
            ssize_t n = read(watched[i].fd, chunk, sizeof chunk);
            bool is_output = watched[i].fd == output_reader;
            if (n <= 0) {
                (is_output ? output_open : error_open) = false;
                continue;
            }
            (is_output ? result.output : result.error).append(chunk, static_cast<size_t>(n));
            if (is_output && run.read_pause_ms > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(run.read_pause_ms));
        }
    }
    // A program still waiting for input gets end of file here, before the wait below. The master
    // stays open for the clean-up at the end.
    if (sender >= 0 && sender != master)
        close(sender);
    int status = 0;
    if (child > 0) {
        if (Clock::now() - started >= RUN_TIME_LIMIT)
            kill(child, SIGKILL);
        waitpid(child, &status, 0);
        result.status = status;
    }
    status = result.status;
    // Exit code 7 stays 7; an end by SIGINT, signal 2, becomes 130, and one by the SIGKILL of the
    // time limit becomes 137.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    // Read only after the child has been waited for, so the file holds all it wrote.
    if (output_file)
        result.output = read_whole(output.parent);
    for (int fd : {output.parent, error.parent, master})
        if (fd >= 0 && fd != sender)
            close(fd);
    return result;
}
