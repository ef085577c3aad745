#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>

#include <QString>

class DebugLogger;

/// The voice of an RTSP decoder: its status line and its log. Any thread may use it.
class DecoderLog {
public:
    /// `onStatus` is called on the thread that shows the status, and must not call back.
    DecoderLog(std::shared_ptr<DebugLogger> logger, std::function<void(const QString&)> onStatus);

    const std::shared_ptr<DebugLogger>& Logger() const { return _logger; }
    void AddLog(const QString& sEntry) const;

    /// Passes a status on, unless it repeats the previous one.
    void ShowStatus(QString sStatus, bool bLog = true);
    /// The status passed on last; empty before the first.
    QString LastStatus() const;
    /// While set, every status begins by saying that MP4V-ES is not supported.
    void SetMPEG4(bool bMPEG4);

    /// Logs a request or an answer, but no more than `iMaxCount` that differ only in sequence number and date. Beyond
    /// 1000 distinct texts only the first further one is logged.
    void LogRTSPCommunication(const QString& sMessage, int iMaxCount = 6);
    std::map<QString, int> MessageCounts() const;

private:
    const std::shared_ptr<DebugLogger> _logger;
    const std::function<void(const QString&)> _onStatus;

    mutable std::mutex _mutex;
    QString _sStatusPrevious;
    bool _bMPEG4 = false;
    std::map<QString, int> _logMessageCounts;
    /// Whether the first text beyond the distinct ones that are counted has been logged.
    bool _bCountExceeded = false;
};
