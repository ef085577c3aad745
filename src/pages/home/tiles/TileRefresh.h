#pragma once

// Keeping the tiles' pictures and dots current. Nothing here throws or needs to be awaited.

#include "pages/home/tiles/DeviceItemList.h"
#include "platform/Async.h"

namespace TileRefresh {

/// Shows the stored pictures, one tile shortly after the other.
Task<> IntialTileImageUpdateAsync(DeviceItemList::Items items, CancelToken stop);

/// Refreshes one camera per interval, round and round, so that the load is the same for any number of cameras.
Task<> UpdateTilesAsync(std::shared_ptr<const DeviceItemList> listDeviceItems, CancelToken stop);

/// Fetches, stores and shows a new picture, and colours the dot by whether the camera answered.
Task<> GetSnapshotAndUpdateTile(std::shared_ptr<DeviceItem> di);

/// The host and port at which a camera with this address should accept a connection. Throws when there is no host.
std::pair<QString, quint16> OnlineTestTarget(const QString& sAddress);

}  // namespace TileRefresh
