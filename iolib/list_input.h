// List-directed input: an input statement without a format. Values are
// read in free form from as many records as the items need, separated by
// commas, blanks or record ends, and each is converted by the type of the
// item it serves.
#pragma once

#include "input_values.h"

// Set-up of a statement: no value read yet, no repeat pending, no slash.
class RecordUnit;
void start_list_directed_input(RecordUnit& unit);

// Serves one item from the next value. A null value, and every item after
// a slash, leaves the destination as it was.
void read_list_directed_item(const InputItem& item);

// Ends the statement; the rest of the last record read is dropped.
void finish_list_directed_input();
