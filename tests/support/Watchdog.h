#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

// Ends the test program with a message when a step has not returned in time.
// A step stuck in a system call (opening a pipe nobody writes to) never gets
// back to the event loop, so no QTRY_ bound or timer inside the test sees it.
class Watchdog
{
public:
    Watchdog(std::string what, int seconds);
    ~Watchdog();

    Watchdog(const Watchdog &) = delete;
    Watchdog &operator=(const Watchdog &) = delete;

private:
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_finished = false;
    std::thread m_thread;
};
