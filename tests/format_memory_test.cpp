// A format whose program cannot grow for want of memory raises 6700, as do
// a statement's items and the copies of its texts; a statement that reuses
// the last compiled program needs no memory at all.
//
// The library's stores grow through realloc; this test replaces it so that
// it can be made to refuse. Sanitizer runtimes own the allocator, so there
// the test is skipped.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <functional>
#include <string>

#include "console_capture.h"
#include "errors.h"
#include "format_compile.h"
#include "iolib.h"
#include "replaceable_heap.h"

namespace {

bool growth_refused = false;

}  // namespace

#if defined(REPLACEABLE_HEAP)
extern "C" {
void* __libc_realloc(void* block, std::size_t size);

void* realloc(void* block, std::size_t size) noexcept
{
    if (growth_refused)
        return nullptr;
    return __libc_realloc(block, size);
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

}  // namespace
