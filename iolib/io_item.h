// The output items a statement captured, as the output drivers see them.
#pragma once

#include "iolib.h"

// The copy of a Char item's text.
struct CharText {
    const char* text;
    Int32 length;
    Int32 offset;  // where the copy starts in the statement's text store
};

// One captured output item. Char text lives in the statement's text store
// and is reached through text.
struct IoItem {
    ItemType type;
    union {
        Int32 int32;  // Int8, Int16 and Int32, and the logical types as 0 or not
        Real32 real32[2];  // Real32; Complex64 real and imaginary parts
        Real64 real64[2];  // Real64; Complex128
        CharText chars;
    };
};
