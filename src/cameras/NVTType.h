#pragma once

#include <optional>

#include <QString>

/// The kind of a camera. The numbers are stored in the camera list, the names in exported lists.
enum class NVTType {
    LEGACY = 0,   ///< The kind was never set.
    ONVIF = 1,    ///< Reached through its device service.
    MJPEG = 2,    ///< JPEG or MJPEG over HTTP.
    RTSP = 3,     ///< Given by its RTSP address.
    QUARNEL = 4,  ///< The phone-camera app.
};

/// The enumerator's name, or its number when it has none.
QString ToString(NVTType type);

/// The kind of exactly that name.
std::optional<NVTType> ParseNVTType(const QString& sName);
