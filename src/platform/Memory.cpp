#include "platform/Memory.h"

#include <malloc.h>

#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <limits>
#include <optional>

namespace {

QString Read(const QString& sPath) {
    QFile file(sPath);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

/// The value of a line such as "VmRSS:   1234 kB".
std::optional<std::uint64_t> KilobyteField(const QString& sPath, const QString& sName) {
    const auto match = QRegularExpression(sName + R"(:\s*(\d+) kB)").match(Read(sPath));
    return match.hasMatch() ? std::optional(std::uint64_t{match.captured(1).toULongLong()} * 1024) : std::nullopt;
}

std::uint64_t ControlGroupLimit(const QString& sRoot) {
    std::uint64_t limit = std::numeric_limits<std::uint64_t>::max();
    // Each line is "number:controllers:path"; version 2 names no controllers.
    for (const QString& sLine : Read(sRoot + "/proc/self/cgroup").split('\n', Qt::SkipEmptyParts)) {
        const QString sControllers = sLine.section(':', 1, 1);
        const bool bVersion2 = sControllers.isEmpty();
        if (!bVersion2 && !sControllers.split(',').contains("memory")) {
            continue;
        }
        QString sGroup = sRoot + (bVersion2 ? "/sys/fs/cgroup" : "/sys/fs/cgroup/memory");
        for (const QString& sLevel : sLine.section(':', 2).split('/')) {
            sGroup += '/' + sLevel;
            bool bLimited = false;
            const std::uint64_t value =
                Read(sGroup + (bVersion2 ? "/memory.max" : "/memory.limit_in_bytes")).trimmed().toULongLong(&bLimited);
            limit = bLimited ? std::min(limit, value) : limit;
        }
    }
    return limit;
}

}  // namespace

QString ToString(AppMemoryUsageLevel level) {
    static constexpr const char* kNames[] = {"Low", "Medium", "High", "OverLimit"};
    return kNames[static_cast<int>(level)];
}

MemoryStatus MemoryStatus::Current(const QString& sRoot) {
    const std::uint64_t limit = ControlGroupLimit(sRoot);
    return {KilobyteField(sRoot + "/proc/self/status", "VmRSS").value_or(0),
            std::min(limit, KilobyteField(sRoot + "/proc/meminfo", "MemTotal").value_or(limit))};
}

AppMemoryUsageLevel MemoryStatus::Level() const {
    if (AppMemoryUsage > AppMemoryUsageLimit) {
        return AppMemoryUsageLevel::OverLimit;
    }
    if (AppMemoryUsage >= AppMemoryUsageLimit / 5 * 4) {
        return AppMemoryUsageLevel::High;
    }
    return AppMemoryUsage >= AppMemoryUsageLimit / 2 ? AppMemoryUsageLevel::Medium : AppMemoryUsageLevel::Low;
}

void KeepHeapsCompact() {
    // Left to itself, glibc raises this limit once a large block is freed. Picture buffers then come from the heaps of
    // short-lived threads and fragment them at every reconnection.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    // Every reconnection replaces a stream's threads. glibc would give each new thread a heap of its own while the old
    // one is still ending, and keep what every such heap once held: a wall whose cameras come and go grows for hours,
    // although what it uses stays the same. Two heaps shared by all threads keep only what is used.
    mallopt(M_ARENA_MAX, 2);
}
