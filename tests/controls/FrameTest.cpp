#include <gtest/gtest.h>
#include <QQuickWindow>
#include <QTest>

#include "SamplePage.h"
#include "core/Reports.h"
#include "driver/Driver.h"
#include "support/ExpectedReports.h"

namespace {

TEST(Frame, EveryWayBackAndForwardBuildsANewPageWithItsParameter) {
    Driver ui(SamplePage::Table());
    ui.Open(PageId::MainPage, QString("first"));
    const std::weak_ptr first = ui.CurrentPage<SamplePage>();
    ui.Open(PageId::About);
    EXPECT_TRUE(first.expired());

    const auto mouse = [&](Qt::MouseButton button) { QTest::mouseClick(&ui.Window(), button, {}, {300, 30}); };
    const std::pair<std::function<void()>, std::function<void()>> ways[] = {
        {[&] { ui.Click("btBack"); }, [&] { ui.Key(Qt::Key_Right, Qt::AltModifier); }},
        {[&] { ui.Key(Qt::Key_Left, Qt::AltModifier); }, [&] { mouse(Qt::ForwardButton); }},
        {[&] { ui.Key(Qt::Key_Back); }, [&] { mouse(Qt::ForwardButton); }},
        {[&] { mouse(Qt::BackButton); }, [&] { mouse(Qt::ForwardButton); }},
    };
    for (const auto& [back, forward] : ways) {
        back();
        ASSERT_TRUE(ui.WaitForPage(PageId::MainPage));
        EXPECT_EQ(ui.CurrentPage<SamplePage>()->arrival.mode, NavigationMode::Back);
        EXPECT_EQ(ui.CurrentPage<SamplePage>()->arrival.Parameter<QString>(), "first");
        EXPECT_FALSE(ui.Find("btBack")->isEnabled());
        forward();
        ASSERT_TRUE(ui.WaitForPage(PageId::About));
    }
}

TEST(Frame, APageLeftInTheMiddleOfAnAwaitEndsWithoutTouchingTheWindow) {
    Driver ui(SamplePage::Table());
    const AsyncEvent gate;
    ui.Open(PageId::About, gate);
    const std::weak_ptr left = ui.CurrentPage<SamplePage>();
    ui.Open(PageId::MainPage);
    EXPECT_TRUE(left.lock()->Left().IsCancelled());

    gate.Set();
    EXPECT_TRUE(WaitFor([&] { return left.expired(); }));
    EXPECT_TRUE(ui.WaitForPage(PageId::MainPage));
    EXPECT_FALSE(ui.Window().title().contains("late"));

    ui.Open(PageId::About, gate);  // now it navigates from inside its arrival
    EXPECT_TRUE(ui.WaitForPage(PageId::Share));
}

TEST(Frame, APageThatCannotBeMadeLeavesTheCurrentOne) {
    QString sFailure;
    SetFailureHandler([&](const std::exception& ex, std::source_location) {
        sFailure = MessageOf(ex);
        EXPECT_FALSE(Utility::IsEnvironmentFailure(ex)) << "the user would not be told";
    });
    Driver ui(SamplePage::Table());
    ui.Open(PageId::MainPage);
    ui.Open(PageId::Explore);
    EXPECT_EQ(sFailure, "Failed to load Page Explore");
    EXPECT_TRUE(ui.CurrentPage<SamplePage>()->IsCurrent());
    EXPECT_FALSE(ui.GetShell().RootFrame()->CanGoBack());
}

TEST(Frame, ABackThatFailsTellsTheUserAndStaysOnThePage) {
    PageTable pages = SamplePage::Table();
    int iMade = 0;
    pages[PageId::MainPage].create = [&]() -> std::shared_ptr<Page> {
        if (++iMade > 1) throw Error(ErrorKind::Other, "No page today.");
        return std::make_shared<SamplePage>();
    };
    const ExpectedReports reports({"Exception from BackRequested():"});
    Driver ui(pages);
    ui.Open(PageId::MainPage);
    ui.Open(PageId::About);
    ui.Click("btBack");
    ASSERT_TRUE(ui.WaitForText("going back"));
    ui.Screenshot("back-failure");
    EXPECT_EQ(ui.TakeMessage(), "An error occurred to going back. Please report this. Error: No page today.");
    EXPECT_EQ(reports.Count("No page today."), 1);
    EXPECT_EQ(ui.GetShell().RootFrame()->CurrentId(), PageId::About);
}

TEST(Frame, EscapeClosesADialogBeforeItLeavesFullScreen) {
    Driver ui(SamplePage::Table());
    ui.Open(PageId::MainPage);
    ui.GetShell().Window().SetFullScreen(true);
    Utility::ShowMessageAsync("Hello");

    EXPECT_EQ(ui.TakeMessage(), "Hello");
    EXPECT_TRUE(ui.GetShell().Window().IsFullScreen());
    ui.Key(Qt::Key_Escape);
    EXPECT_FALSE(ui.GetShell().Window().IsFullScreen());
}

TEST(Frame, EscapeClosesAFlyoutBeforeItLeavesFullScreen) {
    Driver ui(SamplePage::Table());
    ui.Open(PageId::MainPage);
    ui.GetShell().Window().SetFullScreen(true);
    Utility::ShowMessageFlyout("Saved.");
    ASSERT_TRUE(WaitFor([&] { return ui.IsShown("tbFlyout"); }));

    ui.Key(Qt::Key_Escape);
    EXPECT_TRUE(WaitFor([&] { return !ui.IsShown("tbFlyout"); }));
    EXPECT_TRUE(ui.GetShell().Window().IsFullScreen());
    ui.Key(Qt::Key_Escape);
    EXPECT_FALSE(ui.GetShell().Window().IsFullScreen());
}

}  // namespace
