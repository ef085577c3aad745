/*
 * Writes launchers, validates them with desktop-file-validate, then has GLib read them back in a
 * Python child, so the new-window action is judged by a desktop's own parser and not by comparing
 * file text. The launcher kept in the source tree goes through the same two steps.
 */
#include "platform/session/Launchers.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include "support/Paths.h"

namespace {

/// What GLib, as a desktop, makes of a launcher: its actions, each as its name and the words it runs.
QStringList ActionsAsADesktopSeesThem(const QString& sPath) {
    QProcess desktop;
    // The installed launcher names the program, which GLib looks for where the desktop would.
    auto environment = QProcessEnvironment::systemEnvironment();
    // GLib gives no app info for a launcher whose program it cannot find. The program's own folder
    // goes first, ahead of any other kestrove on the path.
    environment.insert("PATH", QFileInfo(ProgramPath("kestrove")).path() + ':' + environment.value("PATH"));
    desktop.setProcessEnvironment(environment);
    desktop.start(PythonPath(),
                  {"-c",
                   "import sys; from gi.repository import Gio, GLib\n"
                   "info = Gio.DesktopAppInfo.new_from_filename(sys.argv[1])\n"
                   "keys = GLib.KeyFile(); keys.load_from_file(sys.argv[1], GLib.KeyFileFlags.NONE)\n"
                   "for action in info.list_actions():\n"
                   "    words = GLib.shell_parse_argv(keys.get_string('Desktop Action ' + action, 'Exec'))\n"
                   "    print(action, info.get_action_name(action), '|'.join(words[1]), sep='|')",
                   sPath});
    desktop.waitForFinished(-1);
    EXPECT_EQ(desktop.exitCode(), 0) << desktop.readAllStandardError().data();
    // Each action is one printed line. Skipping empty parts drops the piece after the last
    // newline, so a launcher without actions gives an empty list.
    return QString::fromUtf8(desktop.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

TEST(Launchers, OfferANewWindowOfTheirOwn) {
    const QString sMenu = QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
    const QString sProgram = QCoreApplication::applicationFilePath();
    // The empty ID stands for kestrove.desktop, run with no further argument; "gate" gives
    // kestrove-gate.desktop, which passes GID=gate.
    for (const auto& [sID, sArgument] : {std::pair{QString(), QString()}, {"gate", "GID=gate"}}) {
        Launchers::Write({.sID = sID, .sName = "Gate", .sArgument = sArgument}, "<svg/>", "svg");
        const QString sPath = sMenu + (sID.isEmpty() ? "/kestrove.desktop" : "/kestrove-" + sID + ".desktop");
        EXPECT_EQ(QProcess::execute("desktop-file-validate", {sPath}), 0);
        // Joining an empty argument leaves a bar at the end, as in "program|--new-window|", which
        // the expectation below chops off; with an argument it is "program|--new-window|GID=gate".
        const QString sWords = QStringList{sProgram, "--new-window", sArgument}.join('|');
        EXPECT_EQ(ActionsAsADesktopSeesThem(sPath),
                  QStringList{"new-window|New Window|" + (sArgument.isEmpty() ? sWords.chopped(1) : sWords)});
    }

    const QString sInstalled = SourcePath("assets/kestrove.desktop");
    EXPECT_EQ(QProcess::execute("desktop-file-validate", {sInstalled}), 0);
    EXPECT_EQ(ActionsAsADesktopSeesThem(sInstalled), QStringList{"new-window|New Window|kestrove|--new-window"});
}

}  // namespace
