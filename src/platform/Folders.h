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
/// What lasts only as long as the user's session, such as the socket of the running app: $XDG_RUNTIME_DIR/kestrove.
QString Runtime();
/// The user's pictures folder. Throws when there is none and none can be made.
QString Pictures();

}  // namespace Folders
