// What the benchmarks measure in their own process, and how they tell it.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <utility>

#include <QCoreApplication>
#include <QFile>
#include <QTimer>

#include "core/Json.h"

namespace bench {

/// Seconds on a steady clock.
inline double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

/// Megabytes, from /proc/self/status.
inline double StatusFigure(const char* field) {
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field)) return line.mid(qstrlen(field)).trimmed().split(' ').at(0).toDouble() / 1024;
    }
    return 0;
}

/// Lets "VmHWM:" begin again from what the process holds now.
inline void ResetPeakMemory() {
    QFile clear("/proc/self/clear_refs");
    if (clear.open(QIODevice::WriteOnly)) clear.write("5");
}

/// The longest time between two turns of the event loop, which a timer looks at every `interval`.
class PauseMeter {
public:
    explicit PauseMeter(std::chrono::milliseconds interval) {
        _pulse.setTimerType(Qt::PreciseTimer);
        _pulse.callOnTimeout([this] { _dLongest = std::max(_dLongest, Now() - std::exchange(_dLast, Now())); });
        _dLast = Now();
        _pulse.start(interval);
    }
    double Longest() const { return std::max(_dLongest, Now() - _dLast); }

private:
    QTimer _pulse;
    double _dLast = 0;
    double _dLongest = 0;
};

/// Writes the figures as one JSON line and ends the event loop.
inline void Tell(const Json& figures) {
    std::puts(figures.dump().c_str());
    std::fflush(stdout);
    QCoreApplication::exit(0);
}

}  // namespace bench
