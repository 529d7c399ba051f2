/*
 * Checks the message table from both sides: every number in the listed blocks must yield a usable
 * one-line text, and numbers beyond their edges must yield an empty string, not null.
 */
#include "errors.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

namespace {

// Both ends are inclusive.
struct NumberBlock { Int32 first; Int32 last; };

const NumberBlock number_blocks[] = {
    {6096, 6106}, {6200, 6214}, {6300, 6319}, {6400, 6425}, {6500, 6516},
    {6600, 6602}, {6700, 6701}, {6702, 6804}, {6970, 6972}, {6980, 6999},
};

// The report copies the text into its fixed area with room for a terminator,
// and puts it on one line after "- ".
TEST(MessageText, EveryNumberInUseHasOneLowerCaseLine) {
    int number_count = 0;
    for (const NumberBlock& block : number_blocks) {
        for (Int32 number = block.first; number <= block.last; ++number) {
            SCOPED_TRACE(number);
            const char* text = message_text(number);
            // Ends the test at once on null, since strlen below would read through it.
            ASSERT_NE(text, nullptr);
            const std::size_t length = std::strlen(text);
            EXPECT_GT(length, 0u);
            EXPECT_LT(length, static_cast<std::size_t>(MESSAGE_AREA_SIZE));
            EXPECT_EQ(std::strpbrk(text, "\r\n"), nullptr);
            EXPECT_FALSE(text[0] >= 'A' && text[0] <= 'Z');
            ++number_count;
        }
    }
    // Sum of the block sizes, 11 + 15 + 20 + ... + 20; a block added or resized above must change
    // it too.
    EXPECT_EQ(number_count, 220);
}

// The neighbours of each block's ends, except where 6701 and 6702 adjoin, then zero, a negated
// valid number and the Int32 extremes.
const Int32 numbers_outside[] = {
    6095, 6107, 6199, 6215, 6299, 6320, 6399, 6426, 6499, 6517,
    6599, 6603, 6699, 6805, 6969, 6973, 6979, 7000,
    0, -6101, std::numeric_limits<Int32>::min(), std::numeric_limits<Int32>::max(),
};

TEST(MessageText, NumbersOutsideTheBlocksHaveNoText) {
    for (Int32 number : numbers_outside) {
        SCOPED_TRACE(number);
        EXPECT_STREQ(message_text(number), "");
    }
}

}  // namespace
