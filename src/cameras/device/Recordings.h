#pragma once

// The recordings that a device keeps itself. `dt` is the device's current time. Nothing here throws.

#include <memory>
#include <optional>
#include <vector>

#include "onvif/schema/Recording.h"
#include "platform/Task.h"

class ONVIFDevice;

namespace ONVIFRecordingClientUtility {

/// Nothing without an answer.
Task<std::optional<std::vector<onvif::GetRecordingsResponseItem>>> GetRecordingsAsync(std::shared_ptr<ONVIFDevice> od,
                                                                                      QString UserName,
                                                                                      QString Password, QDateTime dt);

/// Nothing, and an error report, without an answer.
Task<std::optional<std::vector<onvif::GetRecordingJobsResponseItem>>> GetRecordingJobAsync(
    std::shared_ptr<ONVIFDevice> od, QString UserName, QString Password, QDateTime dt);

}  // namespace ONVIFRecordingClientUtility

namespace ONVIFSearchClientUtility {

/// Starts a search for all recordings, whose results are not fetched. Tells the user when the device gives no summary
/// of its recordings.
Task<> FindRecordings(std::shared_ptr<ONVIFDevice> od, QString UserName, QString Password, QDateTime dt);

}  // namespace ONVIFSearchClientUtility
