// Arrays, ranges and a program's own types as the values of typed
// statements: each is its items in order, both ways.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include <array>
#include <list>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include <zentra/io.h>

namespace {

struct Station {
    int id;
    std::string name;
    float height;
};
auto zentra_items(Station& s) { return std::tie(s.id, s.name, s.height); }
auto zentra_items(const Station& s) { return std::tie(s.id, s.name, s.height); }

// A program type with an array and another program type among its members.
struct Reading {
    Station station;
    std::array<double, 2> values;
};
auto zentra_items(Reading& r) { return std::tie(r.station, r.values); }
auto zentra_items(const Reading& r) { return std::tie(r.station, r.values); }

// A program type whose items are values made when asked, not members.
struct Label {
    int number;
};
auto zentra_items(const Label& l) { return std::make_tuple("label number " + std::to_string(l.number) + " of many"); }

// A range whose elements are texts made as it is read.
struct NumberedTexts {
    struct iterator {
        using value_type = std::string;
        using difference_type = std::ptrdiff_t;
        int number = 0;
        std::string operator*() const { return "an element made for number " + std::to_string(number); }
        iterator& operator++()
        {
            ++number;
            return *this;
        }
        iterator operator++(int) { return iterator{number++}; }
        bool operator==(const iterator&) const = default;
    };
    int first, last;
    iterator begin() const { return {first}; }
    iterator end() const { return {last}; }
};

// Texts are taken where they stand when they outlive the statement; texts
// made while the items are gathered (a program type's items by value, a
// range's elements made as it is read) are gone before the record is
// written, and must have been copied. Each is too long to fit inside a
// std::string object, so a dangling one is freed memory.
TEST(TypedValues, TextsMadeForTheItemsAreCopied)
{
    std::vector<Label> labels = {{1}, {2}};
    EXPECT_EQ(zentra::format("(A)", labels), "label number 1 of many\nlabel number 2 of many");
    EXPECT_EQ(zentra::format("(A,'|')", NumberedTexts{3, 5}),
              "an element made for number 3|\nan element made for number 4|");
    std::vector<std::string> kept = {"a text the vector keeps, 1", "a text the vector keeps, 2"};
    std::string argument(100000, 'x');
    EXPECT_EQ(zentra::format("(A,1X,A,1X,A)", kept, std::string_view(argument).substr(0, 3)),
              "a text the vector keeps, 1 a text the vector keeps, 2 xxx");
}

TEST(TypedValues, RangesAreTheirElementsInOrder)
{
    const float values[5] = {1, 2, 3, 4, 5};
    EXPECT_EQ(zentra::format("(1X,2F5.1)", values), "   1.0  2.0\n   3.0  4.0\n   5.0");
    std::vector<int> counts(25, 7);
    // Reversion makes as many records as the values need.
    EXPECT_EQ(zentra::format("(10I2)", counts), " 7 7 7 7 7 7 7 7 7 7\n 7 7 7 7 7 7 7 7 7 7\n 7 7 7 7 7");
    std::list<long> longs = {1, -2};
    EXPECT_EQ(zentra::format("(2I4)", longs), "   1  -2");
    std::array<char, 3> letters = {'a', 'b', 'c'};
    std::vector<char> more = {'x', 'y'};
    EXPECT_EQ(zentra::format("(A,'|',A)", letters, more), "abc|xy");
    EXPECT_EQ(zentra::format_list(std::span<const int>(counts).first(3)), "           7           7           7");
}

TEST(TypedValues, ProgramTypesAreTheirMembers)
{
    std::vector<Station> stations = {{7, "Zlatibor", 1028.5f}, {8, "Palic", 102.0f}};
    EXPECT_EQ(zentra::format("(I3,1X,A10,F8.1)", stations), "  7   Zlatibor  1028.5\n  8      Palic   102.0");
    Reading reading{{3, "Novi", 80.0f}, {1.25, -2.5}};
    EXPECT_EQ(zentra::format("(I2,A5,F6.1,2F7.2)", reading), " 3 Novi  80.0   1.25  -2.50");

    Reading read_back{{0, std::string(4, ' '), 0}, {}};
    zentra::read_from(" 5Nis  20.5 1.50 2.25", "(I2,A4,F6.1,2F5.2)", read_back);
    EXPECT_EQ(read_back.station.name, "Nis ");
    EXPECT_EQ(read_back.values[1], 2.25);

    Station back{0, std::string(8, ' '), 0};
    zentra::read_from("  9Kopaonik 1710.0", "(I3,A8,F7.1)", back);
    EXPECT_EQ(back.id, 9);
    EXPECT_EQ(back.name, "Kopaonik");
    EXPECT_EQ(back.height, 1710.0f);
}

// A read into a range fills it in order; one that meets the end of the
// text midway keeps the values read and leaves the rest as they were.
TEST(TypedValues, ReadsFillRangesAndStopAtTheEnd)
{
    std::vector<float> values(6, -1.0f);
    zentra::status status = zentra::try_read_from("1.5 2.5\n3.5 4.5", "(2F4.1)", values);
    EXPECT_TRUE(status.end_of_file());
    EXPECT_EQ(values, (std::vector<float>{1.5f, 2.5f, 3.5f, 4.5f, -1.0f, -1.0f}));
    std::array<int, 3> fixed{};
    zentra::read_from(" 4 5 6", "(3I2)", fixed);
    EXPECT_EQ(fixed, (std::array<int, 3>{4, 5, 6}));
    int raw[2] = {};
    zentra::read_list_from("8, 9", std::span<int>(raw));
    EXPECT_EQ(raw[0], 8);
    EXPECT_EQ(raw[1], 9);
    std::vector<char> text(3, '?');
    zentra::read_from("abc", "(A)", text);
    EXPECT_EQ(std::string(text.begin(), text.end()), "abc");
}

// An empty std::string would read nothing and pass the record: it is
// refused, and a string given the field's length reads it.
TEST(TypedValues, AnEmptyStringIsRefusedAsADestination)
{
    std::string empty;
    zentra::status status = zentra::try_read_from("abc", "(A)", empty);
    EXPECT_EQ(status.number(), 6718);
    std::string sized(3, ' ');
    zentra::read_from("abc", "(A)", sized);
    EXPECT_EQ(sized, "abc");
    // The bytes of a value under A are still there at run time.
    EXPECT_EQ(zentra::format(zentra::runtime_format("(A1)"), static_cast<unsigned char>('z')), "z");
}

// A range whose length is known only at run time is checked when its
// statement runs: a value that meets a descriptor refusing its type ends
// the statement as any item does.
TEST(TypedValues, ARunTimeLengthIsCheckedAtRunTime)
{
    std::vector<double> values = {1.0, 2.0};
    std::array<char, 40> area{};
    EXPECT_EQ(zentra::try_format_to(area, "(F4.1,I4)", values).status.number(), 6206);
}

}  // namespace

