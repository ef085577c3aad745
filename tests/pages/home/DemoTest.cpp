/*
 * Runs the demo script against the program in a separate process and follows its merged output
 * until each of the four cameras has delivered a snapshot. Then it terminates the script and
 * checks that no temporary folder and no device dictionary remain.
 */
#include <gtest/gtest.h>
#include <QProcess>

#include "support/Paths.h"
#include "support/Wait.h"

namespace {

TEST(Demo, EveryCameraOfTheDemoGivesTheRealProgramAPictureAndNothingIsLeftBehind) {
    QProcess demo;
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_LOGGING_RULES", "kestrove.log.debug=true");
    environment.insert("KESTROVE_TIME_SCALE", "0.3");
    demo.setProcessEnvironment(environment);
    demo.setProcessChannelMode(QProcess::MergedChannels);
    demo.start(SourcePath("scripts/demo"), {ProgramPath("kestrove")});

    QByteArray log;
    // The log accumulates over the loop, so a camera that succeeds before its turn is still found.
    for (const QByteArray name : {"Front door", "Yard", "Garage", "Garden"}) {
        ASSERT_TRUE(WaitFor([&] {
            return (log += demo.readAll()).contains("Retrieving snapshot succeeded for " + name);
        })) << log.toStdString();
    }
    demo.terminate();
    ASSERT_TRUE(WaitFor([&] { return demo.state() == QProcess::NotRunning; }));
    EXPECT_EQ(demo.exitCode(), 0);
    EXPECT_TRUE(QDir::temp().entryList({"kestrove-demo-*"}).isEmpty());
    EXPECT_FALSE(QFile::exists(qEnvironmentVariable("XDG_DATA_HOME") + "/kestrove/DictDevice.data"));
}

}  // namespace
