#include "codec/SliceData.h"

#include <algorithm>

#include "platform/Error.h"

DataPacket::DataPacket(std::vector<std::uint8_t> bytes)
    : DataPacket(std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes)), 0) {}

DataPacket::DataPacket(Array abData, std::size_t iDataOffset) : _abData(std::move(abData)), _iDataOffset(iDataOffset) {
    if (!_abData) throw Error(ErrorKind::InvalidArgument, "Null abData in creating DataPacket()");
    if (_abData->size() < iDataOffset) {
        throw Error(ErrorKind::InvalidArgument, "abData.Length < iDataOffset in creating DataPacket()");
    }
    _iDataLength = _abData->size() - iDataOffset;
}

DataPacket::DataPacket(Array abData, std::size_t iDataOffset, std::size_t iDataLength)
    : DataPacket(std::move(abData), iDataOffset) {
    if (iDataLength > _iDataLength) {
        throw Error(ErrorKind::InvalidArgument, "abData.Length < iDataOffset + iDataLength in creating DataPacket()");
    }
    _iDataLength = iDataLength;
}

void DataPacket::RemoveFront(std::size_t iCount) {
    iCount = std::min(iCount, _iDataLength);
    _iDataOffset += iCount;
    _iDataLength -= iCount;
}

std::size_t SliceData::getDataSizeTotal() const {
    std::size_t iTotal = 0;
    for (const DataPacket& piece : queueData) iTotal += piece.iDataLength();
    return iTotal;
}

std::vector<std::uint8_t> SliceData::getData() const {
    std::vector<std::uint8_t> bytes(getDataSizeTotal());
    CopyTo(bytes);
    return bytes;
}

void SliceData::CopyTo(std::span<std::uint8_t> target) const {
    if (target.size() < getDataSizeTotal()) throw Error(ErrorKind::InvalidArgument, "The sample does not fit.");
    auto position = target.begin();
    for (const DataPacket& piece : queueData) position = std::ranges::copy(piece.bytes(), position).out;
}
