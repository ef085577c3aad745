/*
 * Measures and edits the queues of sample groups that a recording is made of. A group stores one
 * duration for all its samples, so an edit that changes the duration of a single sample has to
 * give it a group of its own. The functions change the queues in place, but copy a picture before
 * adding to it.
 */
#include "mp4/SampleGroup.h"

#include <algorithm>

namespace MP4 {

std::uint64_t GetDuration(const SampleGroups& groups) {
    std::uint64_t uiDuration = 0;
    for (const SampleGroup& group : groups) uiDuration += group.Duration();
    return uiDuration;
}

double GetTotalSampleGroupListTime(double dTimeScale, const SampleGroups& groups) {
    return dTimeScale > 0 ? static_cast<double>(GetDuration(groups)) / dTimeScale : 0;
}

bool HasIDR(const SampleGroups& groups) {
    return std::ranges::any_of(groups, &SampleGroup::StartsWithKeyFrame);
}

// A first group that is already empty is removed too, and 0 is returned for it.
std::uint32_t RemoveFirstSmaple(SampleGroups& groups) {
    if (groups.empty()) return 0;
    SampleGroup& first = groups.front();
    std::uint32_t uiRemoved = 0;
    if (!first.listSamples.empty()) {
        first.listSamples.pop_front();
        uiRemoved = first.uiDeltaTime;
    }
    if (first.listSamples.empty()) groups.pop_front();
    return uiRemoved;
}

// The kept samples are moved into a new list, which replaces the old one at the end. Because a
// dropped duration goes to the picture before, the decoding times of later samples stay as they
// were, and so do their composition offsets.
void LeaveOutUndecodableLeading(SampleGroups& groups) {
    enum class Place { BeforeKeyFrame, Leading, After } place = Place::BeforeKeyFrame;
    SampleGroups kept;
    for (SampleGroup& group : groups) {
        bool bGroupBegins = true;
        for (RecordedSample& sample : group.listSamples) {
            // The first ordinary picture or the next key frame ends the search for good; leading
            // pictures of later key frames have their references in the file.
            if (place == Place::Leading && (sample.bKeyFrame || sample.leading == LeadingPicture::No))
                place = Place::After;
            if (place == Place::Leading && sample.leading == LeadingPicture::RefersBack) {
                // The picture before it lasts until the next one that is kept, alone in a group of that length.
                SampleGroup& last = kept.back();
                // For example, a kept group of 3 samples of 3000 followed by two dropped pictures
                // of 3000 becomes 2 samples of 3000 and 1 of 9000. `kept` cannot be empty here, as
                // the key frame went in before.
                if (last.listSamples.size() > 1) {
                    SampleGroup alone{.uiDeltaTime = last.uiDeltaTime, .dtTimeStamp = last.dtTimeStamp};
                    alone.listSamples.push_back(std::move(last.listSamples.back()));
                    last.listSamples.pop_back();
                    kept.push_back(std::move(alone));
                }
                kept.back().uiDeltaTime += group.uiDeltaTime;
                continue;
            }
            if (place == Place::BeforeKeyFrame && sample.bKeyFrame) place = Place::Leading;
            // A stretched last group no longer matches the incoming duration, so the rest of the
            // input group begins a new one.
            if (bGroupBegins || kept.back().uiDeltaTime != group.uiDeltaTime)
                kept.push_back({.uiDeltaTime = group.uiDeltaTime, .dtTimeStamp = group.dtTimeStamp});
            kept.back().listSamples.push_back(std::move(sample));
            bGroupBegins = false;
        }
    }
    groups = std::move(kept);
}

Sample WithParameterSets(const SliceData& picture, const ParameterSets& sets) {
    auto result = std::make_shared<SliceData>(picture);
    auto position = result->queueData.begin();
    // Inserting into a deque invalidates its iterators, so the position is taken from the result;
    // stepping past it keeps the sets in their order.
    for (const VideoSample& set : sets.ToSamples(picture.ulStreamTime))
        position = result->queueData.insert(position, set->queueData.front()) + 1;
    return result;
}

}  // namespace MP4
