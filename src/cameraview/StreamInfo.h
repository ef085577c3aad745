#pragma once

#include <memory>

#include <QString>

#include "playback/Stretch.h"

class NVTInfo;

/// Which camera a view shows, and how. Host and view share it; the view changes it in place and then hands it to the
/// host's `SaveStreamInfo`.
struct StreamInfo {
    std::shared_ptr<NVTInfo> ni;  ///< Null for an empty cell. Only its `gID` counts: the view looks it up in the list.
    QString sProfileToken;        ///< Null lets the user choose one of an ONVIF camera's profiles.
    bool bMuted = true;
    Stretch stretch = Stretch::Fill;
};
