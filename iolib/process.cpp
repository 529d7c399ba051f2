#include "process.h"

#include <cstring>

#include "errors.h"
#include "file_units.h"
#include "statement.h"
#include "units.h"

namespace {

bool shutdown_done = false;

struct TrapName {
    Int32 number;
    const char* name;
};

TrapName trap_name(platform::TrapCause cause)
{
    using platform::TrapCause;
    switch (cause) {
    case TrapCause::INVALID:
        return {6101, "invalid"};
    case TrapCause::DENORMAL:
        return {6102, "denormal"};
    case TrapCause::DIVIDE_BY_ZERO:
        return {6103, "divide by zero"};
    case TrapCause::OVERFLOW:
        return {6104, "overflow"};
    case TrapCause::UNDERFLOW:
        return {6105, "underflow"};
    case TrapCause::INEXACT:
        return {6106, "inexact"};
    case TrapCause::SQUARE_ROOT:
        return {6108, "square root"};
    case TrapCause::STACK_OVERFLOW:
        return {6110, "stack overflow"};
    case TrapCause::STACK_UNDERFLOW:
        return {6111, "stack underflow"};
    }
    return {6101, "invalid"};
}

}  // namespace

void library_startup()
{
    // Classified once, before the units are made: a terminal and the null
    // device both count as character devices.
    bool input_is_character_device = platform::is_character_device(platform::STANDARD_INPUT);
    bool output_is_character_device = platform::is_character_device(platform::STANDARD_OUTPUT);
    reset_statement_state();
    create_console_units(input_is_character_device, output_is_character_device);
    setup_floating_point();
    platform::clear_floating_point_flags();
    platform::at_exit(library_shutdown);
}

void library_shutdown()
{
    if (shutdown_done)
        return;
    shutdown_done = true;
    bool units_closed = close_all_file_units();
    write_pending_line_end();
    report_statement_left_in_progress();
    release_statement_state();
    // Each failure has had its report; the exit path is already running,
    // so the status can only be changed by ending here.
    if (!units_closed)
        platform::exit_immediately(1);
}

bool shutdown_running()
{
    return shutdown_done;
}

void setup_floating_point()
{
    platform::enable_floating_point_traps(on_floating_point_trap);
}

void on_floating_point_trap(platform::TrapCause cause)
{
    TrapName trap = trap_name(cause);
    // The longest name is 15 characters; the message fits with room left.
    char message[64] = "floating-point error: ";
    std::strncat(message, trap.name, sizeof message - std::strlen(message) - 1);
    write_error_report(RunTimeError{trap.number, KIND_MATH, nullptr, message});
    // Reached only when the trap came while shutting down.
    platform::exit_immediately(1);
}
