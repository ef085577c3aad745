#include "cameras/device/DeviceTime.h"

#include "cameras/NVTUtility.h"
#include "core/Reports.h"
#include "onvif/clients/DeviceClient.h"

namespace {

onvif::DateTime ToRecord(const QDateTime& time) {
    onvif::DateTime record;
    record.Date = onvif::Date{.Year = time.date().year(), .Month = time.date().month(), .Day = time.date().day()};
    record.Time =
        onvif::Time{.Hour = time.time().hour(), .Minute = time.time().minute(), .Second = time.time().second()};
    return record;
}

/// Invalid when the numbers form no time that a request could be stamped with. Throws when a part is missing.
QDateTime FromRecord(const onvif::DateTime& record) {
    constexpr int kLastYear = 9999;
    const QDate date(record.Date->Year, record.Date->Month, record.Date->Day);
    const QTime time(record.Time->Hour, record.Time->Minute, record.Time->Second);
    const bool bValid = date.isValid() && time.isValid() && date.year() > 0 && date.year() <= kLastYear;
    return bValid ? QDateTime(date, time, Qt::UTC) : QDateTime();
}

/// Asked without credentials.
onvif::DeviceClient ClockClient(const QString& sAddress) {
    return {NVTUtility::GetDeviceServiceUrl(sAddress), {}, {}, QDateTime::currentDateTimeUtc()};
}

Task<onvif::Nullable<onvif::DateTime>> ClockOfAsync(onvif::DeviceClient client) {
    const auto answer = co_await client.GetSystemDateAndTimeAsync();
    if (!answer) co_return std::nullopt;
    if (answer->UTCDateTime) co_return answer->UTCDateTime;
    if (answer->LocalDateTime) co_return answer->LocalDateTime;
    co_return ToRecord(QDateTime::currentDateTimeUtc());
}

Task<IPSecurity::ClockReading> ReadClockAsync(onvif::DeviceClient client) {
    IPSecurity::ClockReading reading{.dtDevice = QDateTime::currentDateTimeUtc()};
    try {
        const auto record = co_await ClockOfAsync(client);
        reading.sUnanswered = client.sUnanswered();
        reading.bSilent = client.HasTimedOut();
        if (const auto dtDevice = record ? FromRecord(*record) : QDateTime(); dtDevice.isValid())
            reading.dtDevice = dtDevice;
    } catch (const std::exception& ex) {
        Utility::LogMessageJsonExAsynch("Exception in getting the system date: ", ex);
    }
    co_return reading;
}

}  // namespace

namespace IPSecurity {

Task<onvif::Nullable<onvif::DateTime>> GetSystemUTCDateTimeAsync(QString sAddress) {
    co_return co_await ClockOfAsync(ClockClient(sAddress));
}

Task<QDateTime> GetSystemUTCDateTimeOrCurrentDateTimeAsync(QString Address) {
    co_return (co_await ReadClockAsync(ClockClient(Address))).dtDevice;
}

Task<ClockReading> ReadDeviceClockAsync(QString sAddress, std::chrono::milliseconds timeout) {
    onvif::DeviceClient client = ClockClient(sAddress);
    client.SetTimeout(timeout);
    co_return co_await ReadClockAsync(std::move(client));
}

}  // namespace IPSecurity

ONVIFDeviceTime::ONVIFDeviceTime(QString sONVIFDeviceAddress)
    : _sONVIFDeviceAddress(std::move(sONVIFDeviceAddress)), _clock(std::make_shared<std::optional<DeviceClock>>()) {}

ONVIFDeviceTime::ONVIFDeviceTime(QString sONVIFDeviceAddress, const QDateTime& dtDeviceNow)
    : _sONVIFDeviceAddress(std::move(sONVIFDeviceAddress)),
      _clock(std::make_shared<std::optional<DeviceClock>>(DeviceClock(dtDeviceNow))) {}

Task<QDateTime> ONVIFDeviceTime::GetONVIFDeviceTime() const {
    const auto clock = _clock;
    if (!*clock) clock->emplace(co_await IPSecurity::GetSystemUTCDateTimeOrCurrentDateTimeAsync(_sONVIFDeviceAddress));
    co_return (*clock)->Now();
}
