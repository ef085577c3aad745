#include "playback/Thumbnail.h"

#include "platform/Async.h"
#include "playback/FFmpeg.h"
#include "playback/Picture.h"

namespace {

// A damaged recording is not read to its end for the sake of a thumbnail.
constexpr int kMaxPackets = 500;

QImage MakeThumbnail(const QString& sPath, int iRequestedSize) {
    FFmpeg::InputFile file(sPath, AVMEDIA_TYPE_VIDEO);
    const auto decoder = file.OpenStreamDecoder();
    const auto frame = FFmpeg::NewFrame();
    for (int i = 0; i < kMaxPackets; ++i) {
        const auto packet = file.Read();
        avcodec_send_packet(decoder.get(), packet.get());  // none makes it give up what it holds
        if (avcodec_receive_frame(decoder.get(), frame.get()) == 0) {
            const Picture picture(*frame);
            const QSize size = picture.Size().scaled(iRequestedSize, iRequestedSize, Qt::KeepAspectRatio);
            return picture.ToImage(size.boundedTo(picture.Size()).expandedTo({1, 1}));
        }
        if (!packet) break;
    }
    throw Error(ErrorKind::InvalidData, "No picture in " + sPath);
}

}  // namespace

Task<QImage> GetThumbnailAsync(QString sPath, int iRequestedSize) {
    return RunOnWorker([sPath, iRequestedSize] { return MakeThumbnail(sPath, iRequestedSize); });
}
