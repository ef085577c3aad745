#pragma once

#include <memory>
#include <vector>

#include <QString>
#include <QUuid>

#include "cameras/CustomCommand.h"
#include "cameras/NVTType.h"
#include "codec/VideoEncoding.h"
#include "onvif/schema/Enumerations.h"
#include "playback/Stretch.h"

class ONVIFDevice;

/// A camera as the user has set it up. The camera list, pages and views share one record through `std::shared_ptr`
/// and change it in place, on the UI thread. A copy shares the device model. Its JSON is in cameras/RecordJson.h.
class NVTInfo {
public:
    NVTInfo() = default;
    NVTInfo(QString Name, QString Make, QString Model, QString Address, QString UserName, QString Password);

    /// The key in the camera list; it must not change while the record is there.
    QUuid gID = QUuid::createUuid();
    QString sName;
    QString sMake;
    QString sModel;
    QString sAddress;  ///< "host[:port]" of an ONVIF or phone camera, the whole stream address of the others.
    QString sUserName;
    QString sPassword;
    NVTType mvtTye = NVTType::LEGACY;
    std::shared_ptr<ONVIFDevice> onvifDevice;  ///< Null for other kinds and before the first set-up.
    bool bONVIFInfoPending = false;            ///< The ONVIF set-up has still to run.
    QString sONVIFStreamingProfileToken;
    int iONVIF_RTSP_OverwritePort = -1;  ///< Replaces the port of reported RTSP addresses; -1 for none.
    onvif::TransportProtocol transportProtocol = onvif::TransportProtocol::HTTP;
    VideoEncoding videoEncoding = VideoEncoding::H264;
    QString sUriSnapshot;     ///< The snapshot address of a camera without ONVIF.
    QString sUriAudioOutput;  ///< Where talk-back audio goes.
    bool bForcedDigitalPTZ = false;
    bool bJPEGSingleView = false;
    std::vector<CustomCommand> listCustomCommands;
    bool bIsMuted = true;
    bool bIsMutedSingleView = false;
    Stretch stretch = Stretch::Fill;
    bool bActive = true;  ///< An inactive camera shows no picture.
    float fAudioVolume = 1;

    /// `gID` as it appears in file names and setting keys: lower case, without braces.
    QString sID() const { return gID.toString(QUuid::WithoutBraces); }
    QString ToString() const { return sName; }

    /// `transportProtocol` in the words of the Media 2 service.
    QString sTransportProtocolM2() const;

    /// The text that was set, or the name of `videoEncoding` while that is empty.
    QString sVideoEncoding() const;
    void SetVideoEncodingText(QString sText) { _sVideoEncoding = std::move(sText); }

    /// Whether the device's first PTZ configuration has pan and tilt limits.
    bool IsPTCapable() const;
    /// Whether it has zoom limits.
    bool IsZoomCapable() const;

private:
    QString _sVideoEncoding;
};
