#include "codec/NALUnit.h"

#include <algorithm>
#include <cstring>

#include "codec/SyntaxReader.h"
#include "core/Log.h"
#include "platform/Error.h"

std::vector<std::span<const std::uint8_t>> SplitNALUnits(std::span<const std::uint8_t> bytes) {
    static constexpr std::uint8_t kShortStartCode[]{0, 0, 1};

    std::vector<std::span<const std::uint8_t>> units;
    while (!bytes.empty()) {
        const auto* found = static_cast<const std::uint8_t*>(
            memmem(bytes.data(), bytes.size(), kShortStartCode, sizeof kShortStartCode));
        if (!found) {
            units.push_back(bytes);
            break;
        }
        std::span unit(bytes.data(), found);
        bytes = bytes.subspan(unit.size() + sizeof kShortStartCode);
        // A unit never ends in a zero byte; those are padding, or the first byte of a long start code.
        while (!unit.empty() && unit.back() == 0) unit = unit.first(unit.size() - 1);
        if (!unit.empty()) units.push_back(unit);
    }
    return units;
}

DataPacket MakeNALPiece(std::span<const std::uint8_t> unit) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(H264::START_CODE.size() + unit.size());
    bytes.insert(bytes.end(), H264::START_CODE.begin(), H264::START_CODE.end());
    bytes.insert(bytes.end(), unit.begin(), unit.end());
    return DataPacket(std::move(bytes));
}

SliceDataVideo CreateSliceDataVideo(VideoEncoding encoding, std::span<const std::uint8_t> unit,
                                    std::uint64_t ulStreamTime) {
    SliceDataVideo sample;
    sample.ulStreamTime = ulStreamTime;
    sample.uTimeStampTick = ToTicks(ulStreamTime, H26x_TIME_SCALE);
    sample.queueData.push_back(MakeNALPiece(unit));
    sample.byteNALType = NALType(encoding, unit.front());
    sample.bIDR = IsKeyPicture(encoding, sample.byteNALType);
    return sample;
}

std::span<const std::uint8_t> NVTUtility::RemoveStartCode(std::span<const std::uint8_t> listNALData) {
    constexpr std::size_t kLength = H264::START_CODE.size();
    const bool bHasCode =
        listNALData.size() > kLength && std::ranges::equal(listNALData.first(kLength), H264::START_CODE);
    return bHasCode ? listNALData.subspan(kLength) : listNALData;
}

BitStream H265Utility::createBitStream(std::span<const std::uint8_t> unit) {
    unit = NVTUtility::RemoveStartCode(unit);
    std::vector<std::uint8_t> bytes;
    bytes.reserve(unit.size());
    for (std::size_t i = 0; i < unit.size(); ++i) {
        bytes.push_back(unit[i]);
        if (i + 3 < unit.size() && unit[i] == 0 && unit[i + 1] == 0 && unit[i + 2] == 3) {
            bytes.push_back(0);
            i += 2;
        }
    }
    return BitStream(std::move(bytes));
}

NALUnitHeader::NALUnitHeader(std::span<const std::uint8_t> abHeader) {
    BitQueue bits(abHeader);
    try {
        forbidden_zero_bit = bits.ReadByte(1);
        nal_unit_type = bits.ReadByte(6);
        nuh_layer_id = bits.ReadByte(6);
        nuh_temporal_id_plus1 = bits.ReadByte(3);
    } catch (const Error& ex) {
        PCLUtility::AddLog(QString("abHeader.Length: %1").arg(abHeader.size()));
        PCLUtility::AddLogEx(ex);
    }
}

VCLNAL::VCLNAL(std::span<const std::uint8_t> unit) {
    // A slice may be megabytes long; what is read here lies in the first few bytes.
    SyntaxReader bits(unit.first(std::min<std::size_t>(unit.size(), 12)));
    nal_unit_type = bits.b(6);
    nuh_layer_id = bits.b(6);
    nuh_temporal_id_plus1 = bits.b(3);
    first_slice_segment_in_pic_flag = bits.boolean();
}
