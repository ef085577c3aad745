#pragma once

#include <QString>

/// The log of the tile-update task. It is kept in a setting because the task runs in another process.
namespace Utility {

/// Appends a time-stamped entry, with secrets masked. The log keeps its last 4000 characters.
void AddTileUpdateLog(const QString& sEntry);
QString GetTileUpdateLog();
void ClearTileUpdateLog();

}  // namespace Utility
