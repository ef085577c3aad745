#include <gmock/gmock.h>

#include "mp4/SampleGroup.h"

using namespace MP4;

namespace {

/// Groups written as text: a group is its duration and its pictures, "40:ktt 80:t". A picture is k (key frame), r
/// (leading, refers back past the key frame), d (leading, decodable) or t (any other); its position in the text is
/// its name.
SampleGroups Parse(const std::string& sGroups) {
    SampleGroups groups;
    int iName = 0;
    std::istringstream words(sGroups);
    for (std::string sWord; words >> sWord;) {
        SampleGroup& group = groups.emplace_back();
        group.uiDeltaTime = std::stoul(sWord.substr(0, sWord.find(':')));
        for (const char c : sWord.substr(sWord.find(':') + 1)) {
            group.listSamples.push_back({.bKeyFrame = c == 'k',
                                         .leading = c == 'r'   ? LeadingPicture::RefersBack
                                                    : c == 'd' ? LeadingPicture::Decodable
                                                               : LeadingPicture::No,
                                         .iCompositionOffset = iName++});
        }
    }
    return groups;
}

/// The same form, with names in place of kinds.
std::string Print(const SampleGroups& groups) {
    std::string sGroups;
    for (const SampleGroup& group : groups) {
        sGroups += (sGroups.empty() ? "" : " ") + std::to_string(group.uiDeltaTime) + ':';
        for (const RecordedSample& sample : group.listSamples) sGroups += std::to_string(sample.iCompositionOffset);
    }
    return sGroups;
}

}  // namespace

TEST(SampleGroups, TheUndecodableLeadingPicturesOfTheFirstKeyFrameGoAndTheOthersKeepTheirTimes) {
    const struct {
        const char* sGroups;
        const char* sLeft;
    } cases[] = {
        {"40:krrrtt", "160:0 40:45"},
        {"40:ktt 40:krrt", "40:012 40:3456"},                    // only the first key frame's
        {"40:tt 40:krdrt 80:tt", "40:01 80:2 80:4 40:6 80:78"},  // a decodable one stays, after its own longer picture
        {"40:tkrr 40:rt", "40:0 160:1 40:5"},                    // they go on into the next group
        {"40:krtr", "80:0 40:23"},                               // one that follows another picture is not leading
        {"40:ttt", "40:012"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SampleGroups groups = Parse(c.sGroups);
        const std::uint64_t uiDuration = GetDuration(groups);
        LeaveOutUndecodableLeading(groups);
        EXPECT_EQ(Print(groups), c.sLeft) << c.sGroups;
        EXPECT_EQ(GetDuration(groups), uiDuration) << c.sGroups;
        for (const SampleGroup& group : groups) EXPECT_FALSE(group.listSamples.empty()) << c.sGroups;
    }
}
