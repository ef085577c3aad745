#pragma once

#include "codec/SliceData.h"
#include "playback/SampleQueue.h"

/// Pictures waiting for a decoder. A slow or paused consumer loses whole groups of pictures, so that neither lag nor
/// memory grows and what is left can still be decoded.
class VideoSampleQueue : public SampleQueue<SliceDataVideo> {
public:
    /// Beyond this length the queue is cut back to its next key picture.
    static constexpr std::size_t iVideoSampleQueueLengthMax = 64;
    /// Some streams refresh the picture gradually and have no key pictures. One is awaited for this many samples.
    static constexpr std::size_t iKeyPictureWaitMax = 256;

    /// Appends a picture and applies the limits. For one producing thread.
    void EnqueuePicture(std::shared_ptr<const SliceDataVideo> sample);

    std::int64_t DroppedNonIDRCount() const { return _iDroppedNonIDR; }

private:
    std::atomic<std::int64_t> _iDroppedNonIDR = 0;
    std::size_t _iToSkip = 0;
};
