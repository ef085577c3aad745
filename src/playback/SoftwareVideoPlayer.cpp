/*
 * Decodes queued samples on a thread of its own and presents the pictures without a clock. Run
 * pulls samples until a stop, and Show stores each picture before the owner or the canvas hears of
 * it. One mutex guards the last picture and the backlog counts, which other threads may read.
 */
#include "playback/SoftwareVideoPlayer.h"

#include "core/Log.h"
#include "playback/PlayerThread.h"
#include "playback/VideoCanvas.h"

namespace {
// Keeps the table of backlogs small when the window is not drawn for days.
constexpr int kLargestCountedBacklog = 100;
}  // namespace

SoftwareVideoPlayer::SoftwareVideoPlayer(const VideoEncodingProperties& properties, std::shared_ptr<VideoCanvas> canvas,
                                         Owner owner)
    : _decoder(properties.Subtype, {.size = properties.size}),
      _canvas(std::move(canvas)),
      _owner(std::move(owner)),
      _thread(std::make_unique<PlayerThread>("software video", [this](std::stop_token stop) { Run(stop); })) {
    _queue.SetEncoding(properties.Subtype);
}

// PlayerThread is complete only here. _thread is the last member, so it is joined before the
// queue, decoder and canvas that Run uses are destroyed.
SoftwareVideoPlayer::~SoftwareVideoPlayer() = default;

void SoftwareVideoPlayer::Run(std::stop_token stop) {
    while (const auto entry = _queue.Dequeue(stop)) {
        try {
            if (const PicturePtr picture = _decoder.Decode(entry->sample->getData())) Show(picture);
        } catch (const std::exception& ex) {
            PCLUtility::AddLogEx(ex);
            if (_canvas) _canvas->Clear();
        }
    }
}

void SoftwareVideoPlayer::Show(const PicturePtr& picture) {
    std::unique_lock lock(_mutex);
    const PicturePtr previous = std::exchange(_last, picture);
    lock.unlock();
    if (!previous || previous->Size() != picture->Size()) _owner.OnSizeChanged(picture->Size());
    if (!_canvas || _owner.IsPaused()) return;

    if (const int iBacklog = _canvas->Present(picture); iBacklog > 0) {
        lock.lock();
        // A backlog of 250 is counted under 100, so the map never has more than 100 keys.
        ++_waitingCounts[std::min(iBacklog, kLargestCountedBacklog)];
    }
}

PicturePtr SoftwareVideoPlayer::LastPicture() const {
    const std::scoped_lock lock(_mutex);
    return _last;
}

std::map<int, int> SoftwareVideoPlayer::dictFrameRenderingWaitingCount() const {
    const std::scoped_lock lock(_mutex);
    return _waitingCounts;
}
