#pragma once

#include <functional>
#include <memory>

#include <QObject>

#include "platform/Async.h"

/// The thread of one stream, with an event loop and the object that works on it. Used from the UI thread, which never
/// has to wait for it.
class StreamThread {
public:
    /// Moves `worker` to a new thread. When this object goes, `stop` runs there after every call posted before; then
    /// the worker is deleted and the thread ends. Quitting the program waits for that.
    StreamThread(std::unique_ptr<QObject> worker, std::function<Task<>()> stop);
    ~StreamThread();

    StreamThread(const StreamThread&) = delete;
    StreamThread& operator=(const StreamThread&) = delete;

    /// Queues a call for the stream's thread. What it throws is reported.
    void Post(std::function<void()> call) const;

private:
    QObject* _worker;  // belongs to the thread
    std::function<Task<>()> _stop;
};
