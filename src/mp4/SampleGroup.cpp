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

Sample WithParameterSets(const SliceData& picture, const ParameterSets& sets) {
    auto result = std::make_shared<SliceData>(picture);
    auto position = result->queueData.begin();
    for (const VideoSample& set : sets.ToSamples(picture.ulStreamTime))
        position = result->queueData.insert(position, set->queueData.front()) + 1;
    return result;
}

}  // namespace MP4
