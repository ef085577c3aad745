#pragma once

#include <QPointer>

#include "controls/basic/StillImage.h"
#include "core/AtomicBool.h"
#include "extras/gif/GIFDecoder.h"
#include "platform/Async.h"

/// Plays animated GIF files into a `StillImage`. For the UI thread. A playback goes on by itself until `bDisposed` is
/// cancelled, the image is destroyed, a pass without `bLooping` ends, or a pass shows no frame.
namespace GIF::GIFUtility {

/// For the owner of a player to set; playing never does.
inline QString sPlayGIFError;

bool IsGIFFile(QByteArrayView abData);
/// Reads up to three bytes, stopping at the first that does not fit.
bool IsGIFFile(QIODevice* stream);

Task<std::shared_ptr<GIFDecoder>> CreateGIFDecoderAsync(QString sfCurrent);

/// Composes each frame when it is due. `finishCallback` follows every whole pass.
void PlayGIFAsync(const QString& sf, StillImage& image, CancelToken bDisposed, bool bLooping,
                  std::function<void()> finishCallback = {}, std::shared_ptr<const AtomicBool> bPause = {});

/// For many small animations in a scrolling `uieContainer`: plays only while in view, from scaled frames that it
/// makes once, in a file in `sfTemp`. Of the playbacks that share `bLock`, one at a time makes its frames.
void PlayScaledGIFAsync(const QString& sf, StillImage& image, CancelToken bDisposed, bool bLooping, float fScale,
                        AsyncLock bLock, QQuickItem& uieContainer, const QString& sfTemp);

}  // namespace GIF::GIFUtility
