// A text to a value of an item's type, and the store into the item: what
// formatted and list-directed input do alike once a field or a value text
// has been taken from the records. Each call turns the parser's status
// into its error number and raises it on the spot.
#pragma once

#include "iolib.h"

// One input item: its type, its destination and, for Char, its length.
struct InputItem {
    ItemType type;
    void* destination;
    Int32 length;
};

// The faults of a value read, shared by formatted and list-directed input.
constexpr Int32 ERROR_FIELD_TOO_WIDE = 6097;
constexpr Int32 ERROR_BAD_LOGICAL = 6098;
constexpr Int32 ERROR_INTEGER_RANGE = 6100;
constexpr Int32 ERROR_BAD_INTEGER = 6101;
constexpr Int32 ERROR_REAL_OVERFLOW = 6102;
constexpr Int32 ERROR_BAD_REAL = 6103;
constexpr Int32 ERROR_REAL32_RANGE = 6104;

// A fault of the input being read ends the statement under the READ
// heading.
[[noreturn]] void raise_read_error(Int32 number);

// A value into an Int8, Int16 or Int32 item; one the item cannot hold is
// 6100.
void store_integer(const InputItem& item, Int32 value);

// An integer text with no leading zeros (so that "#" after them is a radix
// form) into an Int8, Int16 or Int32 item. A value the item cannot hold is
// 6100, as is one beyond Int32; a second "#" is 6302, a bad radix 6303 and
// any other fault 6101.
// The bits of an integer item of the item's size, its sign in them.
void store_integer_bits(const InputItem& item, UInt64 bits);
void store_integer_text(const InputItem& item, const char* text, int length);
// A magnitude and its sign into an integer item, as store_integer_text
// stores the text of that number; returns false, storing nothing, when
// the item cannot hold it.
bool store_integer_magnitude(const InputItem& item, UInt64 magnitude, bool negative);

// A real text read with d implied decimals and scale factor k. Overflow is
// 6102, a text that is not all number bad_text, and a value bound for a
// Real32 (single_precision) beyond its input limit 6104.
Real64 real_from_text(const char* text, int length, int d, int k, bool single_precision,
                      Int32 bad_text);

// The same into a Real32 or Real64 item, where a text that is not all
// number is 6103.
void store_real_text(const InputItem& item, const char* text, int length, int d, int k);

// Both parts, as real_from_text gave them, into a Complex64 or Complex128.
void store_complex(const InputItem& item, Real64 real, Real64 imaginary);

// T or F in either case into a Bool8, Bool16 or Bool32 item; any other
// letter is 6098.
void store_logical_letter(const InputItem& item, char letter);
