#include "playback/VideoSampleQueue.h"

#include "codec/NALUnit.h"

bool VideoSampleQueue::RefersBack(const SliceDataVideo& sample) const {
    return IsSkippedAtStart(_encoding, sample.byteNALType);
}

void VideoSampleQueue::EnqueuePicture(std::shared_ptr<const SliceDataVideo> sample) {
    if (sample->bIDR) _bAfterCut = std::exchange(_iToSkip, 0) > 0;
    if (_iToSkip > 0 || (_bAfterCut && !sample->bIDR && RefersBack(*sample))) {
        if (_iToSkip > 0) --_iToSkip;
        ++_iDroppedNonIDR;
        return;
    }
    if (!sample->bIDR && !IsLeadingPicture(_encoding, sample->byteNALType)) _bAfterCut = false;
    Enqueue(std::move(sample), [this](Entries& entries) {
        if (entries.size() <= iVideoSampleQueueLengthMax) return;
        const auto isKey = [](const Entry& entry) { return entry.sample->bIDR; };
        if (entries.size() <= iKeyPictureWaitMax && std::ranges::none_of(entries, isKey)) return;

        const auto nextKey = std::find_if(entries.begin() + 1, entries.end(), isKey);
        _iDroppedNonIDR += std::count_if(entries.begin(), nextKey, std::not_fn(isKey));
        entries.erase(entries.begin(), nextKey);
        // The pictures up to the next key picture refer to those just dropped and would only smear.
        if (entries.empty()) {
            _iToSkip = iKeyPictureWaitMax;
            return;
        }
        // So do the leading pictures of that key picture that refer to pictures before it, as an H.265 CRA has.
        auto leading = entries.begin() + 1;
        while (leading != entries.end() && !leading->sample->bIDR &&
               IsLeadingPicture(_encoding, leading->sample->byteNALType)) {
            if (RefersBack(*leading->sample)) {
                leading = entries.erase(leading);
                ++_iDroppedNonIDR;
            } else {
                ++leading;
            }
        }
        _bAfterCut = leading == entries.end();
    });
}
