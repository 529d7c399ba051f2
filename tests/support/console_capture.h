// Runs library code in-process against real standard streams: standard
// input reads the given bytes from a temporary file, standard output goes
// to another, and two console units are made as for redirected streams.
// Error paths end the process, so test them with EXPECT_EXIT.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "console_unit.h"

class ConsoleCapture {
public:
    explicit ConsoleCapture(const std::string& input = "")
    {
        saved_input = dup(0);
        saved_output = dup(1);
        input_fd = temporary_file();
        if (write(input_fd, input.data(), input.size()) != static_cast<ssize_t>(input.size()))
            std::abort();
        lseek(input_fd, 0, SEEK_SET);
        output_fd = temporary_file();
        dup2(input_fd, 0);
        dup2(output_fd, 1);
        create_console_units(false, false);
    }

    ~ConsoleCapture()
    {
        dup2(saved_input, 0);
        dup2(saved_output, 1);
        close(saved_input);
        close(saved_output);
        close(input_fd);
        close(output_fd);
    }

    ConsoleCapture(const ConsoleCapture&) = delete;
    ConsoleCapture& operator=(const ConsoleCapture&) = delete;

    // Everything written to standard output so far, with the CR LF that
    // the shutdown routine would still owe.
    std::string output_at_exit()
    {
        write_pending_line_end();
        return output();
    }

    std::string output() const
    {
        std::string bytes;
        char chunk[4096];
        for (off_t offset = 0;;) {
            ssize_t n = pread(output_fd, chunk, sizeof chunk, offset);
            if (n <= 0)
                break;
            bytes.append(chunk, static_cast<size_t>(n));
            offset += n;
        }
        return bytes;
    }

private:
    static int temporary_file()
    {
        char name[] = "/tmp/console_capture_XXXXXX";
        int fd = mkstemp(name);
        if (fd < 0)
            std::abort();
        unlink(name);
        return fd;
    }

    int saved_input = -1;
    int saved_output = -1;
    int input_fd = -1;
    int output_fd = -1;
};
