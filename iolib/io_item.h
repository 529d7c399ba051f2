// The output items a statement captured, as the output drivers see them.
#pragma once

#include "iolib.h"
#include "format_rules.h"

// The integer types of the protocol, and how wide each is.
using zentra::format_rules::is_integer_type;

constexpr int integer_type_bits(ItemType type)
{
    switch (type) {
    case ItemType::Int8:
    case ItemType::UInt8:
        return 8;
    case ItemType::Int16:
    case ItemType::UInt16:
        return 16;
    case ItemType::Int64:
    case ItemType::UInt64:
        return 64;
    default:
        return 32;
    }
}

constexpr bool is_unsigned_type(ItemType type)
{
    return type == ItemType::UInt8 || type == ItemType::UInt16 || type == ItemType::UInt32
           || type == ItemType::UInt64;
}

// The copy of a Char item's text.
struct CharText {
    const char* text;
    Int32 length;
    Int32 offset;  // where the copy starts in the statement's text store
};

// One captured output item. Char text lives in the statement's text store
// and is reached through text, or stays where the caller keeps it (text
// already set when the item is captured).
struct IoItem {
    ItemType type;
    // A Char item that holds the bytes of an array of this type, captured
    // at once for unformatted output; Char for a text.
    ItemType element_type;
    union {
        Int32 int32;  // Int8, Int16 and Int32, and the logical types as 0 or not
        Int64 int64;  // Int64
        UInt64 uint64;  // UInt8 to UInt64
        Real32 real32[2];  // Real32; Complex64 real and imaginary parts
        Real64 real64[2];  // Real64; Complex128
        CharText chars;
    };
};

// An integer item's value as a magnitude and a sign.
struct IntegerValue {
    UInt64 magnitude;
    bool negative;
};

inline IntegerValue integer_value_of(const IoItem& item)
{
    if (is_unsigned_type(item.type))
        return IntegerValue{item.uint64, false};
    Int64 value = item.type == ItemType::Int64 ? item.int64 : item.int32;
    return value < 0 ? IntegerValue{0 - static_cast<UInt64>(value), true}
                     : IntegerValue{static_cast<UInt64>(value), false};
}
