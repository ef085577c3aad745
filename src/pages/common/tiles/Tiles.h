#pragma once

#include "platform/Task.h"
#include "platform/session/Launchers.h"

/// Cameras on the desktop. A pinned tile is a launcher whose icon is the camera's picture; the app tile is the app's
/// own launcher, which can show one camera's picture too.
namespace Tiles {

/// The local file with the snapshot record of the camera behind the app tile.
inline const QString sSnapshotFileName = QStringLiteral("PinnedCameraSnapshot.data");

/// The same for a pinned tile, whose identifier is its camera's.
inline QString RecordFileName(const QString& sTileID) {
    return sTileID + ".snapshot";
}

/// Creates or replaces the launcher, with the last stored snapshot of a camera as its icon. Without an identifier or
/// a usable snapshot the icon is the logo. Throws on failure.
Task<> ShowAsync(Launcher launcher, QString sPictureCameraID);

}  // namespace Tiles
