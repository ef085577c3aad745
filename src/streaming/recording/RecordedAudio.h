#pragma once

#include <deque>

#include "codec/SliceData.h"
#include "codec/WaveFormat.h"
#include "platform/Task.h"

/// The decoded G.711 sound of one recording, which an MP4 file cannot take as it is.
struct RecordedAudio {
    WaveFormatEx Wfx;
    std::deque<Sample> queuePCMAudioData;

    /// Writes a WAV file on a worker; this object need not outlive the call. A failure is logged and gives false.
    Task<bool> SavePCMAudioDataAsync(QString sPath) const;
};
