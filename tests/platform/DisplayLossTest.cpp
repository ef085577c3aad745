#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <iostream>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QProcess>
#include <QTimer>
#include <QWindow>

#include "platform/Folders.h"
#include "platform/logins/LogInRefusals.h"
#include "platform/logins/LogInStore.h"
#include "platform/session/DisplayLoss.h"
#include "support/Wait.h"

#include <X11/Xlibint.h>  // last: its macros would change what precedes them
#include <xcb/xcb.h>

namespace {

const char* const kChild = "KESTROVE_DISPLAY_LOSS_CHILD";
// Which of Xlib and xcb was the last to write to the display, and which call of Xlib meets the break: a title or a
// cursor set on the UI thread, a call on another thread, a title set on the UI thread, which then waits for another
// thread's call of Xlib, as for a renderer that draws through it, or a call on another thread that the UI thread waits
// for before it has heard of the break, as it waits for a renderer to take the next frame, and such a call that reads
// its reply.
const char* const kLastWriter = "KESTROVE_DISPLAY_LOSS_LAST_WRITER";
const char* const kCall = "KESTROVE_DISPLAY_LOSS_CALL";
// Where the finishing itself crashes through null, in this program's own code: on the UI thread or on another.
const char* const kCrash = "KESTROVE_DISPLAY_LOSS_CRASH";
// The camera whose log-in the part that ends at once has just had refused.
const char* const kRefusedAt = "KESTROVE_DISPLAY_LOSS_REFUSED_AT";

void CrashThroughNull() {
    volatile int* volatile nowhere = nullptr;
    *nowhere = 1;
}

/// The part of this program that runs on the display, started by the test below with the display in its environment.
/// It waits on its input, so that the event loop does not run, until the display's server has ended; then it makes a
/// call of Xlib, which meets the broken connection before the event loop does.
TEST(DisplayLossOnTheDisplay, SetsATitleOrCursorOnceTheServerHasEnded) {
    if (!qEnvironmentVariableIsSet(kChild)) GTEST_SKIP() << "run by the test below";
    const DisplayLoss loss([] {
        auto* const display = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->display();
        if (qEnvironmentVariableIsSet(kCrash)) {
            QMetaObject::invokeMethod(
                qApp,
                [] {
                    if (qEnvironmentVariable(kCrash) == "uiThread") CrashThroughNull();
                    std::thread(CrashThroughNull).join();
                },
                Qt::QueuedConnection);
        }
        // As in the app, the work is finished on a later turn of the event loop, and other work that was asked for
        // before it meets the display's end once more, as a title set again.
        QMetaObject::invokeMethod(
            qApp,
            [display] {
                XStoreName(display, DefaultRootWindow(display), "Again");
                XFlush(display);
            },
            Qt::QueuedConnection);
        QMetaObject::invokeMethod(
            qApp,
            [] {
                std::puts("The work under way is finished.");
                std::fflush(stdout);
                _exit(EXIT_SUCCESS);
            },
            Qt::QueuedConnection);
        if (qEnvironmentVariable(kCall) == "titleThenRenderer") {
            // The UI thread then waits for a renderer, which meets the break too and can never answer.
            std::thread renderer([display] {
                XStoreName(display, DefaultRootWindow(display), "After");
                XFlush(display);
            });
            renderer.join();
        }
    });
    QWindow window;
    window.resize(320, 200);
    window.show();
    ASSERT_TRUE(WaitFor([&] { return window.isExposed(); }));
    std::puts("Shown.");
    std::fflush(stdout);

    if (qEnvironmentVariable(kLastWriter) == "xcb") {
        // Once xcb has written, Xlib no longer holds the socket, and must take it back before its next request.
        auto* const connection = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
        xcb_no_operation(connection);
        xcb_flush(connection);
    } else {
        window.setTitle("Before");  // through Xlib
    }

    std::string sLine;
    std::getline(std::cin, sLine);
    if (qEnvironmentVariable(kCall).startsWith("title")) {
        window.setTitle("After");
    } else if (qEnvironmentVariable(kCall) == "awaitedThread") {
        auto* const display = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->display();
        std::thread([display] {
            // As a renderer shows its frame.
            XFillRectangle(display, DefaultRootWindow(display), DefaultGC(display, DefaultScreen(display)), 0, 0, 8, 8);
            XSync(display, false);
        }).join();
    } else if (qEnvironmentVariable(kCall) == "awaitedThreadReadingItsReply") {
        auto* const display = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->display();
        std::thread([dpy = display] {  // the name that Xlib's request macros use
            // As OpenGL's client library asks the server something: it reads the reply without looking whether one
            // came.
            LockDisplay(dpy);
            xGenericReply reply{};
            [[maybe_unused]] xReq* request = nullptr;
            GetEmptyReq(GetInputFocus, request);
            _XReply(dpy, reinterpret_cast<xReply*>(&reply), 0, xFalse);
            char sRest[8];
            _XRead(dpy, sRest, sizeof sRest);
            UnlockDisplay(dpy);
        })
            .join();
    } else if (qEnvironmentVariable(kCall) == "thread") {
        auto* const display = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->display();
        std::thread([display] {
            XStoreName(display, DefaultRootWindow(display), "After");
            XFlush(display);
        }).detach();
        // The event loop held a while longer, that thread meets the break first.
        std::this_thread::sleep_for(1s);
    } else {
        window.setCursor(Qt::WaitCursor);
    }
    EXPECT_TRUE(WaitFor([] { return false; })) << "the display's end was not noticed";
}

struct XlibBreak {
    const char* sLastWriter;
    const char* sCall;
};

class DisplayLossAtAnXlibCall : public testing::TestWithParam<XlibBreak> {};

/// As when the session ends or the server crashes; then the part goes on to its call of Xlib.
void EndTheServer(QProcess& server, QProcess& child) {
    server.kill();
    server.waitForFinished();
    child.write("\n");
}

/// Runs the part above on a display of its own and, once the window is shown, `end`s it, until the part has ended;
/// `sOutput` takes what it printed.
void RunUntilTheEnd(QProcess& child, QString& sOutput, const XlibBreak& where, const QString& sCrash = {},
                    const std::function<void(QProcess& server, QProcess& child)>& end = EndTheServer) {
    QProcess server;
    server.start("Xvfb",
                 {"-displayfd", "1", "-nolock", "-nolisten", "tcp", "-nolisten", "unix", "-screen", "0", "640x480x24"});
    ASSERT_TRUE(WaitFor([&] { return server.canReadLine() || server.state() == QProcess::NotRunning; }));
    const QString sDisplay = ":" + QString(server.readLine()).trimmed();
    ASSERT_NE(sDisplay, ":");

    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert(kChild, "1");
    environment.insert(kLastWriter, where.sLastWriter);
    environment.insert(kCall, where.sCall);
    if (!sCrash.isEmpty()) environment.insert(kCrash, sCrash);
    environment.insert("DISPLAY", sDisplay);
    environment.insert("QT_QPA_PLATFORM", "xcb");
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=DisplayLossOnTheDisplay.SetsATitleOrCursorOnceTheServerHasEnded"});
    const auto read = [&] {
        sOutput += child.readAllStandardOutput();
        return sOutput;
    };
    ASSERT_TRUE(WaitFor([&] { return read().contains("Shown.") || child.state() == QProcess::NotRunning; }))
        << sOutput.toStdString();
    ASSERT_TRUE(read().contains("Shown.")) << sOutput.toStdString();

    end(server, child);
    ASSERT_TRUE(WaitFor([&] { return child.state() == QProcess::NotRunning; }));
    read();
}

TEST_P(DisplayLossAtAnXlibCall, LetsTheWorkUnderWayFinish) {
    QProcess child;
    QString sOutput;
    ASSERT_NO_FATAL_FAILURE(RunUntilTheEnd(child, sOutput, GetParam())) << sOutput.toStdString();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << sOutput.toStdString();
    EXPECT_EQ(child.exitCode(), EXIT_SUCCESS) << sOutput.toStdString();
    EXPECT_TRUE(sOutput.contains("The work under way is finished.")) << sOutput.toStdString();
    EXPECT_FALSE(sOutput.contains("would exceed buffer size")) << sOutput.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    , DisplayLossAtAnXlibCall,
    testing::Values(XlibBreak{"Xlib", "title"}, XlibBreak{"Xlib", "cursor"}, XlibBreak{"xcb", "title"},
                    XlibBreak{"xcb", "cursor"}, XlibBreak{"xcb", "thread"}, XlibBreak{"xcb", "titleThenRenderer"},
                    XlibBreak{"xcb", "awaitedThread"}, XlibBreak{"xcb", "awaitedThreadReadingItsReply"}),
    [](const auto& info) { return std::string(info.param.sLastWriter) + "LastThen" + info.param.sCall; });

/// A crash of the program's own code once the display has gone is a crash all the same, not where the display's end
/// was met: it is neither hidden nor taken for the end of a run that finished its work.
class DisplayLossThenACrash : public testing::TestWithParam<const char*> {};

TEST_P(DisplayLossThenACrash, IsNotTakenForTheDisplaysEnd) {
    QProcess child;
    QString sOutput;
    ASSERT_NO_FATAL_FAILURE(RunUntilTheEnd(child, sOutput, {"Xlib", "title"}, GetParam())) << sOutput.toStdString();
    EXPECT_FALSE(sOutput.contains("The work under way is finished.")) << sOutput.toStdString();
    // Without the address sanitizer the signal ends the process; with it, its report does.
    EXPECT_TRUE(child.exitStatus() == QProcess::CrashExit || sOutput.contains("SEGV")) << sOutput.toStdString();
}

INSTANTIATE_TEST_SUITE_P(, DisplayLossThenACrash, testing::Values("uiThread", "otherThread"));

TEST(DisplayLossWhileTheDisplayIsThere, LeavesASegmentationFaultSentByAnotherToTheProcess) {
    QProcess child;
    QString sOutput;
    ASSERT_NO_FATAL_FAILURE(RunUntilTheEnd(child, sOutput, {"Xlib", "title"}, {}, [](QProcess&, QProcess& shown) {
        ::kill(static_cast<pid_t>(shown.processId()), SIGSEGV);  // as a watchdog does for a core dump
    })) << sOutput.toStdString();
    EXPECT_TRUE(child.exitStatus() == QProcess::CrashExit || sOutput.contains("SEGV")) << sOutput.toStdString();
}

/// The part of this program that has a log-in refused and at once meets the display's end on a thread other than the
/// UI thread, where Qt gives no way on: the process ends at once, as the count's writer begins to write the refusal.
TEST(DisplayLossOffTheUiThread, EndsAtOnceAsARefusalIsWritten) {
    if (!qEnvironmentVariableIsSet(kRefusedAt)) GTEST_SKIP() << "run by the test below";
    const DisplayLoss loss([] { _exit(EXIT_SUCCESS); });
    LogInRefusals::Attempt::Begin(LogInRefusals::LogInOf(QUrl(qEnvironmentVariable(kRefusedAt)), "admin", "wrong"))
        .Refused();
    std::thread([] { qWarning("The X11 connection broke (error 1). Did the X11 server die?"); }).join();
    ADD_FAILURE() << "went on after the display's end";
}

TEST(DisplayLossWhereTheProcessEndsAtOnce, LeavesTheCountsFileWholeWithTheLatestRefusal) {
    const QString sBook = Folders::Config() + "/log-in-refusals.json";
    for (int iRun = 0; iRun < 8; ++iRun) {
        SCOPED_TRACE(iRun);
        const QString sCamera = QString("http://cam.local:%1/").arg(8081 + iRun);
        QProcess child;
        auto environment = QProcessEnvironment::systemEnvironment();
        environment.insert(kRefusedAt, sCamera);
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {"--gtest_filter=DisplayLossOffTheUiThread.EndsAtOnceAsARefusalIsWritten"});
        ASSERT_TRUE(WaitFor([&] { return child.state() == QProcess::NotRunning; }));
        const QString sOutput = child.readAll();
        ASSERT_EQ(child.exitStatus(), QProcess::NormalExit) << sOutput.toStdString();
        EXPECT_EQ(child.exitCode(), EXIT_FAILURE) << sOutput.toStdString();
        EXPECT_TRUE(sOutput.contains("Kestrove ends at once")) << sOutput.toStdString();

        // What the file holds as the process left it, not what another process would take over from its slot.
        const auto written = LogInRefusals::Store::Load(sBook, {}, 0, 0);
        EXPECT_TRUE(written.book.contains(LogInRefusals::LogInOf(QUrl(sCamera), "admin", "wrong").account));
        EXPECT_EQ(QDir(Folders::Config()).entryList({".*.tmp"}, QDir::Files | QDir::Hidden), QStringList());
    }
}

}  // namespace
