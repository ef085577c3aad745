#pragma once

#include <QImage>

#include "pages/setup/edit/ONVIFSetup.h"
#include "playback/VideoSurface.h"

class DebugLogger;
class RTSPDecoder;
class VideoDecoder;

/// Proves, before a camera is saved, that a first picture arrives, or that a door controller answers. A test that is
/// cancelled or replaced closes its connection and says nothing.
class StreamTest : public ObservableObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the page")
    Q_PROPERTY(QString sRTSPURL READ ShownRTSPURL NOTIFY changed)
    Q_PROPERTY(bool bShowWANAccess READ HasWANAccess NOTIFY changed)
    /// What the snapshot address gave; it covers the video until the next test.
    Q_PROPERTY(QImage biSnapshot MEMBER _biSnapshot NOTIFY changed)

public:
    StreamTest(std::shared_ptr<CameraForm> form, std::shared_ptr<ONVIFSetup> setup);

    Q_INVOKABLE void buttonTest_Click();
    Q_INVOKABLE void abbWANAccess_Click();
    Q_INVOKABLE void showOn(VideoSurface* surface) { surface->SetCanvas(_canvas); }

    /// The log of the latest decoder; empty before the first test.
    QString DecoderLog() const;
    /// The address, user name and password of the latest test, which has had whatever tries they had left; empty
    /// before the first.
    const QStringList& Tested() const { return _tested; }

    /// As the latest ONVIF test found it.
    QString sRTSPURL;
    /// Of the latest RTSP stream that played.
    std::optional<VideoEncoding> videoEncoding;

signals:
    void snapshotRead(const QByteArray& abSnapshot);

private:
    QString ShownRTSPURL() const;
    bool HasWANAccess() const { return !_sWANAccess.isEmpty(); }

    Task<> TestONVIFAsync();
    Task<> TestAccessControlAsync(CancelToken run);
    Task<> TestVideo(std::shared_ptr<NVTInfo> niTemp, QString sProfileToken, CancelToken run);
    Task<> WriteWANAccessAsync(CancelToken run);
    Task<> TestRTSPStream();
    Task<> ValidateSnapshotURL(CancelToken run);
    Task<> TestMJPEGAsync();

    /// How an attempt to play ended.
    struct Outcome {
        bool bPlayed = false;
        /// The camera refused the credentials, or they are held back: what the view says of that, else null. No
        /// other transport would be told otherwise.
        QString sRefusal;
        /// What the decoder found wrong, where it came to that; else empty.
        QString sFailure;
    };
    /// One attempt over the chosen transport.
    Task<Outcome> PlayRTSPAsync(QUrl uri, int iOverwritePort, CancelToken run);
    Task<bool> PlayAsync(VideoDecoder* decoder, QUrl uri, CancelToken run);
    /// Chooses the next transport after a failed attempt. False, with a message that ends in `sFailure`, after the
    /// last.
    bool FallBack(const QString& sFailure);

    const std::shared_ptr<CameraForm> _form;
    const std::shared_ptr<ONVIFSetup> _setup;
    QStringList _tested;
    const std::shared_ptr<VideoCanvas> _canvas = std::make_shared<VideoCanvas>();
    std::shared_ptr<DebugLogger> _decoderLog;
    QString _sRTSPPort = ONVIFSetup::kPortUnknown;
    QString _sWANAccess;
    QImage _biSnapshot;
};
