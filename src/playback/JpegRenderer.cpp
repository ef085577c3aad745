#include "playback/JpegRenderer.h"

#include "platform/Error.h"
#include "playback/FfmpegVideoDecoder.h"
#include "playback/PlayerThread.h"
#include "playback/VideoCanvas.h"

JpegRenderer::JpegRenderer(std::shared_ptr<VideoCanvas> canvas, Callback onDecoded)
    : _canvas(std::move(canvas)),
      _onDecoded(std::move(onDecoded)),
      _thread(std::make_unique<PlayerThread>("jpeg renderer", [this](std::stop_token stop) { Run(stop); })) {}

JpegRenderer::~JpegRenderer() = default;

void JpegRenderer::Render(QByteArray abJPEG, bool bShow) {
    {
        const std::scoped_lock lock(_mutex);
        _next = Job{std::move(abJPEG), bShow};
    }
    _changed.notify_one();
}

void JpegRenderer::Run(std::stop_token stop) {
    FfmpegVideoDecoder decoder(VideoEncoding::JPEG, {});
    for (;;) {
        std::unique_lock lock(_mutex);
        _changed.wait(lock, stop, [this] { return _next.has_value(); });
        if (stop.stop_requested()) return;
        const Job job = *std::exchange(_next, std::nullopt);
        lock.unlock();

        try {
            const PicturePtr picture = decoder.Decode(
                {reinterpret_cast<const std::uint8_t*>(job.abJPEG.constData()), std::size_t(job.abJPEG.size())});
            if (!picture) {
                _onDecoded({}, ("The picture cannot be decoded. " + decoder.LastError()).trimmed());
                continue;
            }
            if (job.bShow && _canvas) _canvas->Present(picture);
            _onDecoded(picture->Size(), {});
        } catch (const std::exception& ex) {
            if (_canvas) _canvas->Clear();
            _onDecoded({}, MessageOf(ex));
        }
    }
}
