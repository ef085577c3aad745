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
    const Completion<std::exception_ptr> done;
    PostToMainThread([work, done] {
        try {
            work();
            done.Set(nullptr);
        } catch (...) {
            done.Set(std::current_exception());
        }
    });
    if (const auto failure = co_await done.WaitAsync()) std::rethrow_exception(failure);
}
