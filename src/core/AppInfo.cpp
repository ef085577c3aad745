#include "core/AppInfo.h"

#include "platform/SystemInfo.h"

const QString PCLUtility::sAppVersion = Utility::GetAppVer();

QString Utility::GetAppPackageName() {
    return QStringLiteral("Kestrove");
}

QString Utility::GetAppVer() {
    return QStringLiteral(KESTROVE_VERSION);
}

QString Utility::GetAppNameVer() {
    return PCLUtility::sAppName + ' ' + GetAppVer();
}

QString Utility::GetHardwarePublisherId() {
    return QString::fromLatin1(SystemInfo::AppSpecificMachineId().toHex('-').toUpper());
}
