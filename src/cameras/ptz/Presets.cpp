#include "cameras/ptz/Presets.h"

#include "onvif/clients/PTZClient.h"

namespace IPSecurity {

Task<std::vector<onvif::PTZPreset>> GetPresetsAsync(QString sUserName, QString sPassword, QDateTime dtONVIFDevicetime,
                                                    QString sPTZXAddr, QString sProfileToken) {
    const onvif::PTZClient client(sPTZXAddr, sUserName, sPassword, dtONVIFDevicetime);
    co_return (co_await client.GetPresetsAsync(sProfileToken)).value_or({}).Preset;
}

Task<std::vector<onvif::PTZPreset>> GetProfilePTZConfiguration(QString sPTZXAddr, QString sUserName, QString sPassword,
                                                               QDateTime dtONVIFDevicetime, QString sProfileToken) {
    return GetPresetsAsync(sUserName, sPassword, dtONVIFDevicetime, sPTZXAddr, sProfileToken);
}

Task<bool> SetPresetAsync(QString sPTZXAddr, QString sUserName, QString sPassword, QDateTime dtONVIFDevicetime,
                          QString sProfileToken, QString sPresetUniqueName, QString sPresetToken) {
    const onvif::PTZClient client(sPTZXAddr, sUserName, sPassword, dtONVIFDevicetime);
    co_return !(co_await client.SetPresetAsync(sProfileToken, sPresetUniqueName, sPresetToken)).isNull();
}

Task<bool> RemovePresetAsync(QString sPTZXAddr, QString sUserName, QString sPassword, QDateTime dtONVIFDevicetime,
                             QString sProfileToken, QString sPresetToken) {
    const onvif::PTZClient client(sPTZXAddr, sUserName, sPassword, dtONVIFDevicetime);
    return client.RemovePresetAsync(sProfileToken, sPresetToken);
}

Task<bool> GotoPresetAsync(QString sPTZXAddr, QString sUserName, QString sPassword, QDateTime dtONVIFDevicetime,
                           QString sProfileToken, QString sPresetToken) {
    const onvif::PTZClient client(sPTZXAddr, sUserName, sPassword, dtONVIFDevicetime);
    return client.GotoPresetAsync(sProfileToken, sPresetToken, std::nullopt);
}

}  // namespace IPSecurity
