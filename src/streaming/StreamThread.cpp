#include "streaming/StreamThread.h"

#include <QScopeGuard>
#include <QThread>

namespace {

Task<> StopAndQuitAsync(std::function<Task<>()> stop) {
    const auto quit = qScopeGuard([] { QThread::currentThread()->quit(); });
    co_await stop();
}

}  // namespace

StreamThread::StreamThread(std::unique_ptr<QObject> worker, std::function<Task<>()> stop)
    : _worker(worker.release()), _stop(std::move(stop)) {
    auto* thread = new QThread;  // deletes itself once it has ended
    thread->setObjectName("stream");
    _worker->moveToThread(thread);
    QObject::connect(thread, &QThread::finished, _worker, &QObject::deleteLater);
    thread->start();
}

StreamThread::~StreamThread() {
    auto* thread = _worker->thread();
    QObject::connect(thread, &QThread::finished, thread, [thread, pending = std::optional(PendingWork())]() mutable {
        thread->wait();  // only for the deletion of the worker
        thread->deleteLater();
        pending.reset();
    });
    Post([stop = std::move(_stop)] { Detach(StopAndQuitAsync(stop)); });
}

void StreamThread::Post(std::function<void()> call) const {
    QMetaObject::invokeMethod(_worker, [call = std::move(call)] { Guarded(call); }, Qt::QueuedConnection);
}
