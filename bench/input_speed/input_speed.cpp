// One reading workload per run, timed inside the process, beside the
// standard alternatives on the same file: the library's statements,
// fscanf, and the floor (std::from_chars over the file read in 64 KiB
// blocks). Built against each side's library by input_speed.sh, which
// alternates the sides. Prints "<workload> <milliseconds> <checksum>".
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

#include <zentra/io.h>

#include "iolib.h"

namespace {

// Runs the workload named on the command line and adds up the numbers it reads, so that the sums
// of rival readers can be compared. main takes the clock around run, which picks a branch by name.
// The unit branches put open_unit and close_unit around a loop of read statements on UNIT, and the
// floor branches call floor_read. The mem_ branches load the file first, time only the
// conversions, print their own line and return -1e300, which tells main to print nothing more.
constexpr int UNIT = 7;

// The limit is 0 except for recl_limit, which passes 20. A failed open aborts, so no time is
// printed for a file that was not read.
void open_unit(const char* name, Int32 record_length_limit)
{
    OpenSpecifiers specifiers{};
    specifiers.file = TextArgument{name, -1};
    specifiers.status = TextArgument{"OLD", -1};
    specifiers.action = TextArgument{"READ", -1};
    specifiers.record_length_limit = record_length_limit;
    if (open_file(UNIT, specifiers, RETURN_ON_FILE_ERROR) != 0)
        std::abort();
}

void close_unit()
{
    close_file(UNIT, TextArgument{}, RETURN_ON_FILE_ERROR);
}

// The floor: the file in 64 KiB blocks, each number converted where it
// stands. Fields are cut by columns (widths) or by blanks (widths empty).
template <typename Value>
double floor_read(const char* name, const std::vector<int>& widths)
{
    int fd = open(name, O_RDONLY);
    if (fd < 0)
        std::abort();
    // The extra 4096 bytes hold the unfinished line carried over from the previous block. Each
    // read asks for 65536 bytes after those held, so a carried part must not be longer than 4096.
    std::vector<char> block(65536 + 4096);
    std::size_t held = 0;
    double sum = 0;
    for (;;) {
        ssize_t got = read(fd, block.data() + held, 65536);
        if (got < 0)
            std::abort();
        std::size_t end = held + static_cast<std::size_t>(got);
        std::size_t line = 0;
        for (;;) {
            const char* start = block.data() + line;
            const char* stop = static_cast<const char*>(std::memchr(start, '\n', end - line));
            if (stop == nullptr)
                break;
            if (widths.empty()) {
                const char* p = start;
                while (p < stop) {
                    // from_chars does not skip leading blanks, so they are passed over here;
                    // blanks at the end of the line end the loop.
                    while (p < stop && *p == ' ')
                        ++p;
                    if (p == stop)
                        break;
                    Value v{};
                    // ptr is where the conversion stopped, which is where the search for the next
                    // field begins: in "1.5 2.5" it is the blank after 1.5.
                    p = std::from_chars(p, stop, v).ptr;
                    sum += v;
                }
            } else {
                const char* p = start;
                for (int w : widths) {
                    // Fields are cut by count alone, without looking at stop, so a line must be at
                    // least as long as the widths together: 20 columns for {10, 10}.
                    const char* field_end = p + w;
                    const char* q = p;
                    while (q < field_end && *q == ' ')
                        ++q;
                    Value v{};
                    // An all-blank field leaves q at field_end; nothing is converted and v adds
                    // its initial 0.
                    std::from_chars(q, field_end, v);
                    sum += v;
                    p = field_end;
                }
            }
            line = static_cast<std::size_t>(stop - block.data()) + 1;
        }
        // Moves the unfinished line to the front so the next read continues it. With end 65536 and
        // the last newline at 65529, line is 65530, 6 bytes move and the next read lands at offset
        // 6. The two ranges can overlap, hence memmove.
        std::memmove(block.data(), block.data() + line, end - line);
        held = end - line;
        // Tested only after the scan; at end of file the scan has just the held bytes, which
        // contain no newline.
        if (got == 0)
            break;
    }
    close(fd);
    return sum;
}

double run(const std::string& workload, const char* name)
{
    double sum = 0;
    if (workload == "f2_unit") {
        open_unit(name, 0);
        for (;;) {
            Real32 a = 0, b = 0;
            // The 8 is the length of the format text and must change with it.
            begin_read(UNIT, "(2F10.2)", 8, nullptr, 0, nullptr, RETURN_ON_END_OF_FILE);
            get_item(&a);
            get_item(&b);
            // End of file shows only here, after the items have been asked for, so the sum is
            // updated after this test and the failed statement adds nothing.
            if (end_read() != 0)
                break;
            sum += a + b;
        }
        close_unit();
    } else if (workload == "f2_fscanf") {
        FILE* file = std::fopen(name, "r");
        float a, b;
        while (std::fscanf(file, "%f%f", &a, &b) == 2)
            sum += a + b;
        std::fclose(file);
    } else if (workload == "f2_floor") {
        sum = floor_read<float>(name, {10, 10});
    } else if (workload == "list_unit") {
        open_unit(name, 0);
        for (;;) {
            Real64 a = 0;
            // No format text makes the statement list-directed. One value per statement means the
            // cost of starting and ending a statement falls on every number.
            begin_read(UNIT, nullptr, 0, nullptr, 0, nullptr, RETURN_ON_END_OF_FILE);
            get_item(&a);
            if (end_read() != 0)
                break;
            sum += a;
        }
        close_unit();
    } else if (workload == "list8_unit") {
        open_unit(name, 0);
        for (;;) {
            Real64 v[8] = {};
            // Eight values share one statement, which spreads the cost of starting and ending it;
            // list_unit shows that cost undivided.
            begin_read(UNIT, nullptr, 0, nullptr, 0, nullptr, RETURN_ON_END_OF_FILE);
            for (Real64& x : v)
                get_item(&x);
            if (end_read() != 0)
                break;
            for (Real64 x : v)
                sum += x;
        }
        close_unit();
    } else if (workload == "list_fscanf") {
        FILE* file = std::fopen(name, "r");
        double a;
        while (std::fscanf(file, "%lf", &a) == 1)
            sum += a;
        std::fclose(file);
    } else if (workload == "list_floor") {
        sum = floor_read<double>(name, {});
    } else if (workload == "recl_limit" || workload == "recl_none") {
        // Both names run the same loop and differ only in the limit. 20 is exactly the width of a
        // record here, I8 plus F12.3.
        open_unit(name, workload == "recl_limit" ? 20 : 0);
        for (;;) {
            Int32 n = 0;
            Real64 x = 0;
            begin_read(UNIT, "(I8,F12.3)", 10, nullptr, 0, nullptr, RETURN_ON_END_OF_FILE);
            get_item(&n);
            get_item(&x);
            if (end_read() != 0)
                break;
            sum += n + x;
        }
        close_unit();
    } else if (workload.starts_with("mem_")) {
        // The records of the file, each read from memory on its own.
        std::vector<std::string> records;
        FILE* file = std::fopen(name, "r");
        char line[64];
        while (std::fgets(line, sizeof line, file) != nullptr)
            records.emplace_back(line, 20);
        std::fclose(file);
        // The clock starts after the file is loaded, so neither file reading nor building the
        // strings is counted.
        auto start = std::chrono::steady_clock::now();
        for (const std::string& record : records) {
            float a = 0, b = 0;
            if (workload == "mem_read_from") {
                zentra::read_from(record, "(2F10.2)", a, b);
            } else if (workload == "mem_sscanf") {
                std::sscanf(record.c_str(), "%10f%10f", &a, &b);
            } else {
                // Any other mem_ name lands here: blanks are skipped by hand, and each conversion
                // is bounded by the end of its ten columns.
                const char* p = record.data();
                const char* q = p;
                while (*q == ' ')
                    ++q;
                std::from_chars(q, p + 10, a);
                q = p + 10;
                while (*q == ' ')
                    ++q;
                std::from_chars(q, p + 20, b);
            }
            sum += a + b;
        }
        auto stop = std::chrono::steady_clock::now();
        std::printf("%s %.3f %.6g\n", workload.c_str(),
                    std::chrono::duration<double, std::milli>(stop - start).count(), sum);
        // A value no real sum is expected to reach; main compares against it exactly, so both
        // places must change together.
        return -1e300;
    } else {
        std::fprintf(stderr, "unknown workload %s\n", workload.c_str());
        std::exit(2);
    }
    return sum;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: input_speed WORKLOAD FILE\n");
        return 2;
    }
    // For workloads other than mem_, the time includes opening and closing the file.
    auto start = std::chrono::steady_clock::now();
    double sum = run(argv[1], argv[2]);
    auto stop = std::chrono::steady_clock::now();
    if (sum != -1e300)
        std::printf("%s %.3f %.6g\n", argv[1],
                    std::chrono::duration<double, std::milli>(stop - start).count(), sum);
    return 0;
}
