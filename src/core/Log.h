#pragma once

#include "core/Masking.h"
#include "core/Text.h"

#include <QHash>
#include <QString>

#include <atomic>
#include <deque>
#include <exception>
#include <mutex>
#include <source_location>
#include <vector>

/// The process-wide debugging log. It lives in memory, masks secrets, never throws, and any thread may use it.
/// QT_LOGGING_RULES="kestrove.log.debug=true" echoes every log's entries to the console.
namespace PCLUtility {

/// Turns the log on and restarts it. Without a header, the app's name and version head it.
void StartLogging(const QString& sHeader = {});
/// Turns the log off; the text stays.
void StopLogging();
/// Appends a time-stamped entry.
void AddLog(const QString& sMessage) noexcept;
/// Appends a failure with its type, its origin and its causes.
void AddLogEx(const std::exception& ex) noexcept;
/// The whole text of the log.
QString GetLog();

/// Where `ex` was thrown, then each cause under "InnerException:".
QString RetrieveStackTrace(const std::exception& ex);
/// "Stack:" and a line for each frame of the current call stack.
QString GetCallingMethodName();
/// The source line of the call.
inline int GetCallerLineNumber(std::source_location caller = std::source_location::current()) {
    return static_cast<int>(caller.line());
}

/// A second log for ad-hoc tracing: always on, unstamped, unlimited.
void AddTempLog(const QString& sText);
QString GetTempLog();
/// Empties the temporary log and resets `iTemp`.
void ClearTempLog();
/// A counter for users of the temporary log.
inline std::atomic<int> iTemp{0};

}  // namespace PCLUtility

/// The debugging log of one component. Any thread may use it. Past 200,000 characters it keeps the last 150,000.
///
/// An entry that repeats one of the last few, but for its numbers, is written out six times and then only counted:
/// a peer that makes the same entry all the time would otherwise push everything else out. One line with the count,
/// the time and the text of the last follows the six.
class DebugLogger {
public:
    /// A log that is off until `StartLogging`.
    DebugLogger() = default;
    /// A log that is on.
    explicit DebugLogger(const QString& sHeader);

    /// Turns the log on and restarts its text; the message counts stay.
    void StartLogging(const QString& sHeader);
    void StopLogging();

    /// Appends a time-stamped entry.
    void AddLog(const QString& sEntry) noexcept;
    /// Appends the entry only the first `iMaxCount` times (at least once) that it is given.
    void AddLog(const QString& sEntry, int iMaxCount) noexcept;
    /// Appends a failure with its type, its origin and its causes.
    void AddLogEx(const std::exception& ex) noexcept;

    /// Appends a summary of the counted entries and gives the whole text.
    QString GetLog();
    /// The text as it stands, without a new summary.
    QString Text() const;

private:
    /// Entries alike but for their numbers.
    struct Repeats {
        QString sShape;  ///< Empty for a failure, which is never counted.
        QString sFirst;  ///< Those written out.
        QString sEntry;  ///< The text of the first.
        int iWritten = 1;
        int iMore = 0;
        QString sLastTime;
        QString sLastEntry;

        QString Text() const;
    };

    bool Count(const QString& sEntry, int iMaxCount);
    void Append(const QString& sTime, const QString& sEntry, QString sText);
    /// Keeps the newest part of a log that has grown beyond its limit; under the lock.
    void Trim();
    /// The log with its newest entries; under the lock.
    QString WholeText() const;
    void Flush();

    std::atomic<bool> bLogging{false};
    mutable std::mutex _mutex;
    QString _sbLog = QStringLiteral("Debugging Log.");
    QHash<QString, int> _logMessageCounts;
    std::vector<QString> _countedInOrder;
    std::deque<Repeats> _newest;  ///< The newest entries, which are not in `_sbLog` yet.
};

/// The trace of one operation, used by one flow at a time.
class SimpleLogger {
public:
    /// The title is the first entry.
    explicit SimpleLogger(const QString& sTitle, bool bTimeStamp = false);

    void AddLog(const QString& sEntry);
    /// Appends the failure's message and the current call stack.
    void addException(const std::exception& ex);
    void Clear() { _sbLog.clear(); }
    QString GetLog() const { return _sbLog; }

private:
    QString _sbLog;
    bool _bTimeStamp;
};
