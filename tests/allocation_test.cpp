// A formatted output statement in its steady state takes nothing from the
// heap: every field is edited in a fixed buffer, and the format and item
// stores keep their capacity from one statement to the next. Statements
// whose conditions are returned run in flat memory however many fail.
//
// Both ways to the heap are counted: the global operator new is replaced,
// and on glibc without sanitizers the malloc family is interposed too (the
// library's growable stores use realloc, which operator new alone would not
// see). Sanitizer runtimes own malloc, so there only operator new counts.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <new>
#include <string>

#include "console_capture.h"
#include "iolib.h"
#include "statement.h"
#include "unit_folder.h"
#include "zentra/io.h"
#include "replaceable_heap.h"

namespace {

bool counting = false;
long allocations = 0;
// Blocks taken and not yet given back while counting, and the most there
// were at once.
long live_blocks = 0;
long peak_live_blocks = 0;

void note_allocation()
{
    if (!counting)
        return;
    ++allocations;
    if (++live_blocks > peak_live_blocks)
        peak_live_blocks = live_blocks;
}

void note_release(void* block)
{
    if (counting && block != nullptr)
        --live_blocks;
}

}  // namespace

#if defined(REPLACEABLE_HEAP)
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);
void __libc_free(void* block);

void* malloc(std::size_t size) noexcept
{
    note_allocation();
    return __libc_malloc(size);
}

void* calloc(std::size_t count, std::size_t size) noexcept
{
    note_allocation();
    return __libc_calloc(count, size);
}

void* realloc(void* block, std::size_t size) noexcept
{
    // A block that grows is still one block.
    note_allocation();
    note_release(block);
    return __libc_realloc(block, size);
}

void free(void* block) noexcept
{
    note_release(block);
    __libc_free(block);
}
}
#endif

namespace {

// Beneath operator new, so that one new counts once.
void* raw_allocate(std::size_t size)
{
#if defined(REPLACEABLE_HEAP)
    return __libc_malloc(size == 0 ? 1 : size);
#else
    return std::malloc(size == 0 ? 1 : size);
#endif
}

// Under sanitizers only operator new is seen, so its blocks are counted
// back here; otherwise the free beneath counts them.
void release_block(void* block)
{
#if !defined(REPLACEABLE_HEAP)
    note_release(block);
#endif
    std::free(block);
}

}  // namespace

void* operator new(std::size_t size)
{
    note_allocation();
    void* block = raw_allocate(size);
    if (block == nullptr)
        throw std::bad_alloc();
    return block;
}

void* operator new[](std::size_t size)
{
    return operator new(size);
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    note_allocation();
    return raw_allocate(size);
}

void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept
{
    return operator new(size, tag);
}

void operator delete(void* block) noexcept
{
    release_block(block);
}

void operator delete[](void* block) noexcept
{
    release_block(block);
}

void operator delete(void* block, std::size_t) noexcept
{
    release_block(block);
}

void operator delete[](void* block, std::size_t) noexcept
{
    release_block(block);
}

