/*
 * Builds RTP packets, hands them to a receiver under a clock that the test sets, and records each
 * callback as a value that is easy to compare. The fixture is itself the receiver's listener, so a
 * call to Send or Receive leads back into the overrides below, which fill the lists. A derived
 * fixture or test calls Start with a description first, then sends, then reads the lists. Nothing
 * here empties them between two starts.
 */
#pragma once

#include <gmock/gmock.h>

#include "streaming/rtp/RTPReceiver.h"
#include "support/Hex.h"
#include "support/Wait.h"

/// A receiver, a sender to feed it, and a record of all that it gives.
class ReceiverFixture : public testing::Test, protected RTPListener {
protected:
    using Bytes = std::vector<std::uint8_t>;
    using Texts = std::vector<std::string>;

    static constexpr bool kMarker = true;

    // Puts the receiver back before it gets the new description. The clock, the sequence number
    // and the records stay as they are.
    void Start(const RTPDescription& description) {
        receiver.Reset();
        receiver.Configure(description);
    }

    /// A packet with the next sequence number. `byteFlags` are those for padding, extension and CSRC count.
    Bytes Packet(const Bytes& payload, std::uint32_t uiTime, bool bMarker = false, std::uint8_t byteFlags = 0) {
        // 0x80 is RTP version 2. The second byte is payload type 96, with the top bit as marker,
        // whatever type the description names.
        Bytes packet{static_cast<std::uint8_t>(0x80 | byteFlags), static_cast<std::uint8_t>(bMarker ? 0xE0 : 0x60)};
        // Storing in a byte keeps the low 8 bits, so 1000 = 0x03E8 becomes 03 E8, high byte first.
        for (const int iShift : {8, 0}) packet.push_back(iSequence >> iShift);
        for (const int iShift : {24, 16, 8, 0}) packet.push_back(uiTime >> iShift);
        // Fills the source identifier, bytes 8 to 11, with zeros, so that all packets come from
        // one source.
        packet.resize(12);
        packet.insert(packet.end(), payload.begin(), payload.end());
        // Counts packets made, not received: one that a test holds back looks lost. 65535 is
        // followed by 0.
        ++iSequence;
        return packet;
    }
    void Receive(const Bytes& packet, PackeType pt = PackeType::VideoRTP) {
        // An exact copy, so that AddressSanitizer sees a read past the end.
        receiver.ProcessRTPandRTCPPacket(pt, Bytes(packet), now);
    }
    void Send(const std::string& sHex, std::uint32_t uiTime = 0, bool bMarker = false, std::uint8_t byteFlags = 0) {
        Receive(Packet(FromHex(sHex), uiTime, bMarker, byteFlags));
    }

    /// A sample's units in hexadecimal, without their start codes.
    static std::string Units(const SliceData& sample) {
        std::string sUnits;
        for (const DataPacket& piece : sample.queueData) {
            // Each piece must have at least these four bytes, as they are cut off below.
            EXPECT_EQ(ToHex(piece.bytes().first(4)), "00000001");
            sUnits += (sUnits.empty() ? "" : " ") + ToHex(piece.bytes().subspan(4));
        }
        return sUnits;
    }
    Texts Pictures() const {
        Texts texts;
        for (const VideoSample& sample : pictures) texts.push_back(Units(*sample));
        return texts;
    }

    void OnParameterSets(const ParameterSets& known) override { sets = known; }
    // Goes into the same list as the setup and picture events, so that a test can check their
    // order.
    void QueueParameterSets(const std::vector<VideoSample>& samples) override {
        for (const VideoSample& sample : samples) events.push_back("queue " + Units(*sample));
    }
    void SetupMediaElement(const ParameterSets&) override { events.push_back("setup"); }
    void InitializeOpenSource(const ParameterSets& known) override { events.push_back("software " + ToHex(known.sPS)); }
    void OnVideoSample(const VideoSample& sample) override {
        pictures.push_back(sample);
        events.push_back("picture");
    }
    void OnJPEGFrame(const Sample& sample, PictureSize size) override { jpegs.emplace_back(sample->getData(), size); }
    void OnAudioSample(const Sample& sample) override { sounds.push_back(sample); }
    void SendRTCPReport(std::span<const std::uint8_t> report) override { reports.push_back(ToHex(report)); }
    void ShowStatus(const QString& sStatus) override { statuses.push_back(sStatus.toStdString()); }
    void AddLog(const QString& sEntry) override { log.push_back(sEntry.toStdString()); }
    void LogMessage(const QString& sMessage) override { errors.push_back(sMessage.toStdString()); }

    RTPReceiver::TimePoint now;
    // Must follow the clock it is built from. The lists below do not exist yet at this point, so
    // the receiver's constructor must not call the listener.
    RTPReceiver receiver{*this, now};
    std::uint16_t iSequence = 1000;

    ParameterSets sets;
    std::vector<VideoSample> pictures;
    std::vector<std::pair<Bytes, PictureSize>> jpegs;
    std::vector<Sample> sounds;
    Texts events, reports, statuses, log, errors;
};
