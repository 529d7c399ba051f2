// The statement in progress: begin, items, end. The state lives in
// statement.cpp; the drivers see the captured output items through IoItem.
#pragma once

#include "io_item.h"

void reset_statement_state();
void release_statement_state();

// At exit: a statement still begun when the program ended (and no report
// explains it) is reported as an error of its own.
bool report_statement_left_in_progress();
// The statement layer's part of the shutdown: the report above, then its
// stores released. Returns whether it reported.
bool end_statement_state();
