/*
 * Joins the device family and the system version into one text, and answers two requests that the
 * UI platform cannot serve with an exception that says why.
 */
#include "core/SystemFeatures.h"

#include "platform/Error.h"
#include "platform/SystemInfo.h"

QString PCLUtility::GetSystemAppInfo() {
    return SystemInfo::DeviceFamily() + ' ' + SystemInfo::SystemVersion();
}

bool Utility::IsXbox() {
    throw Error(ErrorKind::Unsupported, "IsXbox is not implemented: the UI platform offers no analytics information.");
}

void Utility::SetPageTransitionAnimation() {
    throw Error(
        ErrorKind::Unsupported,
        "Page transition animations are not implemented until the UI platform supports transitions on elements.");
}
