// 64-bit and unsigned integer items, and plain char as a character item:
// written and read under every integer descriptor and list-directed, with
// the range of each type checked on input.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include <zentra/io.h>

namespace {

TEST(WideIntegers, WrittenUnderEveryIntegerDescriptor)
{
    constexpr std::int64_t lowest = std::numeric_limits<std::int64_t>::min();
    constexpr std::uint64_t highest = std::numeric_limits<std::uint64_t>::max();
    EXPECT_EQ(zentra::format("(I21)", lowest), " -9223372036854775808");
    EXPECT_EQ(zentra::format("(SP,I22.20)", std::int64_t{42}), " +00000000000000000042");
    EXPECT_EQ(zentra::format("(I20)", highest), "18446744073709551615");
    EXPECT_EQ(zentra::format("(I5)", highest), "*****");
    EXPECT_EQ(zentra::format("(Z16)", std::int64_t{-1}), "FFFFFFFFFFFFFFFF");
    EXPECT_EQ(zentra::format("(O22)", highest), "1777777777777777777777");
    EXPECT_EQ(zentra::format("(B8)", static_cast<unsigned char>(255)), "11111111");
    EXPECT_EQ(zentra::format("(Z4)", static_cast<unsigned short>(0xBEEF)), "BEEF");
    EXPECT_EQ(zentra::format("(G12.0)", 4000000000U), "  4000000000");
    EXPECT_EQ(zentra::format("(I3,A1,I3)", std::size_t{7}, 'x', 8L), "  7x  8");
    EXPECT_EQ(zentra::format("(Z2)", static_cast<signed char>(-1)), "FF");
}

TEST(WideIntegers, ListDirectedFieldsTakeTheWidthOfTheirSize)
{
    // 20 columns for 64 bits, and an unsigned value the signed type's field.
    EXPECT_EQ(zentra::format_list(std::int64_t{-5}, 7U, static_cast<unsigned char>(200), 'c'),
              "                   -5           7         200c");
    std::uint64_t a = 0;
    long long b = 0;
    unsigned short c = 0;
    char d = '?';
    zentra::read_list_from("18446744073709551615, -9223372036854775808 65535 'q'", a, b, c, d);
    EXPECT_EQ(a, std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ(b, std::numeric_limits<long long>::min());
    EXPECT_EQ(c, 65535);
    EXPECT_EQ(d, 'q');
}

// Each text read into each type: its value, or the range error (6100) for
// a value the type cannot hold, a negative one for an unsigned type among
// them; the destination then keeps its value.
template <class T>
std::string read_as(const char* text, const char* format)
{
    T value = T(99);
    zentra::status status = zentra::try_read_from(text, zentra::runtime_format(format), value);
    if (!status)
        return "error " + std::to_string(status.number()) + " kept " + std::to_string(value);
    return std::to_string(value);
}

TEST(WideIntegers, InputChecksTheRangeOfEachType)
{
    EXPECT_EQ(read_as<std::int64_t>("9223372036854775807", "(I20)"), "9223372036854775807");
    EXPECT_EQ(read_as<std::int64_t>("-9223372036854775808", "(I21)"), "-9223372036854775808");
    EXPECT_EQ(read_as<std::int64_t>("9223372036854775808", "(I20)"), "error 6100 kept 99");
    EXPECT_EQ(read_as<std::uint64_t>("18446744073709551615", "(I20)"), "18446744073709551615");
    EXPECT_EQ(read_as<std::uint64_t>("18446744073709551616", "(I20)"), "error 6100 kept 99");
    EXPECT_EQ(read_as<std::uint64_t>("-1", "(I3)"), "error 6100 kept 99");
    EXPECT_EQ(read_as<std::uint64_t>("-0", "(I3)"), "0");
    EXPECT_EQ(read_as<std::uint8_t>("255", "(I3)"), "255");
    EXPECT_EQ(read_as<std::uint8_t>("256", "(I3)"), "error 6100 kept 99");
    EXPECT_EQ(read_as<std::uint16_t>("65536", "(I5)"), "error 6100 kept 99");
    EXPECT_EQ(read_as<std::uint32_t>("4294967295", "(I10)"), "4294967295");
    EXPECT_EQ(read_as<std::uint32_t>("-5", "(I2)"), "error 6100 kept 99");
    EXPECT_EQ(read_as<std::int32_t>("-02147483648", "(I12)"), "-2147483648");
    // Bit patterns take the item's size.
    EXPECT_EQ(read_as<std::int64_t>("FFFFFFFFFFFFFFFF", "(Z16)"), "-1");
    EXPECT_EQ(read_as<std::uint64_t>("1777777777777777777777", "(O22)"), "18446744073709551615");
    EXPECT_EQ(read_as<std::uint8_t>("1FF", "(Z3)"), "error 6100 kept 99");
    EXPECT_EQ(read_as<std::uint8_t>("11111111", "(B8)"), "255");
    // List-directed alike.
    unsigned char small = 7;
    EXPECT_EQ(zentra::try_read_list_from("-1", small).number(), 6100);
    EXPECT_EQ(small, 7);
}

TEST(WideIntegers, PlainCharIsOneCharacter)
{
    char first = '?', second = '?';
    zentra::read_from("ab", "(2A1)", first, second);
    EXPECT_EQ(first, 'a');
    EXPECT_EQ(second, 'b');
    EXPECT_EQ(zentra::format("(A,1X,A3)", 'x', 'y'), "x   y");
}

}  // namespace
