#include "streaming/rtp/RTCP.h"

#include "core/ByteOrder.h"
#include "platform/Error.h"

namespace {

constexpr std::uint8_t kSenderReport = 200;

void AppendWord(std::vector<std::uint8_t>& bytes, std::uint32_t uiWord) {
    for (const std::uint8_t byte : PCLUtility::GetByteArrayBigEndian(uiWord)) bytes.push_back(byte);
}

/// Puts the common header (version 2, no padding flag, a count of one) before `body` and fills up the last word.
std::vector<std::uint8_t> MakePacket(std::uint8_t byteType, const std::vector<std::uint8_t>& body) {
    const auto uiWords = static_cast<std::uint32_t>((body.size() + 3) / 4);
    std::vector<std::uint8_t> packet;
    AppendWord(packet, 0x81u << 24 | byteType << 16 | uiWords);
    packet.insert(packet.end(), body.begin(), body.end());
    packet.resize(4 + 4 * uiWords);
    return packet;
}

}  // namespace

std::vector<std::uint8_t> ReceiverrReport::serialize() const {
    const std::uint32_t uiLoss =
        std::uint32_t{ssrc.fraction_lost} << 24 | (ssrc.cumulative_number_of_packets_lost & 0xFFFFFF);
    std::vector<std::uint8_t> body;
    for (const std::uint32_t uiWord : {SSRC_ID, ssrc.id, uiLoss, ssrc.extended_highest_sequence_number_received,
                                       ssrc.interarrival_jitter, ssrc.last_SR_timestamp, ssrc.delay_since_last_SR}) {
        AppendWord(body, uiWord);
    }
    return MakePacket(PT, body);
}

std::vector<std::uint8_t> SDES::serialize() const {
    const QByteArray text = chunk.item.sText.toUtf8().left(255);
    std::vector<std::uint8_t> body;
    AppendWord(body, chunk.SSRC);
    body.insert(body.end(), {Item::btyeType, static_cast<std::uint8_t>(text.size())});
    body.insert(body.end(), text.begin(), text.end());
    body.insert(body.end(), {0, 0});  // no further items
    return MakePacket(PT, body);
}

void CheckRTCPPacket(std::span<const std::uint8_t> bytes) {
    std::size_t iNeeded = 2;
    if (bytes.size() >= iNeeded && (bytes[1] == kSenderReport || bytes[1] == ReceiverrReport::PT)) {
        iNeeded = (bytes[1] == kSenderReport ? 28 : 8) + 24 * (bytes[0] & 0x1F);
    }
    if (bytes.size() < iNeeded) {
        throw Error(ErrorKind::InvalidData,
                    QString("The RTCP packet holds %1 of %2 bytes.").arg(bytes.size()).arg(iNeeded));
    }
}
