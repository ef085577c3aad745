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

/// RFC 2435 section 3.1.8. A single table is for both components.
std::optional<JPEGHeader::QuantizationTables> TakeTables(Bytes& rest) {
    const auto header = Take(rest, 4);
    if (!header || (*header)[0] != 0) return std::nullopt;
    const std::size_t iLength = Read16(*header, 2);
    const auto size = [precision = (*header)[1]](int iTable) -> std::size_t {
        return precision >> iTable & 1 ? 128 : 64;
    };
    const auto data = Take(rest, iLength);
    if (!data || (iLength != size(0) && iLength != size(0) + size(1))) return std::nullopt;

    JPEGHeader::QuantizationTables tables;
    tables[0].assign(data->begin(), data->begin() + static_cast<std::ptrdiff_t>(size(0)));
    tables[1] =
        iLength == size(0) ? tables[0] : std::vector(data->begin() + static_cast<std::ptrdiff_t>(size(0)), data->end());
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
    const std::uint32_t uiOffset = main[1] << 16 | Read16(main, 2);
    const std::uint8_t byteType = main[4] == 63 ? 1 : main[4];
    const std::uint8_t byteQ = main[5];

    std::uint16_t usRestartInterval = 0;
    if (byteType == 64 || byteType == 65) {
        // The F and L bits tell where an interval that spans packets begins and ends. A picture is kept only
        // when all of its fragments came, so such intervals join up as they are and the bits are not needed.
        const auto restart = Take(rest, 4);
        if (!restart) return;
        usRestartInterval = Read16(*restart, 0);
    } else if (byteType > 1) {
        return;
    }

    // Every packet of a picture has its time stamp (RFC 2435 section 3), so another time or offset 0 begins another.
    if (uiOffset == 0 || packet.ulStreamTime != _ulPictureTime) {
        if (_uiNextOffset) CountLostPicture();  // its last packet did not come
        _uiNextOffset.reset();
        _bGivenUp = false;
        _ulPictureTime = packet.ulStreamTime;
    }
    if (uiOffset == 0) {
        _picture.clear();
        auto tables = byteQ >= 128 ? TakeTables(rest) : JPEGHeader::MakeTables(byteQ);
        if (!tables) return RefuseTables();
        // A size that does not fit these bytes is sent as 0, and comes in the header extension.
        if (main[6] != 0 && main[7] != 0) _size = {8 * main[6], 8 * main[7]};
        JPEGHeader{_size, (byteType & 1) != 0, usRestartInterval, std::move(*tables)}.AppendTo(_picture);
        _uiNextOffset = 0;
    }

    // A picture is kept only when its scan data came whole, each fragment where the one before it ended.
    if (_uiNextOffset != uiOffset || _picture.size() > kMaxPictureBytes) {
        if (!std::exchange(_bGivenUp, true)) CountLostPicture();
        _uiNextOffset.reset();
    } else {
        _picture.insert(_picture.end(), rest.begin(), rest.end());
        *_uiNextOffset += static_cast<std::uint32_t>(rest.size());
    }
    if (!packet.bMarker) return;
    _bGivenUp = false;
    if (std::exchange(_uiNextOffset, std::nullopt)) FinishJPEGFrame(std::exchange(_picture, {}), packet.ulStreamTime);
}

void JPEGDepacketiser::CountLostPicture() {
    _context.counter.AddLostPicture();
    _picture.clear();
}

void JPEGDepacketiser::RefuseTables() {
    _uiNextOffset.reset();
    _bGivenUp = true;
    if (!std::exchange(_bTablesRefusedLogged, true)) {
        _context.listener.AddLog("JPEG pictures are dropped: their quantization table header cannot be used.");
    }
}

void JPEGDepacketiser::FinishJPEGFrame(std::vector<std::uint8_t> abJPEG, std::uint64_t ulStreamTime) {
    auto sample = std::make_shared<SliceData>(SliceData{ToTicks(ulStreamTime, kClockRate), ulStreamTime});
    sample->queueData.emplace_back(std::move(abJPEG));
    _context.counter.AddJPEGPicture();
    _context.listener.OnJPEGFrame(sample, _size);
}
