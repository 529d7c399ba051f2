// Formatted input: fields scanned from the current record and converted.
#pragma once

#include "format_walk.h"
#include "input_values.h"

// Characters kept from one field: at most w plus an inserted "0".
constexpr int FIELD_TEXT_SIZE = 520;

// scan_numeric_field keeps at most this many characters and writes a zero
// byte behind them; a field that would keep more is FIELD_TOO_LONG.
constexpr int FIELD_TEXT_LIMIT = FIELD_TEXT_SIZE - 1;
constexpr int FIELD_TOO_LONG = -1;

enum class FieldCategory { INTEGER, REAL };

void read_formatted_item(FormatCursor& cursor, const InputItem& item);
void finish_formatted_input(FormatCursor& cursor);

// Scans up to w positions into text (FIELD_TEXT_SIZE bytes); returns the
// length kept, or FIELD_TOO_LONG once every one of the w positions has
// been consumed when more than FIELD_TEXT_LIMIT characters were to be kept.
int scan_numeric_field(RecordUnit& unit, int w, FieldCategory category, bool blank_zero, char* text);
