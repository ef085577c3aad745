#pragma once

#include <memory>

#include <QString>

#include "cameras/snapshots/SnapshotAddress.h"
#include "platform/Task.h"

class RTSPDecoder;

/// The picture that a view leaves for its camera's tile. `origin` is the camera as it was watched: a camera edited
/// since to take its pictures elsewhere is left none. Failures are logged or reported, and leave the tile its earlier
/// picture.
namespace TileThumbnail {

/// From a stream that is still being received, if it is H.264 or H.265: the software decoder's last picture, else the
/// first of a recording of some seconds. Ends early when the app quits.
Task<> LeaveAsync(IPCameraUtility::PictureOrigin origin, std::shared_ptr<RTSPDecoder> decoder);

/// From a video file whose pictures should be of that size.
Task<> SaveThumbnailAsync(IPCameraUtility::PictureOrigin origin, QString sfVideoFile, int iWidth, int iHeight);

}  // namespace TileThumbnail
