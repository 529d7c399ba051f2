// The end of the process while threads run statements. The first thread
// to end it (a report, a trap, or the shutdown at exit) owns the end; every
// other thread stops where it next meets the end (a statement's begin or
// end, a file call, a write of a unit's bytes once the report has begun),
// and the process ends beneath it. The owner takes every unit it can
// within a short wait, so that one report is written whole and every
// buffer is written once, whatever another thread holds.
#pragma once

#include <atomic>

namespace process_end {

enum Phase : int { RUNNING, ENDING, REPORTING };
extern std::atomic<int> phase;

// The calling thread owns the end from now on. False when another thread
// owns it: the caller stops.
enum Claimer { BY_REPORT, BY_SHUTDOWN };
bool claim(Claimer claimer = BY_REPORT);
// The end is owned by the shutdown at a normal exit, not by a report.
bool ended_normally();
// From here on no thread but the owner writes a byte to a unit.
void report_begins();
// Whether the calling thread owns the end.
bool owned_here();

// Never returns: the process ends beneath the thread.
[[noreturn]] void stop_this_thread();
void stop_writes_if_reporting_slowly();

// Whether another thread owns the end: at a statement's begin and at a
// file call, the caller then goes no further.
inline bool another_thread_ends()
{
    return phase.load(std::memory_order_relaxed) != RUNNING && !owned_here();
}
// Before bytes go to a unit's stream.
inline void stop_writes_if_reporting()
{
    if (phase.load(std::memory_order_relaxed) == REPORTING)
        stop_writes_if_reporting_slowly();
}

// For the owner, between two tries of a lock: false once about a second
// has passed since it first found a lock taken, and another thread still
// holds the lock (a read waiting for input, a write to a full pipe, a very long
// statement); otherwise true after a short pause.
bool before_deadline();

}  // namespace process_end

// An identity of the calling thread, unique among the threads alive.
inline const void* this_thread_tag()
{
    static constinit thread_local char tag = 0;
    return &tag;
}

// The lock of a unit, held by a statement from its begin to its end and
// by a file call for its work. The thread that holds it may take it again
// (a file call on its own statement's unit does not wait). The console's
// two units share one: an input statement changes the output unit too.
// A word of its own rather than a system mutex: a statement takes it once,
// and an uncontended take and give back are one atomic operation each.
class UnitLock {
public:
    constexpr UnitLock() = default;
    UnitLock(const UnitLock&) = delete;
    UnitLock& operator=(const UnitLock&) = delete;

    bool held_here() const { return owner.load(std::memory_order_relaxed) == this_thread_tag(); }
    void take()
    {
        if (!held_here()) {
            int free = FREE;
            if (!state.compare_exchange_strong(free, TAKEN, std::memory_order_acquire))
                wait_for_it();
            owner.store(this_thread_tag(), std::memory_order_relaxed);
        }
        ++depth;
    }
    bool try_take()
    {
        if (!held_here() && !claim_if_free())
            return false;
        ++depth;
        return true;
    }
    // Taken only when no thread holds it, this one included: a first take
    // with no wait, and no look at the owner.
    bool try_take_free()
    {
        if (!claim_if_free())
            return false;
        ++depth;
        return true;
    }
    void give_back()
    {
        if (--depth == 0) {
            owner.store(nullptr, std::memory_order_relaxed);
            if (state.exchange(FREE, std::memory_order_release) == WAITED_FOR)
                state.notify_one();
        }
    }
    // For the owner of the process end: taken within its deadline, and
    // then kept until the process ends.
    bool take_for_end();

private:
    enum : int { FREE, TAKEN, WAITED_FOR };
    void wait_for_it();
    // The first take of a free lock, with no wait.
    bool claim_if_free()
    {
        int free = FREE;
        if (!state.compare_exchange_strong(free, TAKEN, std::memory_order_acquire))
            return false;
        owner.store(this_thread_tag(), std::memory_order_relaxed);
        return true;
    }

    std::atomic<int> state{FREE};
    std::atomic<const void*> owner{nullptr};
    int depth = 0;
};
