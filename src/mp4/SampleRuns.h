#pragma once

#include "mp4/FragmentBoxes.h"
#include "mp4/SampleGroup.h"
#include "mp4/StreamFormat.h"

namespace MP4 {

/// Describes the groups' samples in `run` and appends their bytes to `mediaData`: audio as it is, and each NAL unit
/// of a picture behind its 4-byte length. A sample without bytes is left out. Gives the number of bytes appended.
std::uint64_t AddSamples(Track track, const SampleGroups& groups, TrackFragmentRunBox& run, MediaDataBox& mediaData);

}  // namespace MP4
