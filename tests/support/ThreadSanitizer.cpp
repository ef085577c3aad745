// The installed Qt is not instrumented and locks with futexes, so ThreadSanitizer does not see that a queued call, or a
// job of a thread pool, comes after whatever its sender did. This tells it, and nothing more. The linker sends our own
// calls of the two Qt functions here (see CMakeLists.txt).
#if __has_feature(thread_sanitizer)

#include <functional>
#include <memory>

#include <sanitizer/tsan_interface.h>
#include <QCoreApplication>
#include <QEvent>
#include <QThreadPool>

#define INVOKE "_ZN11QMetaObject16invokeMethodImplEP7QObjectPN9QtPrivate15QSlotObjectBaseEN2Qt14ConnectionTypeEPv"
#define START "_ZN11QThreadPool5startESt8functionIFvvEEi"

bool RealInvoke(QObject*, void*, Qt::ConnectionType, void*) asm("__real_" INVOKE);
bool WrappedInvoke(QObject*, void*, Qt::ConnectionType, void*) asm("__wrap_" INVOKE);
void RealStart(QThreadPool*, std::function<void()>, int) asm("__real_" START);
void WrappedStart(QThreadPool*, std::function<void()>, int) asm("__wrap_" START);

namespace {

bool BeforeDelivery(void** arguments) {
    if (static_cast<QEvent*>(arguments[1])->type() == QEvent::MetaCall) __tsan_acquire(arguments[0]);
    return false;
}

[[maybe_unused]] const bool g_bWatching = QInternal::registerCallback(QInternal::EventNotifyCallback, BeforeDelivery);

/// Small enough to lie inside a std::function, whose copying is then left to Qt.
struct Job {
    __attribute__((no_sanitize("thread"))) void operator()() const {
        __tsan_acquire(work);
        (*std::unique_ptr<std::function<void()>>(work))();
    }
    std::function<void()>* work;
};

}  // namespace

bool WrappedInvoke(QObject* receiver, void* slot, Qt::ConnectionType type, void* result) {
    __tsan_release(receiver);
    return RealInvoke(receiver, slot, type, result);
}

void WrappedStart(QThreadPool* pool, std::function<void()> work, int iPriority) {
    const Job job{new std::function(std::move(work))};
    __tsan_release(job.work);
    RealStart(pool, job, iPriority);
}

extern "C" const char* __tsan_default_options() {
    return "ignore_noninstrumented_modules=1";
}

#endif
