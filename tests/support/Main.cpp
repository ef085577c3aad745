// The entry of every test program. Each test runs in a process of its own under scripts/isolate, however the program
// was started: no test sees another's settings, files or ports, and no packet leaves the machine.

#include <unistd.h>

#include <cstdio>

#include <gtest/gtest.h>
#include <QGuiApplication>
#include <QProcess>

#include "core/Log.h"
#include "core/Strings.h"
#include "platform/logins/LogInRefusals.h"
#include "support/ExpectedReports.h"
#include "support/FreshStart.h"
#include "support/Paths.h"

#if __has_feature(address_sanitizer)
#include <sanitizer/lsan_interface.h>
#endif

#if __has_feature(thread_sanitizer)
#include <sched.h>
#include <sys/syscall.h>

#include <cstdarg>

// QProcess starts a child in the parent's memory, which ThreadSanitizer does not survive. This one gets its own.
extern "C" __attribute__((no_sanitize("thread"))) int clone(int (*child)(void*), void*, int iFlags, void* argument,
                                                            ...) noexcept {
    std::va_list rest;
    va_start(rest, argument);
    int* const pidfd = va_arg(rest, int*);
    va_end(rest);
    const long iResult = syscall(SYS_clone, iFlags & ~CLONE_VM, nullptr, pidfd, nullptr, nullptr);
    if (iResult == 0) syscall(SYS_exit_group, child(argument));
    return static_cast<int>(iResult);
}
#endif

extern "C" const char* __asan_default_options() {
    return "detect_stack_use_after_return=0:quarantine_size_mb=64";
}
extern "C" const char* __ubsan_default_options() {
    return "print_stacktrace=1";
}
extern "C" const char* __lsan_default_options() {
    return "print_suppressions=0";
}
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\n";
}

namespace {

QStringList SelectedTests(const QString& sProgram, const QStringList& arguments) {
    QProcess lister;
    lister.start(sProgram, arguments + QStringList{"--gtest_list_tests"});
    lister.waitForFinished(-1);

    QStringList tests;
    QString sSuite;
    for (const auto& sLine : QString(lister.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts)) {
        const auto sName = sLine.section('#', 0, 0).trimmed();
        if (sLine.startsWith(' ')) {
            tests << sSuite + sName;
        } else {
            sSuite = sName;
        }
    }
    return tests;
}

int RunEachIsolated(const QStringList& arguments) {
    const auto sProgram = QFile::symLinkTarget("/proc/self/exe");
    const auto tests = SelectedTests(sProgram, arguments);
    QStringList failed;
    for (const auto& sTest : tests) {
        const auto command = QStringList{sProgram} + arguments + QStringList{"--gtest_filter=" + sTest};
        if (QProcess::execute(SourcePath("scripts/isolate"), command) != 0) failed << sTest;
    }
    for (const auto& sTest : failed) std::printf("Failed: %s\n", qPrintable(sTest));
    std::printf("%lld passed, %lld failed\n", tests.size() - failed.size(), failed.size());
    return failed.isEmpty() && !tests.isEmpty() ? EXIT_SUCCESS : EXIT_FAILURE;
}

/// QML warnings, misuse of Qt objects and failures that nobody handled fail the test that caused them.
void FailOnWarnings(QtMsgType type, const QMessageLogContext& context, const QString& sMessage) {
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, sMessage)));
    const bool bOurs = sMessage.contains(".qml") || sMessage.startsWith("QObject");
    if (type == QtCriticalMsg || (type == QtWarningMsg && bOurs)) ADD_FAILURE() << sMessage.toStdString();
}

}  // namespace

int main(int argc, char** argv) {
    const QStringList arguments(argv + 1, argv + argc);
    testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
    if (!qEnvironmentVariableIsSet("KESTROVE_ISOLATED")) return RunEachIsolated(arguments);

    const QGuiApplication application(argc, argv);
    qInstallMessageHandler(FailOnWarnings);
    ExpectedReports::FailOnOthers();
    PCLUtility::StartLogging();
    XRUtils::Initialize(XRUtils::kLibraryStrings);
    XRUtils::Initialize(XRUtils::kAppStrings, false);
    // Started by hand inside scripts/isolate, the whole program runs in this one process.
    testing::UnitTest::GetInstance()->listeners().Append(new FreshStart);
    const int iResult = RUN_ALL_TESTS();
    LogInRefusals::End();  // exit handlers do not run

    // Look for leaks while the event loop still exists: a coroutine that is waiting on it has not leaked.
    std::fflush(nullptr);
#if __has_feature(address_sanitizer)
    __lsan_do_leak_check();
#endif
    _exit(iResult);
}
