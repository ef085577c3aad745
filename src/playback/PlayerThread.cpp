/*
 * Runs a loop on a named thread, and offers a sleep that a stop request cuts short.
 */
#include "playback/PlayerThread.h"

#include <pthread.h>

#include "platform/Async.h"

PlayerThread::PlayerThread(const char* sName, std::function<void(std::stop_token)> loop)
    : _thread([sName, loop = std::move(loop)](std::stop_token stop) {
          pthread_setname_np(pthread_self(), sName);
          Guarded([&] { loop(stop); });
      }) {}

bool SleepUntil(std::chrono::steady_clock::time_point time, std::stop_token stop) {
    if (time > std::chrono::steady_clock::now()) {
        std::mutex mutex;
        std::unique_lock lock(mutex);
        // Nothing notifies this temporary variable and the predicate stays false, so only the
        // deadline or a stop ends the wait.
        std::condition_variable_any().wait_until(lock, stop, time, [] { return false; });
    }
    return !stop.stop_requested();
}
