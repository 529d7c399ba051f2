// Records in memory: statements that format into, and read from, the
// program's own characters, through the protocol and the typed interface.
#include <gtest/gtest.h>

#include <array>
#include <complex>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <zentra/io.h>

#include "iolib.h"

namespace {

// The area as records of record_length characters, each shown whole.
std::vector<std::string> records_of(const std::string& area, std::size_t record_length)
{
    std::vector<std::string> records;
    for (std::size_t at = 0; at + record_length <= area.size(); at += record_length)
        records.push_back(area.substr(at, record_length));
    return records;
}

struct AreaCase {
    const char* format;
    std::size_t record_length;
    std::size_t record_count;
    std::vector<std::string> records;  // the area afterwards ('#' never written)
    std::size_t written;
    std::size_t last_length;
    Int32 status;
};

// Items of every case: 42, 2.5, "ab".
const std::vector<AreaCase> AREA_CASES = {
    {"(I3,F5.1,A)", 12, 1, {" 42  2.5ab  "}, 1, 10, 0},
    {"(I3/F5.1/A)", 5, 4, {" 42  ", "  2.5", "ab   ", "#####"}, 3, 2, 0},
    {"(I2)", 4, 4, {"42  ", "####", "####", "####"}, 0, 0, 6206},  // a real meets I
    {"(I3,(F5.1))", 6, 3, {" 42  2", "######", "######"}, 0, 0, 6213},
    {"(I3,T1,'*',TR2,F5.1)", 12, 1, {"*42  2.5    "}, 0, 0, 6205},
    {"(I3,TL2,'-',T20,:,F4.1,A2)", 8, 2, {" -2     ", "########"}, 0, 0, 6213},
    {"(I3,T40/F4.1,A2/)", 6, 2, {" 42   ", " 2.5ab"}, 0, 0, 6214},  // the third record is past the last
    // The text meets F after two fields written: the columns behind them stay.
    {"(I3,F5.1,F4.1)", 48, 1, {" 42  2.5" + std::string(40, '#')}, 0, 0, 6205},
};

TEST(MemoryRecords, WriteIntoAnArea)
{
    for (const AreaCase& c : AREA_CASES) {
        SCOPED_TRACE(c.format);
        std::string area(c.record_length * c.record_count, '#');
        MemoryRecords records{area.data(), static_cast<Int32>(c.record_length), static_cast<Int32>(c.record_count),
                              -1, -1};
        Int32 status = begin_write_memory(&records, c.format, -1, RETURN_ON_WRITE_ERROR);
        put_item(Int32{42});
        put_item(Real32{2.5f});
        put_item("ab", 2);
        Int32 end = end_write();
        EXPECT_EQ(status != 0 ? status : end, c.status);
        if (c.status == 0) {
            EXPECT_EQ(records.records_written, static_cast<Int32>(c.written));
            EXPECT_EQ(records.last_length, static_cast<Int32>(c.last_length));
        }
        std::vector<std::string> expected = c.records;
        EXPECT_EQ(records_of(area, c.record_length), expected);
    }
}

// Rows whose status is not 0 fix what a returned condition leaves: the
// records written before it, and the record it ended in as far as it got.
TEST(MemoryRecords, EveryItemTypeIsWritten)
{
    std::array<char, 64> area{};
    zentra::written_records written = zentra::format_to(
        area, 64, "(I2,1X,I3,1X,I4,1X,L2,1X,F4.1,1X,E9.2,1X,2F4.1,1X,A)", std::int8_t{7}, std::int16_t{-12}, 345,
        true, 1.5f, 0.25, std::complex<float>{1, 2}, "xyz");
    EXPECT_EQ(std::string(area.data(), written.last_length), " 7 -12  345  T  1.5   .25E+00  1.0 2.0 xyz");
    EXPECT_EQ(written.records, 1U);
}

TEST(MemoryRecords, AnAreaRemainderAndUnreachedRecordsKeepTheirBytes)
{
    std::string area(23, '#');
    zentra::written_records written = zentra::format_to(area, 10, "('abc')");
    EXPECT_EQ(written.records, 1U);
    EXPECT_EQ(written.last_length, 3U);
    EXPECT_EQ(area, "abc       " + std::string(13, '#'));
}

// The area ends where the span ends: a format that asks for more meets
// 6213 or 6214 and touches no byte around it (under AddressSanitizer the
// heap block is exactly the area).
TEST(MemoryRecords, NoByteOutsideTheAreaIsTouched)
{
    const char* formats[] = {"(A)", "(T30,'x')", "(5('abcdefgh'/))", "(A,TL40,'y')", "()", "(60X,'z')"};
    for (const char* format : formats) {
        SCOPED_TRACE(format);
        auto block = std::make_unique<char[]>(24);
        std::memset(block.get(), '#', 24);
        std::span<char> area(block.get() + 4, 16);
        zentra::written_records_status outcome =
            zentra::try_format_to(area, 8, zentra::runtime_format(format), std::string(40, 'q'));
        EXPECT_EQ(std::string(block.get(), 4), "####");
        EXPECT_EQ(std::string(block.get() + 20, 4), "####");
        (void)outcome;
        auto exact = std::make_unique<char[]>(16);
        (void)zentra::try_format_to(std::span<char>(exact.get(), 16), 8, zentra::runtime_format(format),
                                    std::string(40, 'q'));
        std::int32_t n = 0;
        std::string text(50, '?');
        (void)zentra::try_read_from(std::span<const char>(exact.get(), 16), 8, zentra::runtime_format("(I2,T50,A)"),
                                    n, text);
    }
}

TEST(MemoryRecordsDeathTest, AConditionNotAskedForIsReported)
{
    EXPECT_EXIT(
        {
            char area[4];
            zentra::format_to(area, "('abcde')");
        },
        testing::ExitedWithCode(1),
        "run-time error F6213: WRITE\\(MEMORY\\)\r\n- a character written past the record length of records in memory");
    EXPECT_EXIT(
        {
            std::int32_t n = 0;
            zentra::read_from("1", "(I1/I1)", n, n);
        },
        testing::ExitedWithCode(1), "run-time error F6501: READ\\(MEMORY\\)");
}

TEST(MemoryRecords, AnAreaThatCannotBeIsRefused)
{
    MemoryRecords records{nullptr, 10, 2, 0, 0};
    EXPECT_EQ(begin_write_memory(&records, "('a')", -1, RETURN_ON_WRITE_ERROR), 6732);
    EXPECT_EQ(end_write(), 6732);
    char area[4] = {};
    EXPECT_EQ(zentra::try_format_to(area, 0, "('a')").status.number(), 6732);
    EXPECT_EQ(begin_read_memory(area, 0, 1, "(A1)", -1, RETURN_ON_READ_ERROR), 6732);
    EXPECT_EQ(end_read(), 6732);
}

TEST(MemoryRecords, FormatJoinsItsRecordsByLineEnds)
{
    EXPECT_EQ(zentra::format("('c=',F6.2,2X,'d=',I3)", 1.5f, 42), "c=  1.50  d= 42");
    EXPECT_EQ(zentra::format("(A/A,T1,'X')", "one", "two"), "one\nXwo");
    EXPECT_EQ(zentra::format("(2I3)", 1, 2, 3, 4, 5), "  1  2\n  3  4\n  5");
    EXPECT_EQ(zentra::format("('a'//'b')"), "a\n\nb");
    EXPECT_EQ(zentra::format("(5X,'')"), "     ");
    EXPECT_EQ(zentra::format("()"), "");
    std::string long_text(5000, 'x');
    EXPECT_EQ(zentra::format("(A)", long_text), long_text);
}

// A statement whose format is the last one's takes its compiled program
// again: a caller's buffer rewritten with another text at the same address
// is compiled anew, whether its length is given or it ends at its zero
// byte, and a text agreeing only in its first bytes is another text.
TEST(MemoryRecords, AFormatRewrittenInItsBufferIsCompiledAnew)
{
    struct Case {
        const char* format;
        const char* expected;
    };
    const Case cases[] = {
        {"(I3)", "  7"}, {"(I5)", "    7"}, {"(I3)", "  7"}, {"(I3,'x')", "  7x"},
        {"(I3,'y')", "  7y"}, {"(I3)", "  7"}, {"(I3)   ", "  7"}, {"(1X,I2)", "  7"}, {"(I1)", "7"},
    };
    char buffer[32];
    for (bool terminated : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.format) + (terminated ? ", to its zero byte" : ", its length given"));
            std::memset(buffer, 'Z', sizeof buffer);
            std::memcpy(buffer, c.format, std::strlen(c.format) + 1);
            Int32 length = terminated ? -1 : static_cast<Int32>(std::strlen(c.format));
            ASSERT_EQ(begin_write_lines(buffer, length, RETURN_ON_WRITE_ERROR), 0);
            put_item(Int32{7});
            ASSERT_EQ(end_write(), 0);
            WrittenLines lines = written_lines();
            EXPECT_EQ(std::string(lines.text, static_cast<size_t>(lines.length)), c.expected);
        }
    }
}

