/*
 * Posts reports to the server one at a time and keeps a list of their texts, so that a repeated
 * text is dropped. SendAsync holds the lock while it loads the list on first use, adds the text,
 * delivers it and saves the list. A failed delivery is only counted in the settings; the next
 * successful one reports that count as a new message, which comes back through SendAsync. Device
 * reports bypass the lock and the list.
 */
#include "core/ReportSender.h"

#include "core/AppInfo.h"
#include "core/Files.h"
#include "core/Json.h"
#include "core/Reports.h"
#include "core/Settings.h"
#include "platform/Folders.h"
#include "platform/Http.h"
#include "platform/SystemInfo.h"

namespace {

// The texts left after a successful delivery, and so the most that the file holds. A text that has
// dropped out of the list can be sent again.
constexpr qsizetype kRememberedCount = 15;
// While the server is away, for weeks perhaps, nothing else limits these.
constexpr qsizetype kMaxUnsentRemembered = 1000;
// Reports that may queue for the lock at once. Further ones are dropped without being counted as
// failures.
constexpr int kMaxWaiting = 1000;
constexpr qsizetype kMaxUnsentLength = 4000;

// The full name is name, version and lower-case architecture joined by "_". Where
// PROCESSOR_ARCHITECTURE is not set, the device name ends in a blank.
Json JsonMessage(const QString& sMessage) {
    const QString sName = Utility::GetAppPackageName();
    return {{"Architecture", SystemInfo::Architecture()},
            {"Author", nullptr},
            {"FullName", QStringList{sName, Utility::GetAppVer(), SystemInfo::Architecture().toLower()}.join('_')},
            {"ApplicationName", sName},
            {"DeviceName", QStringList{SystemInfo::DeviceFamily(), SystemInfo::DeviceForm(),
                                       qEnvironmentVariable("PROCESSOR_ARCHITECTURE")}
                               .join(' ')},
            {"ProductId", nullptr},
            {"Publisher", PCLUtility::sAppName},
            {"PublisherId", ""},
            {"ResourceId", ""},
            {"ApplicationVersion", Utility::GetAppVer()},
            {"Message", sMessage},
            {"DeviceFirmwareVersion", SystemInfo::SystemVersion()}};
}

Json JsonDeviceInfo(const QString& sMake, const QString& sModel, const QString& sAppInfo) {
    // A null string becomes JSON null, while an empty one stays "", so the server can tell
    // "unknown" from "blank".
    const auto textOrNull = [](const QString& sText) { return sText.isNull() ? Json() : Json(sText); };
    return {{"App", textOrNull(sAppInfo)},
            {"HardwareID", Utility::GetHardwarePublisherId()},
            {"Make", textOrNull(sMake)},
            {"Model", textOrNull(sModel)}};
}

/// Any answer counts as a delivery, so only its head is waited for.
Task<> PostAsync(QString sPath, QByteArray record) {
    co_await Http::OpenAsync(
        {.url = QUrl(Utility::GetServerURL(sPath)),
         .method = "POST",
         .headers = {{"Accept", "application/json"}, {"Content-Type", "text/plain; charset=utf-8"}},
         .body = record,
         .timeout = Scaled(30s)});
}

// Kept in the settings, so the count outlives the process. Only the last text is kept, cut to 4000
// characters.
void CountFailure(const QString& sMessage) {
    Utility::SetSettingValue(Settings::FailedReportCount, Utility::PeekSettingValue(Settings::FailedReportCount) + 1);
    Utility::SetSettingValue(Settings::LastUnsentReport, sMessage.left(kMaxUnsentLength));
}

void ReportEarlierFailures() {
    const quint32 uiCount = Utility::GetOrSetDefaultSettingValue(Settings::FailedReportCount);
    if (uiCount == 0) return;
    // Reset before the summary goes out, because the summary is itself a report: its delivery runs
    // this function again and must find 0.
    Utility::SetSettingValue(Settings::FailedReportCount, 0);
    // A count that cannot be reset would be reported for ever.
    if (Utility::PeekSettingValue(Settings::FailedReportCount) != 0) return;
    Utility::LogMessageJsonAsync("Failed error report count:" + QString::number(uiCount) + " Last unsent error: " +
                                 Utility::GetOrSetDefaultSettingValue(Settings::LastUnsentReport));
}

}  // namespace

