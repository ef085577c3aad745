#pragma once

#include <memory>

#include "platform/Task.h"

class NVTInfo;

/// The commands that put a camera on the desktop or take it off. Each leaves a record of the camera as it is now, from
/// which the background task refreshes the picture.
namespace Pinning {

/// Makes the camera the one whose picture the app tile shows from the next refresh on, or undoes that.
Task<> ToggleLiveTileAsync(std::shared_ptr<const NVTInfo> ni);

bool IsPinnedToStart(const NVTInfo& ni);
/// Asks the user, and gives the camera a tile of its own or removes it. The user is told of a failure.
Task<> TogglePinToStartAsync(std::shared_ptr<const NVTInfo> ni);

/// Writes the camera's records anew, where it has any, after it was edited: the background task would go on taking
/// the pictures of where the camera was before, with the credentials of then, and keep them as this camera's.
Task<> UpdateRecordsAsync(std::shared_ptr<const NVTInfo> ni);

/// Takes a deleted camera off the desktop. A desktop has no command for that, and the background task would go on
/// logging in to the camera.
Task<> ForgetAsync(std::shared_ptr<const NVTInfo> ni);

}  // namespace Pinning
