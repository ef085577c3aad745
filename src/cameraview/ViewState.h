#pragma once

#include <memory>

#include <QtQml/qqml.h>

#include "cameraview/StreamInfo.h"
#include "cameraview/viewing/ControlLayer.h"
#include "controls/ObservableObject.h"
#include "controls/panels/UserControlMediaFileToastNotification.h"
#include "core/AtomicBool.h"
#include "platform/Async.h"
#include "playback/VideoCanvas.h"

class IUserConrolDeviceView;
class MediaPlayer;
class RTSPDecoder;
class VideoDecoder;
class VideoSurface;

/// What the parts of one camera view have in common: the camera, its stream and the status. UI thread only.
///
/// A view may be given another camera during any wait, so a coroutine takes its copies of `ni()`, `decoder` and
/// `bDisposed` before the first.
class ViewState : public ObservableObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by a camera view")
    Q_MOC_INCLUDE("playback/VideoSurface.h")
    Q_PROPERTY(QString sDeviceName READ sDeviceName NOTIFY changed)
    Q_PROPERTY(QString sTip READ sTip NOTIFY tipChanged)
    Q_PROPERTY(bool bShowStatus READ bShowStatus NOTIFY changed)
    Q_PROPERTY(bool bIsDecoding READ bIsDecoding NOTIFY changed)
    Q_PROPERTY(bool bHasCamera MEMBER _bHasCamera NOTIFY changed)
    Q_PROPERTY(bool bONVIF MEMBER _bONVIF NOTIFY changed)
    Q_PROPERTY(bool bIsQuarnel MEMBER _bIsQuarnel NOTIFY changed)
    Q_PROPERTY(bool bInactive MEMBER _bInactive NOTIFY changed)
    Q_PROPERTY(bool bConcurrentH264Warning MEMBER _bConcurrentH264Warning NOTIFY changed)
    Q_PROPERTY(bool bMultiView READ bMultiView NOTIFY changed)
    Q_PROPERTY(bool bFullScreen READ bFullScreen NOTIFY changed)

public:
    ViewState();

    /// Null before the first `Initialize`, and in a cell that never had a camera.
    const std::shared_ptr<StreamInfo>& si() const { return _si; }
    /// The camera list's own record; null without a camera.
    std::shared_ptr<NVTInfo> ni() const { return _si ? _si->ni : nullptr; }
    void SetStreamInfo(std::shared_ptr<StreamInfo> si);

    /// Gives the surface the present canvas. As a property's value, QML would keep it and its pictures alive until the
    /// next garbage collection.
    Q_INVOKABLE void ShowOn(VideoSurface* surface) const;

    /// `decoder`, if it is one for RTSP.
    std::shared_ptr<RTSPDecoder> rtspDecoder() const;

    /// Hands the stream record to the host, if there is one.
    void SaveStreamInfo() const;
    /// Starts writing the camera's record to the camera list.
    void Save_niCurrent() const;

    QString sDeviceName() const { return _sDeviceName; }
    /// The status text; the last writer wins.
    QString sTip() const { return _sTip; }
    void SetTip(const QString& sTip);
    /// A text that stays until another one is written: the decoder's "" at each picture does not clear it, as it
    /// clears passing texts. For what the user is to read about a part of the view, such as why there is no sound.
    void SetLastingTip(const QString& sTip);
    /// A status text of the decoder. While an earlier decoder's verdict stands, a new decoder's texts wait for its own
    /// verdict, so that a retry does not hide why there is no picture.
    void ShowDecoderStatus(const QString& sStatus);
    /// A new decoder is about to start.
    void BeginDecoderStatus() {
        _sDecoderStatus.clear();
        _bHoldingStatus = _bVerdict;
    }
    /// The decoder has failed, or given up. Its last text stands until a picture comes.
    void ShowVerdict();
    /// A picture has come, or the user asks again.
    void ClearVerdict() { _bVerdict = _bHoldingStatus = false; }
    /// Whether the name and the status text lie over the picture.
    bool bShowStatus() const { return _bShowStatus; }
    void SetShowStatus(bool bShow) { Set(_bShowStatus, bShow); }
    /// From the start of a set-up until pictures come.
    bool bIsDecoding() const { return _bIsDecoding; }
    void SetIsDecoding(bool bDecoding);
    void SetConcurrentH264Warning(bool bShow) { Set(_bConcurrentH264Warning, bShow); }
    bool bMultiView() const { return _bMultiView; }
    void SetMultiView(bool bMultiView) { Set(_bMultiView, bMultiView); }
    /// Whether this cell is shown alone.
    bool bFullScreen() const { return _bFullScreen; }
    void SetFullScreen(bool bFullScreen) { Set(_bFullScreen, bFullScreen); }

    /// Cancelled when the view is unloaded or initialized again, which replaces it.
    CancelToken bDisposed;
    /// Cancelled when `decoder` is disposed; each decoder has its own.
    CancelToken streamEnded;
    /// Set once the camera has shown its first picture, or has failed to; each `Initialize` makes a new one.
    AsyncEvent started;
    /// Shared with every decoder of the view.
    const std::shared_ptr<AtomicBool> bRun = std::make_shared<AtomicBool>(true);
    const std::shared_ptr<AtomicBool> bPause = std::make_shared<AtomicBool>(false);
    /// Null while no stream is set up.
    std::shared_ptr<VideoDecoder> decoder;
    /// New with each camera, so that a late picture of the one before goes nowhere.
    std::shared_ptr<VideoCanvas> img;
    /// New with each decoder. An MJPEG camera has neither, a phone camera only the one for sound.
    std::shared_ptr<MediaPlayer> mpeVideo;
    std::shared_ptr<MediaPlayer> mpeAudio;
    /// Pictures are shown as they are decoded, without a player.
    bool bUseOpenSouce = false;

    std::weak_ptr<IUserConrolDeviceView> iucdvParent;
    int iRow = 0;
    int iColumn = 0;

    const std::shared_ptr<ControlLayer> controlLayer;
    const std::shared_ptr<UserControlMediaFileToastNotification> ucMediaFileToastNotification;

signals:
    void tipChanged();
    void cameraChanged();

private:
    std::shared_ptr<StreamInfo> _si;
    QString _sDeviceName;
    QString _sTip;
    QString _sDecoderStatus;
    bool _bLastingTip = false;
    bool _bVerdict = false;
    bool _bHoldingStatus = false;
    bool _bShowStatus = true;
    bool _bIsDecoding = false;
    bool _bHasCamera = false;
    bool _bONVIF = false;
    bool _bIsQuarnel = false;
    bool _bInactive = false;
    bool _bConcurrentH264Warning = false;
    bool _bMultiView = false;
    bool _bFullScreen = false;
};
