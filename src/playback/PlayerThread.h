#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <stop_token>
#include <thread>

/// A named thread that runs one loop and reports what it throws. Destroying it asks the loop to stop and waits.
class PlayerThread {
public:
    /// The name, of at most 15 characters, shows in debuggers and profiles.
    PlayerThread(const char* sName, std::function<void(std::stop_token)> loop);

    void RequestStop() { _thread.request_stop(); }

private:
    std::jthread _thread;
};

/// Sleeps until then. False, and early, when a stop is requested.
bool SleepUntil(std::chrono::steady_clock::time_point time, std::stop_token stop);