namespace {

void write_sum_and_product(Real32 sum, Real32 product)
{
    begin_write(DEFAULT_OUTPUT_UNIT, "(' ','c=',F10.2,2X,'d=',F10.2)", -1, nullptr, 0, 0);
    put_item(sum);
    put_item(product);
    end_write();
}

TEST(Allocation, CountsWhatItIsMeantToCount)
{
    // Called through volatile pointers: a compiler may drop a new-expression
    // or a malloc whose block is never used.
    void* (*volatile allocate)(std::size_t) = ::operator new;
    void (*volatile release)(void*) noexcept = ::operator delete;
    counting = true;
    allocations = 0;
    release(allocate(sizeof(int)));
#if defined(REPLACEABLE_HEAP)
    void* (*volatile take)(std::size_t) = std::malloc;
    void* (*volatile grow)(void*, std::size_t) = std::realloc;
    void (*volatile give_back)(void*) = std::free;
    give_back(grow(take(16), 64));
#endif
    counting = false;
#if defined(REPLACEABLE_HEAP)
    EXPECT_EQ(allocations, 3);
#else
    EXPECT_EQ(allocations, 1);
#endif
}

TEST(Allocation, AFormattedOutputStatementAllocatesNothing)
{
    ConsoleCapture console;
    write_sum_and_product(3.75f, 3.375f);  // the stores reach their capacity

    counting = true;
    allocations = 0;
    write_sum_and_product(10.845f, -18.5175f);
    counting = false;

    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(console.output_at_exit(),
              "c=      3.75  d=      3.38\r\nc=     10.85  d=    -18.52\r\n");
}

// Records in memory: into and out of the program's own characters nothing
// is allocated, and a text of lines takes only the string's own block.
TEST(Allocation, StatementsOnRecordsInMemoryAllocateNothing)
{
    char area[40];
    float x = 0;
    Int32 n = 0;
    std::string first = zentra::format("('c=',F6.2,I4)", 1.5f, 7);  // the stores reach their capacity
    zentra::format_to(area, 20, "('c=',F6.2,I4)", 1.5f, 7);
    zentra::read_from(std::span<const char>(area, 20), 20, "(2X,F6.2,I4)", x, n);

    counting = true;
    allocations = 0;
    zentra::format_to(area, 20, "('c=',F6.2,I4/'d')", 2.5f, 8);
    zentra::read_from(std::span<const char>(area, 20), 20, "(2X,F6.2,I4)", x, n);
    zentra::read_from("  3.5   9", "(F5.1,I4)", x, n);
    long fixed = allocations;
    allocations = 0;
    std::string text = zentra::format("('c=',F6.2,I4,20X,'a long record')", 4.5f, 9);
    counting = false;

    EXPECT_EQ(fixed, 0);
    EXPECT_LE(allocations, 1);
    EXPECT_EQ(x, 3.5f);
    EXPECT_EQ(n, 9);
    EXPECT_EQ(text, "c=  4.50   9                    a long record");
}

// Returns the status of one read of a real that the program asks to get
// back on error and at end of file.
Int32 read_real_or_status()
{
    Real32 value = 0.0f;
    begin_read(DEFAULT_INPUT_UNIT, "(F6.2)", -1, nullptr, 0, nullptr, RETURN_ON_READ_ERROR | RETURN_ON_END_OF_FILE);
    get_item(&value);
    return end_read();
}

TEST(Allocation, AMillionReturnedConditionsRunInFlatMemory)
{
    constexpr long FAILING_READS = 1000000;
    std::string input;
    for (long i = 0; i < FAILING_READS + 1; ++i)
        input += "abc\n";
    ConsoleCapture console(input);
    ASSERT_EQ(read_real_or_status(), 6103);  // the stores reach their capacity

    counting = true;
    allocations = live_blocks = peak_live_blocks = 0;
    long failures = 0;
    for (long i = 0; i < FAILING_READS; ++i)
        failures += read_real_or_status() == 6103 ? 1 : 0;
    Int32 last = read_real_or_status();
    counting = false;

    EXPECT_EQ(failures, FAILING_READS);
    EXPECT_EQ(last, 6501);
    // A condition in flight may hold a block of its own; none outlives its
    // statement, and none piles up.
    EXPECT_EQ(live_blocks, 0);
    EXPECT_LE(peak_live_blocks, 2);
}

// Values of every kind, a repeat and a text across records: each item is
// taken into the fixed value text and converted from there.
TEST(Allocation, AListDirectedInputStatementAllocatesNothing)
{
    Int32 integer = 0;
    Real32 first = 0;
    Real64 second = 0;
    Complex64 pair{};
    Bool32 logical{};
    char text[4];
    Int32 nulls[3] = {};
    {
        ConsoleCapture console("12 2*1.5 (1,2) .T. 'a\nb' 3*\n");
        counting = true;
        allocations = 0;
        begin_read(DEFAULT_INPUT_UNIT, nullptr, 0, nullptr, 0, nullptr, 0);
        get_item(&integer);
        get_item(&first);
        get_item(&second);
        get_item(&pair);
        get_item(&logical);
        get_item(text, 4);
        for (Int32& null : nulls)
            get_item(&null);
        end_read();
        counting = false;
    }

    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(integer, 12);
    EXPECT_EQ(second, 1.5);
    EXPECT_EQ(pair.imaginary, 2.0f);
    EXPECT_EQ(std::string(text, 4), "ab  ");
}

// The statement state, released, gives back every block it took: the
// compiled format and the text of its last compile, the items and the
// copies of their texts.
TEST(Allocation, ReleasingTheStatementStateGivesBackItsStores)
{
    release_statement_state();
    std::string format = "(";
    for (int i = 0; i < 200; ++i)
        format += "A,";
    format += "'" + std::string(300, '-') + "')";
    const std::string text(1000, 't');
    char area[2000];
    MemoryRecords records{area, 2000, 1, 0, 0};
    counting = true;
    allocations = live_blocks = 0;
    begin_write_memory(&records, format.c_str(), -1, 0);
    for (int i = 0; i < 100; ++i)
        put_item(text.c_str(), 10);
    put_item(text.c_str(), static_cast<Int32>(text.size()));
    end_write();
    long taken = allocations;
    release_statement_state();
    counting = false;

#if defined(REPLACEABLE_HEAP)
    EXPECT_GT(taken, 0);
#endif
    (void)taken;
    EXPECT_EQ(live_blocks, 0);
    EXPECT_EQ(std::string(area, 10), "tttttttttt");
}

class FileAllocation : public UnitFolder {};

// Each connection's object, buffer (grown for a record held whole) and
// name go back at its close, and an open that fails keeps none of them.
TEST_F(FileAllocation, OpeningAndClosingAThousandTimesLeavesNoBlock)
{
    const std::string names[] = {path("first"), path("second"), path("missing")};
    const std::string record(100000, 'r');  // outgrows the buffer when held whole
    OpenSpecifiers first{};
    first.file = TextArgument{names[0].c_str(), -1};
    OpenSpecifiers second = first;
    second.file = TextArgument{names[1].c_str(), -1};
    OpenSpecifiers missing = first;
    missing.file = TextArgument{names[2].c_str(), -1};
    missing.status = TextArgument{"OLD", 3};
    const auto cycle = [&](int i) {
        Int32 failures = 0;
        failures += open_file(7, first, RETURN_ON_FILE_ERROR) != 0;
        begin_write(7, "(A,TL1,A)", -1, nullptr, 0, 0);
        put_item(record.c_str(), i % 100 == 0 ? static_cast<Int32>(record.size()) : 10);
        put_item("!", 1);
        end_write();
        failures += open_file(7, second, RETURN_ON_FILE_ERROR) != 0;  // closes the first
        failures += open_file(8, missing, RETURN_ON_FILE_ERROR) != 6400;
        failures += close_file(7, TextArgument{"DELETE", -1}, RETURN_ON_FILE_ERROR) != 0;
        return failures;
    };
    Int32 failures = cycle(0);  // the table of connections and the statement's stores reach their size
    counting = true;
    allocations = live_blocks = 0;
    for (int i = 0; i < 1000; ++i)
        failures += cycle(i);
    counting = false;

    EXPECT_EQ(failures, 0);
#if defined(REPLACEABLE_HEAP)
    EXPECT_GE(allocations, 3000);  // each connection took its own blocks
#endif
    EXPECT_EQ(live_blocks, 0);
}

}  // namespace
