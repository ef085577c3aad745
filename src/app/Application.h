#pragma once

#include <optional>

#include "controls/Shell.h"
#include "platform/session/GamePads.h"
#include "platform/session/Instance.h"
#include "platform/session/LaunchChannel.h"

/// One run of the app with its window, from start-up to an orderly end.
class Application : public QObject {
    Q_OBJECT

public:
    /// Prepares the process: log, resource strings, start flags. Comes before the window, which needs the strings.
    Application();

    /// Shows the main page in `shell`, which from now on ends the run when its window is closed. Later launches that
    /// reach this process through `launches` only bring the window forward.
    void EnsureFrame(Shell& shell, const QString& sArguments, std::unique_ptr<LaunchChannel> launches = nullptr);

    /// Leaves the page, lets recordings finish, gives the teardowns and saves a few seconds, and then emits `ended`.
    void Quit(bool bRestart = false);

signals:
    void ended(bool bRestart);

private:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void RegisterInstance();
    void DeriveCrashFlag() const;
    Task<> QuitAsync();
    void BringForward();

    std::unique_ptr<LaunchChannel> _launches;
    std::optional<Instance> _instance;
    QString _sRegistrationFailure;
    std::optional<GamePads> _gamePads;
    Shell* _shell = nullptr;
    bool _bRestart = false;
};
