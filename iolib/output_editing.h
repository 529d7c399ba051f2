// Formatted output: items edited under the descriptors the walk chooses,
// and their fields placed in the record.
#pragma once

#include "format_walk.h"

struct IoItem;

void run_formatted_output(const FormatProgram& program, const IoItem* items, int item_count);
