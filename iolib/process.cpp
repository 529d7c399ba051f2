#include "process.h"

#include <atomic>

#include "console_unit.h"
#include "errors.h"
#include "file_connections.h"
#include "process_end.h"

namespace {

bool startup_done = false;
// Set by the thread that owns the end of the process, and read by it.
bool shutdown_done = false;
std::atomic<bool (*)()> shutdown_step{nullptr};

// A condition another thread meets while the process ends normally: the
// thread that ends it writes the report, once its own work is done, and
// the status becomes 1.
struct LateReport {
    RaisedCondition condition;
    char unit_name[16];
};
LateReport late_report;
std::atomic<bool> late_report_stored{false};
std::atomic<bool> late_report_taken{false};

void keep_late_report(const RaisedCondition& condition, const char* unit_name)
{
    if (late_report_taken.exchange(true))
        return;
    late_report.condition = condition;
    int length = 0;
    for (; unit_name != nullptr && unit_name[length] != '\0' && length < 15; ++length)
        late_report.unit_name[length] = unit_name[length];
    late_report.unit_name[length] = '\0';
    late_report_stored.store(true, std::memory_order_release);
}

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

// The longest name is 15 characters; the message fits with room left.
constexpr int TRAP_MESSAGE_SIZE = 64;

// Copies text behind the first length bytes of a trap message and returns
// the new length, leaving room for the terminator. Done by hand: a string
// function of the C library would link its variants for every processor
// into the program, and each of them is pages that a run maps.
int append_text(char* message, int length, const char* text)
{
    for (; *text != '\0' && length < TRAP_MESSAGE_SIZE - 1; ++text)
        message[length++] = *text;
    return length;
}

}  // namespace

void library_startup()
{
    if (startup_done)
        return;
    startup_done = true;
    // Classified once, before the units are made: a terminal and the null
    // device both count as character devices, and a closed stream as
    // neither, though it holds the null device from here on.
    bool input_is_character_device = platform::is_character_device(platform::STANDARD_INPUT);
    bool output_is_character_device = platform::is_character_device(platform::STANDARD_OUTPUT);
    platform::occupy_closed_standard_streams();
    create_console_units(input_is_character_device, output_is_character_device);
    setup_floating_point();
    platform::clear_floating_point_flags();
    platform::at_exit(library_shutdown);
}

// A harness that drives the library inside a process it owns (the unit
// tests, benchmarks and fuzz targets, which bring their own main and make
// the units they need) links a definition of this. In a program it stays
// undefined, and a weak reference to it is null.
[[gnu::weak]] extern const bool harness_owns_process;

namespace {

// The start-up runs before every other constructor of the program and
// before any main, so a program that brings its own main gets the same
// process as one that supplies program_main, and a static object of the
// program may already execute statements. Every statement call and file
// call ends a process it cannot go on in through report_and_end, so this
// file is linked whenever a program uses them.
[[gnu::constructor(101)]] void start_before_main()
{
    if (&harness_owns_process == nullptr)
        library_startup();
}

}  // namespace

void library_shutdown()
{
    // A thread that reaches the exit while another reports goes no
    // further: the reporting thread ends the process.
    if (!process_end::claim(process_end::BY_SHUTDOWN))
        process_end::stop_this_thread();
    if (shutdown_done)
        return;
    shutdown_done = true;
    // A statement left in progress is reported first, so that no failure
    // of the work below hides it; every failure is reported and the rest
    // of the shutdown still runs.
    bool (*step)() = shutdown_step.load();
    bool failed = step != nullptr && step();
    if (!close_all_file_units())
        failed = true;
    // The console, unless another thread still holds it (a read waiting
    // for its line): then its line end and its stores stay as they are.
    if (console_output_unit().hold_for_end()) {
        try {
            write_pending_line_end();
        } catch (const RaisedCondition& condition) {
            write_condition_report(condition, CONSOLE_UNIT_NAME);
            failed = true;
        }
        release_console_storage();
    }
    if (late_report_stored.load(std::memory_order_acquire)) {
        write_condition_report(late_report.condition, late_report.unit_name);
        failed = true;
    }
    // Each failure has had its report; the exit path is already running,
    // so the status can only be changed by ending here.
    if (failed)
        platform::exit_immediately(1);
}

bool shutdown_running()
{
    return shutdown_done;
}

void at_shutdown(bool (*step)())
{
    shutdown_step.store(step);
}

namespace {

// The first thread to report owns the end of the process; one that
// reports after it goes no further. The buffers are written first, so that
// no data depends on the report's own writes.
bool begin_report()
{
    if (!process_end::claim())
        return false;
    if (!shutdown_done)
        write_file_buffers();
    process_end::report_begins();
    return true;
}

}  // namespace

void report_and_end(const RaisedCondition& condition, const char* unit_name, TextArgument subject)
{
    if (!begin_report()) {
        if (process_end::ended_normally())
            keep_late_report(condition, unit_name);
        process_end::stop_this_thread();
    }
    write_condition_report(condition, unit_name, subject);
    if (!shutdown_done)
        platform::exit_process(1);
    // The exit path is already running: the status can only be changed by
    // ending here.
    platform::exit_immediately(1);
}

void setup_floating_point()
{
    platform::enable_floating_point_traps(on_floating_point_trap);
}

void on_floating_point_trap(platform::TrapCause cause)
{
    TrapName trap = trap_name(cause);
    char message[TRAP_MESSAGE_SIZE];
    int length = append_text(message, 0, "floating-point error: ");
    message[append_text(message, length, trap.name)] = '\0';
    if (!begin_report())
        process_end::stop_this_thread();
    write_error_report(RunTimeError{trap.number, KIND_MATH, nullptr, message});
    if (!shutdown_done)
        platform::exit_process(1);
    // Reached only when the trap came while shutting down.
    platform::exit_immediately(1);
}
