// A format whose program cannot grow for want of memory raises 6700, as do
// a statement's items and the copies of its texts; a statement that reuses
// the last compiled program needs no memory at all. A unit that cannot get
// the memory of its connection is 6701, and texts beyond what one
// statement's store can hold are 6705, refused before any memory is asked.
//
// The library's stores grow through realloc; this test replaces it so that
// it can be made to refuse, and so that a block of gigabytes can be had
// without taking that memory for real. Sanitizer runtimes own the
// allocator, so there the test is skipped.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <malloc.h>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

#include "console_capture.h"
#include "errors.h"
#include "format_compile.h"
#include "iolib.h"
#include "replaceable_heap.h"
#include "statement.h"
#include "unit_folder.h"

namespace {

bool growth_refused = false;
// A new block of exactly this size is refused (0: none).
std::size_t refused_size = 0;
std::size_t largest_request = 0;

// While set, a block of a gigabyte or more is made of mappings of one small
// memory file side by side: every byte written to it lands in that file,
// so a text of that size can be copied in without the memory it would take.
bool large_blocks_aliased = false;
void* aliased_block = nullptr;

#if defined(REPLACEABLE_HEAP)
constexpr std::size_t LARGE_BLOCK = std::size_t{1} << 30;
constexpr std::size_t ALIASED_PIECE = std::size_t{32} << 20;
std::size_t aliased_size = 0;

void* make_aliased_block(std::size_t size)
{
    int memory = memfd_create("aliased", MFD_CLOEXEC);
    if (memory < 0 || ftruncate(memory, static_cast<off_t>(ALIASED_PIECE)) != 0)
        return nullptr;
    std::size_t rounded = (size + ALIASED_PIECE - 1) / ALIASED_PIECE * ALIASED_PIECE;
    void* base = mmap(nullptr, rounded, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    for (std::size_t at = 0; base != MAP_FAILED && at < rounded; at += ALIASED_PIECE) {
        if (mmap(static_cast<char*>(base) + at, ALIASED_PIECE, PROT_READ | PROT_WRITE,
                 MAP_SHARED | MAP_FIXED | MAP_POPULATE, memory, 0) == MAP_FAILED)
            std::abort();
    }
    close(memory);
    if (base == MAP_FAILED)
        return nullptr;
    aliased_block = base;
    aliased_size = rounded;
    return base;
}
#endif

}  // namespace

#if defined(REPLACEABLE_HEAP)
extern "C" {
void* __libc_realloc(void* block, std::size_t size);
void __libc_free(void* block);

void* realloc(void* block, std::size_t size) noexcept
{
    if (size > largest_request)
        largest_request = size;
    if (growth_refused || (block == nullptr && size == refused_size))
        return nullptr;
    if (large_blocks_aliased && size >= LARGE_BLOCK) {
        if (aliased_block != nullptr)
            return nullptr;  // one at a time
        void* grown = make_aliased_block(size);
        if (grown != nullptr && block != nullptr) {
            std::memcpy(grown, block, malloc_usable_size(block));
            __libc_free(block);
        }
        return grown;
    }
    return __libc_realloc(block, size);
}

void free(void* block) noexcept
{
    if (block != nullptr && block == aliased_block) {
        munmap(aliased_block, aliased_size);
        aliased_block = nullptr;
        return;
    }
    __libc_free(block);
}
}
#endif

namespace {

// More entries than the store starts with, so that compiling it must grow.
std::string long_format()
{
    return "(" + std::string(1000, 'X') + ")";
}

#if defined(REPLACEABLE_HEAP)
constexpr bool realloc_refusable = true;
#else
constexpr bool realloc_refusable = false;
#endif

TEST(FormatMemoryDeathTest, ExhaustionWhileTheProgramGrowsRaises6700)
{
    if (!realloc_refusable)
        GTEST_SKIP() << "realloc cannot be replaced under this allocator";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::string text = long_format();
    EXPECT_EXIT(
        {
            ConsoleCapture console;
            release_format_storage();
            growth_refused = true;
            begin_write(DEFAULT_OUTPUT_UNIT, text.c_str(), -1, nullptr, 0, 0);
            std::exit(0);
        },
        testing::ExitedWithCode(1), "^\r\nrun-time error F6700\r\n- out of memory\r\n$");
}

// Output items and their texts are kept until the end call walks the
// format: a store that cannot grow for them is out of memory too.
TEST(FormatMemoryDeathTest, ExhaustionWhileAStatementKeepsItsItemsRaises6700)
{
    if (!realloc_refusable)
        GTEST_SKIP() << "realloc cannot be replaced under this allocator";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string text(1000, 'x');  // longer than the text store starts with
    const auto fill_items = [] {
        for (Int32 i = 0; i < 1000; ++i)  // more than the item store starts with
            put_item(i);
    };
    const auto copy_text = [&text] { put_item(text.c_str(), static_cast<Int32>(text.size())); };
    for (const auto& grow : {std::function<void()>(fill_items), std::function<void()>(copy_text)}) {
        EXPECT_EXIT(
            {
                ConsoleCapture console;
                begin_write(DEFAULT_OUTPUT_UNIT, "(A)", 3, nullptr, 0, 0);
                growth_refused = true;
                grow();
                std::exit(0);
            },
            testing::ExitedWithCode(1), "^\r\nrun-time error F6700\r\n- out of memory\r\n$");
    }
}

TEST(FormatMemoryDeathTest, AReusedProgramNeedsNoMemory)
{
    if (!realloc_refusable)
        GTEST_SKIP() << "realloc cannot be replaced under this allocator";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::string text = long_format();
    EXPECT_EXIT(
        {
            ConsoleCapture console;
            release_format_storage();
            compile_format(text.c_str(), static_cast<Int32>(text.size()));
            growth_refused = true;
            std::string copy = text;  // same bytes elsewhere, allocated before the refusal
            FormatProgram program = compile_format(copy.c_str(), static_cast<Int32>(copy.size()));
            std::exit(program.entry_count == 1001 ? 0 : 2);
        },
        testing::ExitedWithCode(0), "");
}

// A compile cut short by exhaustion has overwritten the stored program, so
// the text compiled before it is compiled afresh, not reused.
TEST(FormatMemoryDeathTest, ACompileCutShortIsNotReused)
{
    if (!realloc_refusable)
        GTEST_SKIP() << "realloc cannot be replaced under this allocator";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::string text = long_format();
    EXPECT_EXIT(
        {
            ConsoleCapture console;
            release_format_storage();
            compile_format("(I1)", 4);
            growth_refused = true;
            try {
                compile_format(text.c_str(), static_cast<Int32>(text.size()));
                std::exit(3);
            } catch (const RaisedCondition& condition) {
                if (condition.number != 6700)
                    std::exit(4);
            }
            growth_refused = false;
            FormatProgram program = compile_format("(I1)", 4);
            std::exit(program.entry_count == 2 && program.entries[0].kind == EDIT_I ? 0 : 2);
        },
        testing::ExitedWithCode(0), "");
}

class UnitMemory : public UnitFolder {};

// A name of 2999 characters in the folder: a block size that no other
// block of an open has.
std::string long_name(const std::string& folder)
{
    std::string name = folder + "/";
    while (name.size() < 2990)
        name += "./";
    return name + std::string(2999 - name.size(), 'n');
}

// The name is copied for the unit before the file is opened: refused, the
// open is 6701 and nothing is opened or made.
TEST_F(UnitMemory, RefusedCopyOfTheNameLeavesTheUnitUnconnected)
{
    if (!realloc_refusable)
        GTEST_SKIP() << "realloc cannot be replaced under this allocator";
    std::string name = long_name(folder);
    OpenSpecifiers specifiers{};
    specifiers.file = TextArgument{name.c_str(), -1};
    refused_size = name.size() + 1;
    Int32 status = open_file(7, specifiers, RETURN_ON_FILE_ERROR);
    FileInquiry inquiry{};
    inquire_unit(7, &inquiry, RETURN_ON_FILE_ERROR);
    refused_size = 0;
    EXPECT_EQ(status, 6701);
    EXPECT_FALSE(inquiry.connected);
    EXPECT_FALSE(std::filesystem::exists(name));
    EXPECT_EQ(open_file(7, specifiers, RETURN_ON_FILE_ERROR), 0);
}

TEST(UnitMemoryDeathTest, RefusedConnectionIsReportedUnderItsUnit)
{
    if (!realloc_refusable)
        GTEST_SKIP() << "realloc cannot be replaced under this allocator";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::string name = long_name("/nonexistent");  // nothing is opened, so nothing is made
    OpenSpecifiers specifiers{};
    specifiers.file = TextArgument{name.c_str(), -1};
    EXPECT_EXIT(
        {
            refused_size = name.size() + 1;
            open_file(7, specifiers, 0);
            std::exit(0);
        },
        testing::ExitedWithCode(1),
        "^\r\nrun-time error F6701: OPEN\\(7\\)\r\n- not enough memory to connect the unit\r\n$");
}

// Two texts of 1.1 GB pass what one statement's store can hold: the
// second is refused as too large, before a byte of it is read (its text is
// a page that cannot be read) and before any store is asked for.
TEST(FormatMemory, TextsBeyondTheLargestStoreAreTooLarge)
{
    if (!realloc_refusable)
        GTEST_SKIP() << "realloc cannot be replaced under this allocator";
    constexpr Int32 LENGTH = 1100000000;
    void* zeros = mmap(nullptr, LENGTH, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    void* unreadable = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(zeros, MAP_FAILED);
    ASSERT_NE(unreadable, MAP_FAILED);
    madvise(zeros, LENGTH, MADV_HUGEPAGE);  // read through the zero page in fewer faults
    release_statement_state();
    large_blocks_aliased = true;
    Int32 begun = begin_write_lines("(2A)", -1, RETURN_ON_WRITE_ERROR);
    Int32 first = put_item(static_cast<const char*>(zeros), LENGTH);
    std::size_t asked_for_first = largest_request;
    Int32 second = put_item(static_cast<const char*>(unreadable), LENGTH);
    std::size_t asked_for_second = largest_request;
    Int32 ended = end_write();
    release_statement_state();
    large_blocks_aliased = false;
    munmap(zeros, LENGTH);
    munmap(unreadable, 4096);

    EXPECT_EQ(begun, 0);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 6705);
    EXPECT_EQ(ended, 6705);
    EXPECT_EQ(asked_for_second, asked_for_first);
    EXPECT_EQ(aliased_block, nullptr);  // given back with the statement state
    EXPECT_STREQ(error_message(6705), "allocation size is too large");
}

}  // namespace
