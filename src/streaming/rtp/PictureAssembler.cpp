#include "streaming/rtp/PictureAssembler.h"

#include <algorithm>
#include <iterator>

#include "codec/NALUnit.h"
#include "streaming/rtp/RTPPacket.h"

namespace {

/// Roughly what a piece takes besides its bytes, so that the bound also holds for a flood of tiny units.
constexpr std::size_t kPieceOverhead = 128;

/// End of sequence, end of stream, filler data and suffix SEI belong to the picture before them.
bool FollowsPicture(VideoEncoding encoding, std::uint8_t byteNALType) {
    if (encoding == VideoEncoding::H264) return byteNALType >= 10 && byteNALType <= 12;
    return (byteNALType >= 36 && byteNALType <= 38) || byteNALType == H265::NAL_SUFFIX_SEI;
}

}  // namespace

void PictureAssembler::AddUnit(std::span<const std::uint8_t> unit, std::uint64_t ulStreamTime) {
    if (_picture && _picture->ulStreamTime != ulStreamTime) CompleteH26XSample();
    if (_iHeldBytes > kMaxPictureBytes) {
        _picture.reset();
        _leadingUnits.clear();
        _iHeldBytes = 0;
    }

    const std::uint8_t byteNALType = NALType(_encoding, unit.front());
    if (IsSlice(_encoding, byteNALType)) {
        AddSlice(unit, byteNALType, ulStreamTime);
    } else if (!FollowsPicture(_encoding, byteNALType)) {
        _leadingUnits.push_back(MakeNALPiece(unit));
    } else if (_picture) {
        _picture->queueData.push_back(MakeNALPiece(unit));
    } else {
        return;  // its picture has gone, and it means nothing before the next one
    }
    _iHeldBytes += unit.size() + kPieceOverhead;
}

void PictureAssembler::OnMarker() {
    if (!_picture || !_bTrustMarker) return;
    _ulMarkedTime = _picture->ulStreamTime;
    CompleteH26XSample();
}

void PictureAssembler::AddSlice(std::span<const std::uint8_t> unit, std::uint8_t byteNALType,
                                std::uint64_t ulStreamTime) {
    if (BeginsPicture(unit, byteNALType)) {
        if (_picture) CompleteH26XSample();
    } else if (!_picture && _ulMarkedTime == ulStreamTime) {
        // Some cameras set the marker on every slice.
        _bTrustMarker = false;
    }

    if (!_picture) {
        _picture.emplace();
        _picture->ulStreamTime = ulStreamTime;
        _picture->uTimeStampTick = ToTicks(ulStreamTime, H26x_TIME_SCALE);
        _picture->byteNALType = byteNALType;
    }
    _picture->bIDR |= IsKeyPicture(_encoding, byteNALType);
    std::ranges::move(_leadingUnits, std::back_inserter(_picture->queueData));
    _leadingUnits.clear();
    _picture->queueData.push_back(MakeNALPiece(unit));
}

bool PictureAssembler::BeginsPicture(std::span<const std::uint8_t> unit, std::uint8_t byteNALType) const {
    if (_encoding == VideoEncoding::H265) return VCLNAL(unit).first_slice_segment_in_pic_flag;
    // The slice header opens with first_mb_in_slice, and a lone 1 bit codes 0. Partitions B and C have no such header.
    const bool bHasSliceHeader = byteNALType != 3 && byteNALType != 4;
    return bHasSliceHeader && unit.size() > 1 && (unit[1] & 0x80);
}

void PictureAssembler::CompleteH26XSample() {
    const auto sample = std::make_shared<const SliceDataVideo>(std::move(*_picture));
    _picture.reset();
    _iHeldBytes = 0;
    for (const DataPacket& piece : _leadingUnits) _iHeldBytes += piece.iDataLength() + kPieceOverhead;
    _output(sample);
}
