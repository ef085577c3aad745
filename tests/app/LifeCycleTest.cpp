#include <csignal>

#include <gtest/gtest.h>
#include <QQuickWindow>

#include "core/Settings.h"
#include "driver/AppDriver.h"
#include "driver/AppProcess.h"

namespace {

constexpr auto kStarted = "OnLaunched() started.";

/// Starts the program, which derives the crash flag, and ends it with the wall showing.
bool RunFindsCrash(int iEndingSignal) {
    AppProcess app;
    EXPECT_TRUE(app.WaitForLog(kStarted));
    const bool bCrash = Utility::GetOrSetDefaultSettingValue(Settings::CRASH_KEY);
    EXPECT_EQ(app.End(iEndingSignal), iEndingSignal == SIGKILL ? -1 : 0);
    Utility::SetSettingValue(Settings::LAST_PAGE_MULTIVIEW, true);
    return bCrash;
}

TEST(LifeCycle, OnlyARunThatWasKilledCountsAsACrash) {
    EXPECT_FALSE(RunFindsCrash(SIGTERM));
    EXPECT_FALSE(RunFindsCrash(SIGKILL));
    EXPECT_TRUE(RunFindsCrash(SIGINT));
    EXPECT_FALSE(RunFindsCrash(SIGTERM));
}

TEST(LifeCycle, ASecondInstanceAnnouncesItselfAndNoCrash) {
    AppProcess first;
    ASSERT_TRUE(first.WaitForLog("First Instance"));
    Utility::SetSettingValue(Settings::LAST_PAGE_MULTIVIEW, true);

    AppDriver second;
    EXPECT_TRUE(second.WaitForText("Instances of Kestrove: 2"));
    EXPECT_FALSE(Utility::GetOrSetDefaultSettingValue(Settings::CRASH_KEY));
    EXPECT_TRUE(WaitFor([&] { return !second.IsShown("messageDialog"); }));
}

TEST(LifeCycle, ClosingTheWindowWaitsForPendingWork) {
    const auto endedNormally = [] { return Utility::GetOrSetDefaultSettingValue(Settings::NORMAL_EXIT_KEY); };
    AppDriver app;
    std::optional<PendingWork> recording(std::in_place);

    app.Window().close();
    ASSERT_TRUE(WaitFor([&] { return !app.CurrentPage<Page>(); }));
    RunFor(50ms);
    EXPECT_FALSE(endedNormally());

    recording.reset();
    EXPECT_TRUE(WaitFor(endedNormally));
}

}  // namespace
