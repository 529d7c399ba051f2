#include "process_end.h"

#include <chrono>
#include <thread>

namespace process_end {

std::atomic<int> phase{RUNNING};

namespace {

constinit thread_local bool owner_of_end = false;
std::atomic<bool> claimed_by_shutdown{false};
// Set by the owner when it first finds a lock taken, read only by it: a
// process that ends with no other thread in the library never asks the
// clock.
std::chrono::steady_clock::time_point deadline;
bool deadline_set = false;
constexpr std::chrono::milliseconds WAIT_FOR_OTHER_THREADS{1000};
constexpr std::chrono::milliseconds POLL_INTERVAL{1};

}  // namespace

bool claim(Claimer claimer)
{
    if (owner_of_end)
        return true;
    int expected = RUNNING;
    if (!phase.compare_exchange_strong(expected, ENDING, std::memory_order_acq_rel))
        return false;
    owner_of_end = true;
    claimed_by_shutdown.store(claimer == BY_SHUTDOWN, std::memory_order_release);
    return true;
}

bool ended_normally()
{
    return claimed_by_shutdown.load(std::memory_order_acquire);
}

void report_begins()
{
    phase.store(REPORTING, std::memory_order_release);
}

bool owned_here()
{
    return owner_of_end;
}

void stop_this_thread()
{
    for (;;)
        std::this_thread::sleep_for(std::chrono::hours(1));
}

void stop_writes_if_reporting_slowly()
{
    if (!owner_of_end)
        stop_this_thread();
}

bool before_deadline()
{
    auto now = std::chrono::steady_clock::now();
    if (!deadline_set) {
        deadline_set = true;
        deadline = now + WAIT_FOR_OTHER_THREADS;
    }
    if (now >= deadline)
        return false;
    std::this_thread::sleep_for(POLL_INTERVAL);
    return true;
}

}  // namespace process_end

// A waiter marks the word, so that the give back that frees it wakes one.
void UnitLock::wait_for_it()
{
    while (state.exchange(WAITED_FOR, std::memory_order_acquire) != FREE)
        state.wait(WAITED_FOR, std::memory_order_relaxed);
}

bool UnitLock::take_for_end()
{
    if (held_here())
        return true;
    while (!try_take()) {
        if (!process_end::before_deadline())
            return false;
    }
    depth = 1;
    return true;
}