namespace {

// The file forms of the typed interface: non-advancing on a unit, the
// try_ forms of the positioning calls and of the end-of-file query, and
// inquiries as values.
TEST(TypedFiles, EveryFileCallHasItsTypedForm)
{
    char folder[] = "/tmp/typed_files_XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    std::string name = std::string(folder) + "/data.txt";
    const zentra::unit u{14};
    ASSERT_TRUE(zentra::try_open(u, {.file = name, .status = "REPLACE"}));
    zentra::write(u, zentra::advance::no, "('abc')");
    EXPECT_TRUE(zentra::try_write(u, zentra::advance::yes, "('def')"));
    EXPECT_TRUE(zentra::try_write_list(u, 1, 2));
    EXPECT_TRUE(zentra::try_rewind(u));
    std::string part(2, ' ');
    std::int32_t size = -1;
    EXPECT_TRUE(zentra::try_read_part(u, size, "(A2)", part));
    EXPECT_EQ(part, "ab");
    EXPECT_EQ(size, 2);
    zentra::inquiry by_unit = zentra::inquire(u);
    EXPECT_TRUE(by_unit.connected);
    EXPECT_EQ(by_unit.name, name);
    EXPECT_EQ(by_unit.action, "READWRITE");
    zentra::at_end_status end = zentra::try_at_end(u);
    EXPECT_TRUE(end.status);
    EXPECT_FALSE(end.at_end);
    EXPECT_TRUE(zentra::try_backspace(u));
    EXPECT_TRUE(zentra::try_end_file(u));
    EXPECT_TRUE(zentra::try_at_end(u).at_end);
    zentra::close(u);
    zentra::inquiry by_name = zentra::inquire(name);
    EXPECT_FALSE(by_name.connected);
    EXPECT_TRUE(by_name.exists);
    EXPECT_EQ(by_name.action, "UNDEFINED");
    EXPECT_EQ(zentra::try_rewind(u).number(), 6300);
    EXPECT_EQ(zentra::try_at_end(u).status.number(), 6300);
    std::remove(name.c_str());
    rmdir(folder);
}

}  // namespace
