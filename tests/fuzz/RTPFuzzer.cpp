// One program for each payload format, chosen by KESTROVE_FUZZED_PAYLOAD. The input is a byte of options followed by
// packets, each behind two bytes: its kind in the top three bits, and its length.

#include <algorithm>
#include <cstdlib>

#include "codec/NALUnit.h"
#include "streaming/rtp/RTPReceiver.h"

namespace {

/// Holds the samples to what their consumers rely on.
class Checker : public RTPListener {
    // Parameter sets are turned into samples and end in OnVideoSample, so they meet the same
    // checks as pictures.
    void OnParameterSets(const ParameterSets& sets) override { QueueParameterSets(sets.ToSamples(0)); }
    void QueueParameterSets(const std::vector<VideoSample>& samples) override {
        for (const VideoSample& sample : samples) OnVideoSample(sample);
    }
    void SetupMediaElement(const ParameterSets&) override {}
    void InitializeOpenSource(const ParameterSets&) override {}
    void OnVideoSample(const VideoSample& sample) override {
        if (sample->queueData.empty()) std::abort();
        for (const DataPacket& piece : sample->queueData) {
            // Each piece must begin with a start code of exactly 4 bytes: one of 104 bytes has to
            // leave 100. The three-byte form would leave 101 and abort.
            if (NVTUtility::RemoveStartCode(piece.bytes()).size() + 4 != piece.iDataLength()) std::abort();
        }
    }
    // Fetched just to have the frame's data put together; nothing is asked of the result.
    void OnJPEGFrame(const Sample& sample, PictureSize) override { sample->getData(); }
    void OnAudioSample(const Sample& sample) override {
        if (sample->getData().empty()) std::abort();
    }
    void SendRTCPReport(std::span<const std::uint8_t> report) override {
        if (report.size() != 88) std::abort();
    }
    void ShowStatus(const QString&) override {}
    void AddLog(const QString&) override {}
    void LogMessage(const QString& sMessage) override {
        if (sMessage.contains("Line:")) std::abort();  // a failure that no parser expected
    }
};

// The option bits are shared between fields, so these do not vary independently. For example, 0x6B
// gives a sizeLength of 13, index lengths of 3, no CTS delta, 4 bits of auxiliary size and
// bUseOpenSouce set.
RTPDescription Describe(const QString& sPayload, std::uint8_t byteOptions) {
    return {.iVideoPayloadtype = sPayload == "jpeg" ? RTPDescription::kPayloadTypeJPEG : 96,
            .sVideoEncodingName = sPayload.startsWith('h') ? sPayload.toUpper() : "MP4V-ES",
            .iH264InitializationSizeMax = byteOptions & 2,
            .iAudioPayloadtype = 97,
            .AudioEncodingName = sPayload == "aac" ? "MPEG4-GENERIC" : (byteOptions & 2 ? "G.711 PCMU" : "G.711 PCMA"),
            .ClockRateAudioHZ = 8000,
            .auHeaderFormat = {.sizeLength = byteOptions >> 3,
                               .indexLength = byteOptions & 7,
                               .indexDeltaLength = byteOptions & 7,
                               .CTSDeltaLength = byteOptions & 4 ? 8 : 0,
                               .auxiliaryDataSizeLength = byteOptions & 1 ? 4 : 0},
            .bUseOpenSouce = (byteOptions & 1) != 0};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const QString sPayload = KESTROVE_FUZZED_PAYLOAD;
    const PackeType ptMain = sPayload == "aac" || sPayload == "g711" ? PackeType::AudioRTP : PackeType::VideoRTP;

    Checker checker;
    // A clock of the test's own, moved on by 3 seconds per packet, so that timeouts and reports
    // come out the same whenever an input is repeated.
    RTPReceiver::TimePoint now;
    RTPReceiver receiver(checker, now);
    receiver.Configure(Describe(sPayload, data[0]));
    for (auto rest = std::span(data, size).subspan(1); rest.size() >= 2; now += std::chrono::seconds(3)) {
        // Kinds 0 to 4 go to the payload's main stream, 4 after a reset. Kinds 5 to 7 become the
        // PackeType values 0 to 2, so other streams get packets too.
        const int iKind = rest[0] >> 5;
        // The length has 9 bits, the lowest of the first byte on top of the second byte, and is
        // cut to what is left. The bytes 0x81 0x05 mean kind 4 and 261 bytes.
        const auto packet = rest.subspan(2, std::min<std::size_t>((rest[0] & 1) << 8 | rest[1], rest.size() - 2));
        // Moves on by at least the two leading bytes, so the loop ends even if every packet is
        // empty.
        rest = rest.subspan(2 + packet.size());
        if (iKind == 4) receiver.Reset();
        // A copy, so that a read past the packet's end is seen.
        receiver.ProcessRTPandRTCPPacket(iKind > 4 ? static_cast<PackeType>(iKind - 5) : ptMain,
                                         std::vector(packet.begin(), packet.end()), now);
    }
    return 0;
}
