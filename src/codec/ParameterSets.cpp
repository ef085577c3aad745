#include "codec/ParameterSets.h"

#include "codec/H264.h"
#include "codec/H265.h"
#include "codec/NALUnit.h"

PictureSize ParameterSets::GetPictureSize() const {
    return encoding == VideoEncoding::H265 ? H265::SPS(sPS).Size() : H264::SPS(sPS).Size();
}

std::vector<VideoSample> ParameterSets::ToSamples(std::uint64_t ulStreamTime) const {
    std::vector<VideoSample> samples;
    std::vector<const std::vector<std::uint8_t>*> units{&vPS, &sPS, &pPS};
    for (const auto& unit : furtherPPS) units.push_back(&unit);
    for (const auto* unit : units) {
        if (unit->empty()) continue;
        samples.push_back(std::make_shared<const SliceDataVideo>(CreateSliceDataVideo(encoding, *unit, ulStreamTime)));
    }
    return samples;
}
