#pragma once

#include "cameraview/ViewPart.h"

class ByteSource;
class HMediaStreamSource;
struct WaveFormatEx;

/// Plays the sound of a phone camera, which comes as an endless WAV file beside its pictures. A run lasts as long as
/// the decoder that it was started with.
class AudioListening : public ViewPart {
public:
    using ViewPart::ViewPart;

    void OnStreamStarted() override;

private:
    Task<> StartAudioListeningAsync(std::shared_ptr<NVTInfo> camera, CancelToken streamEnded);
    Task<> ListenAsync(std::shared_ptr<NVTInfo> camera, CancelToken ended);
    Task<> PlayAsync(ByteSource& input, QString sURL, CancelToken ended);
    void SetUpPlayer(const std::shared_ptr<HMediaStreamSource>& source, const WaveFormatEx& format,
                     const QString& sURL);
};