struct ReadCase {
    const char* text;
    const char* format;
    std::vector<std::int32_t> values;  // three items
    Int32 status;
};

const std::vector<ReadCase> LINE_CASES = {
    {"  12  34\n  56", "(2I4)", {12, 34, 56}, 0},
    {"1\r\n2\r\n3", "(I2)", {1, 2, 3}, 0},
    {"7", "(3I2)", {7, 0, 0}, 0},        // beyond the record's end: blanks
    {"123456", "(I2,TL2,I3,T1,I1)", {12, 123, 1}, 0},
    {"1\n2", "(I1)", {1, 2, -1}, 6501},  // the third value meets the end
    {"", "(I1)", {-1, -1, -1}, 6501},
    {"x", "(I1)", {-1, -1, -1}, 6101},
};

TEST(MemoryRecords, ReadTheLinesOfAText)
{
    for (const ReadCase& c : LINE_CASES) {
        SCOPED_TRACE(c.format);
        std::int32_t a = -1, b = -1, d = -1;
        zentra::status status = zentra::try_read_from(c.text, zentra::runtime_format(c.format), a, b, d);
        EXPECT_EQ(status.number(), c.status);
        EXPECT_EQ((std::vector<std::int32_t>{a, b, d}), c.values);
    }
}

TEST(MemoryRecords, ReadFixedLengthRecords)
{
    const char area[] = "  12 3.5abc  99 1.0xyz";  // two records of 11 and its zero
    std::int32_t n = 0, m = 0;
    float x = 0, y = 0;
    std::string s(3, '?'), t(3, '?');
    zentra::read_from(std::span<const char>(area, 22), 11, "(I4,F4.1,A3)", n, x, s, m, y, t);
    EXPECT_EQ(n, 12);
    EXPECT_EQ(x, 3.5f);
    EXPECT_EQ(s, "abc");
    EXPECT_EQ(m, 99);
    EXPECT_EQ(t, "xyz");
    // Past the last record: end of file; the values read are kept.
    std::int32_t third = -1;
    EXPECT_TRUE(zentra::try_read_from(std::span<const char>(area, 22), 11, "(I4)", n, m, third).end_of_file());
    EXPECT_EQ(n, 12);
    EXPECT_EQ(m, 99);
    EXPECT_EQ(third, -1);
}

