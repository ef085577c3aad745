/*
 * Uses the settings page as a person would and compares three things: what a control shows, what
 * is stored, and what a later visit to the page shows. Entries that cannot be taken must leave the
 * stored value alone, and so must opening the page when its lists lack that value. The tests of
 * the media folder and of auto-start go on to the file system, where a plain file in the place of
 * a folder brings about the failures.
 */
#include <gtest/gtest.h>
#include <QProcess>

#include "core/App.h"
#include "core/Settings.h"
#include "core/Strings.h"
#include "core/TileUpdateLog.h"
#include "driver/AppDriver.h"
#include "pages/settings/options/StoredOptions.h"
#include "platform/FileSystem.h"
#include "support/ExpectedReports.h"
#include "support/Paths.h"

namespace {

using Utility::GetOrSetDefaultSettingValue;
using Utility::SetSettingValue;

bool IsOn(Driver& app, const QString& sName) {
    return app.Find(sName)->property("checked").toBool();
}

TEST(SettingsPage, EveryOptionIsStoredAtOnceAndShownOnTheNextVisit) {
    const std::pair<QString, Setting<bool>> switches[] = {
        {"cbStartWithMultiView", Settings::sStartWithMultiViewKey},
        {"cbRestartAppWithInterval", Settings::sStartAppWithInterval},
        {"cbEnableAudioInRecording", Settings::ENABLE_AUDIO_IN_RECORDING_KEY},
        {"cbRemoveIntermediateRecordingFiles", Settings::REMOVE_INTERMEDIATE_RECORDING_FILES},
        {"cbShowTileCaption", Settings::SHOW_TILE_CAPTION},
        {"tsWiFiStartScreenTileUpdate", Settings::bWiFiStartScreenTileUpdate},
        {"tsCellularStartScreenTileUpdate", Settings::bCellularStartScreenTileUpdate},
    };
    const std::tuple<QString, Setting<int>, int> numbers[] = {
        {"tbRestartAppIntervalMin", Settings::sRestartAppIntervalMin, 90},
        {"tbWiFiTileUpdateInterval", Settings::WiFiTileUpdateInterval, 0},
        {"tbCellularTileUpdateInterval", Settings::CellularTileUpdateInterval, 7},
        {"cbRecordingMaxLength", Settings::sRecordingMaxLengthMinKey, 16},
        {"cbRetentionTime", Settings::sVideoFileRetentionTimeKey, 3},
    };
    AppDriver app;
    app.Click("btSettings");
    EXPECT_EQ(app.Text("tbBackgroundTaskPermission"), "Denied");
    app.Screenshot("settings");

    for (const auto& [sName, setting] : switches) {
        app.Click(sName);
        // No expected value is listed for the switches: one click has to turn each away from its
        // default, whichever that is. This holds only as long as the test starts with these
        // settings unset.
        EXPECT_NE(GetOrSetDefaultSettingValue(setting), setting.Default()) << setting.sKey;
    }
    app.Screenshot("settings-end");
    for (const auto& [sName, setting, iValue] : numbers) {
        // The prefix of the name tells how to enter the number: "tb" is a box to type into, "cb" a
        // list to pick from.
        sName.startsWith("tb") ? app.Type(sName, QString::number(iValue)) : app.Pick(sName, QString::number(iValue));
    }
    app.Screenshot("settings-middle");
    app.Pick("cbTileSize", "Biggest");
    // None of these may replace the 90 entered above. The last is 2^32 + 1, which would pass as 1
    // if it were cut to 32 bits.
    for (const char* sTyped : {"ten", "1.5", "", "4294967297"}) {
        app.Type("tbRestartAppIntervalMin", sTyped);
        app.Key(Qt::Key_Return);
    }

    // Leaving and coming back makes the page show what is stored, so the checks below do not just
    // see the controls as they were left.
    app.Click("btBack");
    app.Click("btSettings");
    for (const auto& [sName, setting] : switches) EXPECT_NE(IsOn(app, sName), setting.Default()) << setting.sKey;
    for (const auto& [sName, setting, iValue] : numbers) {
        EXPECT_EQ(GetOrSetDefaultSettingValue(setting), iValue) << setting.sKey;
        EXPECT_EQ(app.Text(sName), QString::number(iValue));
    }
    EXPECT_EQ(GetOrSetDefaultSettingValue(Settings::sTileSizeKey), TileSize::Biggest);

    Utility::AddTileUpdateLog("A run.");
    app.Resize(640, 480);
    app.Click("tbStartScreenUpdateLog");
    EXPECT_TRUE(app.Text("tbTileUpdateLog").endsWith("A run."));
    app.Reach(app.Find("btImportMultiview"));
    app.Screenshot("settings-small");
}

TEST(SettingsPage, ATileIntervalThatCannotBeTakenIsRefusedInWordsThatSayWhatIsTakenAndZeroSaysItIsOff) {
    const std::pair<QString, Setting<int>> boxes[] = {
        {"tbWiFiTileUpdateInterval", Settings::WiFiTileUpdateInterval},
        {"tbCellularTileUpdateInterval", Settings::CellularTileUpdateInterval},
    };
    const QString sRefused = XRUtils::GetString("the_tile_update_interval_is_a_whole_number_of_seconds_")
                                 .arg(StoredOptions::kMaxTileInterval);
    const QString sOff = XRUtils::GetString("tile_updates_are_off_on_this_connection_");
    AppDriver app;
    app.Click("btSettings");
    for (const auto& [sName, setting] : boxes) {
        SCOPED_TRACE(sName.toStdString());
        const QString sNote = sName + "/intervalNote";
        // The interval starts at its default, for which there is nothing to say, so the note must
        // be hidden until an entry is refused or turns updates off.
        EXPECT_FALSE(app.IsShown(sNote));
        // The entries fail for different reasons: below zero, no number, a fraction, too large for
        // 32 bits, one second above the 86400 that is taken further down, and blank.
        for (const char* sTyped : {"-5", "abc", "3.5", "99999999999", "86401", " "}) {
            app.Type(sName, sTyped);
            app.Key(Qt::Key_Return);
            // Nothing was stored before, so 2 is the default; a refused entry leaves it stored,
            // and the box goes back to it.
            EXPECT_EQ(GetOrSetDefaultSettingValue(setting), 2) << sTyped;
            EXPECT_EQ(app.Text(sName), "2") << sTyped;
            EXPECT_EQ(app.Text(sNote), sRefused) << sTyped;
        }
        app.Screenshot("settings-interval-refused");
        // The stored value the box shows again is no refused entry.
        const auto inputs = app.Find(sName)->findChildren<QQuickItem*>();
        // The colour of the typed text belongs to the text input inside the box, which has no name
        // to find it by, so it is looked up by its class.
        const auto input =
            std::ranges::find_if(inputs, [](QQuickItem* item) { return item->inherits("QQuickTextInput"); });
        ASSERT_NE(input, inputs.end());
        EXPECT_NE((*input)->property("color").value<QColor>().name(),
                  app.Find(sNote)->property("color").value<QColor>().name());
        // Entering the stored value again is an entry that is taken.
        app.Type(sName, "2");
        app.Key(Qt::Key_Return);
        EXPECT_FALSE(app.IsShown(sNote)) << "the refusal stays after the stored value";
        // Brings the refusal back, so that the next entry shows that a new value clears it as
        // well, not only the one already stored.
        app.Type(sName, "x");
        app.Key(Qt::Key_Return);
        EXPECT_EQ(app.Text(sNote), sRefused);
        app.Type(sName, "86400");
        app.Key(Qt::Key_Return);
        EXPECT_EQ(GetOrSetDefaultSettingValue(setting), 86400);
        EXPECT_FALSE(app.IsShown(sNote)) << "the refusal stays";
        app.Type(sName, "0");
        app.Key(Qt::Key_Return);
        EXPECT_EQ(GetOrSetDefaultSettingValue(setting), 0);
        // Zero is taken, unlike the entries before, yet the note stays in view with another text,
        // as it now says that updates are off.
        EXPECT_EQ(app.Text(sNote), sOff);
    }
    app.Click("btBack");
    app.Click("btSettings");
    for (const auto& [sName, setting] : boxes) {
        EXPECT_EQ(app.Text(sName), "0");
        EXPECT_EQ(app.Text(sName + "/intervalNote"), sOff);
    }
}

TEST(SettingsPage, StoredValuesThatTheListsLackAreKept) {
    SetSettingValue(Settings::sRecordingMaxLengthMinKey, 240);
    SetSettingValue(Settings::sLanguageCodeKey, "vi");  // texts exist, but the language is not offered
    AppDriver app;
    app.Click("btSettings");
    // A list without a matching entry shows no choice. The checks at the end make sure that the
    // page does not write this empty choice back over 240 and "vi".
    EXPECT_EQ(app.Text("cbRecordingMaxLength"), "");
    EXPECT_EQ(app.Text("cbLanguages"), "");
    EXPECT_EQ(app.Find("cbLanguages")->property("model").toStringList().size(), 12);
    EXPECT_EQ(GetOrSetDefaultSettingValue(Settings::sRecordingMaxLengthMinKey), 240);
    EXPECT_EQ(GetOrSetDefaultSettingValue(Settings::sLanguageCodeKey), "vi");
}

TEST(SettingsPage, ChoosingALanguageReloadsTheTextsAndRelabelsAtOnce) {
    AppDriver app;
    XRUtils::Initialize(TempPath("nothing"));  // without tables every label is its key, until they are reloaded
    app.Click("btSettings");
    EXPECT_EQ(app.Text("cbLanguages"), "Default");
    EXPECT_EQ(app.Text("btExport"), "export_device_list");
    EXPECT_EQ(GetOrSetDefaultSettingValue(Settings::sLanguageCodeKey), "");

    app.Pick("cbLanguages", "German");
    EXPECT_EQ(GetOrSetDefaultSettingValue(Settings::sLanguageCodeKey), "de");
    // It is enough that the label is no longer its key: the tables were loaded again and the
    // button took its new text while the page stayed open.
    EXPECT_NE(app.Text("btExport"), "export_device_list");
    app.Pick("cbLanguages", "Default");
    EXPECT_EQ(GetOrSetDefaultSettingValue(Settings::sLanguageCodeKey), "default");
    EXPECT_EQ(app.Text("btExport"), "Export Device List");
}

TEST(SettingsPage, OnlyAFolderThatTakesBothSubFoldersBecomesTheMediaFolder) {
    const QString sGood = TempPath("good");
    const QString sBlocked = TempPath("blocked");
    QDir().mkpath(sGood);
    QDir().mkpath(sBlocked + "/Kestrove");
    // A plain file has the name that the Pictures folder needs, so the folder cannot be made and
    // the choice must fail.
    FileSystem::CreateFile(sBlocked + "/Kestrove/Pictures");
    AppDriver app;
    app.Click("btSettings");

    app.Click("btMediaStorageLocation");
    app.PickFile(sGood);
    EXPECT_TRUE(app.TakeMessage().endsWith(sGood + "/Kestrove/Pictures"));
    EXPECT_TRUE(QFileInfo(sGood + "/Kestrove/Videos").isDir());

    const ExpectedReports reports;
    app.Click("btMediaStorageLocation");
    app.PickFile(sBlocked);
    EXPECT_TRUE(app.TakeMessage().startsWith("Error occurred in opening folder picker: "));
    // The failed choice must change neither the page nor the stored folder: both still name the
    // one taken before.
    EXPECT_EQ(app.Text("tbMediaFileStorageLocation"), sGood);
    EXPECT_EQ(Await(App::GetMediaStorageFolderAsync()), sGood);
}

QString AutoStartEntry() {
    return qEnvironmentVariable("XDG_CONFIG_HOME") + "/autostart/KestroveStartupTask.desktop";
}

TEST(AutoStart, TheSwitchWritesAndRemovesTheEntryButRespectsTheDesktopsOwnList) {
    AppDriver app;
    app.Click("btSettings");
    app.Click("cbAutoStart");
    EXPECT_TRUE(app.TakeMessage().startsWith("The app will start automatically"));
    EXPECT_EQ(QProcess::execute("desktop-file-validate", {AutoStartEntry()}), 0);
    // The valid entry is kept before the switch removes it, so that it can be put back below with
    // one line added.
    const QByteArray entry = FileSystem::ReadFile(AutoStartEntry());

    app.Click("cbAutoStart");
    EXPECT_EQ(app.TakeMessage(), "Auto-start has been disabled.");
    EXPECT_FALSE(QFile::exists(AutoStartEntry()));

    // In an autostart entry Hidden=true means that the desktop is to ignore it, which is how a
    // user's own choice to turn it off is recorded. The app has to say so, here and on each of the
    // two visits, and must not write its own entry over that line.
    FileSystem::ReplaceFile(AutoStartEntry(), entry + "Hidden=true\n");
    app.Click("cbAutoStart");
    EXPECT_TRUE(app.TakeMessage().startsWith("Auto-start has been disabled by the user."));
    app.Click("btBack");
    app.Click("btSettings");
    EXPECT_TRUE(app.TakeMessage().startsWith("Auto-start has been disabled by the user."));
    // The switch stays on although the desktop skips the entry, so the message is what tells the
    // user why the app will not start.
    EXPECT_TRUE(IsOn(app, "cbAutoStart"));
    EXPECT_TRUE(FileSystem::ReadFile(AutoStartEntry()).contains("Hidden=true"));
}

TEST(AutoStart, AnEntryThatCannotBeWrittenIsAFailureThatLeavesTheSwitch) {
    const ExpectedReports reports;
    AppDriver app;
    // A plain file now has the name of the autostart folder, so no entry can be written below it.
    // Unlike a folder without write permission, this also stops a test that runs as root.
    FileSystem::CreateFile(QFileInfo(AutoStartEntry()).path());
    app.Click("btSettings");
    app.Click("cbAutoStart");
    ASSERT_TRUE(app.WaitForText("if this keeps happening"));
    app.Screenshot("autostart-failure");
    const QString sMessage = app.TakeMessage();
    EXPECT_TRUE(sMessage.startsWith("An error occurred. Please report it to us if this keeps happening.\n"));
    EXPECT_TRUE(sMessage.contains("autostart"));
    // The failed write is reported but not rolled back: the switch and the stored setting both
    // stay on.
    EXPECT_TRUE(IsOn(app, "cbAutoStart"));
    EXPECT_TRUE(GetOrSetDefaultSettingValue(Settings::AUTO_START_KEY));
    // The failure must show one message only; a second popup would still be open after the first
    // was taken.
    EXPECT_FALSE(Utility::IsPopupOpen());
}

}  // namespace
