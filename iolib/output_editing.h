// Formatted output: items edited under the descriptors the walk chooses.
#pragma once

#include "format_walk.h"

struct IoItem;

// The field buffer; a field that would need this many digits or more is
// written as this many asterisks.
constexpr int EDIT_BUFFER_SIZE = 520;
constexpr int TOO_MANY_DIGITS = -1;

void run_formatted_output(const FormatProgram& program, const IoItem* items, int item_count);

// Fw.d text of a Real32 before placement. Returns the text length, or
// TOO_MANY_DIGITS. field holds EDIT_BUFFER_SIZE bytes.
int edit_real(Real32 value, int w, int d, int scale_factor, bool plus_sign, char* field);
int edit_real64(Real64 value, int w, int d, int scale_factor, bool plus_sign, char* field);
