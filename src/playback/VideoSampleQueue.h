#pragma once

#include "codec/SliceData.h"
#include "codec/VideoEncoding.h"
#include "playback/SampleQueue.h"

/// Pictures waiting for a decoder. A slow or paused consumer loses whole groups of pictures, so that neither lag nor
/// memory grows and what is left can still be decoded.
class VideoSampleQueue : public SampleQueue<SliceDataVideo> {
public:
    /// Beyond this length the queue is cut back to its next key picture.
    static constexpr std::size_t iVideoSampleQueueLengthMax = 64;
    /// Some streams refresh the picture gradually and have no key pictures. One is awaited for this many samples.
    static constexpr std::size_t iKeyPictureWaitMax = 256;

    /// Which pictures cannot follow a key picture where the pictures before it were dropped depends on the encoding.
    void SetEncoding(VideoEncoding encoding) { _encoding = encoding; }
    /// Appends a picture and applies the limits. For one producing thread.
    void EnqueuePicture(std::shared_ptr<const SliceDataVideo> sample);

    std::int64_t DroppedNonIDRCount() const { return _iDroppedNonIDR; }

private:
    bool RefersBack(const SliceDataVideo& sample) const;

    std::atomic<std::int64_t> _iDroppedNonIDR = 0;
    std::atomic<VideoEncoding> _encoding = VideoEncoding::H264;
    std::size_t _iToSkip = 0;
    /// Pictures before the newest key picture were dropped, so its leading pictures that refer back go too.
    bool _bAfterCut = false;
};
