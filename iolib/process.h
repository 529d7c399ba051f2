// Process life: start-up, shutdown, the floating-point trap, and the end
// of the process after a report.
#pragma once

#include "errors.h"
#include "platform.h"

// Runs once, before main: a second call returns at once.
void library_startup();
void library_shutdown();
bool shutdown_running();

// The work of the layers above that must run at shutdown, before the units
// are closed: a statement left in progress is reported, the stores
// released. Registered by the statement layer when its first statement
// begins; returns true when it reported.
void at_shutdown(bool (*step)());

// Reports a condition that no call asked for and ends the process with
// status 1; every file buffer is written first, so that no data depends on
// the report's own writes. While the shutdown routine runs, the process
// ends at once after the report.
[[noreturn]] void report_and_end(const RaisedCondition& condition, const char* unit_name,
                                 TextArgument subject = TextArgument{nullptr, 0});

void setup_floating_point();
[[noreturn]] void on_floating_point_trap(platform::TrapCause cause);
