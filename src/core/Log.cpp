#include "core/Log.h"

#include "core/AppInfo.h"
#include "platform/Diagnostics.h"
#include "platform/Error.h"
#include "platform/logins/LogInRefusals.h"

#include <QLoggingCategory>

namespace {

Q_LOGGING_CATEGORY(logEcho, "kestrove.log", QtWarningMsg)

constexpr qsizetype kLogLimit = 200'000;
constexpr qsizetype kLogKept = 150'000;
constexpr qsizetype kCountedMessagesLimit = 2'000;
/// How many of the newest entries a repeat is looked for among.
constexpr std::size_t kRepeatWindow = 8;
/// How many entries alike are written out before the rest are only counted; as many as RTSP exchanges.
constexpr int kWrittenRepeats = 6;
/// How many characters the newest entries may hold beyond the log's limit.
constexpr qsizetype kHeldLimit = 20'000;

/// The entry with each run of digits in a number that stands alone as one '#'. A word with letters, dots, colons or
/// slashes keeps its digits: they tell addresses, channels and times apart, and so one camera from another.
QString ShapeOf(const QString& sEntry) {
    QString sShape = QStringLiteral("");  // never null, which marks failures
    sShape.reserve(sEntry.size());
    for (qsizetype i = 0; i < sEntry.size();) {
        qsizetype iEnd = i;
        while (iEnd < sEntry.size() && !sEntry[iEnd].isSpace()) ++iEnd;
        if (iEnd == i) {
            sShape += sEntry[i++];
            continue;
        }
        const QStringView word = QStringView(sEntry).sliced(i, iEnd - i);
        const bool bKept =
            std::ranges::any_of(word, [](QChar c) { return c.isLetter() || c == u'.' || c == u':' || c == u'/'; });
        for (const QChar c : word) {
            if (bKept || !c.isDigit()) {
                sShape += c;
            } else if (sShape.isEmpty() || sShape.back() != u'#') {
                sShape += u'#';
            }
        }
        i = iEnd;
    }
    return sShape;
}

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
    LogInRefusals::OnLog([](const QString& sWhat) { AddLog(sWhat); });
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

namespace {

QString StackTraceOf(const std::exception& ex) {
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
            sTrace += NL + "InnerException:" + NL + MessageOf(inner) + NL + StackTraceOf(inner);
        } catch (...) {
            throw Error(ErrorKind::InvalidData,
                        "the cause is of an unknown type, " + Diagnostics::CurrentExceptionType());
        }
    }
    return sTrace;
}

}  // namespace

QString PCLUtility::RetrieveStackTrace(const std::exception& ex) {
    try {
        return StackTraceOf(ex);
    } catch (const std::exception& failure) {
        return "Retrieving stack trace failed with error: " + MessageOf(failure);
    }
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
    _newest.clear();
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
        const QString sTime = QDateTime::currentDateTime().toString(u"yyyy-MM-dd HH:mm:ss.zzz");
        const QString sMasked = PCLUtility::MaskSecrets(sEntry);
        Append(sTime, sMasked, sTime + ':' + NL + sMasked + NL + NL);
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
        Append({}, {},
               Now() + ':' + NL + PCLUtility::MaskSecrets(MessageOf(ex)) + NL + Diagnostics::TypeName(ex) + NL +
                   PCLUtility::MaskSecrets(PCLUtility::RetrieveStackTrace(ex)) + NL);
    } catch (const std::bad_alloc&) {
        // There is nowhere left to say so.
    }
}

QString DebugLogger::GetLog() {
    const std::scoped_lock lock(_mutex);
    Flush();
    _sbLog += NL + "Log Message Counts:" + NL + NL;
    for (const QString& sEntry : _countedInOrder) {
        _sbLog += QString::number(_logMessageCounts.value(sEntry)) + ": " + sEntry + NL;
    }
    return _sbLog;
}

QString DebugLogger::Text() const {
    const std::scoped_lock lock(_mutex);
    return WholeText();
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

void DebugLogger::Append(const QString& sTime, const QString& sEntry, QString sText) {
    qCDebug(logEcho).noquote() << sText.trimmed();
    QString sShape = sEntry.isNull() ? QString() : ShapeOf(sEntry);
    const std::scoped_lock lock(_mutex);
    if (!sShape.isNull()) {
        const auto repeated = std::ranges::find_if(
            _newest, [&](const Repeats& repeats) { return !repeats.sShape.isNull() && repeats.sShape == sShape; });
        const bool bWritten = repeated != _newest.end() && repeated->iWritten < kWrittenRepeats &&
                              repeated->sFirst.size() + sText.size() <= kHeldLimit;
        if (bWritten) {
            ++repeated->iWritten;
            repeated->sFirst += sText;
            return;
        }
        if (repeated != _newest.end()) {
            ++repeated->iMore;
            repeated->sLastTime = sTime;
            repeated->sLastEntry = sEntry;
            return;
        }
    }
    _newest.push_back({.sShape = std::move(sShape), .sFirst = std::move(sText), .sEntry = sEntry});
    const auto held = [&] {
        qsizetype iHeld = 0;
        for (const Repeats& repeats : _newest) iHeld += repeats.sFirst.size();
        return iHeld;
    };
    while (_newest.size() > kRepeatWindow || (_newest.size() > 1 && held() > kHeldLimit)) {
        _sbLog += _newest.front().Text();
        _newest.pop_front();
    }
    // Failures trim too: a camera that stays unreachable for weeks may add nothing else.
    Trim();
}

void DebugLogger::Trim() {
    if (_sbLog.size() > kLogLimit) _sbLog = _sbLog.right(kLogKept);
}

QString DebugLogger::WholeText() const {
    QString sText = _sbLog;
    for (const Repeats& repeats : _newest) sText += repeats.Text();
    return sText;
}

void DebugLogger::Flush() {
    for (const Repeats& repeats : _newest) _sbLog += repeats.Text();
    _newest.clear();
    Trim();
}

QString DebugLogger::Repeats::Text() const {
    if (iMore == 0) return sFirst;
    const QString sLast = sLastEntry == sEntry ? QString() : ", the last: " + sLastEntry;
    return sFirst + QString("(%1 more like this until %2%3)").arg(iMore).arg(sLastTime, sLast) + NL + NL;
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
