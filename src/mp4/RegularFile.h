#pragma once

#include "mp4/SampleGroup.h"
#include "mp4/StreamFormat.h"
#include "platform/Task.h"

namespace MP4 {

class OutputFile;

/// Opens a file that is to become an ordinary MP4 file, trying three times. Null when that fails. The file takes its
/// path only at `Commit`, so that no half-written file is ever found there.
Task<std::shared_ptr<OutputFile>> OpenRegularFileAsync(QString sPath, QString sCaller);

}  // namespace MP4

namespace Utility {

/// Writes samples that are all in memory as an ordinary MP4 file, on a worker: one chunk of video and, for AAC, one of
/// audio. False when the file could not be written.
Task<bool> FinishRecording(QString sfVideoFile, MP4::StreamFormat format, MP4::Fragment samples);

}  // namespace Utility
