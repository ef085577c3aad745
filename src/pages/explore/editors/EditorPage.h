#pragma once

#include "cameras/device/DeviceTime.h"
#include "controls/Page.h"
#include "onvif/clients/MediaClient.h"
#include "pages/common/MediaProfileEditorParameters.h"

/// What the pages that edit a media profile share: the camera, the profile, and a status over the page.
class EditorPage : public Page {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A base of pages")
    Q_PROPERTY(QString sStatus MEMBER _sStatus NOTIFY changed)
    Q_PROPERTY(bool bStatusVisible MEMBER _bStatusVisible NOTIFY changed)

protected:
    void TakeParameter(const NavigationEvent& event);
    /// A client stamped with the device's current time. Throws without a camera that has been set up.
    Task<onvif::MediaClient> ConnectAsync();
    /// Why the latest call failed. The client has no text of its own for a refusal or for silence.
    static QString ReasonOf(const onvif::MediaClient& mc);

    void SetStatus(const QString& sStatus) { Set(_sStatus, sStatus); }
    void SetStatusVisible(bool bVisible) { Set(_bStatusVisible, bVisible); }

    std::shared_ptr<NVTInfo> _ni;
    onvif::Nullable<onvif::Profile> _profile;

private:
    QString _sStatus;
    bool _bStatusVisible = false;
    std::optional<ONVIFDeviceTime> _odt;
};
