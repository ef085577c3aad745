/*
 * Formats a `StreamState` as text and changes nothing in it. Both entry points gather lines in a
 * list whose first item is empty, so that joining with `NL` makes the text begin with a line
 * break. `Counts` and `Histogram` put `NL` before each entry, so their output hangs below the
 * label it is appended to, while `Seconds` stays on the label's line.
 */
#include "streaming/rtsp/StreamSummary.h"

#include "core/Text.h"
#include "streaming/VideoDecoder.h"
#include "streaming/rtsp/StreamState.h"

namespace {

// Both overloads must stand before `Counts`: ordinary name lookup in a template sees only what is
// declared ahead of it.
QString KeyText(const QString& sKey) {
    return sKey;
}

QString KeyText(int iKey) {
    return QString::number(iKey);
}

// Writes each entry as "key:count" in the map's order; an empty map adds nothing after the label.
template <typename Map>
QString Counts(const Map& counts) {
    QString sText;
    for (const auto& [key, iCount] : counts) sText += NL + KeyText(key) + ':' + QString::number(iCount);
    return sText;
}

// Divides clock ticks by ticks per second: 180000 at a rate of 90000 are 2 seconds. The rate must
// not be zero.
QString Seconds(const std::deque<std::uint64_t>& times, double dClockRate) {
    QString sText;
    for (const auto time : times) sText += Rounded(static_cast<double>(time) / dClockRate, 2) + ' ';
    return sText;
}

/// What the recorder says of its audio, and then the RTP time stamps of the first audio packets, which its text ends
/// by announcing.
QString AudioSummary(const StreamState& state) {
    constexpr qsizetype kLengthMax = 2000;
    QString sText = state.sAudioSampleSummary;
    for (const std::uint32_t uiTimeStamp : state.rtp.firstAudioRTPTimeStamps) {
        // The length is checked before each append, so the text can pass the limit by one entry. A
        // recorder text that is already longer gets no time stamps at all.
        if (sText.size() > kLengthMax) break;
        sText += NL + QString::number(uiTimeStamp);
    }
    return sText;
}

QString Histogram(std::span<const std::int64_t> cells) {
    QString sText;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        // Cell 2 with a count of 7 gives "200 - 300: 7". The last cell is labelled in the same
        // way, though for read durations it also holds everything longer.
        sText += NL + QString("%1 - %2: %3").arg(i * 100).arg(i * 100 + 100).arg(cells[i]);
    }
    return sText;
}

}  // namespace

QString DescribeStream(const StreamState& state, TransportProtocol transportProtocol) {
    QStringList lines{QString()};
    // The flag is an optional: unset and false both skip this block.
    if (state.bVideoPlayStarted == true) {
        auto sHandshake = QString::number(state.HandshakeTime().count(), 'f', 1);
        // Drops a leading zero: 0.84 s is shown as ".8", while 12.3 s stays "12.3".
        if (sHandshake.startsWith('0')) sHandshake.remove(0, 1);
        lines << "Encoding: " + ToString(state.videoEncoding) << "Transport protocol: " + ToString(transportProtocol)
              << "RTSP handshake time (s): " + sHandshake;
        if (state.videoEncoding == VideoEncoding::H264 || state.videoEncoding == VideoEncoding::H265) {
            lines << "H.264 Profile: " + state.description.H264ProfileInfo
                  << "Image frame #: " + QString::number(state.rtp.iH26xImageFrameCount)
                  << "Non-image frame #: " + QString::number(state.rtp.iH26xNonImageFrameCount);
        }
        if (const auto& sAudio = state.description.AudioEncodingCommonName; !sAudio.isEmpty()) {
            lines << "Audio: " + sAudio;
        }
    }
    // Does not depend on the play flag above, so this count can be the only line.
    if (state.output.bHasVideoSource) {
        lines << "Initial buffered frame #: " + QString::number(state.output.iInitialBufferedSampleCount);
    }
    return lines.join(NL);
}

QString SummariseStream(const StreamState& state, const std::map<QString, int>& logMessageCounts) {
    const auto& output = state.output;
    // May be zero, so the audio time stamps below are divided by at least 1, while the rate itself
    // is logged as it stands.
    const int iAudioClockRate = state.description.rtp.ClockRateAudioHZ;
    const QStringList lines{
        QString(),
        "H.264 NAL type counts:" + Counts(state.rtp.DictNALTypeCount),
        "uiSocketStreamReadingElaspeMS: " + QString::number(state.transport.SocketStreamReadingElaspeMS),
        QString(),
        "Video:" + output.sVideoDebugInfo,
        "Last video time stamps (s): " + Seconds(state.rtp.VideoTimeStampQueue, kTicksPerSecond),
        "Video MediaPlayer PlaybackSession state:" + output.sVideoPlaybackState,
        "Frame Rate (fps):" + Rounded(state.rtp.fFrameRate, 1),
        "Video playback rate:" + output.sVideoPlaybackRate,
        QString(),
        "Audio: " + output.sAudioDebugInfo,
        "Audio Clock Rate:" + QString::number(iAudioClockRate),
        "Dropped audio packets: " + QString::number(output.iDroppedAudioPacketsCount),
        "Last audio time stamps (S): " + Seconds(state.rtp.AudioTimeStampQueue, std::max(iAudioClockRate, 1)),
        "Completed video frame interval (ms) histogram:" + Histogram(state.rtp.completedFrameIntervas100MS),
        "Stream reading duration (ms) histogram:" + Histogram(state.transport.streamReadDurations100MS),
        "Audio MediaElement state:" + output.sAudioPlaybackState,
        "Recording audio sample queue:",
        AudioSummary(state),
        "Frame rendering waiting counts:" + Counts(output.dictFrameRenderingWaitingCount),
        "Logged RTSP message counts:" + Counts(logMessageCounts),
    };
    return lines.join(NL);
}
