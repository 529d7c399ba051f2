// Bulk output from threads: TOTAL records of two F10.2 values and an I7,
// split evenly among the threads named by the first argument, each thread
// writing its share to a file unit of its own in the folder named by the
// second. Prints the wall time of the writing, from the first open to the
// last close, in milliseconds. run.sh compares 1, 2, 4 and 8 threads.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "iolib.h"

namespace {

constexpr Int32 TOTAL = 4000000;

void write_share(const std::string& folder, Int32 unit, Int32 records)
{
    std::string path = folder + "/out" + std::to_string(unit);
    OpenSpecifiers specifiers{};
    specifiers.file = TextArgument{path.c_str(), static_cast<Int32>(path.size())};
    specifiers.status = TextArgument{"REPLACE", 7};
    open_file(unit, specifiers, 0);
    for (Int32 i = 0; i < records; ++i) {
        Real32 c = static_cast<Real32>(i) * 0.37f;
        Real32 d = static_cast<Real32>(i) * -1.25f;
        begin_write(unit, "('c=',F10.2,2X,'d=',F10.2,I7)", -1, nullptr, 0, 0);
        put_item(c);
        put_item(d);
        put_item(i);
        end_write();
    }
    close_file(unit, TextArgument{nullptr, 0}, 0);
}

}  // namespace

int main(int argc, char** argv)
{
    int threads = argc > 1 ? std::atoi(argv[1]) : 1;
    std::string folder = argc > 2 ? argv[2] : "/tmp";
    if (threads < 1)
        threads = 1;
    auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> writers;
    for (int t = 0; t < threads; ++t)
        writers.emplace_back(write_share, folder, 10 + t, TOTAL / threads);
    for (std::thread& writer : writers)
        writer.join();
    auto elapsed = std::chrono::steady_clock::now() - start;
    std::printf("%.1f\n", std::chrono::duration<double, std::milli>(elapsed).count());
    return 0;
}
