/*
 * Filters what reaches the log and the status line, so that repetition does not flood them. A
 * status is compared with the previous one, and a protocol message is counted under a key from
 * which its changing numbers and dates have been removed. One mutex guards the status, the MPEG-4
 * flag and the counts.
 */
#include "streaming/rtsp/DecoderLog.h"

#include <utility>

#include <QRegularExpression>

#include "core/Log.h"

namespace {

constexpr std::size_t kDistinctMessagesMax = 1000;

// "CSeq: 7" and "CSeq: 8" both become "CSeq: {CSeq}", so requests that differ only there share one
// count.
QString Normalised(QString sMessage) {
    static const QRegularExpression cSeq(R"((?im)^CSeq:\s*\d+\s*$)");
    static const QRegularExpression date(R"((?im)^Date:\s*.*$)");
    static const QRegularExpression icSeq(R"((?im)icSeq:\s*\d+\s*$)");
    return sMessage.replace(cSeq, "CSeq: {CSeq}").replace(date, "Date: {Date}").replace(icSeq, "icSeq: {icSeq}");
}

}  // namespace

DecoderLog::DecoderLog(std::shared_ptr<DebugLogger> logger, std::function<void(const QString&)> onStatus)
    : _logger(std::move(logger)), _onStatus(std::move(onStatus)) {}

void DecoderLog::AddLog(const QString& sEntry) const {
    _logger->AddLog(sEntry);
}

void DecoderLog::ShowStatus(QString sStatus, bool bLog) {
    const std::lock_guard lock(_mutex);
    // Added before the comparison, so the same text counts as new once the flag has changed.
    if (_bMPEG4) sStatus.prepend("Video encoding MP4V-ES is not supported. " + NL);
    if (sStatus == _sStatusPrevious) return;
    _sStatusPrevious = sStatus;
    if (bLog) AddLog(sStatus);
    // Runs with the mutex held, which keeps statuses in order; a callback that came back into this
    // object would deadlock.
    _onStatus(sStatus);
}

QString DecoderLog::LastStatus() const {
    const std::lock_guard lock(_mutex);
    return _sStatusPrevious;
}

void DecoderLog::SetMPEG4(bool bMPEG4) {
    const std::lock_guard lock(_mutex);
    _bMPEG4 = bMPEG4;
}

void DecoderLog::LogRTSPCommunication(const QString& sMessage, int iMaxCount) {
    const auto sKey = Normalised(sMessage);
    const std::lock_guard lock(_mutex);
    // Tested before the lookup, so beyond the limit texts that are already counted fall silent
    // too.
    if (_logMessageCounts.size() > kDistinctMessagesMax) {
        // Once: a camera with ever new texts would push everything else out of the log.
        if (!std::exchange(_bCountExceeded, true)) AddLog("Log message count exceeded 1000. " + NL + sKey);
        return;
    }

    int& iCount = _logMessageCounts[sKey];
    if (iCount >= iMaxCount) return;
    ++iCount;
    AddLog(sMessage);
}

std::map<QString, int> DecoderLog::MessageCounts() const {
    const std::lock_guard lock(_mutex);
    return _logMessageCounts;
}
