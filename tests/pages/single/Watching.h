#pragma once

// What the tests of the single-camera and sequence pages share.

#include <QQuickWindow>

#include "core/Settings.h"
#include "driver/AppDriver.h"
#include "driver/CameraRecords.h"
#include "support/Playback.h"

/// Keeps the window at its size, which the pages would otherwise change under a test.
inline void StayWindowed() {
    Utility::SetSettingValue(Settings::sInitialFullScreenSingleViewKey, false);
}

/// Waits until the view shows a live picture of that colour.
[[nodiscard]] inline bool Shows(Driver& app, const QString& sColor) {
    return WaitFor([&] { return !app.IsShown("gWait") && ColorName(app.ColorAt(app.Find("ucdv"))) == sColor; });
}

/// Waits until the view has shown several different pictures.
[[nodiscard]] inline bool ShowsMotion(Driver& app) {
    QSet<QByteArray> seen;
    return WaitFor([&] {
        if (!app.IsShown("ucdv") || app.IsShown("gWait")) return false;
        const QImage screen = app.Grab().scaled(64, 48).copy(0, 12, 64, 24);  // between the bars
        seen << QByteArray(reinterpret_cast<const char*>(screen.constBits()), screen.sizeInBytes());
        return seen.size() > 4;
    });
}

/// Wakes the bars, as a user's hand does on its way, and clicks a command.
inline void Command(Driver& app, const QString& sName) {
    app.MoveTo({200, 200});
    app.MoveTo({210, 210});
    app.Click(sName);
}
