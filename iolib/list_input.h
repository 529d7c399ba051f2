// List-directed input: an input statement without a format. Values are
// read in free form from as many records as the items need, separated by
// commas, blanks or record ends, and each is converted by the type of the
// item it serves.
#pragma once

#include "input_values.h"

class RecordUnit;

// Where the statement stands among its values.
struct ListPosition {
    bool separator_due;  // a value or a null was served; a comma now separates
    bool slash_seen;     // every item left keeps its value
    Int32 repeats_left;  // copies of the last value still to serve
    bool repeating_null;
    RecordUnit* unit;
};
extern constinit thread_local ListPosition list_position;

// Set-up of a statement: no value read yet, no repeat pending, no slash.
inline void start_list_directed_input(RecordUnit& unit)
{
    list_position = ListPosition{};
    list_position.unit = &unit;
}

// Serves one item from the next value. A null value, and every item after
// a slash, leaves the destination as it was.
void read_list_directed_item(const InputItem& item);

// Ends the statement; the rest of the last record read is dropped.
void finish_list_directed_input();
