#pragma once

#include <QString>

/// The app's folders. The private ones are made when missing; if that fails, using them does.
namespace Folders {

/// The app's data: $XDG_DATA_HOME/kestrove.
QString Local();
/// What can be made again: $XDG_CACHE_HOME/kestrove.
QString Cache();
/// The settings and the data-protection key: $XDG_CONFIG_HOME/kestrove.
QString Config();
/// The user's pictures folder. Throws when there is none and none can be made.
QString Pictures();

}  // namespace Folders