Task<> ReportSender::SendAsync(QString sMessage) {
    if (_iWaiting >= kMaxWaiting) co_return;
    // A plain int is enough, since one thread runs this and nothing suspends between the check and
    // the increment. It covers only the wait for the lock, not the sending.
    ++_iWaiting;
    const auto guard = co_await alLogMessage.LockAsync();
    --_iWaiting;

    if (Utility::GetServerURL().isEmpty()) co_return;
    if (!listLoggedMessages) co_await LoadMessagesAsync();
    // Checked under the lock, so that of two equal texts queued together the second finds the
    // first already listed.
    if (listLoggedMessages->contains(sMessage)) co_return;

    // Before the sending, so that a text which does not get through is not tried again and again.
    listLoggedMessages->append(sMessage);
    if (listLoggedMessages->size() > kMaxUnsentRemembered) listLoggedMessages->removeFirst();
    try {
        co_await DeliverAsync(sMessage);
    } catch (const std::exception&) {
        // The text stays in the list although it never arrived, so repeating it does not raise the
        // count again while it is remembered.
        CountFailure(sMessage);
    }
}

Task<> ReportSender::SendDeviceInfoAsync(QString sMake, QString sModel, QString sAppInfo) {
    try {
        co_await PostAsync("/Home/DeviceReport/NVT", ToJsonBytes(JsonDeviceInfo(sMake, sModel, sAppInfo)));
    } catch (const std::exception& ex) {
        const QString sHint = "Check " + QUrl(Utility::GetServerURL()).host().toUpper() + " web server or database. ";
        Utility::LogMessageJsonExAsynch(
            (Utility::IsEnvironmentFailure(ex) ? sHint : "") + "Exception in ReportDeviceInfo():", ex);
    }
}

Task<> ReportSender::LoadMessagesAsync() {
    // Comes before the reading, so that the list exists whatever happens below: SendAsync
    // dereferences it and does not load again.
    listLoggedMessages.emplace();
    try {
        const auto sJson = co_await Utility::ReadAllTextAsync(Folders::Local(), sLogedMessageFileNameJson);
        if (!sJson) co_return;
        if (sJson->isEmpty()) {
            PCLUtility::AddLog("sJson is null.");
        } else if (const Json texts = ParseJson(*sJson); !texts.is_null()) {
            // Throws when the file holds anything but an array of strings; the list then stays
            // empty.
            const auto messages = texts.get<std::vector<QString>>();
            listLoggedMessages.emplace(messages.begin(), messages.end());
        }
    } catch (const std::exception& ex) {
        // May queue a new report while the caller holds the lock. That one simply waits its turn,
        // as nothing here waits for it.
        Utility::LogOrReport("Exception from LogMessageJsonAsync():", ex);
    }
}

// The post comes first: if it throws, the list is neither cut nor saved. After an outage that left
// 40 texts, the first success drops the 25 oldest.
Task<> ReportSender::DeliverAsync(QString sMessage) {
    co_await PostAsync("/Home/ErrorReport/WindowsStore", ToJsonBytes(JsonMessage(sMessage)));
    while (listLoggedMessages->size() > kRememberedCount) listLoggedMessages->removeFirst();
    co_await SaveMessagesToFileJson();
    ReportEarlierFailures();
}

Task<> ReportSender::SaveMessagesToFileJson() {
    const Json texts = std::vector<QString>(listLoggedMessages->cbegin(), listLoggedMessages->cend());
    return Utility::WriteAllTextAsync(Folders::Local(), sLogedMessageFileNameJson, ToJsonText(texts));
}
