#pragma once

#include "app/Application.h"
#include "app/Pages.h"
#include "driver/Driver.h"
#include "driver/LifeAnew.h"

/// The whole app, started in this process as `main` starts it. Prepare settings and files first.
class AppDriver : private Application, public Driver {
public:
    /// With `launches`, it hears later launches as the program does.
    explicit AppDriver(const QString& sArguments = {}, std::unique_ptr<LaunchChannel> launches = nullptr)
        : Driver(AllPages()) {
        EnsureFrame(GetShell(), sArguments, std::move(launches));
        if (!WaitFor([&] { return GetShell().RootFrame()->CurrentId().has_value(); })) {
            throw std::runtime_error("The app shows no page.");
        }
    }

    /// Ends the run as SIGTERM does. False when that hangs.
    [[nodiscard]] bool QuitAndWait() {
        bool bEnded = false;
        const QObject scope;
        connect(this, &Application::ended, &scope, [&] { bEnded = true; });
        Quit();
        return WaitFor([&] { return bEnded; });
    }
};
