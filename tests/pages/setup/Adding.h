#pragma once

// What the tests of adding and editing cameras share.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "../../cameras/list/ListFiles.h"
#include "../single/Watching.h"
#include "cameras/ONVIFDevice.h"
#include "core/Dialogs.h"
#include "pages/common/AddEditParameters.h"
#include "support/RtspServer.h"
#include "support/SimulatedDevice.h"

MATCHER_P(Says, sPart, "") {
    return arg.contains(sPart);
}

/// An ONVIF camera whose every profile shows one colour.
struct ColouredCamera {
    explicit ColouredCamera(const char* color, nlohmann::json options = nlohmann::json::object())
        : stream({{"color", color}}), device(WithStream(std::move(options))) {}

    RtspServer stream;
    SimulatedDevice device;

private:
    nlohmann::json WithStream(nlohmann::json options) const {
        options["stream_uri"] = "rtsp://{host}:" + std::to_string(stream.Port()) + "/stream";
        return options;
    }
};

/// From the main page through the hub.
inline void OpenFromHub(Driver& app, const QString& sButton) {
    app.Click("tileAdd");
    app.Click(sButton);
}

inline void OpenForEditing(Driver& app, const NVTInfo& camera) {
    app.Open(PageId::AddEditDevice,
             AddEditParameters{.mode = AddEditParameters::Mode::Edit, .nvttype = camera.mvtTye, .guid = camera.gID});
}

/// Leaves the focus in the password box.
inline void EnterCredentials(Driver& app, const QString& sPassword = SimulatedDevice::kPassword) {
    app.Type("tbUserName", SimulatedDevice::kUser);
    app.Type("pbPassword", sPassword);
}

/// Sets up an ONVIF device and gives the message that this ends in.
inline QString SetUpAt(Driver& app, const QString& sAddress, const QString& sPassword = SimulatedDevice::kPassword) {
    app.Type("tbAddress", sAddress);
    EnterCredentials(app, sPassword);
    app.Click("abbSetup");
    return app.TakeMessage();
}

[[nodiscard]] inline bool TestShows(Driver& app, const QString& sColor) {
    return WaitFor([&] { return ColorName(app.ColorAt(app.Find("gridVideo"))) == sColor; });
}

/// Saves, and gives the last camera of the list's file.
inline std::shared_ptr<NVTInfo> Save(Driver& app) {
    app.Click("btSave");
    if (!app.WaitForPage(PageId::MainPage)) throw std::runtime_error("Saving did not lead to the main page.");
    return CamerasIn(DataFile()).Values().back();
}

inline bool CanSave(Driver& app) {
    return app.Find("btSave")->isEnabled();
}

/// Pictures of the page on a full-HD screen and at its smallest size.
inline void Screenshots(Driver& app, const QString& sName) {
    const QSize size = app.Window().size();
    app.Resize(1920, 1080);
    app.Screenshot(sName);
    app.Resize(640, 480);
    app.Screenshot(sName + "-small");
    app.Resize(size.width(), size.height());
}
