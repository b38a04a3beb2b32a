/*
 * Runs a thread that waits up to the given seconds for the destructor to set the finished flag.
 * The destructor joins it, so the object's scope bounds the guarded step.
 */
#include "support/Watchdog.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

Watchdog::Watchdog(std::string what, int seconds)
{
    m_thread = std::thread([this, what = std::move(what), seconds] {
        std::unique_lock lock(m_mutex);
        // The predicate is read under the lock, so a finish signalled before the wait begins, or a
        // spurious wakeup, is handled correctly.
        if (m_done.wait_for(lock, std::chrono::seconds(seconds), [this] { return m_finished; }))
            return;
        std::fprintf(stderr, "FAIL!  : %s did not return within %d s\n", what.c_str(), seconds);
        std::fflush(stderr);
        // _Exit ends at once without running destructors or exit handlers, so the stuck step
        // cannot hold up the exit.
        std::_Exit(1);
    });
}

Watchdog::~Watchdog()
{
    {
        std::lock_guard lock(m_mutex);
        m_finished = true;
    }
    m_done.notify_all();
    m_thread.join();
}
