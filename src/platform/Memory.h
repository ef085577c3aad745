#pragma once

#include <QString>

#include <cstdint>

/// How near the process is to its memory limit.
enum class AppMemoryUsageLevel { Low, Medium, High, OverLimit };

/// The member's name.
QString ToString(AppMemoryUsageLevel level);

/// The process's memory at one moment, in bytes.
struct MemoryStatus {
    /// The resident set.
    std::uint64_t AppMemoryUsage = 0;
    /// The tightest limit of the process's control groups, or else the computer's memory.
    std::uint64_t AppMemoryUsageLimit = 0;

    /// Reads the present values. Only a test gives another root for /proc and /sys.
    static MemoryStatus Current(const QString& sRoot = {});

    /// `Medium` from half of the limit, `High` from four fifths.
    AppMemoryUsageLevel Level() const;
    /// What is left below the limit.
    std::uint64_t Available() const {
        return AppMemoryUsage < AppMemoryUsageLimit ? AppMemoryUsageLimit - AppMemoryUsage : 0;
    }
};

/// Sets glibc's allocator for a process that runs for weeks while streams come and go. Call before any thread starts.
void KeepHeapsCompact();