TEST(MemoryRecords, ListDirectedBothWays)
{
    EXPECT_EQ(zentra::format_list(1, 2.5f, "ab"), "           1        2.500000ab");
    EXPECT_EQ(zentra::format_list(), " ");
    // Records of the area's length, each beginning with its blank; a value
    // that does not fit starts the next, its separator first.
    std::string area(80, '#');
    zentra::written_records written = zentra::format_list_to(area, 20, 11, 22, "abcdefghijklmnopqrstuvwxyz");
    EXPECT_EQ(records_of(area, 20), (std::vector<std::string>{"          11        ", "          22abcdefg ",
                                                              " hijklmnopqrstuvwxyz", "                    "}));
    EXPECT_EQ(written.records, 4U);
    std::string small(10, '#');
    EXPECT_EQ(zentra::try_format_list_to(small, 10, 123).status.number(), 6602);

    std::int32_t a = 0, b = 0;
    double x = 0;
    std::string s(4, '?');
    zentra::read_list_from("1,2\n 2.5 'ab'", a, b, x, s);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    EXPECT_EQ(x, 2.5);
    EXPECT_EQ(s, "ab  ");
    EXPECT_TRUE(zentra::try_read_list_from("5", a, b).end_of_file());
    EXPECT_EQ(a, 5);

    // Only LF ends a line of a text: a CR inside one separates values as
    // a blank does, and one before the LF is dropped with it.
    std::int32_t c = 0;
    zentra::read_list_from("7 5\r3", a, b, c);
    EXPECT_EQ(std::vector<std::int32_t>({a, b, c}), std::vector<std::int32_t>({7, 5, 3}));
    zentra::read_list_from("8\r\n9,\r4", a, b, c);
    EXPECT_EQ(std::vector<std::int32_t>({a, b, c}), std::vector<std::int32_t>({8, 9, 4}));
}

TEST(MemoryRecords, AListDirectedRecordCutIntoAnAreaGoesOnInTheNextRecord)
{
    std::string area(30, '#');
    zentra::written_records written = zentra::format_list_to(area, 10, "abcdefghijklmnopqrst");
    EXPECT_EQ(records_of(area, 10), (std::vector<std::string>{" abcdefghi", " jklmnopqr", " st       "}));
    EXPECT_EQ(written.records, 3U);
}

}  // namespace
