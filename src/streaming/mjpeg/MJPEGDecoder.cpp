#include "streaming/mjpeg/MJPEGDecoder.h"

#include <utility>

#include "core/Reports.h"
#include "playback/JpegRenderer.h"
#include "streaming/mjpeg/MJPEG.h"

namespace {

/// Allows for the part headers, which are not counted.
constexpr double kProtocolOverhead = 1.03;

Task<> FinishAsync(Task<> reading) {
    const PendingWork pending;
    co_await reading;
}

}  // namespace

MJPEGDecoder::MJPEGDecoder() = default;

MJPEGDecoder::~MJPEGDecoder() {
    StopReading();
}

void MJPEGDecoder::StartDecoding() {
    if (bStop->bValue()) return;
    VideoDecoder::StartDecoding();
    StopReading();
    _stop = {};
    _iDataReadCount = iFrameCount = 0;
    _start = std::chrono::steady_clock::now();
    _renderer = std::make_unique<JpegRenderer>(img, [this, dispatch = coreDispatcher()](QSize size, QString sError) {
        dispatch([this, size, sError] { OnDecoded(size, sError); });
    });
    // There is no callback once `_stop` is cancelled, which happens before this object goes.
    _reading =
        MJPEG::StreamMjpeg(StreamingUri, sUserName, sPassword, std::bind_front(&MJPEGDecoder::OnFrame, this), _stop);
}

void MJPEGDecoder::Dispose(bool bDisposing) {
    VideoDecoder::Dispose(bDisposing);
    StopReading();
}

void MJPEGDecoder::StopReading() {
    _stop.Cancel();
    _renderer.reset();
    if (_reading) Detach(FinishAsync(*std::exchange(_reading, std::nullopt)));
}

void MJPEGDecoder::OnFrame(const QByteArray& abData, const QString& sError, std::int64_t lTotalReadBytes) {
    _abJPEG = abData;
    bVideoPlayStarted = !abData.isEmpty();
    if (abData.isEmpty()) {
        sVideoFailureInformation = "MJPEG error: " + sError;
        return;
    }
    lastFrameTime = std::chrono::steady_clock::now();
    if (!bPause->bValue()) _renderer->Render(abData);

    if (++_iDataReadCount % 10 == 0) {
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - _start;
        fDataRateMbits = static_cast<float>(lTotalReadBytes * 8 / elapsed.count() / 1e6 * kProtocolOverhead);
        fFrameRate = static_cast<float>(iFrameCount / elapsed.count());
    }
}

void MJPEGDecoder::OnDecoded(QSize size, const QString& sError) {
    if (size.isEmpty()) return PCLUtility::AddLog(sError);
    iWidth = size.width();
    iHeight = size.height();
    ++iFrameCount;
    ShowStatus("", false);
}

void MJPEGDecoder::ShowStatus(const QString& sStatus, bool bLog) {
    if (!img || bDisposed) return;
    Guarded("Exception in ShowStatus:", [&] {
        if (StatusPropertySetter) StatusPropertySetter(sStatus);
        if (bLog) PCLUtility::AddLog(sStatus);
    });
}

QString MJPEGDecoder::VideoInfo() const {
    if (bVideoPlayStarted != true) return VideoInfoBase();
    return VideoInfoBase() + NL + "Total JPEG frame #: " + QString::number(iFrameCount);
}

void MJPEGDecoder::LogSummary() {
    PCLUtility::AddLog("Total number of frames:" + QString::number(iFrameCount));
}

void MJPEGDecoder::StopRendering() {
    PCLUtility::AddLog("Nothing needs to be done in StopRendering for a MJPEG decoder.");
}
