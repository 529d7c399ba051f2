// Unformatted records on real files: in sequence with their counts, by
// record number, and as a stream of bytes at a position; the bytes checked
// against files made by hand, as another program would write them.
#include <gtest/gtest.h>

#include <complex>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "binary_transfer.h"
#include "iolib.h"
#include "unit_folder.h"
#include "zentra/io.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Fixture for tests that look at a file from both sides: through a unit, by way of open, and as
// plain bytes, by way of bytes_of and make_file. The three helpers take a short name and resolve
// it with path, so one name means the same file to each of them.
class BinaryRecords : public UnitFolder {
protected:
    void TearDown() override
    {
        // The piece size outlasts the fixture object, so the 5 set by the split test would reach
        // the tests after it. The reset stands here and not at the end of that test because a
        // failed ASSERT leaves the test body early, while TearDown still runs.
        set_largest_piece_for_tests(0);
        UnitFolder::TearDown();
    }

    // Fills in the file name and hands back the status instead of insisting on success, so one
    // helper serves both the tests that need a connection and those that expect a certain error
    // number. The options are taken by value, so the caller's copy keeps its own file field.
    zentra::status open(Int32 unit, const char* name, zentra::open_options options)
    {
        // The path goes into a member and not a temporary, so its characters stay valid whether
        // options.file copies them or merely refers to them. The next open overwrites it.
        file_name = path(name);
        options.file = file_name;
        return zentra::try_open(zentra::unit{unit}, options);
    }

