/*
 * Fills the text panel once, at construction, and leaves the page when it closes.
 */
#include "controls/panels/DebuggingLog.h"

#include "core/AppInfo.h"
#include "core/Log.h"

DebuggingLog::DebuggingLog() {
    _ucTextForEmail.Show(Utility::GetAppVer() + "\r\n" + PCLUtility::GetLog());
    connect(&_ucTextForEmail, &UCTextForEmail::Close, this, &Page::GoBack);
}
