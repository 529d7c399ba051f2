// What file units do when the device fills, when a program flushes, and
// when the file is a pipe reached by name.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "console_capture.h"
#include "iolib.h"
#include "record_unit.h"
#include "unit_folder.h"

namespace {

std::string contents(const std::string& name)
{
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Reads one digit a record until a statement returns a condition, which
// is left in *ended.
std::vector<Int32> read_integers(Int32 unit, Int32* ended)
{
    std::vector<Int32> values;
    for (;;) {
        Int32 value = 0;
        Int32 status = begin_read(unit, "(I1)", -1, nullptr, 0, nullptr, RETURN_ON_END_OF_FILE);
        get_item(&value);
        Int32 end = end_read();
        *ended = status != 0 ? status : end;
        if (*ended != 0)
            return values;
        values.push_back(value);
    }
}

// A thread at the other end of a named pipe. Should the test stop before
// it joins the thread, the pipe is opened at both ends to release the
// thread's own open, and the thread is joined, so that a failed check
// ends the test rather than the program. A writer's bytes land in the
// pipe while the release holds it; a reader meets end of file once the
// release lets go.
class PipePeer {
public:
    enum class End { Writes, Reads };

    PipePeer(std::string fifo, End end, std::function<void()> work)
        : fifo(std::move(fifo)), end(end), thread(std::move(work))
    {
    }
    PipePeer(const PipePeer&) = delete;
    PipePeer& operator=(const PipePeer&) = delete;
    ~PipePeer()
    {
        if (!thread.joinable())
            return;
        int both = open(fifo.c_str(), O_RDWR | O_NONBLOCK);
        if (end == End::Reads && both >= 0)
            close(both);
        thread.join();
        if (end == End::Writes && both >= 0)
            close(both);
    }
    void join() { thread.join(); }

private:
    std::string fifo;
    End end;
    std::thread thread;
};

Int32 open_on(Int32 unit, const std::string& name, const char* action = nullptr, const char* status = nullptr)
{
    OpenSpecifiers specifiers{};
    specifiers.file = TextArgument{name.c_str(), -1};
    if (action != nullptr)
        specifiers.action = TextArgument{action, -1};
    if (status != nullptr)
        specifiers.status = TextArgument{status, -1};
    return open_file(unit, specifiers, RETURN_ON_FILE_ERROR);
}

// Record n: its number and letters up to 100 characters.
std::string record_text(int n)
{
    std::string text = "record " + std::to_string(n) + " ";
    while (text.size() < 100)
        text += static_cast<char>('a' + text.size() % 26);
    return text;
}

Int32 write_record(Int32 unit, const std::string& text, const char* advance = nullptr)
{
    Int32 status = begin_write(unit, "(A)", -1, advance, advance != nullptr ? 2 : 0, RETURN_ON_WRITE_ERROR);
    put_item(text.data(), static_cast<Int32>(text.size()));
    Int32 end = end_write();
    return status != 0 ? status : end;
}

class DataSafety : public UnitFolder {};

// A write that fails part-way through a buffer leaves the file ending on a
// record boundary, so that the records written once space is back follow
// whole ones, never the torn piece of a lost one.
TEST_F(DataSafety, AFullDeviceLeavesOnlyWholeRecords)
{
    std::string mount_point = path("small");
    std::filesystem::create_directory(mount_point);
    if (geteuid() != 0 || mount("tmpfs", mount_point.c_str(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "a 64 KiB tmpfs cannot be mounted here (needs root)";
    struct Unmount {
        std::string at;
        ~Unmount() { umount(at.c_str()); }
    } unmount{mount_point};
    std::string filler = mount_point + "/filler";
    std::ofstream(filler, std::ios::binary) << std::string(32768, 'f');
    std::string data = mount_point + "/data";
    ASSERT_EQ(open_on(20, data), 0);
    int n = 0;
    Int32 failure = 0;
    while (failure == 0 && n < 2000)
        failure = write_record(20, record_text(n++));
    EXPECT_EQ(failure, 6422);
    std::filesystem::remove(filler);
    int first_after = n;
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(write_record(20, record_text(n++)), 0);
    EXPECT_EQ(close_file(20, TextArgument{nullptr, 0}, RETURN_ON_FILE_ERROR), 0);

    std::istringstream lines(contents(data));
    std::vector<int> numbers;
    for (std::string line; std::getline(lines, line);) {
        int number = -1;
        std::sscanf(line.c_str(), "record %d", &number);
        ASSERT_EQ(line, record_text(number)) << "a torn or merged record";
        numbers.push_back(number);
    }
    ASSERT_FALSE(numbers.empty());
    for (std::size_t i = 1; i < numbers.size(); ++i)
        EXPECT_LT(numbers[i - 1], numbers[i]);
    EXPECT_EQ(numbers.back(), n - 1);
    EXPECT_EQ(std::count(numbers.begin(), numbers.end(), first_after), 1);
}

TEST_F(DataSafety, FlushWritesTheBufferAndLeavesAnOpenRecordOpen)
{
    std::string name = path("flushed");
    ASSERT_EQ(open_on(21, name), 0);
    EXPECT_EQ(write_record(21, "first"), 0);
    EXPECT_EQ(contents(name), "");  // still in the buffer
    EXPECT_EQ(flush_file(21, RETURN_ON_FILE_ERROR), 0);
    EXPECT_EQ(contents(name), "first\n");
    EXPECT_EQ(write_record(21, "open", "NO"), 0);
    EXPECT_EQ(flush_file(21, RETURN_ON_FILE_ERROR | FLUSH_TO_DEVICE), 0);
    EXPECT_EQ(contents(name), "first\nopen");
    EXPECT_EQ(write_record(21, "ed"), 0);
    EXPECT_EQ(close_file(21, TextArgument{nullptr, 0}, RETURN_ON_FILE_ERROR), 0);
    EXPECT_EQ(contents(name), "first\nopened\n");
    EXPECT_EQ(flush_file(21, RETURN_ON_FILE_ERROR), 6300);
    EXPECT_EQ(flush_file(40000, RETURN_ON_FILE_ERROR), 6314);
    EXPECT_EQ(flush_file(DEFAULT_OUTPUT_UNIT, RETURN_ON_FILE_ERROR | FLUSH_TO_DEVICE), 0);
}

// Opened by name with no action, a pipe is read: the unit holds no write
// end of its own, so the read after the last line meets end of file.
TEST_F(DataSafety, AFifoOpenedWithoutAnActionIsReadToItsEnd)
{
    alarm(20);  // a unit that held the other end would wait for ever
    std::string fifo = path("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    PipePeer writer(fifo, PipePeer::End::Writes, [&] { std::ofstream(fifo) << "1\n2\n"; });
    ASSERT_EQ(open_on(22, fifo), 0);
    Int32 ended = 0;
    std::vector<Int32> values = read_integers(22, &ended);
    EXPECT_EQ(ended, 6501);
    writer.join();
    EXPECT_EQ(values, (std::vector<Int32>{1, 2}));
    FileInquiry inquiry{};
    EXPECT_EQ(inquire_unit(22, &inquiry, RETURN_ON_FILE_ERROR), 0);
    EXPECT_STREQ(inquiry.action, "READ");
    EXPECT_EQ(close_file(22, TextArgument{nullptr, 0}, RETURN_ON_FILE_ERROR), 0);

    // A program that writes a pipe says so; a flush to the device is no
    // error there.
    PipePeer reader(fifo, PipePeer::End::Reads, [&] { EXPECT_EQ(contents(fifo), "out\n"); });
    ASSERT_EQ(open_on(23, fifo, "WRITE"), 0);
    EXPECT_EQ(write_record(23, "out"), 0);
    EXPECT_EQ(flush_file(23, RETURN_ON_FILE_ERROR | FLUSH_TO_DEVICE), 0);
    EXPECT_EQ(close_file(23, TextArgument{nullptr, 0}, RETURN_ON_FILE_ERROR), 0);
    reader.join();
    alarm(0);
}

// A record longer than the counts the calls report is refused on every
// unit, reading and writing, where it would otherwise be read for ever
// (the null device's endless zeros) or counted past an Int32. The bound is
// lowered for the test.
TEST_F(DataSafety, RecordsLongerThanTheLargestCountAreRefused)
{
    struct Bound {
        Bound() { set_largest_record_for_tests(100000); }
        ~Bound() { set_largest_record_for_tests(2147483647); }
    } bound;
    auto read_one = [](Int32 unit) {
        char field[10];
        Int32 status = begin_read(unit, "(A10)", -1, nullptr, 0, nullptr, RETURN_ON_READ_ERROR);
        get_item(field, 10);
        Int32 end = end_read();
        return status != 0 ? status : end;
    };
    ASSERT_EQ(open_on(25, "/dev/zero", "READ"), 0);
    EXPECT_EQ(read_one(25), 6408);
    EXPECT_EQ(close_file(25, TextArgument{nullptr, 0}, RETURN_ON_FILE_ERROR), 0);

    std::string sparse = path("sparse");
    int fd = open(sparse.c_str(), O_CREAT | O_WRONLY, 0600);
    ASSERT_EQ(ftruncate(fd, 300000), 0);
    close(fd);
    ASSERT_EQ(open_on(26, sparse, "READ"), 0);
    EXPECT_EQ(read_one(26), 6408);
    EXPECT_EQ(close_file(26, TextArgument{nullptr, 0}, RETURN_ON_FILE_ERROR), 0);

    std::string shorter = path("shorter");
    std::ofstream(shorter) << std::string(90000, 'x') << "\nnext\n";
    ASSERT_EQ(open_on(27, shorter, "READ"), 0);
    EXPECT_EQ(read_one(27), 0);
    EXPECT_EQ(read_one(27), 0);
    EXPECT_EQ(close_file(27, TextArgument{nullptr, 0}, RETURN_ON_FILE_ERROR), 0);

    ASSERT_EQ(open_on(28, path("long_out")), 0);
    EXPECT_EQ(write_record(28, std::string(200000, 'y')), 6408);
    EXPECT_EQ(write_record(28, "after"), 0);
    EXPECT_EQ(close_file(28, TextArgument{nullptr, 0}, RETURN_ON_FILE_ERROR), 0);
    EXPECT_EQ(contents(path("long_out")), "after\n");

    {
        ConsoleCapture console(std::string(300000, 'z') + "\n");
        EXPECT_EQ(read_one(DEFAULT_INPUT_UNIT), 6408);
        EXPECT_EQ(write_record(DEFAULT_OUTPUT_UNIT, " " + std::string(200000, 'y')), 6408);
    }
}

// A read that fails part-way through an A field leaves its destination as
// it was, as a failing destination does under every other descriptor.
TEST_F(DataSafety, AFailedCharacterFieldStoresNothing)
{
    auto read_text = [](Int32 unit, const char* format, std::string& text) {
        Int32 status = begin_read(unit, format, -1, nullptr, 0, nullptr, RETURN_ON_READ_ERROR | RETURN_ON_END_OF_FILE);
        get_item(text.data(), static_cast<Int32>(text.size()));
        Int32 end = end_read();
        return status != 0 ? status : end;
    };
    {
        // End of file (Ctrl-Z) met on the refill of a console record longer
        // than one read.
        ConsoleCapture console(std::string(200, 'a') + "\x1a\r\n");
        std::string text(200, '?');
        EXPECT_EQ(read_text(DEFAULT_INPUT_UNIT, "(A200)", text), 6501);
        EXPECT_EQ(text, std::string(200, '?'));
    }
    std::string name = path("limited");
    std::ofstream(name) << "1234567890\nabcde\n";
    OpenSpecifiers specifiers{};
    specifiers.file = TextArgument{name.c_str(), -1};
    specifiers.record_length_limit = 5;
    ASSERT_EQ(open_file(29, specifiers, RETURN_ON_FILE_ERROR), 0);
    std::string text(10, '?');
    EXPECT_EQ(read_text(29, "(A10)", text), 6408);
    EXPECT_EQ(text, std::string(10, '?'));
    std::string next(5, '?');
    EXPECT_EQ(read_text(29, "(A5)", next), 0);
    EXPECT_EQ(next, "abcde");
    // A field longer than the file's buffer is still taken whole.
    std::string longer = path("longer");
    std::ofstream(longer) << std::string(70000, 'b') << "\n";
    ASSERT_EQ(open_on(30, longer, "READ"), 0);
    std::string field(70000, '?');
    EXPECT_EQ(read_text(30, "(A70000)", field), 0);
    EXPECT_EQ(field, std::string(70000, 'b'));
}

// Every list-directed record begins with its blank on a file too, the one
// nothing follows included: a file holds the records the console shows.
TEST_F(DataSafety, ListDirectedRecordsOnAFileKeepTheirBlank)
{
    struct Case {
        std::vector<std::string> texts;
        std::string file;
    };
    const Case cases[] = {
        {{}, " \n"},
        {{""}, " \n"},
        {{"", ""}, " \n"},
        {{std::string(79, 'x')}, " " + std::string(79, 'x') + "\n \n"},
        {{std::string(100, 'y')}, " " + std::string(79, 'y') + "\n " + std::string(21, 'y') + "\n"},
    };
    for (const Case& c : cases) {
        std::string name = path("list");
        ASSERT_EQ(open_on(31, name, nullptr, "REPLACE"), 0);
        ASSERT_EQ(begin_write(31, nullptr, 0, nullptr, 0, 0), 0);
        for (const std::string& text : c.texts)
            put_item(text.data(), static_cast<Int32>(text.size()));
        EXPECT_EQ(end_write(), 0);
        EXPECT_EQ(close_file(31, TextArgument{nullptr, 0}, RETURN_ON_FILE_ERROR), 0);
        EXPECT_EQ(contents(name), c.file) << c.texts.size() << " items";
    }
}

// Standard input reached by name when it is a pipe is read too, to its end.
TEST_F(DataSafety, DevStdinOnAPipeIsReadToItsEnd)
{
    alarm(20);
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    int saved = dup(0);
    dup2(ends[0], 0);
    close(ends[0]);
    ASSERT_EQ(write(ends[1], "5\n6\n", 4), 4);
    close(ends[1]);
    ASSERT_EQ(open_on(32, "/dev/stdin"), 0);
    Int32 ended = 0;
    std::vector<Int32> values = read_integers(32, &ended);
    EXPECT_EQ(close_file(32, TextArgument{nullptr, 0}, RETURN_ON_FILE_ERROR), 0);
    dup2(saved, 0);
    close(saved);
    alarm(0);
    EXPECT_EQ(values, (std::vector<Int32>{5, 6}));
}

// A record longer than the unit's limit is refused by the read that ends
// it, however few characters the fields took.
TEST_F(DataSafety, ARecordPastItsLimitIsRefusedAtItsEnd)
{
    std::string name = path("long_record");
    std::ofstream(name) << std::string(65536, 'r') << "\nnext\n";
    OpenSpecifiers specifiers{};
    specifiers.file = TextArgument{name.c_str(), -1};
    specifiers.record_length_limit = 10;
    ASSERT_EQ(open_file(33, specifiers, RETURN_ON_FILE_ERROR), 0);
    char one = '?';
    ASSERT_EQ(begin_read(33, "(A1)", -1, nullptr, 0, nullptr, RETURN_ON_READ_ERROR), 0);
    EXPECT_EQ(get_item(&one, 1), 0);
    EXPECT_EQ(end_read(), 6408);
    EXPECT_EQ(one, 'r');
    char next[4];
    ASSERT_EQ(begin_read(33, "(A4)", -1, nullptr, 0, nullptr, RETURN_ON_READ_ERROR), 0);
    get_item(next, 4);
    EXPECT_EQ(end_read(), 0);
    EXPECT_EQ(std::string(next, 4), "next");
}

// A write refused at its begin ends a prompt's open record on the console
// as on a file: the next record starts a line of its own.
TEST_F(DataSafety, AWriteRefusedAtItsBeginEndsAnOpenConsoleRecord)
{
    ConsoleCapture console;
    ASSERT_EQ(begin_write(DEFAULT_OUTPUT_UNIT, "(' Name? ')", -1, "NO", 2, 0), 0);
    ASSERT_EQ(end_write(), 0);
    EXPECT_EQ(begin_write(DEFAULT_OUTPUT_UNIT, "(' x')", -1, "MAYBE", 5, RETURN_ON_WRITE_ERROR), 6999);
    EXPECT_EQ(end_write(), 6999);
    ASSERT_EQ(begin_write(DEFAULT_OUTPUT_UNIT, "(' next')", -1, nullptr, 0, 0), 0);
    ASSERT_EQ(end_write(), 0);
    EXPECT_EQ(console.output_at_exit(), "Name? \r\nnext\r\n");
}

// REPLACE empties the file, so with no action it asks to write: a file the
// user may only read is refused as access denied, not opened for reading.
TEST_F(DataSafety, ReplaceWithoutAnActionNeedsWriteAccess)
{
    std::string name = path("read_only");
    std::ofstream(name) << "keep\n";
    chmod(name.c_str(), 0444);
    chmod(folder.c_str(), 0755);
    // Root may write any file: the open is made by a child that has given
    // up root, as the user of an ordinary account.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(2);
        _exit(open_on(24, name, nullptr, "REPLACE") == 6404 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    EXPECT_EQ(contents(name), "keep\n");
}

}  // namespace
