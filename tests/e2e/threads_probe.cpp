// A test-only program whose threads write and fail at once. The first
// argument names what to do, the second is a folder for its files.
#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "iolib.h"

namespace {

constexpr int WRITERS = 4;
// Records each writer has written before the failing thread fails.
constexpr Int32 WRITTEN_BEFORE_FAILURE = 5000;

void open_in(Int32 unit, const std::string& folder, const std::string& name)
{
    std::string path = folder + "/" + name;
    OpenSpecifiers specifiers{};
    specifiers.file = TextArgument{path.c_str(), static_cast<Int32>(path.size())};
    open_file(unit, specifiers, 0);
}

void write_record(Int32 unit, Int32 writer, Int32 number)
{
    begin_write(unit, "('writer',I2,' record',I8,' of whole text')", -1, nullptr, 0, 0);
    put_item(writer);
    put_item(number);
    end_write();
}

std::atomic<int> writers_ready{0};

// Writes records without end; the process ends beneath it.
void keep_writing(Int32 writer)
{
    for (Int32 i = 1;; ++i) {
        write_record(10 + writer, writer, i);
        if (i == WRITTEN_BEFORE_FAILURE)
            writers_ready.fetch_add(1);
    }
}

void wait_for_writers()
{
    while (writers_ready.load() < WRITERS)
        std::this_thread::yield();
}

std::vector<std::thread> start_writers(const std::string& folder)
{
    for (Int32 w = 0; w < WRITERS; ++w)
        open_in(10 + w, folder, "writer" + std::to_string(w));
    std::vector<std::thread> writers;
    for (Int32 w = 0; w < WRITERS; ++w)
        writers.emplace_back(keep_writing, w);
    return writers;
}

// A run-time error in one thread while the others write to their units.
void fail_while_others_write(const std::string& folder)
{
    std::vector<std::thread> writers = start_writers(folder);
    wait_for_writers();
    std::thread failing([] {
        begin_write(77, "(I5)", -1, nullptr, 0, 0);
        put_item(Int32{1});
        end_write();
    });
    failing.join();
    for (std::thread& writer : writers)
        writer.join();
}

// Two threads fail at the same moment: one report.
void two_fail_at_once()
{
    std::atomic<bool> go{false};
    auto fail = [&go](Int32 unit) {
        while (!go.load())
            std::this_thread::yield();
        begin_write(unit, "(I5)", -1, nullptr, 0, 0);
        put_item(Int32{1});
        end_write();
    };
    std::thread first(fail, 77);
    std::thread second(fail, 77);
    go = true;
    first.join();
    second.join();
}

void end_thread_in_statement()
{
    std::thread ending([] {
        begin_write(DEFAULT_OUTPUT_UNIT, "(A)", -1, nullptr, 0, 0);
        put_item("never written", 13);
    });
    ending.join();
    std::this_thread::sleep_for(std::chrono::seconds(5));
}

// The program's own arithmetic in a new thread traps as in the first.
volatile double zero = 0.0;

void trap_in_thread()
{
    std::thread trapping([] {
        volatile double quotient = 1.0 / zero;
        (void)quotient;
    });
    trapping.join();
}

// Console statements from two threads in turn: a record written by one
// and a value read and written back by the other.
void console_turns()
{
    std::thread writer([] {
        for (Int32 i = 1; i <= 3; ++i) {
            begin_write(DEFAULT_OUTPUT_UNIT, "(' line',I2)", -1, nullptr, 0, 0);
            put_item(i);
            end_write();
        }
    });
    writer.join();
    std::thread reader([] {
        Int32 value = 0;
        begin_read(DEFAULT_INPUT_UNIT, "(I4)", -1, nullptr, 0, nullptr, 0);
        get_item(&value);
        end_read();
        begin_write(DEFAULT_OUTPUT_UNIT, "(' read',I5)", -1, nullptr, 0, 0);
        put_item(value);
        end_write();
    });
    reader.join();
}

// A thread fails while the main thread's exit is closing the units: the
// exit waits for the unit that thread holds, then writes its report.
void fail_during_exit(const std::string& folder)
{
    open_in(10, folder, "held");
    std::atomic<bool> holding{false};
    std::thread late([&holding] {
        begin_write(10, "(A)", -1, nullptr, 0, 0);
        put_item("held", 4);
        holding = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        // A second begin in this thread: the program's own fault.
        begin_write(10, "(A)", -1, nullptr, 0, 0);
    });
    late.detach();
    while (!holding.load())
        std::this_thread::yield();
}

}  // namespace

int main(int argc, char** argv)
{
    std::string action = argc > 1 ? argv[1] : "";
    std::string folder = argc > 2 ? argv[2] : "/tmp";
    if (action == "fail-while-others-write")
        fail_while_others_write(folder);
    else if (action == "two-fail-at-once")
        two_fail_at_once();
    else if (action == "end-thread-in-statement")
        end_thread_in_statement();
    else if (action == "trap-in-thread")
        trap_in_thread();
    else if (action == "console-turns")
        console_turns();
    else if (action == "fail-during-exit")
        fail_during_exit(folder);
    return 0;
}
