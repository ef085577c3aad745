#include "core/ExtendedExecution.h"
#include "core/FlagLock.h"
#include "core/TestHelpers.h"

namespace {

Task<> FailAfterAsync(AsyncEvent event) {
    co_await event.WaitAsync();
    throw Error(ErrorKind::Other, "broken");
}

TEST(FlagLock, AFailureIsReportedAndLetsTheNextOneIn) {
    const ExpectedReports reports;
    AtomicBool flag;
    const AsyncEvent fail;
    bool bSecondRan = false;
    auto first = Utility::Lock(flag, [&] { return FailAfterAsync(fail); });
    auto second = Utility::Lock(flag, [&] {
        bSecondRan = true;
        return fail.WaitAsync();
    });
    RunFor(120ms);
    EXPECT_FALSE(bSecondRan);

    fail.Set();
    Await(std::move(first));
    Await(std::move(second));
    EXPECT_TRUE(bSecondRan);
    EXPECT_FALSE(flag.bValue());
    EXPECT_EQ(reports.Count("Exception in Lock:broken Stack trace: "), 1);
}

TEST(ExtendedExecution, TheLastDeferralEndsTheSession) {
    using namespace ExtendedExecutionHelper;
    EXPECT_THROW((void)GetExecutionDeferral(), Error);
    RequestSession("Screen recording");
    auto first = GetExecutionDeferral();
    auto second = GetExecutionDeferral();
    first.reset();
    EXPECT_TRUE(IsRunning());
    second.reset();
    EXPECT_FALSE(IsRunning());
}

}  // namespace
