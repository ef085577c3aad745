/*
 * Works the app's common controls on a sample page, and checks that values flow both ways between
 * the page's properties and what is shown. It also covers the toast, number boxes, the log page
 * and the value converters. Input goes through the driver as a user would give it, and a fake
 * desktop records what would have been opened, copied or mailed.
 */
#include <gmock/gmock.h>

#include "SamplePage.h"
#include "controls/Converters.h"
#include "controls/panels/DebuggingLog.h"
#include "core/Settings.h"
#include "driver/Driver.h"
#include "support/ExpectedReports.h"
#include "support/FakeDesktop.h"
#include "support/Paths.h"

namespace {

class Controls : public testing::Test {
protected:
    void SetUp() override {
        ui.Open(PageId::MainPage);
        page = ui.CurrentPage<SamplePage>();
    }

    Driver ui{SamplePage::Table()};
    // Holds the page even after another one is opened, so that a test can still read what leaving
    // it has stored.
    std::shared_ptr<SamplePage> page;
};

TEST_F(Controls, WhatIsTypedCountsWhenAButtonIsPressedOrThePageIsLeft) {
    ui.Type("tbName", "Yard");
    ui.Click("btSave");
    EXPECT_EQ(page->sSaved, "Yard");

    // Set after the box was typed in, to show that typing does not cut the box off from the
    // property.
    page->setProperty("sName", "from the model");
    EXPECT_EQ(ui.Text("tbName"), "from the model");

    // No button is pressed this time. The text has to be stored by the page change itself.
    ui.Type("tbName", "Gate");
    ui.Open(PageId::About);
    EXPECT_EQ(page->sName, "Gate");
}

TEST_F(Controls, PickersAndSwitchesWriteBackAndStillFollowTheModel) {
    ui.Click(ui.FindByText("A row"));
    ui.Screenshot("controls");
    ui.Key(Qt::Key_Escape);

    ui.Resize(640, 480);
    // The entry contains markup as plain text, and has to be found and shown as it is spelt.
    ui.Pick("cbChoice", "<b>UDP</b>");
    ui.Click("tsOn");
    EXPECT_EQ(page->iChoice, 2);
    EXPECT_FALSE(page->bOn);

    // The picker and the switch have just been used by hand and must still follow the page's
    // properties.
    page->setProperty("iChoice", 0);
    page->setProperty("bOn", true);
    EXPECT_EQ(ui.Text("cbChoice"), "HTTP");
    EXPECT_EQ(ui.Find("tsOn")->property("checked"), true);
}

TEST_F(Controls, AFailingClickIsShownAndLoggedAndTheAppGoesOn) {
    const ExpectedReports reports;
    ui.Click("btSave");
    EXPECT_EQ(ui.TakeMessage(), "An error occurred. Please report this. Error: No name.");
    EXPECT_TRUE(PCLUtility::GetLog().contains("Exception from btSave_Click():"));

    // The same button is used again, to show that the failed click has left the page working.
    ui.Type("tbName", "Yard");
    ui.Click("btSave");
    EXPECT_EQ(page->sSaved, "Yard");
}

TEST_F(Controls, OnlyTheNewestNoticeHidesTheToastAndItNeverShowsAnotherFilesPicture) {
    QImage red(64, 36, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(TempPath("red.jpg")));

    const FakeDesktop desktop;
    page->Toast()->Show("Early", "Runs out first", {}, 1);
    page->Toast()->OnKeyUp();
    // The toast before this one runs out almost at once, and its timer must not hide this one,
    // which is to stay far longer than the test takes.
    page->Toast()->Show("Snapshot", "red.jpg", TempPath("red.jpg"), 600'000);
    // The picture went through JPEG, so its red is near the full 255 but not exactly there.
    EXPECT_GT(ui.ColorAt(ui.Find("imageThumbnail")).red(), 240);
    ui.Screenshot("toast");
    EXPECT_TRUE(desktop.launched.empty());  // before any file there is nothing to open
    ui.Click("imageThumbnail");
    page->Toast()->OnKeyUp();
    // One launch comes from the click and one from the key.
    EXPECT_EQ(desktop.launched, std::vector(2, QUrl::fromLocalFile(TempPath("red.jpg"))));

    page->Toast()->Show("Early", "Runs out first", {}, 1);
    page->Toast()->Show("Error", "Stays", {}, 600'000);
    RunFor(50ms);
    EXPECT_EQ(ui.Text("tbToastContent"), "Stays");

    page->Toast()->Show("Recording", "gone.mp4", TempPath("gone.mp4"), 1);
    // The file does not exist, so the toast must show no picture at all, rather than the red one
    // from before.
    EXPECT_FALSE(ui.IsShown("imageThumbnail"));
    EXPECT_TRUE(WaitFor([&] { return !ui.IsShown("tbToastContent"); }));
}

TEST_F(Controls, ANumberBoxTurnsRedForWhatIsNoSuchNumber) {
    const std::tuple<const char*, bool, bool> cases[] = {
        {"0", true, true},    {" 7 ", true, true},         {"-1", false, true},
        {"1.5", true, false}, {"2147483648", true, false}, {"", false, false},
    };
    for (const auto& [sText, bNonNegative, bInteger] : cases) {
        page->setProperty("sName", sText);
        auto* box = ui.Find("tbName");
        EXPECT_EQ(Utility::ValidateTextboxNonNegative(*box), bNonNegative) << sText;
        EXPECT_EQ(Utility::ValidateTextboxInt(*box), bInteger) << sText;
        // Both checks run on the same box and the integer check comes last, so the mark is
        // expected to follow its result.
        EXPECT_EQ(box->property("invalid"), !bInteger) << sText;
    }
}

TEST(DebuggingLog, IsMailedOnlyWithASubjectAndThenThePageCloses) {
    FakeDesktop desktop;
    // Puts a word into the log that can be looked for on the clipboard and in the mail.
    PCLUtility::StartLogging("Marker");
    auto pages = SamplePage::Table();
    pages[PageId::DebuggingLog] = PageType::Of<DebuggingLog>("Kestrove/Controls/DebuggingLogScreen.qml");
    Driver ui(pages);
    ui.Open(PageId::DebuggingLog);
    ui.Find("abbCopyAll");
    EXPECT_FALSE(ui.IsShown("abbMail"));  // with nobody to write to, the log is read and copied only
    ui.Screenshot("debugging-log-without-address");

    Utility::SetSettingValue(Settings::SupportEmailAddress, "support@example.org");
    // The page is left and opened anew, so that it is built with the address in place.
    ui.Open(PageId::MainPage);
    ui.Open(PageId::DebuggingLog);

    ui.Click("abbMail");
    ui.Screenshot("debugging-log");
    ui.Click("abbAccept");
    EXPECT_EQ(ui.TakeMessage(), "Please enter the subject of the email.");
    // The log is on the clipboard already, although the missing subject has kept the mail from
    // being sent.
    EXPECT_TRUE(desktop.sClipboardText.contains("Marker"));

    // The ampersand has to reach the mail unchanged and not be taken for a separator.
    ui.Type("tbSubject", "Q & A");
    ui.Click("abbAccept");
    ASSERT_TRUE(WaitFor([&] { return desktop.emails.size() == 1; }));
    EXPECT_EQ(desktop.emails[0].sSubject, "Q & A");
    EXPECT_TRUE(desktop.emails[0].sBody.contains("Marker"));
    EXPECT_TRUE(ui.WaitForPage(PageId::MainPage));
}

TEST(Converters, TakeOnlyValuesOfTheirOwnType) {
    const auto convert = [](const char16_t* name, const QVariant& value) {
        return ValueConverter::Find(name)->Convert(value, QMetaType::fromType<bool>());
    };
    EXPECT_EQ(convert(u"BooleanToVisibilityConverter", true).value<Visibility>(), Visibility::Visible);
    // A text that reads "true" is no bool and counts as false. An empty value does so too in the
    // next two lines, but the last converter throws on it.
    EXPECT_EQ(convert(u"BooleanToVisibilityConverter", "true").value<Visibility>(), Visibility::Collapsed);
    EXPECT_EQ(convert(u"BooleanToVisibilityInverseConverter", {}).value<Visibility>(), Visibility::Visible);
    EXPECT_EQ(convert(u"NullableBooleanToBooleanConverter", {}), false);
    EXPECT_EQ(convert(u"HeightToButtonFontSizeConverter", -250), -2);
    EXPECT_THROW(convert(u"InverseBooleanConverter", {}), Error);
}

}  // namespace
