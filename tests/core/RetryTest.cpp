#include "core/Retry.h"

#include "core/Log.h"
#include "core/TestHelpers.h"

using namespace Utility;
using testing::ElementsAre;

namespace {

/// Fails so many times, then gives its value.
template <typename T>
auto Flaky(int& iCalls, int iFailures, T value) {
    iCalls = 0;
    return [&iCalls, iFailures, value] {
        if (++iCalls <= iFailures) throw Error(ErrorKind::Busy, "in use " + QString::number(iCalls));
        return value;
    };
}

TEST(Retry, ASuccessIsReportedOnlyAfterAFailureAndWithAValue) {
    ExpectedReports reports;
    int iCalls = 0;
    EXPECT_TRUE(RepeatTryAsync(Flaky(iCalls, 0, 7), {.sStatementName = "first"}).isReady());
    EXPECT_EQ(Await(RepeatTryAsync(Flaky(iCalls, 1, 0), {.sStatementName = "second"})), 0);
    EXPECT_EQ(Await(RepeatTryAsync(Flaky(iCalls, 1, std::shared_ptr<int>()), {.sStatementName = "none"})), nullptr);
    const auto third = Flaky(iCalls, 2, QString("text"));
    EXPECT_EQ(Await(RepeatTryAsync([third] { return RunOnWorker(third); }, {.sStatementName = "third"})), "text");

    EXPECT_THAT(reports.All(), ElementsAre("second succeeded after try #2", "third succeeded after try #3"));
    EXPECT_FALSE(PCLUtility::GetLog().contains("in use"));
}

TEST(Retry, TheLastFailureIsReportedUnlessItIsKnown) {
    ExpectedReports reports;
    QStringList toasts;
    const RetryOptions cases[] = {{.sStatementName = "kind", .atExcludedExceptions = {ErrorKind::Busy}},
                                  {.sStatementName = "text", .asIgnoredExceptions = {"use 3"}},
                                  {.sStatementName = "other", .atExcludedExceptions = {ErrorKind::Denied}}};
    for (RetryOptions options : cases) {
        options.sCaller = "Test";
        options.ucMediaFileToastNotification = [&](const QString&, const QString& sText, auto) { toasts << sText; };
        int iCalls = 0;
        EXPECT_FALSE(Await(
            RepeatTryActionAsync([fail = Flaky(iCalls, 9, 0)] { return RunOnWorker([fail] { fail(); }); }, options)));
        EXPECT_EQ(iCalls, 3);
    }
    EXPECT_THAT(reports.All(), ElementsAre(Holds("other Exception.\r\nCaller: Test\r\nError.Busy: in use 3")));
    EXPECT_THAT(PCLUtility::GetLog(), Holds("Logging an exception for kind caller: Test"));
    EXPECT_THAT(toasts, ElementsAre("Error: in use 3\r\nkind", "Error: in use 3\r\ntext", "Error: in use 3\r\nother"));
}

}  // namespace
