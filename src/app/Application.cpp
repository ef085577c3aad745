#include "app/Application.h"

#include <QElapsedTimer>
#include <QQuickWindow>

#include "app/TileUpdateBackgroundTask.h"
#include "controls/LifeCycle.h"
#include "controls/shell/NavigationKeys.h"
#include "core/App.h"
#include "core/Dialogs.h"
#include "core/Reports.h"
#include "core/Settings.h"
#include "core/Strings.h"
#include "core/UserReports.h"
#include "platform/Folders.h"
#include "platform/Memory.h"
#include "platform/logins/LogInRefusals.h"
#include "playback/FfmpegInitializer.h"

namespace {

/// How long quitting waits, once the recordings are finished, for the rest of the work under way.
constexpr std::chrono::milliseconds kQuitPatience = 3s;

}  // namespace

Application::Application() {
    KeepHeapsCompact();
    // A session manager that ends the session (a log-out) has Qt quit the event loop, and main() would return under
    // the threads that still run: that too is a quit of ours.
    QCoreApplication::instance()->installEventFilter(this);

    Utility::InstallFailureHandler();
    App::InitializeXRUtils();
    Guarded("Exception from App construction:", [&] {
        PCLUtility::StartLogging();
        PCLUtility::AddLog("App starting.");
        // The count of log-ins is read on a thread of its own from now on, so that a large book never holds up the
        // window; the cameras that are opened meanwhile wait for it.
        LogInRefusals::ReadApart();
        App::bStartWithMultiView = Utility::GetOrSetDefaultSettingValue(Settings::sStartWithMultiViewKey);
        PCLUtility::AddLog("App construction finished. ");
        Detach(App::RegisterBackgroundTask());
        FfmpegInitializer::Initialize();
        RegisterInstance();
        DeriveCrashFlag();
    });
}

void Application::RegisterInstance() {
    try {
        _instance.emplace(Folders::Local() + "/instances", "sRegisteredInstance");
    } catch (const std::exception& ex) {
        _sRegistrationFailure = MessageOf(ex);
        Utility::LogOrReport("Exception from checking app instances.", ex);
    }
}

void Application::DeriveCrashFlag() const {
    // While another instance runs, the flags describe that one, not a run that has ended.
    if (!_instance || _instance->OtherCount() == 0) {
        const bool bCrashed = !Utility::GetOrSetDefaultSettingValue(Settings::NORMAL_EXIT_KEY) &&
                              Utility::GetOrSetDefaultSettingValue(Settings::LAST_PAGE_MULTIVIEW);
        Utility::SetSettingValue(Settings::CRASH_KEY, bCrashed);
    }
    Utility::SetSettingValue(Settings::NORMAL_EXIT_KEY, false);
}

void Application::EnsureFrame(Shell& shell, const QString& sArguments, std::unique_ptr<LaunchChannel> launches) {
    PCLUtility::AddLog("OnLaunched() started.");
    _shell = &shell;
    _launches = std::move(launches);
    if (_launches) _launches->OnLaunch([this] { BringForward(); });
    if (_launches && !_launches->ListenFailure().isEmpty()) {
        // Each launch then starts a process of its own.
        PCLUtility::AddLog("Later launches cannot reach this process: " + _launches->ListenFailure());
    }
    auto& window = shell.Window().QuickWindow();
    connect(&shell.Window(), &AppWindow::restartRequested, this, [this] { Quit(true); });
    Guarded("Exception from OnLaunched().", [&] {
        _gamePads.emplace([&] {
            if (window.isActive()) shell.Keys().BackRequested();
        });
    });

    shell.RootFrame()->Navigate(PageId::MainPage, sArguments);
    window.show();

    if (!_instance) {
        Utility::ShowMessageAsync(
            XRUtils::GetString("an_error_occurred_please_report_it_to_us_if_this_keeps_happening_") + NL +
            _sRegistrationFailure);
    } else if (_instance->OtherCount() == 0) {
        PCLUtility::AddLog("First Instance");
    } else {
        Utility::ShowMessageAsync("Instances of Kestrove: " + QString::number(_instance->OtherCount() + 1), 2, false);
    }
}

void Application::BringForward() {
    // The page stays as it is: what the new launch was started with is not handed on.
    PCLUtility::AddLog("Another launch brings the window forward.");
    auto& window = _shell->Window().QuickWindow();
    window.setWindowStates(window.windowStates() & ~Qt::WindowMinimized);
    window.raise();
    window.requestActivate();
}

bool Application::eventFilter(QObject* watched, QEvent* event) {
    // Filtering the application object, this sees the events of every object on the UI thread.
    if (event->type() == QEvent::Quit && watched == QCoreApplication::instance()) {
        Quit();
        return true;
    }
    if (event->type() == QEvent::Close && _shell && watched == &_shell->Window().QuickWindow()) Quit();
    return false;
}

void Application::Quit(bool bRestart) {
    const bool bAlreadyQuitting = LifeCycle::IsQuitting();
    _bRestart = bRestart && (_bRestart || !bAlreadyQuitting);  // being told to end overrules a restart under way
    if (bAlreadyQuitting) return;
    LifeCycle::BeginQuitting();
    if (_launches) _launches->Close();  // a launch from now on, a restart too, starts a process of its own
    Detach(QuitAsync());
}

Task<> Application::QuitAsync() {
    QElapsedTimer quitting;
    quitting.start();
    co_await Delay(0ms);  // a page may have asked, from a handler that must return before the page goes
    if (_shell) {         // the display may go before there is a window
        _shell->RootFrame()->Close();
        _shell->Window().QuickWindow().hide();
    }
    Utility::SetDialogHost(nullptr);

    co_await PendingWork::AllDoneAsync(PendingWork::Kind::Recording);
    // What the camera or the disk is still to answer is given up: the process ends without destroying it.
    const auto sinceQuit = std::chrono::milliseconds(quitting.elapsed());
    if (!co_await PendingWork::AllDoneAsync(std::max(kQuitPatience - sinceQuit, 0ms)))
        PCLUtility::AddLog("Quitting gave up the work that was still under way.");
    Utility::SetSettingValue(Settings::NORMAL_EXIT_KEY, true);
    emit ended(_bRestart);
}
