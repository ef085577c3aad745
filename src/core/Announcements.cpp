/*
 * Asks the server for new announcements and shows them as one message. `CheckAnnouncement` starts
 * a task that reads the records, joins their texts, waits a little and then shows the result.
 * Settings carry the state from run to run: the time of the check, the last record read and the
 * last text shown. Failures are logged or reported, and the check then goes on with whatever text
 * it has.
 */
#include "core/Announcements.h"

#include <QRegularExpression>

#include "core/AppInfo.h"
#include "core/Dialogs.h"
#include "core/Json.h"
#include "core/Network.h"
#include "core/Reports.h"
#include "core/Settings.h"

namespace {

/// The server's record also has "ApplicationName" and "Time", which are not shown.
struct tblAppAnnouncement {
    // Kept after reading and sent with the next request as its starting point.
    int RecordID = 0;
    QString ApplicationVersion;
    QString Message;

    static tblAppAnnouncement Read(const Json& json) {
        // Thrown for the whole batch: the loop in `ReadNewAnnouncements` stops at this record.
        if (!json.is_object()) throw Error(ErrorKind::InvalidData, "An announcement is not a JSON object.");
        return {JsonValue<int>(json, "RecordID"), JsonValue<QString>(json, "ApplicationVersion"),
                JsonValue<QString>(json, "Message")};
    }
};

bool IsCheckDue() {
    const QDateTime now = QDateTime::currentDateTime();
    if (Utility::GetOrSetDefaultSettingValue(Settings::LastAnnouncementCheckTime).time >= now) {
        PCLUtility::AddLog("No need to check announcement due to recent check.");
        return false;
    }
    Utility::SetSettingValue(Settings::LastAnnouncementCheckTime, {now});
    return true;
}

// Gives an empty array when the page fails or its text is not a JSON array, so the caller sees a
// failure as no news.
Task<Json> FetchRecordsAsync() {
    const QString sStartTime = QDateTime::currentDateTime().addDays(-60).toString(u"yyyy-MM-dd'T'HH:mm:ss'Z'");
    const int iLastRecordID = Utility::GetOrSetDefaultSettingValue(Settings::sLastAnnouncementRecordIDKey);
    const QString sPath = QString("/mobile/GetAnnouncements/%1?dtStartSearchTime=%2&iStartRecordID=%3")
                              .arg(Utility::GetAppPackageName(), sStartTime, QString::number(iLastRecordID));
    const WebPage page = co_await Utility::RetrieveWebPageAsync(
        Utility::GetServerURL(sPath), "anonymous", Utility::GetOrSetDefaultSettingValue(Settings::Passphrase));
    try {
        // Thrown only to reach the handler below, which logs it like an answer of the wrong shape.
        if (page.bFailed) throw Error(ErrorKind::Unreachable, page.sText);
        Json records = ParseJson(page.sText);
        if (!records.is_array()) throw Error(ErrorKind::InvalidData, "The announcements are not a JSON array.");
        co_return records;
    } catch (const Error& ex) {
        PCLUtility::AddLogEx(ex);
    } catch (const std::exception& ex) {
        Utility::LogMessageJsonExAsynch(
            "Exception from JArray.Parse(sAnnouncement). " + NL + "sAnnouncement: " + NL + page.sText, ex);
    }
    co_return Json::array();
}

Task<> CheckAsync() {
    const QString sAnnouncement = co_await Utility::ReadNewAnnouncements();
    if (sAnnouncement.isEmpty()) co_return;
    // Waits only when there is something to show.
    co_await Delay(Scaled(2000ms));
    Utility::ShowNewAnnouncement(sAnnouncement);
}

}  // namespace

void Utility::CheckAnnouncement() {
    Detach(CheckAsync());
}

Task<QString> Utility::ReadNewAnnouncements() {
    // The server is tested first, so without one the time of the check is not touched.
    if (GetServerURL().isEmpty() || !IsCheckDue()) co_return QString();
    QString sText;
    try {
        const Json records = co_await FetchRecordsAsync();
        // Past this point there is at least one record, so the ID saved below comes from a real
        // one.
        if (records.empty()) co_return QString();

        // Declared outside the loop because the last record's ID is needed after it.
        tblAppAnnouncement announcement;
        for (const Json& record : records) {
            announcement = tblAppAnnouncement::Read(record);
            sText += announcement.ApplicationVersion + NL + announcement.Message + NL + NL;
        }
        // Reached only if every record could be read. Otherwise the old ID stays and the next
        // request starts from the same place, while the text gathered so far is still returned.
        SetSettingValue(Settings::sLastAnnouncementRecordIDKey, announcement.RecordID);
        sText += "This running version: " + GetAppVer();
        // Turns a backslash followed by an n, as two characters in the text, into a line break.
        sText.replace("\\n", NL);
    } catch (const std::exception& ex) {
        LogOrReport("Error in ReadNewAnnouncements():", ex);
    }
    // Strips line breaks at both ends and keeps those between announcements. The lookbehind and
    // the possessive `++` let each run of breaks be tried only once, from its start.
    co_return sText.remove(QRegularExpression(R"(\A[\r\n]+|(?<![\r\n])[\r\n]++\z)"));
}

void Utility::ShowNewAnnouncement(const QString& sAnnouncement) {
    // The same text is not shown twice in a row.
    if (GetOrSetDefaultSettingValue(Settings::sAnnouncementKey, sAnnouncement) == sAnnouncement) return;
    ShowMessageAsync(sAnnouncement);
    SetSettingValue(Settings::sAnnouncementKey, sAnnouncement);
}
