/*
 * Takes over what navigation passes to an editor page and builds a new media client on each call,
 * stamped with a freshly read device time.
 */
#include "pages/explore/editors/EditorPage.h"

#include "cameras/device/Clients.h"

void EditorPage::TakeParameter(const NavigationEvent& event) {
    const auto parameter = event.Parameter<MediaProfileEditorParameters>();
    _ni = parameter.ni;
    _profile = parameter.profile;
}

Task<onvif::MediaClient> EditorPage::ConnectAsync() {
    // Comes first because the next line reads the address through _ni.
    RequireDevice(_ni);
    if (!_odt) _odt.emplace(_ni->sAddress);
    const QDateTime dtDevice = co_await _odt->GetONVIFDeviceTime();
    co_return MakeClient<onvif::MediaClient>(_ni, &ONVIFDevice::sMediaServiceXAddr, dtDevice);
}

QString EditorPage::ReasonOf(const onvif::MediaClient& mc) {
    const QString sError = mc.sONVIFCallError();
    return sError.isEmpty() ? "The device refused the request or did not answer." : sError;
}
