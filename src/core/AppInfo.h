#pragma once

#include <QString>

namespace PCLUtility {

/// The app's display name, for titles, toasts and e-mail subjects.
inline const QString sAppName = QStringLiteral("Kestrove");
/// The app's version: four numbers joined by full stops.
extern const QString sAppVersion;

}  // namespace PCLUtility

namespace Utility {

/// The name under which the app is installed.
QString GetAppPackageName();
/// Major, minor, build and revision number, joined by full stops.
QString GetAppVer();
/// The display name, a blank and the version.
QString GetAppNameVer();
/// An identifier of this computer that means nothing to any other program, as in "0A-1B-2C".
QString GetHardwarePublisherId();

}  // namespace Utility
