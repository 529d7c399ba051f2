// Process life: start-up, shutdown and the floating-point trap.
#pragma once

#include "platform.h"

// Runs once, before main: a second call returns at once.
void library_startup();
void library_shutdown();
bool shutdown_running();

void setup_floating_point();
[[noreturn]] void on_floating_point_trap(platform::TrapCause cause);
