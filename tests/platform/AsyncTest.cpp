/*
 * Checks the coroutine tools: tasks, delays that can be cancelled, work on another thread, the
 * lock, the reporting of failures and the wait for pending work. Await runs a task to its end
 * inside a test, while Detach lets it go on unattended.
 */
#include "platform/Async.h"

#include <gmock/gmock.h>
#include <QThread>

#include "support/Wait.h"

namespace {

// The delay comes first, so the error arises after Detach has returned.
Task<> Fail(ErrorKind kind) {
    co_await Delay(1ms);
    throw Error(kind, ToString(kind));
}

// Writes the name on both sides of a wait; a lock let go during the wait would mix the letters of
// two holders.
Task<> HoldLock(AsyncLock* lock, QString* sTrace, QChar name) {
    const auto guard = co_await lock->LockAsync();
    *sTrace += name;
    co_await Delay(2ms);
    *sTrace += name;
}

TEST(Task, ReturningAMemberLeavesItAsItIs) {
    const auto readAsync = [](std::shared_ptr<QString> sShared) -> Task<QString> { co_return *sShared; };
    const auto sText = std::make_shared<QString>("kept");
    EXPECT_EQ(Await(readAsync(sText)), "kept");
    EXPECT_EQ(*sText, "kept");
}

TEST(Async, CancellingFromAnotherThreadEndsADelayAtOnce) {
    const CancelToken cancel;
    auto delay = Delay(1h, cancel);
    const std::jthread other([&] { cancel.Cancel(); });

    EXPECT_FALSE(Await(std::move(delay)));
    // A token cancelled beforehand ends the delay too; false means cancelled, true that the time
    // ran out.
    EXPECT_FALSE(Await(Delay(1h, cancel)));
    EXPECT_TRUE(Await(Delay(1ms)));
}

TEST(Async, WorkRunsOnAnotherThreadAndItsFailureComesBack) {
    EXPECT_NE(Await(RunOnWorker([] { return QThread::currentThread(); })), QThread::currentThread());
    EXPECT_THROW(Await(RunOnWorker([] { throw Error(ErrorKind::DiskFull, "full"); })), Error);
}

TEST(Async, TheLockIsHeldAcrossAwaitsAndGrantedInOrder) {
    AsyncLock lock;
    QString sTrace;
    Detach(HoldLock(&lock, &sTrace, 'a'));
    Detach(HoldLock(&lock, &sTrace, 'b'));
    Await(HoldLock(&lock, &sTrace, 'c'));
    EXPECT_EQ(sTrace, "aabbcc");
}

TEST(Async, FailuresThatNobodyAwaitsAreReportedButCancellationsAreNot) {
    QStringList reported;
    SetFailureHandler([&](const std::exception& ex, std::source_location) { reported << MessageOf(ex); });

    Guarded([] { throw std::out_of_range("click"); });
    // Detached before the refusal, so it had its chance to be reported by the time two reports are
    // in.
    Detach(Fail(ErrorKind::Cancelled));
    Detach(Fail(ErrorKind::Refused));

    ASSERT_TRUE(WaitFor([&] { return reported.size() >= 2; }));
    EXPECT_THAT(reported, testing::ElementsAre("click", "Refused"));
}

TEST(Async, QuittingWaitsForWorkThatFollowsOtherWork) {
    std::optional<PendingWork> work(std::in_place);
    const auto done = PendingWork::AllDoneAsync();
    // emplace destroys the old work before it makes the new, so for a moment none is pending; that
    // gap must not count as done.
    work.emplace();
    RunFor(20ms);
    EXPECT_FALSE(done.isReady());

    work.reset();
    EXPECT_TRUE(WaitFor([&] { return done.isReady(); }));
}

}  // namespace
