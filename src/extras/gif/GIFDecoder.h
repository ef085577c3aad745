#pragma once

#include <memory>

#include "extras/gif/GIFCanvas.h"
#include "platform/Task.h"

namespace GIF {

struct GIFrame {
    enum class GIFrameType { BitmapImageAndArray, InMemoryRandomAccessStream };

    QByteArray imrs;  ///< The composed picture as JPEG; empty when there is none.
};

/// Turns a GIF file into composed frames. It works from a copy in its cache folder, so the file may go away, and does
/// its work on workers. It is shared-owned; its calls must not overlap, and none of them throws.
class GIFDecoder : public std::enable_shared_from_this<GIFDecoder> {
public:
    ~GIFDecoder() { Dispose(); }

    /// Reads the file and initialises. The outcome is in `sError`.
    Task<> RetrieveData(QString sfCurrent);
    /// Starts the composition afresh, on an empty canvas. The outcome is in `sError`.
    Task<> InitializeAsync();

    /// Composes the next frame. After a failure to decode it, the index stays.
    Task<GIFrame> GetNextFrameAsync(GIFrame::GIFrameType gFrameType, float fScale);
    /// The first frame comes next, drawn over the last.
    void RestartFrameIndex() { _uiCurrentFrameIndex = 0; }
    /// Gives the memory of the pixels back until the next `InitializeAsync`.
    void ClearPixelData();

    /// Deletes the cached copy, and those that earlier runs left behind, in the background.
    void Dispose();

    Structure structure;
    QString sError;  ///< Empty means usable.
    qint64 uiFileSize = 0;
    bool bValid = true;  ///< False after an unforeseen failure.

private:
    Task<> CacheAsync(QString sfCurrent);
    Task<> ParseAsync();

    QString _sfCachedFile;
    QByteArray _abCached;
    std::optional<Canvas> _canvas;
    std::size_t _uiCurrentFrameIndex = 0;
};

}  // namespace GIF
