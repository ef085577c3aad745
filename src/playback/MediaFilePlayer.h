#pragma once

#include <QString>
#include <memory>

#include "platform/Task.h"

class VideoCanvas;

/// Plays an MP4 file (H.264 or H.265, with or without AAC) once from its start. Destroying it closes the file.
class MediaFilePlayer {
public:
    /// Opens the file on a worker and starts to play. Throws when it cannot be read or holds no such video.
    static Task<std::shared_ptr<MediaFilePlayer>> OpenAsync(QString sPath, std::shared_ptr<VideoCanvas> canvas);

    MediaFilePlayer(const QString& sPath, std::shared_ptr<VideoCanvas> canvas);
    ~MediaFilePlayer();

    void Play();
    void Pause();

private:
    struct State;
    std::unique_ptr<State> _state;
};
