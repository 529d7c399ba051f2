// Four threads, each writing a table of squares and cubes to a file of its
// own; then the main thread reads each file back and prints its last line.
// The files are named after the folder given as the first argument
// (the current folder when none is given): squares1.txt to squares4.txt.
// Statements on different units run at the same time; each statement
// belongs to the thread that runs it.
#include <zentra/io.h>

#include <string>
#include <thread>
#include <vector>

namespace {

std::string file_name(std::string_view folder, int part)
{
    return std::string(folder) + "/squares" + std::to_string(part) + ".txt";
}

// Part p covers the numbers from (p-1)*1000+1 to p*1000.
void write_part(std::string_view folder, int part)
{
    const zentra::unit file{10 + part};
    zentra::open(file, {.file = file_name(folder, part), .status = "REPLACE"});
    for (long n = (part - 1) * 1000L + 1; n <= part * 1000L; ++n)
        zentra::write(file, "(I6,I10,I15)", n, n * n, n * n * n);
    zentra::close(file);
}

}  // namespace

int main(int argument_count, char** arguments)
{
    std::string_view folder = argument_count > 1 ? arguments[1] : ".";
    std::vector<std::thread> writers;
    for (int part = 1; part <= 4; ++part)
        writers.emplace_back(write_part, folder, part);
    for (std::thread& writer : writers)
        writer.join();

    for (int part = 1; part <= 4; ++part) {
        const zentra::unit file{10 + part};
        zentra::open(file, {.file = file_name(folder, part), .status = "OLD", .action = "READ"});
        long n = 0;
        long square = 0;
        long cube = 0;
        for (int line = 0; line < 1000; ++line)
            zentra::read(file, "(I6,I10,I15)", n, square, cube);
        zentra::close(file);
        zentra::write("(1X,'part',I2,': ',I6,I10,I15)", part, n, square, cube);
    }
    return 0;
}
