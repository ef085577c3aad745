#pragma once

#include <QString>
#include <chrono>
#include <optional>

#include "platform/Task.h"

/// The video of a media file.
struct MediaClip {
    QString sPath;
    std::chrono::duration<double> OriginalDuration{};

    /// Throws when the file cannot be read or holds no video.
    static Task<MediaClip> CreateFromFileAsync(QString sPath);
};

/// The sound of a WAV file.
struct BackgroundAudioTrack {
    QString sPath;

    /// Throws when the file cannot be read or holds no PCM sound.
    static Task<BackgroundAudioTrack> CreateFromFileAsync(QString sPath);
};

/// A clip with sound laid under it. All the work is done on a worker.
struct MediaComposition {
    MediaClip Clip;
    BackgroundAudioTrack AudioTrack;

    /// Writes an MP4 file: the video is copied, and the sound is encoded as AAC and ends with the video at the latest.
    /// Throws on failure, and then leaves the destination as it was. The destination may be one of the inputs.
    Task<> RenderToFileAsync(QString sDestination) const;
};

namespace Utility {
/// Renders with up to three tries. False when all failed; the last failure is then logged or reported.
Task<bool> RenderToFile(MediaComposition composition, QString sfMP4Final);
}  // namespace Utility
