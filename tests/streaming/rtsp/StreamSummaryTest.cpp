/*
 * Checks that the text from SummariseStream lists the first audio time stamps one to a line, in
 * their order, between their heading and the next one.
 */
#include "streaming/rtsp/StreamSummary.h"

#include <gmock/gmock.h>

#include "core/Log.h"
#include "core/Text.h"
#include "streaming/recording/Recorder.h"
#include "streaming/rtsp/StreamState.h"

namespace {

TEST(StreamSummary, ListsTheFirstAudioTimeStampsUnderTheirHeading) {
    StreamState state;
    state.sAudioSampleSummary = Recorder(std::make_shared<DebugLogger>("test")).GetAudioSmapleSummary();
    // The second stamp is 320 ticks after the first, across the 32-bit wrap, so sorting or signed
    // printing would fail.
    state.rtp.firstAudioRTPTimeStamps = {4'294'967'000u, 24u};
    EXPECT_THAT(SummariseStream(state, {}).toStdString(),
                testing::HasSubstr(("Original RTP time stamps of the first batch of audio packets: " + NL +
                                    "4294967000" + NL + "24" + NL + "Frame rendering waiting counts:")
                                       .toStdString()));
}

}  // namespace
