// Formatted input: fields scanned from the current record and converted.
#pragma once

#include "format_walk.h"

// Characters kept from one field: at most w plus an inserted "0".
constexpr int FIELD_TEXT_SIZE = 520;

// scan_numeric_field keeps at most this many characters and writes a zero
// byte behind them; a field that would keep more is FIELD_TOO_LONG.
constexpr int FIELD_TEXT_LIMIT = FIELD_TEXT_SIZE - 1;
constexpr int FIELD_TOO_LONG = -1;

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
// length kept, or FIELD_TOO_LONG once every one of the w positions has
// been consumed when more than FIELD_TEXT_LIMIT characters were to be kept.
int scan_numeric_field(int w, FieldCategory category, bool blank_zero, char* text);

enum IntegerStatus { INTEGER_VALID = 0, INTEGER_OVERFLOW = 1, INTEGER_SECOND_HASH = 2,
                     INTEGER_BAD_RADIX = 3, INTEGER_BAD_CHARACTER = 4 };
struct IntegerText {
    Int32 value;
    IntegerStatus status;
};
// A zero byte ends the text like its length does.
IntegerText parse_integer_text(const char* text, int length);

struct RealText {
    Real64 value;
    bool overflowed;
    bool fully_used;
};
RealText parse_real_text(const char* text, int length, int d, int k);

// The Real32 nearest to a Real64 (ties to even), in integer arithmetic: a
// value beyond the largest finite Real32 gives the largest finite Real32,
// one too small gives a subnormal or zero with its sign.
Real32 round_to_real32(Real64 value);
