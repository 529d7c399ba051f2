// List-directed output: the layout the library chooses for an output
// statement without a format.
#pragma once

#include "decimal_digits.h"

struct IoItem;

constexpr int LIST_LINE_WIDTH = 79;  // columns after the carriage-control blank
constexpr int LIST_INT_WIDTH = 11;
constexpr int LIST_INT64_WIDTH = 20;
constexpr int LIST_REAL_WIDTH = 15;
constexpr int LIST_REAL_DECIMALS = 6;
constexpr int LIST_EXPONENT_DIGITS = 2;
constexpr int LIST_REAL64_WIDTH = 24;
constexpr int LIST_REAL64_DECIMALS = 15;
constexpr int LIST_REAL64_EXPONENT_DIGITS = 3;

// Longest list-directed text of one real: sign, digits, point, decimals.
constexpr int LIST_TEXT_SIZE = 32;

class RecordUnit;
void run_list_directed_output(const IoItem* items, int item_count, RecordUnit& unit);

// Text of a Real32 (or Real64) in list-directed form; returns its length.
// text holds LIST_TEXT_SIZE bytes.
int edit_list_real(Real32 value, char* text);
int edit_list_real64(Real64 value, char* text);
