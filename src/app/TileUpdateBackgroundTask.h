#pragma once

#include <QString>

#include "platform/Task.h"

/// Refreshes the pictures of the tiles on the desktop. The system starts it as a process without a window:
///
///     kestrove --background-task TileUpdateBackgroundTask
namespace TileUpdateBackgroundTask {

inline const QString kOption = QStringLiteral("--background-task");
inline const QString TILE_UPDATE_BACKGROUND_TASK = QStringLiteral("TileUpdateBackgroundTask");

/// One run of the task of that name. It writes the tile-update log and throws nothing.
Task<> Run(QString sTaskName);

}  // namespace TileUpdateBackgroundTask

namespace App {

/// Replaces the task's registration by a fresh one, where the system allows background tasks. Throws nothing.
Task<> RegisterBackgroundTask();

}  // namespace App
