#include "playback/VideoSampleQueue.h"

void VideoSampleQueue::EnqueuePicture(std::shared_ptr<const SliceDataVideo> sample) {
    if (sample->bIDR) _iToSkip = 0;
    if (_iToSkip > 0) {
        --_iToSkip;
        ++_iDroppedNonIDR;
        return;
    }
    Enqueue(std::move(sample), [this](Entries& entries) {
        if (entries.size() <= iVideoSampleQueueLengthMax) return;
        const auto isKey = [](const Entry& entry) { return entry.sample->bIDR; };
        if (entries.size() <= iKeyPictureWaitMax && std::ranges::none_of(entries, isKey)) return;

        const auto nextKey = std::find_if(entries.begin() + 1, entries.end(), isKey);
        _iDroppedNonIDR += std::count_if(entries.begin(), nextKey, std::not_fn(isKey));
        entries.erase(entries.begin(), nextKey);
        // The pictures up to the next key picture refer to those just dropped and would only smear.
        if (entries.empty()) _iToSkip = iKeyPictureWaitMax;
    });
}
