#include "core/Log.h"

#include "core/AppInfo.h"
#include "platform/Diagnostics.h"
#include "platform/Error.h"

#include <QLoggingCategory>

namespace {

Q_LOGGING_CATEGORY(logEcho, "kestrove.log", QtWarningMsg)

constexpr qsizetype kLogLimit = 200'000;
constexpr qsizetype kLogKept = 150'000;
constexpr qsizetype kCountedMessagesLimit = 2'000;

struct SharedLogs {
    DebugLogger log;
    std::mutex tempMutex;
    QString sbLogTemp;
};

SharedLogs& Shared() {
    // Never destroyed: other threads may still log while the process exits.
    static auto& logs = *new SharedLogs;
    return logs;
}

QString Now() {
    return Utility::ToRegionalText(QDateTime::currentDateTime());
}

QString StackLines() {
    QString sLines;
    const QStringList frames = Diagnostics::CallStack();
    for (qsizetype i = 0; i < frames.size(); ++i) {
        sLines += (frames[i].isEmpty() ? "Null frame " + QString::number(i) : frames[i]) + NL;
    }
    return sLines;
}

}  // namespace

void PCLUtility::StartLogging(const QString& sHeader) {
    Shared().log.StartLogging(sHeader.isNull() ? Utility::GetAppNameVer() : sHeader);
}

void PCLUtility::StopLogging() {
    Shared().log.StopLogging();
}

void PCLUtility::AddLog(const QString& sMessage) noexcept {
    Shared().log.AddLog(sMessage);
}

void PCLUtility::AddLogEx(const std::exception& ex) noexcept {
    Shared().log.AddLogEx(ex);
}

QString PCLUtility::GetLog() {
    return Shared().log.Text();
}

QString PCLUtility::RetrieveStackTrace(const std::exception& ex) {
    const auto* error = dynamic_cast<const Error*>(&ex);
    if (!error) {
        return {};
    }
    const std::source_location where = error->Where();
    QString sTrace = QString("   at %1 in %2:line %3")
                         .arg(QString::fromUtf8(where.function_name()), QString::fromUtf8(where.file_name()),
                              QString::number(where.line()));
    if (error->Cause()) {
        try {
            std::rethrow_exception(error->Cause());
        } catch (const std::exception& inner) {
            sTrace += NL + "InnerException:" + NL + MessageOf(inner) + NL + RetrieveStackTrace(inner);
        } catch (...) {
            return "Retrieving stack trace failed with error: the cause is of an unknown type";
        }
    }
    return sTrace;
}

QString PCLUtility::GetCallingMethodName() {
    return "Stack:" + NL + StackLines();
}

void PCLUtility::AddTempLog(const QString& sText) {
    const QString sLine = MaskSecrets(sText) + NL;
    const std::scoped_lock lock(Shared().tempMutex);
    Shared().sbLogTemp += sLine;
}

QString PCLUtility::GetTempLog() {
    const std::scoped_lock lock(Shared().tempMutex);
    return Shared().sbLogTemp;
}

void PCLUtility::ClearTempLog() {
    const std::scoped_lock lock(Shared().tempMutex);
    Shared().sbLogTemp.clear();
    iTemp = 0;
}

DebugLogger::DebugLogger(const QString& sHeader) {
    StartLogging(sHeader);
}

void DebugLogger::StartLogging(const QString& sHeader) {
    const QString sStart = "Debugging Log." + NL + PCLUtility::MaskSecrets(sHeader) + NL;
    const std::scoped_lock lock(_mutex);
    _sbLog = sStart;
    bLogging = true;
}

void DebugLogger::StopLogging() {
    bLogging = false;
}

void DebugLogger::AddLog(const QString& sEntry) noexcept {
    if (!bLogging) {
        return;
    }
    try {
        Append(QDateTime::currentDateTime().toString(u"yyyy-MM-dd HH:mm:ss.zzz") + ':' + NL +
               PCLUtility::MaskSecrets(sEntry) + NL + NL);
    } catch (const std::bad_alloc&) {
        // There is nowhere left to say so.
    }
}

void DebugLogger::AddLog(const QString& sEntry, int iMaxCount) noexcept {
    try {
        if (bLogging && Count(PCLUtility::MaskSecrets(sEntry), iMaxCount)) {
            AddLog(sEntry);
        }
    } catch (const std::bad_alloc&) {
        // There is nowhere left to say so.
    }
}

void DebugLogger::AddLogEx(const std::exception& ex) noexcept {
    if (!bLogging) {
        return;
    }
    try {
        Append(Now() + ':' + NL + PCLUtility::MaskSecrets(MessageOf(ex)) + NL + Diagnostics::TypeName(ex) + NL +
               PCLUtility::MaskSecrets(PCLUtility::RetrieveStackTrace(ex)) + NL);
    } catch (const std::bad_alloc&) {
        // There is nowhere left to say so.
    }
}

QString DebugLogger::GetLog() {
    const std::scoped_lock lock(_mutex);
    _sbLog += NL + "Log Message Counts:" + NL + NL;
    for (const QString& sEntry : _countedInOrder) {
        _sbLog += QString::number(_logMessageCounts.value(sEntry)) + ": " + sEntry + NL;
    }
    return _sbLog;
}

QString DebugLogger::Text() const {
    const std::scoped_lock lock(_mutex);
    return _sbLog;
}

bool DebugLogger::Count(const QString& sEntry, int iMaxCount) {
    const std::scoped_lock lock(_mutex);
    if (const auto found = _logMessageCounts.find(sEntry); found != _logMessageCounts.end()) {
        if (*found >= iMaxCount) {
            return false;
        }
        ++*found;
    } else if (_logMessageCounts.size() < kCountedMessagesLimit) {  // texts with numbers in them never run out
        _logMessageCounts.insert(sEntry, 1);
        _countedInOrder.push_back(sEntry);
    }
    return true;
}

void DebugLogger::Append(const QString& sText) {
    qCDebug(logEcho).noquote() << sText.trimmed();
    const std::scoped_lock lock(_mutex);
    // Failures trim too: a camera that stays unreachable for weeks may add nothing else.
    if (_sbLog.size() > kLogLimit) {
        _sbLog = _sbLog.right(kLogKept);
    }
    _sbLog += sText;
}

SimpleLogger::SimpleLogger(const QString& sTitle, bool bTimeStamp) : _bTimeStamp(bTimeStamp) {
    AddLog(sTitle);
}

void SimpleLogger::AddLog(const QString& sEntry) {
    if (_bTimeStamp) {
        _sbLog += Now() + NL + '\t';
    }
    _sbLog += PCLUtility::MaskSecrets(sEntry) + NL;
}

void SimpleLogger::addException(const std::exception& ex) {
    _sbLog += "Exception: " + PCLUtility::MaskSecrets(MessageOf(ex)) + NL + StackLines();
}
