// Formatted input: fields scanned from the current record and converted.
#pragma once

#include "format_walk.h"

// Characters kept from one field: at most w plus an inserted "0".
constexpr int FIELD_TEXT_SIZE = 520;

// 0x47EFFFFFE0000001: one unit in the last place of a Real64 above the
// largest finite Real32. A value read into a Real32 must not exceed it.
constexpr unsigned long long REAL32_INPUT_LIMIT_BITS = 0x47EFFFFFE0000001ULL;

enum class FieldCategory { INTEGER, REAL };

// One input item: its type, its destination and, for Char, its length.
struct InputItem {
    ItemType type;
    void* destination;
    Int32 length;
};

void read_formatted_item(FormatCursor& cursor, const InputItem& item);
void finish_formatted_input(FormatCursor& cursor);

// Scans up to w positions into text (FIELD_TEXT_SIZE bytes); returns the
// length kept.
int scan_numeric_field(int w, FieldCategory category, bool blank_zero, char* text);

enum IntegerStatus { INTEGER_VALID = 0, INTEGER_OVERFLOW = 1, INTEGER_SECOND_HASH = 2,
                     INTEGER_BAD_RADIX = 3, INTEGER_BAD_CHARACTER = 4 };
struct IntegerText {
    Int32 value;
    IntegerStatus status;
};
IntegerText parse_integer_text(const char* text, int length);

struct RealText {
    Real64 value;
    bool overflowed;
    bool fully_used;
};
RealText parse_real_text(const char* text, int length, int d, int k);