    // Reads the whole file past the library. Callers close the unit first, so that nothing still
    // held in a buffer is missed. A file that cannot be opened gives an empty vector, which then
    // fails the comparison.
    Bytes bytes_of(const char* name)
    {
        std::ifstream in(path(name), std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // Binary mode keeps a byte such as 10 from being widened to a CR LF pair on Windows. The
    // stream closes at the end of the function, so the bytes are in the file before the caller
    // opens it through a unit.
    void make_file(const char* name, const Bytes& bytes)
    {
        std::ofstream out(path(name), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    std::string file_name;
};

// One member for each scalar item type under test. The starting values all differ from the ones
// the test writes, so a member that a read leaves untouched shows up as a mismatch. The text
// starts at five characters because a read fills a string to the length it already has.
struct AllTypes {
    std::int8_t i8 = 0;
    std::int16_t i16 = 0;
    std::int32_t i32 = 0;
    long long i64 = 0;
    unsigned char u8 = 0;
    unsigned short u16 = 0;
    unsigned int u32 = 0;
    unsigned long long u64 = 0;
    bool logical = false;
    float r32 = 0;
    double r64 = 0;
    std::complex<float> c64;
    std::complex<double> c128;
    std::string text = std::string(5, ' ');
};

TEST_F(BinaryRecords, EveryItemTypeRoundTripsInEachByteOrder)
{
    // Most of the integers would not survive a narrower or wrongly signed type: 70000 needs more
    // than 16 bits, 200 is above the signed 8-bit limit of 127, 60000 above 32767, and 1 shifted
    // by 63 above the largest signed 64-bit value. The double lies far outside the range of a
    // float.
    const AllTypes written{-5, -1234, 70000, -(1LL << 40), 200, 60000, 4000000000u, 1ULL << 63, true, 1.5f,
                           -2.25e300, {1.0f, -2.0f}, {3.5, -4.5}, "hello"};
    for (const char* order : {"NATIVE", "BIG_ENDIAN", "LITTLE_ENDIAN"}) {
        SCOPED_TRACE(order);
        ASSERT_TRUE(open(10, order, {.status = "REPLACE", .form = "UNFORMATTED", .byte_order = order}));
        const AllTypes& w = written;
        // Two equal records, so that the second read succeeds only if the first one stopped
        // exactly at the end of its record.
        for (int i = 0; i < 2; ++i)
            zentra::write_binary(zentra::unit{10}, w.i8, w.i16, w.i32, w.i64, w.u8, w.u16, w.u32, w.u64, w.logical,
                                 w.r32, w.r64, w.c64, w.c128, w.text);
        zentra::rewind(zentra::unit{10});
        for (int i = 0; i < 2; ++i) {
            // Declared inside the loop, so the second record cannot pass on values left over from
            // the first.
            AllTypes r;
            ASSERT_TRUE(zentra::try_read_binary(zentra::unit{10}, r.i8, r.i16, r.i32, r.i64, r.u8, r.u16, r.u32,
                                                r.u64, r.logical, r.r32, r.r64, r.c64, r.c128, r.text));
            EXPECT_EQ(r.i8, w.i8);
            EXPECT_EQ(r.i16, w.i16);
            EXPECT_EQ(r.i32, w.i32);
            EXPECT_EQ(r.i64, w.i64);
            EXPECT_EQ(r.u8, w.u8);
            EXPECT_EQ(r.u16, w.u16);
            EXPECT_EQ(r.u32, w.u32);
            EXPECT_EQ(r.u64, w.u64);
            EXPECT_EQ(r.logical, w.logical);
            EXPECT_EQ(r.r32, w.r32);
            EXPECT_EQ(r.r64, w.r64);
            EXPECT_EQ(r.c64, w.c64);
            EXPECT_EQ(r.c128, w.c128);
            EXPECT_EQ(r.text, w.text);
        }
        std::int32_t past = 0;
        EXPECT_TRUE(zentra::try_read_binary(zentra::unit{10}, past).end_of_file());
        zentra::close(zentra::unit{10});
    }
}

// The bytes another program would write: a 4-byte count before and after,
// the items in the unit's byte order.
TEST_F(BinaryRecords, RecordsHoldTheirCountsAndItemsInTheUnitsByteOrder)
{
    ASSERT_TRUE(open(11, "little", {.status = "REPLACE", .form = "UNFORMATTED", .byte_order = "LITTLE_ENDIAN"}));
    // The count is 4 + 8 + 2 = 14, with no padding to align the double. 2.5 is 0x4004000000000000,
    // so its low-order zeros come first and 4, 0x40 last.
    zentra::write_binary(zentra::unit{11}, std::int32_t{1}, 2.5, std::string("ab"));
    zentra::close(zentra::unit{11});
    EXPECT_EQ(bytes_of("little"), (Bytes{14, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0x40, 'a', 'b', 14, 0, 0, 0}));

    ASSERT_TRUE(open(11, "big", {.status = "REPLACE", .form = "UNFORMATTED", .byte_order = "BIG_ENDIAN"}));
    // The count is 2 + 8 = 10. A complex value is reordered part by part, real part first: 1.0 is
    // 3f 80 00 00 and -1.0 is bf 80 00 00. Swapping all eight bytes as one value would exchange
    // the two parts.
    zentra::write_binary(zentra::unit{11}, std::int16_t{0x0102}, std::complex<float>{1.0f, -1.0f});
    zentra::close(zentra::unit{11});
    EXPECT_EQ(bytes_of("big"), (Bytes{0, 0, 0, 10, 1, 2, 0x3f, 0x80, 0, 0, 0xbf, 0x80, 0, 0, 0, 0, 0, 10}));

    // Made by hand, big-endian: a record of one Int32 and an empty record.
    make_file("made", Bytes{0, 0, 0, 4, 0, 0, 1, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0});
    ASSERT_TRUE(open(12, "made", {.form = "UNFORMATTED", .byte_order = "BIG_ENDIAN"}));
    std::int32_t value = 0;
    // The bytes 0, 0, 1, 0 are 256 with the high byte first; taken in the other order they would
    // give 65536.
    zentra::read_binary(zentra::unit{12}, value);
    EXPECT_EQ(value, 256);
    // A read with no items still consumes a record, here the empty one, which is why the same call
    // on the next line meets the end of the file.
    EXPECT_TRUE(zentra::try_read_binary(zentra::unit{12}));
    EXPECT_TRUE(zentra::try_read_binary(zentra::unit{12}).end_of_file());
}

// Arrays and ranges are their elements in order, taken in one call, in
// either byte order.
TEST_F(BinaryRecords, ArraysAreTheirElementsInOrder)
{
    for (const char* order : {"LITTLE_ENDIAN", "BIG_ENDIAN"}) {
        SCOPED_TRACE(order);
        ASSERT_TRUE(open(20, order, {.status = "REPLACE", .form = "UNFORMATTED", .byte_order = order}));
        const std::vector<double> values{1.5, -2.5, 1e300};
        const std::int16_t shorts[3] = {1, -2, 300};
        const std::complex<float> pairs[2] = {{1, 2}, {3, 4}};
        zentra::write_binary(zentra::unit{20}, values, shorts, pairs);
        zentra::rewind(zentra::unit{20});
        std::vector<double> read_values(3);
        std::int16_t read_shorts[3] = {};
        std::complex<float> read_pairs[2];
        zentra::read_binary(zentra::unit{20}, read_values, read_shorts, read_pairs);
        EXPECT_EQ(read_values, values);
        // Copied into vectors because comparing the arrays themselves would compare their
        // addresses.
        EXPECT_EQ(std::vector<std::int16_t>(read_shorts, read_shorts + 3), std::vector<std::int16_t>(shorts, shorts + 3));
        EXPECT_EQ(read_pairs[1], pairs[1]);
        zentra::close(zentra::unit{20});
        Bytes bytes = bytes_of(order);
        // One record holds all three arrays: 24 bytes of doubles, 6 of shorts and 16 of complex
        // pairs between two 4-byte counts, 54 in all. The assertion is fatal because the lines
        // below index into the bytes.
        ASSERT_EQ(bytes.size(), 4u + 24 + 6 + 16 + 4);
        // The first short, 1, after the three doubles.
        bool big = order[0] == 'B';
        EXPECT_EQ(bytes[4 + 24], big ? 0 : 1);
        EXPECT_EQ(bytes[4 + 24 + 1], big ? 1 : 0);
    }
}

// A record longer than a piece is written as pieces, the count before
// every piece but the last and after every piece but the first negated;
// it reads back whole, and backspace steps over all its pieces.
TEST_F(BinaryRecords, LongRecordsAreSplitIntoPiecesWithNegatedCounts)
{
    // With pieces of at most 5 bytes, the 12 characters below become pieces of 5, 5 and 2, which
    // gives a first, a middle and a last piece.
    set_largest_piece_for_tests(5);
    ASSERT_TRUE(open(13, "split", {.status = "REPLACE", .form = "UNFORMATTED", .byte_order = "LITTLE_ENDIAN"}));
    zentra::write_binary(zentra::unit{13}, std::string("abcdefghijkl"));
    zentra::write_binary(zentra::unit{13}, std::string("xyz"));
    zentra::close(zentra::unit{13});
    // -5 as a 32-bit two's complement number, low byte first.
    const Bytes minus5{0xfb, 0xff, 0xff, 0xff};
    Bytes expected;
    auto append = [&](const Bytes& part) { expected.insert(expected.end(), part.begin(), part.end()); };
    // A negative count in front says that another piece follows; a negative count behind says that
    // one came before. So the first piece has -5 and 5, the middle one -5 and -5, and the last one
    // 2 and -2.
    append(minus5);
    append({'a', 'b', 'c', 'd', 'e', 5, 0, 0, 0});
    append(minus5);
    append({'f', 'g', 'h', 'i', 'j'});
    append(minus5);
    append({2, 0, 0, 0, 'k', 'l', 0xfe, 0xff, 0xff, 0xff});
    // A record that fits in one piece has both counts positive.
    append({3, 0, 0, 0, 'x', 'y', 'z', 3, 0, 0, 0});
    EXPECT_EQ(bytes_of("split"), expected);

    ASSERT_TRUE(open(13, "split", {.form = "UNFORMATTED", .byte_order = "LITTLE_ENDIAN"}));
    std::string whole(12, ' ');
    zentra::read_binary(zentra::unit{13}, whole);
    EXPECT_EQ(whole, "abcdefghijkl");
    std::string next(3, ' ');
    zentra::read_binary(zentra::unit{13}, next);
    EXPECT_EQ(next, "xyz");
    // The first step goes back over xyz, the second over the three pieces of the long record. Had
    // it stopped at the last piece, the read below would find kl and not abcd.
    zentra::backspace(zentra::unit{13});
    zentra::backspace(zentra::unit{13});
    std::string first(4, ' ');
    // Takes 4 of the 12 characters. The rest, including the two pieces not yet reached, has to be
    // skipped for the next read to find xyz.
    zentra::read_binary(zentra::unit{13}, first);
    EXPECT_EQ(first, "abcd");
    zentra::read_binary(zentra::unit{13}, next);
    EXPECT_EQ(next, "xyz");
}

TEST_F(BinaryRecords, BackspaceStepsBackOneRecordAndReadingLessLeavesTheRest)
{
    ASSERT_TRUE(open(14, "three", {.status = "REPLACE", .form = "UNFORMATTED"}));
    for (std::int32_t i = 1; i <= 3; ++i)
        zentra::write_binary(zentra::unit{14}, i, i * 10);
    // The unit stands after record 3, so two steps back put it in front of record 2.
    zentra::backspace(zentra::unit{14});
    zentra::backspace(zentra::unit{14});
    std::int32_t value = 0;
    zentra::read_binary(zentra::unit{14}, value);
    EXPECT_EQ(value, 2);
    // The value 20 is still unread in record 2, yet the read gives 3: each read starts at a new
    // record.
    zentra::read_binary(zentra::unit{14}, value);
    EXPECT_EQ(value, 3);
    // Asking for more than a record holds is its own error; the next read
    // takes the next record.
    zentra::rewind(zentra::unit{14});
    std::int32_t a = 0, b = 0, c = 0;
    // Three Int32 ask for 12 bytes where the record holds 8. The failed read still uses up record
    // 1, so the next one gives 2.
    EXPECT_EQ(zentra::try_read_binary(zentra::unit{14}, a, b, c).number(), RECORD_TOO_SHORT);
    zentra::read_binary(zentra::unit{14}, a);
    EXPECT_EQ(a, 2);
    // Writing a record makes it the last one of the file.
    zentra::backspace(zentra::unit{14});
    // The unit was after record 2 and has stepped back in front of it, so 99 takes the place of
    // record 2 and the old record 3 is gone. The two reads below give 1 and then 99, and a third
    // finds the end.
    zentra::write_binary(zentra::unit{14}, std::int32_t{99});
    zentra::rewind(zentra::unit{14});
    zentra::read_binary(zentra::unit{14}, a);
    zentra::read_binary(zentra::unit{14}, a);
    EXPECT_EQ(a, 99);
    EXPECT_TRUE(zentra::try_read_binary(zentra::unit{14}, a).end_of_file());
}

TEST_F(BinaryRecords, DirectRecordsAreAddressedByNumberAndPaddedWithZeros)
{
    // No form is given; the inquiry below shows that direct access then means unformatted.
    ASSERT_TRUE(open(15, "direct", {.status = "REPLACE", .access = "DIRECT", .record_length = 8}));
    // Record 3 goes first, which leaves records 1 and 2 as a gap in front of it.
    zentra::write_binary(zentra::unit{15}, zentra::record{3}, std::int32_t{3});
    zentra::write_binary(zentra::unit{15}, zentra::record{1}, std::int32_t{1}, std::int32_t{11});
    zentra::inquiry asked = zentra::inquire(zentra::unit{15});
    EXPECT_EQ(asked.access, "DIRECT");
    EXPECT_EQ(asked.form, "UNFORMATTED");
    EXPECT_EQ(asked.record_length, 8);
    // The next record follows the one last written, record 1, and not the highest one in the file.
    // The size does count up to the highest: 3 records of 8 bytes are 24.
    EXPECT_EQ(asked.next_record, 2);
    EXPECT_EQ(asked.size, 24);
    zentra::close(zentra::unit{15});
    EXPECT_EQ(bytes_of("direct"),
              (Bytes{1, 0, 0, 0, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0}));

    ASSERT_TRUE(open(15, "direct", {.access = "DIRECT", .record_length = 8}));
    // Both start at -1, so the 0 expected in b must have come from the padding of record 3.
    std::int32_t a = -1, b = -1;
    zentra::read_binary(zentra::unit{15}, zentra::record{3}, a, b);
    EXPECT_EQ(a, 3);
    EXPECT_EQ(b, 0);
    zentra::read_binary(zentra::unit{15}, zentra::record{2}, a);  // a hole reads as zero bytes
    EXPECT_EQ(a, 0);
    EXPECT_TRUE(zentra::try_read_binary(zentra::unit{15}, zentra::record{4}, a).end_of_file());
    // Three Int32 are 12 bytes against a record length of 8, so the same array is too much for
    // both the read and the write below.
    std::int32_t values[3] = {};
    EXPECT_EQ(zentra::try_read_binary(zentra::unit{15}, zentra::record{1}, values).number(), RECORD_TOO_SHORT);
    EXPECT_EQ(zentra::try_write_binary(zentra::unit{15}, zentra::record{2}, values).number(), RECORD_TOO_LONG);
    EXPECT_EQ(zentra::try_write_binary(zentra::unit{15}, zentra::record{0}, a).number(), BAD_RECORD_NUMBER);
    EXPECT_EQ(zentra::try_write_binary(zentra::unit{15}, a).number(), RECORD_NUMBER_REQUIRED);
    EXPECT_EQ(zentra::try_write_binary(zentra::unit{15}, zentra::position{1}, a).number(), POSITION_NOT_STREAM);
    EXPECT_EQ(zentra::try_write(zentra::unit{15}, "(I4)", a).number(), FORMATTED_ON_UNFORMATTED);
    EXPECT_EQ(zentra::try_backspace(zentra::unit{15}).number(), SEQUENTIAL_ON_DIRECT);
    zentra::close(zentra::unit{15});

    // Records longer than the unit's buffer, both forms.
    for (const char* form : {"UNFORMATTED", "FORMATTED"}) {
        SCOPED_TRACE(form);
        ASSERT_TRUE(open(15, form, {.status = "REPLACE", .access = "DIRECT", .form = form, .record_length = 100000}));
        // The last character differs from the others, so a tail that is lost or taken from the
        // wrong place shows in the comparison.
        std::string text(99999, 'x');
        text += 'y';
        std::string read_back(100000, ' ');
        if (form[0] == 'U') {
            zentra::write_binary(zentra::unit{15}, zentra::record{2}, text);
            zentra::read_binary(zentra::unit{15}, zentra::record{2}, read_back);
        } else {
            zentra::write(zentra::unit{15}, zentra::record{2}, "(A)", text);
            zentra::read(zentra::unit{15}, zentra::record{2}, "(A)", read_back);
        }
        EXPECT_EQ(read_back, text);
        // Record 2 alone was written, but the size includes the room for record 1 before it: 2
        // times 100000.
        EXPECT_EQ(zentra::inquire(zentra::unit{15}).size, 200000);
        zentra::close(zentra::unit{15});
    }
}

// Formatted records by number: the record length's characters, padded
// with blanks, no line end; a slash goes on to the next record number.
TEST_F(BinaryRecords, FormattedDirectRecordsArePaddedWithBlanksAndHaveNoLineEnd)
{
    const zentra::unit unit{24};
    ASSERT_TRUE(open(24, "text", {.status = "REPLACE", .access = "DIRECT", .form = "FORMATTED", .record_length = 6}));
    zentra::write(unit, zentra::record{3}, "(I3)", 3);
    // The slash ends record 1 after its three characters and puts the text into record 2, so the
    // next record is 3, although record 3 has already been written.
    zentra::write(unit, zentra::record{1}, "(I3/A)", 1, "two");
    EXPECT_EQ(zentra::inquire(unit).next_record, 3);
    std::int32_t wide = 123456;
    EXPECT_EQ(zentra::try_write(unit, zentra::record{4}, "(I7)", wide).number(), RECORD_TOO_LONG);
    EXPECT_EQ(zentra::try_write(unit, "(I3)", 1).number(), RECORD_NUMBER_REQUIRED);
    // A null format asks for list-directed output, which is refused on a direct unit. The
    // statement is closed with end_write even though its start reported an error.
    EXPECT_EQ(begin_write_record(24, 1, nullptr, 0, RETURN_ON_WRITE_ERROR), 6994);
    end_write();
    zentra::close(unit);
    std::string bytes;
    for (unsigned char c : bytes_of("text"))
        bytes += static_cast<char>(c);
    // Three records of 6 characters, each a 3-character field and 3 blanks. The refused writes to
    // record 4 have added nothing.
    EXPECT_EQ(bytes, "  1   two     3   ");

    ASSERT_TRUE(open(24, "text", {.access = "DIRECT", .form = "FORMATTED", .record_length = 6}));
    std::int32_t a = 0, b = 0;
    std::string word(3, ' ');
    zentra::read(unit, zentra::record{1}, "(I3/A3)", a, word);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(word, "two");
    zentra::read(unit, zentra::record{3}, "(2I3)", a, b);  // beyond the text, blanks
    EXPECT_EQ(a, 3);
    EXPECT_EQ(b, 0);
    EXPECT_TRUE(zentra::try_read(unit, zentra::record{4}, "(I3)", a).end_of_file());
    // Record 3 exists, but the slash moves the read on to record 4, which does not.
    EXPECT_TRUE(zentra::try_read(unit, zentra::record{3}, "(I3/I3)", a, b).end_of_file());
    EXPECT_EQ(zentra::try_read(unit, zentra::record{0}, "(I3)", a).number(), BAD_RECORD_NUMBER);
}

TEST_F(BinaryRecords, StreamBytesAreReadAndWrittenAtAPosition)
{
    ASSERT_TRUE(open(16, "stream", {.status = "REPLACE", .access = "STREAM"}));
    zentra::write_binary(zentra::unit{16}, std::string("abcdef"));
    // Positions count from 1, so XY replaces c and d. The write after it names no position and
    // goes on at 5, replacing e and leaving the unit at 6.
    zentra::write_binary(zentra::unit{16}, zentra::position{3}, std::string("XY"));
    zentra::write_binary(zentra::unit{16}, std::string("Z"));
    EXPECT_EQ(zentra::inquire(zentra::unit{16}).position, 6);
    std::string two(2, ' ');
    // The bytes are now abXYZf. Reading two from position 2 gives bX, and the reads without a
    // position carry on from 4 and then 6.
    zentra::read_binary(zentra::unit{16}, zentra::position{2}, two);
    EXPECT_EQ(two, "bX");
    zentra::read_binary(zentra::unit{16}, two);
    EXPECT_EQ(two, "YZ");
    std::string rest(1, ' ');
    zentra::read_binary(zentra::unit{16}, rest);
    EXPECT_EQ(rest, "f");
    EXPECT_TRUE(zentra::try_read_binary(zentra::unit{16}, rest).end_of_file());
    EXPECT_EQ(zentra::try_read_binary(zentra::unit{16}, zentra::record{1}, rest).number(), RECORD_NUMBER_NOT_DIRECT);
    EXPECT_EQ(zentra::try_read_binary(zentra::unit{16}, zentra::position{0}, rest).number(), BAD_RECORD_NUMBER);
    zentra::close(zentra::unit{16});
    // The f is still there: unlike a sequential write, a stream write does not cut off what lies
    // behind it. There are no counts around the items either.
    EXPECT_EQ(bytes_of("stream"), (Bytes{'a', 'b', 'X', 'Y', 'Z', 'f'}));

    // A formatted stream has LF records, and inquire gives where each
    // next one starts.
    ASSERT_TRUE(open(16, "lines", {.status = "REPLACE", .access = "STREAM", .form = "FORMATTED"}));
    zentra::write(zentra::unit{16}, "(A)", "one");
    // The text and its line end take 4 bytes, so the next record starts at 5; three and its line
    // end add 6, giving 11.
    EXPECT_EQ(zentra::inquire(zentra::unit{16}).position, 5);
    zentra::write(zentra::unit{16}, "(A)", "three");
    EXPECT_EQ(zentra::inquire(zentra::unit{16}).position, 11);
    zentra::close(zentra::unit{16});
    EXPECT_EQ(bytes_of("lines"), (Bytes{'o', 'n', 'e', '\n', 't', 'h', 'r', 'e', 'e', '\n'}));
}

TEST_F(BinaryRecords, OpenRefusesValuesOutsideEachSet)
{
    // Pairs a set of open options with the error number it must give.
    struct Row {
        zentra::open_options options;
        std::int32_t number;
    };
    const Row rows[] = {
        {{.access = "RANDOM"}, 6305},
        {{.form = "BINARY"}, 6306},
        {{.access = "DIRECT"}, 6309},
        {{.form = "UNFORMATTED", .byte_order = "MIDDLE"}, 6318},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.number);
        EXPECT_EQ(open(17, "refused", row.options).number(), row.number);
        // A refused open must leave the unit unconnected. The rows share unit 17, and it is opened
        // successfully further down.
        EXPECT_FALSE(zentra::inquire(zentra::unit{17}).connected);
    }
    // Opened with neither access nor form, so the inquiry at the end can check the defaults.
    ASSERT_TRUE(open(18, "text", {.status = "REPLACE"}));
    EXPECT_EQ(zentra::try_write_binary(zentra::unit{18}, 1).number(), UNFORMATTED_ON_FORMATTED);
    EXPECT_EQ(zentra::try_write_binary(zentra::unit{DEFAULT_OUTPUT_UNIT}, 1).number(), UNFORMATTED_ON_FORMATTED);
    ASSERT_TRUE(open(17, "binary", {.status = "REPLACE", .form = "UNFORMATTED"}));
    EXPECT_EQ(zentra::try_write_binary(zentra::unit{17}, zentra::record{1}, 1).number(), RECORD_NUMBER_NOT_DIRECT);
    EXPECT_EQ(zentra::try_write_binary(zentra::unit{17}, zentra::position{1}, 1).number(), POSITION_NOT_STREAM);
    zentra::inquiry asked = zentra::inquire(zentra::unit{18});
    EXPECT_EQ(asked.access, "SEQUENTIAL");
    EXPECT_EQ(asked.form, "FORMATTED");
}

// Files no statement of this unit wrote: a count that claims more than the
// file holds, counts that disagree, a record cut short. Each is a clear
// error; none is read or allocated at its claimed size.
TEST_F(BinaryRecords, HostileCountsAreRefused)
{
    struct Row {
        const char* name;
        Bytes bytes;
        std::int32_t number;
    };
    // The first count claims 2147483647 bytes with 4 present. In the last row it is -2147483648,
    // which has no positive counterpart in 32 bits, so negating it as an Int32 would overflow.
    const Row rows[] = {
        {"huge", {0xff, 0xff, 0xff, 0x7f, 1, 2, 3, 4}, RECORD_CUT_SHORT},
        {"disagree", {4, 0, 0, 0, 1, 0, 0, 0, 5, 0, 0, 0}, COUNTS_DISAGREE},
        {"truncated", {4, 0, 0, 0, 1, 0, 0, 0}, RECORD_CUT_SHORT},
        {"short count", {4, 0}, RECORD_CUT_SHORT},
        {"negative", {0, 0, 0, 0x80, 1, 2, 3, 4}, RECORD_CUT_SHORT},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        make_file(row.name, row.bytes);
        ASSERT_TRUE(open(19, row.name, {.form = "UNFORMATTED", .byte_order = "LITTLE_ENDIAN"}));
        std::int32_t value = 0;
        // In the rows with wrong or missing trailing counts the value itself is complete in the
        // file. The error can come only from checking what follows the data, not from running out
        // of it.
        EXPECT_EQ(zentra::try_read_binary(zentra::unit{19}, value).number(), row.number);
        zentra::close(zentra::unit{19});
    }
}

}  // namespace
