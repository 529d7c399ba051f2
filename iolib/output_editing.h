// Formatted output: items edited under the descriptors the walk chooses,
// and their fields placed in the record.
#pragma once

#include "format_walk.h"

struct IoItem;

// Returns whether the last record is left open for the next statement to
// continue: by a non-advancing statement, or when the end of the statement
// passed a $ (or backslash).
bool run_formatted_output(const FormatProgram& program, const IoItem* items, int item_count, RecordUnit& unit,
                          bool advancing = true);
// The same but for the end of the statement's last record, which is left
// for the caller, open for the next statement or not as returned: the end
// of a console record writes it, and the caller that knows its unit ends it
// in its own frame.
bool run_formatted_records(const FormatProgram& program, const IoItem* items, int item_count, RecordUnit& unit,
                           bool advancing = true);
