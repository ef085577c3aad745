#include "streaming/rtp/JPEGDepacketiser.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

#include "streaming/rtp/JPEGHeader.h"

namespace {

using Bytes = std::span<const std::uint8_t>;

constexpr std::uint64_t kClockRate = 90'000;
/// The profile value of the header extension that begins a picture.
constexpr std::uint16_t kExtensionStart = 0xFFD8;

/// Takes `iCount` bytes off the front of `rest`; nothing when there are fewer.
std::optional<Bytes> Take(Bytes& rest, std::size_t iCount) {
    if (rest.size() < iCount) return std::nullopt;
    return std::exchange(rest, rest.subspan(iCount)).first(iCount);
}

/// RFC 2435 section 3.1.8.
std::optional<JPEGHeader::QuantizationTables> TakeTables(Bytes& rest) {
    const auto header = Take(rest, 4);
    if (!header || (*header)[0] != 0 || Read16(*header, 2) != 128) return std::nullopt;
    JPEGHeader::QuantizationTables tables;
    for (const int iTable : {0, 1}) {
        const bool bWide = (*header)[1] >> iTable & 1;
        const auto table = Take(rest, bWide ? 128 : 64);
        if (!table) return std::nullopt;
        tables[iTable].assign(table->begin(), table->end());
    }
    return tables;
}

}  // namespace

void JPEGDepacketiser::ProcessExtension(const RTPPacket& packet) {
    if (packet.usExtension == kExtensionStart || _extension.size() > kMaxPictureBytes) _extension.clear();
    _extension.insert(_extension.end(), packet.extension.begin(), packet.extension.end());
    // At once, because the header of this very picture needs the size.
    if (packet.usExtension == kExtensionStart) ReadExtensionSize();
    if (!packet.bMarker || packet.payload.empty()) return;

    ReadExtensionSize();
    // The segments are a picture of their own only if they hold a scan; mostly they are headers for the payload's.
    constexpr std::array<std::uint8_t, 2> kStartOfScan{0xFF, 0xDA};
    std::vector<std::uint8_t> abJPEG = std::exchange(_extension, {});
    if (std::ranges::search(abJPEG, kStartOfScan).empty()) return;
    abJPEG.insert(abJPEG.begin(), {0xFF, 0xD8});
    abJPEG.insert(abJPEG.end(), {0xFF, 0xD9});
    FinishJPEGFrame(std::move(abJPEG), packet.ulStreamTime);
}

void JPEGDepacketiser::ReadExtensionSize() {
    constexpr std::uint8_t kStartOfFrame = 0xC0;
    constexpr std::array<std::uint8_t, 6> kKnownMarkers{kStartOfFrame, 0xC4, 0xDA, 0xDB, 0xE0, 0xFE};

    Bytes rest = _extension;
    while (rest.size() >= 4 && rest[0] == 0xFF && std::ranges::count(kKnownMarkers, rest[1]) > 0) {
        const auto segment = Take(rest, 2 + Read16(rest, 2));
        if (!segment) return;
        if ((*segment)[1] == kStartOfFrame && segment->size() >= 9) _size = {Read16(*segment, 7), Read16(*segment, 5)};
    }
}

void JPEGDepacketiser::ProcessJPEGPayload(const RTPPacket& packet) {
    Bytes rest = packet.payload;
    const auto mainHeader = Take(rest, 8);
    if (!mainHeader) return;
    const Bytes main = *mainHeader;
    const bool bFirstPacket = main[1] == 0 && Read16(main, 2) == 0;
    const std::uint8_t byteType = main[4] == 63 ? 1 : main[4];
    const std::uint8_t byteQ = main[5];

    std::uint16_t usRestartInterval = 0;
    if (byteType == 64 || byteType == 65) {
        // Only packets of whole restart intervals, with both the F and the L bit, are used.
        const auto restart = Take(rest, 4);
        if (!restart || ((*restart)[2] & 0xC0) != 0xC0) return;
        usRestartInterval = Read16(*restart, 0);
    } else if (byteType > 1) {
        return;
    }

    if (bFirstPacket) {
        _picture.clear();
        auto tables = byteQ >= 128 ? TakeTables(rest) : JPEGHeader::MakeTables(byteQ);
        if (!tables) return;
        // A size that does not fit these bytes is sent as 0, and comes in the header extension.
        if (main[6] != 0 && main[7] != 0) _size = {8 * main[6], 8 * main[7]};
        JPEGHeader{_size, (byteType & 1) != 0, usRestartInterval, std::move(*tables)}.AppendTo(_picture);
    }
    if (_picture.size() > kMaxPictureBytes) _picture.clear();
    _picture.insert(_picture.end(), rest.begin(), rest.end());
    if (packet.bMarker) FinishJPEGFrame(std::exchange(_picture, {}), packet.ulStreamTime);
}

void JPEGDepacketiser::FinishJPEGFrame(std::vector<std::uint8_t> abJPEG, std::uint64_t ulStreamTime) {
    auto sample = std::make_shared<SliceData>(SliceData{ToTicks(ulStreamTime, kClockRate), ulStreamTime});
    sample->queueData.emplace_back(std::move(abJPEG));
    _context.counter.AddJPEGPicture();
    _context.listener.OnJPEGFrame(sample, _size);
}
