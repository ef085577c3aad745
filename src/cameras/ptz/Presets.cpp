#include "cameras/ptz/Presets.h"

#include "onvif/clients/PTZClient.h"

namespace IPSecurity {
namespace {

onvif::PTZClient ClientOf(const QString& sPTZXAddr, const QString& sDeviceXAddr, const QString& sUserName,
                          const QString& sPassword, const QDateTime& dtONVIFDevicetime) {
    onvif::PTZClient client(sPTZXAddr, sUserName, sPassword, dtONVIFDevicetime);
    client.SetDeviceServiceAddress(sDeviceXAddr);
    return client;
}

}  // namespace

Task<std::vector<onvif::PTZPreset>> GetPresetsAsync(QString sUserName, QString sPassword, QDateTime dtONVIFDevicetime,
                                                    QString sPTZXAddr, QString sDeviceXAddr, QString sProfileToken) {
    const auto client = ClientOf(sPTZXAddr, sDeviceXAddr, sUserName, sPassword, dtONVIFDevicetime);
    co_return (co_await client.GetPresetsAsync(sProfileToken)).value_or({}).Preset;
}

Task<std::vector<onvif::PTZPreset>> GetProfilePTZConfiguration(QString sPTZXAddr, QString sDeviceXAddr,
                                                               QString sUserName, QString sPassword,
                                                               QDateTime dtONVIFDevicetime, QString sProfileToken) {
    return GetPresetsAsync(sUserName, sPassword, dtONVIFDevicetime, sPTZXAddr, sDeviceXAddr, sProfileToken);
}

Task<bool> SetPresetAsync(QString sPTZXAddr, QString sDeviceXAddr, QString sUserName, QString sPassword,
                          QDateTime dtONVIFDevicetime, QString sProfileToken, QString sPresetUniqueName,
                          QString sPresetToken) {
    const auto client = ClientOf(sPTZXAddr, sDeviceXAddr, sUserName, sPassword, dtONVIFDevicetime);
    co_return !(co_await client.SetPresetAsync(sProfileToken, sPresetUniqueName, sPresetToken)).isNull();
}

Task<bool> RemovePresetAsync(QString sPTZXAddr, QString sDeviceXAddr, QString sUserName, QString sPassword,
                             QDateTime dtONVIFDevicetime, QString sProfileToken, QString sPresetToken) {
    const auto client = ClientOf(sPTZXAddr, sDeviceXAddr, sUserName, sPassword, dtONVIFDevicetime);
    return client.RemovePresetAsync(sProfileToken, sPresetToken);
}

Task<bool> GotoPresetAsync(QString sPTZXAddr, QString sDeviceXAddr, QString sUserName, QString sPassword,
                           QDateTime dtONVIFDevicetime, QString sProfileToken, QString sPresetToken) {
    const auto client = ClientOf(sPTZXAddr, sDeviceXAddr, sUserName, sPassword, dtONVIFDevicetime);
    return client.GotoPresetAsync(sProfileToken, sPresetToken, std::nullopt);
}

}  // namespace IPSecurity
