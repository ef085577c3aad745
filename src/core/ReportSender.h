#pragma once

#include <optional>

#include <QStringList>

#include "platform/Async.h"

/// Delivers reports to the maker's server, one after the other and each text once. It belongs to one thread.
/// Report through core/Reports.h.
class ReportSender {
public:
    /// The file in the local folder that remembers the last texts sent.
    static constexpr const char* sLogedMessageFileNameJson = "LoggedMessages.json";

    /// Never fails: a report that does not arrive is counted, and the next one that does is followed by a summary.
    Task<> SendAsync(QString sMessage);

    /// Sends a camera's make and model. Never fails.
    static Task<> SendDeviceInfoAsync(QString sMake, QString sModel, QString sAppInfo);

private:
    Task<> LoadMessagesAsync();
    Task<> DeliverAsync(QString sMessage);
    Task<> SaveMessagesToFileJson();

    AsyncLock alLogMessage;
    std::optional<QStringList> listLoggedMessages;  ///< Oldest first. Loaded by the first report.
    int _iWaiting = 0;
};
