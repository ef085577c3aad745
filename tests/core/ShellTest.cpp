#include "core/Shell.h"

#include "core/AppInfo.h"
#include "core/Email.h"
#include "core/Files.h"
#include "core/Log.h"
#include "core/Settings.h"
#include "core/TestHelpers.h"
#include "support/FakeDesktop.h"

using namespace Utility;
using testing::ElementsAre;

namespace {

class Shell : public testing::Test {
protected:
    Shell() { SetSettingValue(Settings::SupportEmailAddress, "help@example.org"); }

    EmailMessage NextEmail() {
        EXPECT_TRUE(WaitFor([&] { return !desktop.emails.empty(); }));
        return std::exchange(desktop.emails, {}).at(0);
    }

    FakeDesktop desktop;
    RecordedDialogs dialogs;
};

TEST_F(Shell, AOnceOnlyToastIsShownOnce) {
    ShowToast("One", "A\r\n\r\nB", {}, true);
    ShowToast("Two", "A\r\n\r\nB", {}, true);
    ShowToast("Three", "A\r\n\r\nB", "/my pictures/a&b.jpg");
    ASSERT_TRUE(WaitFor([&] { return desktop.toasts.size() >= 2; }));
    EXPECT_THAT(desktop.toasts[0].lines, ElementsAre("A", "B"));
    EXPECT_EQ(desktop.toasts[0].sLaunchArgument, "action=sOpenImageFileTask&sImagePathKey");
    EXPECT_EQ(desktop.toasts[1].sLaunchArgument, "action=sOpenImageFileTask&sImagePathKey=%2Fmy+pictures%2Fa%26b.jpg");
}

TEST_F(Shell, AToastShowsNoPassword) {
    ShowToast("Kestrove", "Lost rtsp://admin:hunter2@10.0.0.5/live");
    ASSERT_TRUE(WaitFor([&] { return !desktop.toasts.empty(); }));
    EXPECT_THAT(desktop.toasts[0].lines, ElementsAre("Lost rtsp://***@10.0.0.5/live"));
}

TEST(Toasts, AreLoggedWhereThereIsNoBus) {
    ShowToast("Kestrove", "Recording saved");
    EXPECT_TRUE(WaitFor([] { return PCLUtility::GetLog().contains("Recording saved"); }));
}

TEST_F(Shell, TheUserIsToldWhenNothingWasCopied) {
    Await(CopyToClipboard("kept"));
    Await(CopyToClipboard(""));
    EXPECT_EQ(dialogs.Next(), "Nothing to copy to the clipboard.");
    desktop.failure = Error(ErrorKind::Busy, "held by another program");
    Await(CopyToClipboard("lost"));
    EXPECT_THAT(dialogs.Next(), Holds("held by another program\r\nText to be copied: \r\nlost"));
    EXPECT_EQ(desktop.sClipboardText, "kept");
}

TEST_F(Shell, OnlyWebAddressesAndRealFoldersAreOpened) {
    EXPECT_FALSE(LaunchWebAddress(QUrl("file:///usr/bin/xterm")));
    EXPECT_FALSE(LaunchWebAddress(Settings::HelpPageAddress));
    EXPECT_THAT(dialogs.Next(), Holds("is not set. It is the setting \"HelpPageAddress\""));
    EXPECT_FALSE(Await(OpenFolderInExplorerAsync("/bin/sh")));

    SetSettingValue(Settings::HelpPageAddress, "example.org/help");
    EXPECT_TRUE(LaunchWebAddress(Settings::HelpPageAddress));
    EXPECT_TRUE(Await(OpenFolderInExplorerAsync("/usr")));
    EXPECT_THAT(desktop.launched, ElementsAre(QUrl("https://example.org/help"), QUrl("file:///usr")));
}

TEST_F(Shell, ATextOfMoreThanAThousandCharactersIsAttached) {
    EmailTextAsync("Q & A", {}, QString(1000, 'x'));
    EmailMessage email = NextEmail();
    EXPECT_EQ(email.sRecipient + ' ' + email.sSubject, "help@example.org Q & A");
    EXPECT_TRUE(email.sBody.endsWith(GetAppNameVer() + NL + QString(1000, 'x') + NL));
    EXPECT_TRUE(email.attachments.isEmpty());

    EmailTextAsync({}, "me@example.org", QString(1001, 'x'));
    email = NextEmail();
    EXPECT_EQ(email.sRecipient + ' ' + email.sSubject, "me@example.org From app: Kestrove");
    EXPECT_EQ(email.sBody.size(), 1000);
    ASSERT_THAT(email.attachments, ElementsAre(Folders::Pictures() + "/Kestrove_email_attachment.txt"));
    EXPECT_THAT(FileSystem::ReadFile(email.attachments[0]), Holds(QByteArray(1001, 'x')));
    EXPECT_THAT(desktop.launched, ElementsAre(QUrl::fromLocalFile(Folders::Pictures())));
}

TEST_F(Shell, ALongLogIsAttachedAndOnTheClipboardAsTheBodySays) {
    PCLUtility::AddLog(QString(1000, 'x'));
    const QString sLog = PCLUtility::GetLog();
    EmailLongText(true, {}, {}, {});
    const EmailMessage email = NextEmail();
    EXPECT_EQ(email.sSubject, "Debugging log of " + GetAppNameVer());
    EXPECT_EQ(QString(FileSystem::ReadFile(email.attachments.value(0))), sLog);
    EXPECT_EQ(desktop.sClipboardText, sLog);
}

TEST_F(Shell, EveryWayOfFailingToSendIsExplained) {
    const ExpectedReports reports({"Failed to launch the default email application."});
    desktop.bCanLaunch = false;
    EmailTextbyLaunch(false, {}, "a&b", "1\r\n#2");
    EXPECT_THAT(dialogs.Next(), Holds("Please make sure a default email application exists"));
    EXPECT_EQ(desktop.launched.at(0).toEncoded(), "mailto:?to=help@example.org&subject=a%26b&body=Kestrove%20" +
                                                      GetAppVer().toUtf8() + "%0D%0A1%0D%0A%232");

    desktop.failure = Error(ErrorKind::NotFound, "No program.");
    EmailFeedback();
    EXPECT_EQ(dialogs.Next(), "Sorry, the following error occurred:No program.");

    SetSettingValue(Settings::SupportEmailAddress, "");
    EmailFeedback();
    EXPECT_THAT(dialogs.Next(), Holds("SupportEmailAddress"));
}

}  // namespace
