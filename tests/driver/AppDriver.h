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
        // Heard from the start: a quit that the window began may end before the test asks for its end.
        connect(this, &Application::ended, this, [this] { _bEnded = true; });
        EnsureFrame(GetShell(), sArguments, std::move(launches));
        if (!WaitFor([&] { return GetShell().RootFrame()->CurrentId().has_value(); })) {
            throw std::runtime_error("The app shows no page.");
        }
    }

    /// Ends the run as SIGTERM does, or waits for the end of a quit under way. False when that hangs.
    [[nodiscard]] bool QuitAndWait() {
        Quit();
        return WaitFor([&] { return _bEnded; });
    }

private:
    bool _bEnded = false;
};
