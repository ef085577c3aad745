#pragma once

#include <QString>

namespace NVTUtility {

/// `sURLSource`, an address that a device reported, moved to the host and port of `sONVIFAddressBase`, under which
/// the user reaches it. The reported port never survives. Unchanged when either is empty or cannot be read.
QString GetCorrectedONVIFHTTPUrl(const QString& sONVIFAddressBase, const QString& sURLSource);

/// `sURL` with the port of the camera address `sONVIFAddressBase` (80 when it names none) in place of its own.
/// No other character changes, and an address that names no port stays as it is.
QString OverridePort(const QString& sONVIFAddressBase, QString sURL);

/// Where every ONVIF device is first contacted, whatever addresses it reports.
QString GetDeviceServiceUrl(const QString& sONVIFAddressBase);

/// Why nothing can be asked at the device service of `sONVIFAddressBase` (host[:port]); null when it can.
QString DeviceServiceAddressError(const QString& sONVIFAddressBase);

}  // namespace NVTUtility
