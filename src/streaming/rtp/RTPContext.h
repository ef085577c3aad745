#pragma once

#include "streaming/rtp/RTPDescription.h"
#include "streaming/rtp/RTPListener.h"
#include "streaming/rtp/StreamCounter.h"

/// What the collaborators of one `RTPReceiver` share. It outlives them.
struct RTPContext {
    RTPListener& listener;
    RTPDescription description;
    StreamCounter counter;

    /// H.265 when the description says so, else H.264.
    VideoEncoding H26xEncoding() const { return _h26xEncoding; }

    explicit RTPContext(RTPListener& receiverListener) : listener(receiverListener) {}

    void Configure(RTPDescription newDescription) {
        description = std::move(newDescription);
        _h26xEncoding = description.sVideoEncodingName == u"H265" ? VideoEncoding::H265 : VideoEncoding::H264;
    }

    /// Tells the user when audio was announced and none has come.
    void WarnOfMissingAudio() {
        if (description.iAudioPayloadtype == RTPDescription::kPayloadTypeNone) return;
        if (counter.Statistics().uiAudioPacketCount > 0) return;
        listener.ShowStatus(
            "No audio data have been received though the device indicates it has audio.  This may prevent video "
            "streaming.");
    }

private:
    VideoEncoding _h26xEncoding = VideoEncoding::H264;
};
