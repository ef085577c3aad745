#include "platform/MainThread.h"

#include <QCoreApplication>
#include <QThread>

#include "platform/Async.h"

void PostToMainThread(std::function<void()> work) {
    if (auto* const application = QCoreApplication::instance()) {
        QMetaObject::invokeMethod(application, [work = std::move(work)] { Guarded(work); }, Qt::QueuedConnection);
    }
}

Task<> RunOnMainThread(std::function<void()> work) {
    const auto* const application = QCoreApplication::instance();
    if (!application || application->thread() == QThread::currentThread()) {
        work();
        co_return;
    }
    const AsyncEvent done;
    std::exception_ptr failure;
    PostToMainThread([&work, &failure, done] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        done.Set();
    });
    co_await done.WaitAsync();
    if (failure) std::rethrow_exception(failure);
}
