// Statements and file calls from many threads at once: each thread's
// statement is its own, a unit serves one statement at a time, and a
// returned condition stays with the thread whose statement met it.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "console_capture.h"
#include "unit_folder.h"
#include "iolib.h"
#include "zentra/io.h"

namespace {

constexpr int THREADS = 8;
constexpr int STATEMENTS = 100000;
constexpr Int32 SHARED_UNIT = 99;

void open_unit(Int32 number, const std::string& name)
{
    OpenSpecifiers specifiers{};
    specifiers.file = TextArgument{name.c_str(), static_cast<Int32>(name.size())};
    ASSERT_EQ(open_file(number, specifiers, RETURN_ON_FILE_ERROR), 0) << name;
}

std::vector<std::string> lines_of(const std::string& name)
{
    std::ifstream in(name);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

class Threads : public UnitFolder {};

// Every thread writes records of its own to its own unit and to one unit
// they all share. Each record is whole, each file holds its thread's
// records in order, and the shared one every thread's in that thread's
// order.
TEST_F(Threads, StatementsOnOwnAndSharedUnitsKeepEveryRecordWholeAndInOrder)
{
    for (int t = 0; t < THREADS; ++t)
        open_unit(10 + t, path(("own" + std::to_string(t)).c_str()));
    open_unit(SHARED_UNIT, path("shared"));
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t) {
        threads.emplace_back([t] {
            for (Int32 i = 0; i < STATEMENTS; ++i) {
                bool shared = i % 4 == 0;
                begin_write(shared ? SHARED_UNIT : 10 + t, "(I2,1X,I6,1X,A)", -1, nullptr, 0, 0);
                put_item(Int32{t});
                put_item(i);
                put_item("abcdefghijklmnopqrstuvwxyz", 26);
                end_write();
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < THREADS; ++t)
        close_file(10 + t, TextArgument{nullptr, 0}, 0);
    close_file(SHARED_UNIT, TextArgument{nullptr, 0}, 0);

    char expected[64];
    std::vector<int> next_shared(THREADS, 0);
    std::vector<std::string> shared = lines_of(path("shared"));
    EXPECT_EQ(shared.size(), static_cast<size_t>(THREADS * (STATEMENTS / 4)));
    for (const std::string& line : shared) {
        int t = -1;
        int i = -1;
        ASSERT_EQ(std::sscanf(line.c_str(), "%d %d", &t, &i), 2) << line;
        ASSERT_TRUE(t >= 0 && t < THREADS) << line;
        std::snprintf(expected, sizeof expected, "%2d %6d abcdefghijklmnopqrstuvwxyz", t, next_shared[t]);
        ASSERT_EQ(line, expected);
        next_shared[t] += 4;
    }
    for (int t = 0; t < THREADS; ++t) {
        std::vector<std::string> own = lines_of(path(("own" + std::to_string(t)).c_str()));
        ASSERT_EQ(own.size(), static_cast<size_t>(STATEMENTS - STATEMENTS / 4));
        Int32 i = 0;
        for (const std::string& line : own) {
            if (i % 4 == 0)
                ++i;
            std::snprintf(expected, sizeof expected, "%2d %6d abcdefghijklmnopqrstuvwxyz", t, i);
            ASSERT_EQ(line, expected);
            ++i;
        }
    }
}

// Each thread reads its own file through the try_ forms: good records
// give their values, a bad field and the end of the file come back as
// that thread's status, and no thread's condition reaches another.
TEST_F(Threads, ReturnedConditionsStayWithTheirThread)
{
    constexpr int ROUNDS = 2000;
    for (int t = 0; t < THREADS; ++t) {
        std::ofstream(path(("in" + std::to_string(t)).c_str())) << 100 + t << "\nxyz\n";
        open_unit(20 + t, path(("in" + std::to_string(t)).c_str()));
    }
    std::atomic<int> faults{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t) {
        threads.emplace_back([t, &faults] {
            zentra::unit unit{20 + t};
            for (int round = 0; round < ROUNDS; ++round) {
                std::int32_t value = -1;
                zentra::status good = zentra::try_read(unit, "(I5)", value);
                zentra::status bad = zentra::try_read(unit, "(I5)", value);
                zentra::status end = zentra::try_read(unit, "(I5)", value);
                if (!good || value != 100 + t || static_cast<bool>(bad) || bad.number() == 6501 || !end.end_of_file())
                    faults.fetch_add(1);
                rewind_file(unit.number, 0);
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(faults.load(), 0);
}

// A statement of one thread in progress is no error for another's; and a
// second statement on the same unit waits until the first has ended, so
// the records come in the order the statements ended.
TEST_F(Threads, AStatementOnABusyUnitWaitsForTheOneInProgress)
{
    open_unit(30, path("busy"));
    open_unit(31, path("free"));
    ASSERT_EQ(begin_write(30, "(A)", -1, nullptr, 0, 0), 0);
    put_item("first", 5);
    std::atomic<bool> other_unit_done{false};
    std::atomic<bool> same_unit_done{false};
    std::thread other([&] {
        begin_write(31, "(A)", -1, nullptr, 0, 0);
        put_item("free", 4);
        end_write();
        other_unit_done = true;
    });
    other.join();
    EXPECT_TRUE(other_unit_done);
    std::thread waiting([&] {
        begin_write(30, "(A)", -1, nullptr, 0, 0);
        put_item("second", 6);
        end_write();
        same_unit_done = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(same_unit_done);
    end_write();
    waiting.join();
    EXPECT_TRUE(same_unit_done);
    close_file(30, TextArgument{nullptr, 0}, 0);
    close_file(31, TextArgument{nullptr, 0}, 0);
    EXPECT_EQ(lines_of(path("busy")), (std::vector<std::string>{"first", "second"}));
}

// Closing a unit that another thread's statement holds waits for that
// statement; its records are in the file, and the unit is then gone.
TEST_F(Threads, ClosingAUnitAnotherThreadUsesWaitsForItsStatement)
{
    open_unit(40, path("closed"));
    std::atomic<bool> begun{false};
    std::atomic<bool> release{false};
    std::thread writer([&] {
        begin_write(40, "(A)", -1, nullptr, 0, 0);
        put_item("kept", 4);
        begun = true;
        while (!release)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        end_write();
    });
    while (!begun)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::atomic<bool> closed{false};
    std::thread closer([&] {
        close_file(40, TextArgument{nullptr, 0}, 0);
        closed = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(closed);
    release = true;
    writer.join();
    closer.join();
    EXPECT_EQ(lines_of(path("closed")), (std::vector<std::string>{"kept"}));
    FileInquiry inquiry{};
    ASSERT_EQ(inquire_unit(40, &inquiry, 0), 0);
    EXPECT_FALSE(inquiry.connected);
}

// Open, close and inquire in one thread while others write to their own
// units: the writers' files are whole.
TEST_F(Threads, OpensAndClosesRunBesideStatementsOnOtherUnits)
{
    constexpr int WRITERS = 4;
    constexpr int RECORDS = 20000;
    for (int t = 0; t < WRITERS; ++t)
        open_unit(50 + t, path(("steady" + std::to_string(t)).c_str()));
    std::atomic<bool> stop{false};
    std::thread churn([&] {
        std::string name = path("churn");
        for (int round = 0; !stop; ++round) {
            open_unit(60, name);
            begin_write(60, "(I6)", -1, nullptr, 0, 0);
            put_item(Int32{round});
            end_write();
            FileInquiry inquiry{};
            inquire_unit(60, &inquiry, 0);
            close_file(60, TextArgument{nullptr, 0}, 0);
        }
    });
    std::vector<std::thread> writers;
    for (int t = 0; t < WRITERS; ++t) {
        writers.emplace_back([t] {
            for (Int32 i = 0; i < RECORDS; ++i) {
                begin_write(50 + t, "(I6)", -1, nullptr, 0, 0);
                put_item(i);
                end_write();
            }
        });
    }
    for (std::thread& writer : writers)
        writer.join();
    stop = true;
    churn.join();
    for (int t = 0; t < WRITERS; ++t) {
        close_file(50 + t, TextArgument{nullptr, 0}, 0);
        std::vector<std::string> lines = lines_of(path(("steady" + std::to_string(t)).c_str()));
        ASSERT_EQ(lines.size(), static_cast<size_t>(RECORDS));
        for (Int32 i = 0; i < RECORDS; ++i) {
            char expected[16];
            std::snprintf(expected, sizeof expected, "%6d", i);
            ASSERT_EQ(lines[i], expected);
        }
    }
}

// Records in memory and the format of each statement are the thread's
// own: threads formatting different texts at once get their own.
TEST(ThreadsInMemory, EachThreadFormatsAndReadsItsOwnRecords)
{
    std::atomic<int> faults{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t) {
        threads.emplace_back([t, &faults] {
            for (int i = 0; i < 20000; ++i) {
                std::string text = t % 2 == 0 ? zentra::format("(I3,'/',I6)", t, i)
                                              : zentra::format("('<',I6,'>',I3)", i, t);
                std::int32_t a = -1;
                std::int32_t b = -1;
                zentra::status read = t % 2 == 0 ? zentra::try_read_from(text, "(I3,1X,I6)", a, b)
                                                 : zentra::try_read_from(text, "(1X,I6,1X,I3)", b, a);
                if (!read || a != t || b != i)
                    faults.fetch_add(1);
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(faults.load(), 0);
}

}  // namespace

namespace {

// A thread's begin tries the unit it found last. Once another thread has
// closed that unit, and its object perhaps serves another number since,
// the try holds the object in vain: the statement must let it go and meet
// the closed unit, and a statement on the object's new unit must not wait
// for the thread.
TEST_F(Threads, AUnitClosedByAnotherThreadIsLetGoByTheOneThatFoundItLast)
{
    std::ofstream(path("first")) << "1.5\n2.5\n";
    std::ofstream(path("second")) << "";
    open_unit(50, path("first"));
    std::atomic<bool> first_read{false};
    std::atomic<bool> reconnected{false};
    Int32 statuses[2] = {-1, -1};
    Real64 values[2] = {0, 0};
    std::thread reader([&] {
        for (int i = 0; i < 2; ++i) {
            while (i == 1 && !reconnected)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            Int32 begun = begin_read(50, nullptr, 0, nullptr, 0, nullptr, RETURN_ON_READ_ERROR);
            Int32 item = get_item(&values[i]);
            Int32 ended = end_read();
            statuses[i] = begun != 0 ? begun : item != 0 ? item : ended;
            first_read = true;
        }
    });
    while (!first_read)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    close_file(50, TextArgument{nullptr, 0}, 0);
    open_unit(51, path("second"));
    reconnected = true;
    reader.join();
    EXPECT_EQ(statuses[0], 0);
    EXPECT_EQ(values[0], 1.5);
    EXPECT_EQ(statuses[1], 6300);
    EXPECT_EQ(values[1], 0);
    std::atomic<bool> written{false};
    std::thread writer([&] {
        begin_write(51, "(A)", -1, nullptr, 0, 0);
        put_item("after", 5);
        end_write();
        written = true;
    });
    for (int i = 0; i < 5000 && !written; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(written) << "the unit is still held";
    writer.join();
    close_file(51, TextArgument{nullptr, 0}, 0);
    EXPECT_EQ(lines_of(path("second")), (std::vector<std::string>{"after"}));
}

}  // namespace

namespace {

// Reads on the console from several threads at once, most of them begun
// by the short way that takes the console's lock only when it is free:
// each record is read whole by one statement, none twice or lost, and a
// thread that finds the console held waits for it.
TEST(ThreadsOnTheConsole, EachRecordIsReadOnceByOneStatement)
{
    constexpr int RECORDS = 4000;
    std::string input;
    for (int i = 1; i <= RECORDS; ++i)
        input += std::to_string(i) + "\n";
    ConsoleCapture console(input);
    std::vector<std::vector<Int32>> seen(4);
    std::vector<std::thread> readers;
    for (auto& values : seen) {
        readers.emplace_back([&values] {
            for (;;) {
                Int32 value = 0;
                begin_read(DEFAULT_INPUT_UNIT, "(I6)", -1, nullptr, 0, nullptr, RETURN_ON_END_OF_FILE);
                get_item(&value);
                if (end_read() != 0)
                    return;
                values.push_back(value);
            }
        });
    }
    for (auto& reader : readers)
        reader.join();
    std::vector<int> times(RECORDS + 1, 0);
    for (const auto& values : seen) {
        for (Int32 value : values) {
            ASSERT_TRUE(value >= 1 && value <= RECORDS) << value;
            ++times[value];
        }
    }
    for (int i = 1; i <= RECORDS; ++i)
        EXPECT_EQ(times[i], 1) << i;
}

}  // namespace
