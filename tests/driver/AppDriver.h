#pragma once

#include "app/Application.h"
#include "app/Pages.h"
#include "driver/Driver.h"
#include "driver/LifeAnew.h"

/// The whole app, started in this process as `main` starts it. Prepare settings and files first.
class AppDriver : private Application, public Driver {
public:
    explicit AppDriver(const QString& sArguments = {}) : Driver(AllPages()) {
        EnsureFrame(GetShell(), sArguments);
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
