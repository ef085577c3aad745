#pragma once

// A device refuses a request whose time stamp is far from its own clock, so every service client is made with the
// device's current time. All times here are in UTC.

#include <chrono>
#include <memory>
#include <optional>

#include <QDateTime>

#include "onvif/schema/Forward.h"
#include "onvif/schema/Nullable.h"
#include "platform/Task.h"

namespace IPSecurity {

/// Asks the device at `sAddress` (host, optionally with port) for its clock, without credentials. A device that tells
/// only its local time is taken at its word; one that tells neither gets this computer's. Absent without an answer.
Task<onvif::Nullable<onvif::DateTime>> GetSystemUTCDateTimeAsync(QString sAddress);

/// The device's time, or this computer's at the start of the call when the device does not tell. Never throws.
Task<QDateTime> GetSystemUTCDateTimeOrCurrentDateTimeAsync(QString Address);

/// The device's clock as `GetSystemUTCDateTimeOrCurrentDateTimeAsync` gives it, and what the request met.
struct ClockReading {
    QDateTime dtDevice;
    /// What the request met instead of an ONVIF answer (`ONVIFClient::sUnanswered`); empty when it had one.
    QString sUnanswered;
    /// The device took the connection and said nothing within the time given, as it would most likely do to the
    /// next request.
    bool bSilent = false;
};
/// Asks within `timeout`, for work that a user waits for. Never throws.
Task<ClockReading> ReadDeviceClockAsync(QString sAddress, std::chrono::milliseconds timeout);

}  // namespace IPSecurity

/// A reading of a device's clock that keeps running, for work that makes clients over some time.
class DeviceClock {
public:
    explicit DeviceClock(const QDateTime& dtDeviceNow)
        : _iOffsetMS(QDateTime::currentDateTimeUtc().msecsTo(dtDeviceNow)) {}

    QDateTime Now() const { return QDateTime::currentDateTimeUtc().addMSecs(_iOffsetMS); }

private:
    qint64 _iOffsetMS;
};

/// One device's clock, asked once at the first use. Copies share the reading, and a call may outlive them all.
class ONVIFDeviceTime {
public:
    explicit ONVIFDeviceTime(QString sONVIFDeviceAddress);
    /// Starts from a reading of the clock already made.
    ONVIFDeviceTime(QString sONVIFDeviceAddress, const QDateTime& dtDeviceNow);

    /// The device's current time. Never throws.
    Task<QDateTime> GetONVIFDeviceTime() const;

private:
    QString _sONVIFDeviceAddress;
    std::shared_ptr<std::optional<DeviceClock>> _clock;
};
