/*
 * Converts a stream's format between its fields and the little-endian layout of a WAV header, and
 * byte counts to durations and back. `Header` lays the fields out for both text forms, and each
 * AAC type appends its own bytes to the hex of the format it wraps. Reading does not validate:
 * `ValidateWaveFormat` is a separate call that throws at the first rule broken.
 */
#include "codec/WaveFormat.h"

#include <limits>

#include <QtEndian>

#include "codec/SliceData.h"
#include "platform/Error.h"

namespace {

constexpr auto kTicks = static_cast<std::int64_t>(kTicksPerSecond);

// The type of each argument sets its width, so the declared type of a field is part of the layout:
// the five 16-bit and two 32-bit fields of `Header` make 5 * 2 + 2 * 4 = 18 bytes.
template <typename... Numbers>
QByteArray LittleEndian(Numbers... numbers) {
    QByteArray bytes;
    const auto append = [&bytes](auto number) {
        bytes.resize(bytes.size() + sizeof number);
        qToLittleEndian(number, bytes.end() - sizeof number);
    };
    (append(numbers), ...);
    return bytes;
}

QByteArray Header(const WaveFormatEx& format) {
    return LittleEndian(format.FormatTag, format.Channels, format.SamplesPerSec, format.AvgBytesPerSec,
                        format.BlockAlign, format.BitsPerSample, format.Size);
}

QString Hex(QByteArrayView bytes) {
    return QString::fromLatin1(bytes.toByteArray().toHex().toUpper());
}

void Require(bool bHolds, const char* sMessage) {
    if (!bHolds) throw Error(ErrorKind::InvalidData, sMessage);
}

}  // namespace

void WaveFormatEx::ValidateWaveFormat() const {
    Require(FormatTag == FormatPCM, "Only PCM format is supported");
    Require(Channels == 1 || Channels == 2, "Only 1 or 2 channels are supported");
    Require(BitsPerSample == 8 || BitsPerSample == 16, "Only 8 or 16 bit samples are supported");
    Require(Size == 0, "Size must be 0");
    Require(BlockAlign == Channels * (BitsPerSample / 8), "Block Alignment is incorrect");
    // The checks above leave `BlockAlign` at 1, 2 or 4, so they must come before this division.
    Require(SamplesPerSec <= std::int64_t{std::numeric_limits<std::uint32_t>::max()} / BlockAlign,
            "SamplesPerSec overflows");
    Require(AvgBytesPerSec == std::int64_t{SamplesPerSec} * BlockAlign, "AvgBytesPerSec is wrong");
}

void WaveFormatEx::SetFromByteArray(std::span<const std::uint8_t> bytes) {
    Require(bytes.size() >= 16, "Byte array is too small");
    FormatTag = qFromLittleEndian<std::int16_t>(&bytes[0]);
    Channels = qFromLittleEndian<std::int16_t>(&bytes[2]);
    SamplesPerSec = qFromLittleEndian<std::int32_t>(&bytes[4]);
    AvgBytesPerSec = qFromLittleEndian<std::int32_t>(&bytes[8]);
    BlockAlign = qFromLittleEndian<std::int16_t>(&bytes[12]);
    BitsPerSample = qFromLittleEndian<std::int16_t>(&bytes[14]);
    // With 16 or 17 bytes `Size` is 0 and `ext` is empty. From 18 on, `ext` takes all that follows
    // the header, whatever `Size` says.
    const bool bHasSize = bytes.size() >= SizeOf;
    Size = bHasSize ? qFromLittleEndian<std::int16_t>(&bytes[16]) : std::int16_t{0};
    ext.assign(bHasSize ? bytes.begin() + SizeOf : bytes.end(), bytes.end());
}

void WaveFormatEx::ConfigureChannels(unsigned uiChannelConfiguration) {
    Require(uiChannelConfiguration <= 7, "Unrecognized channel configuration");
    if (uiChannelConfiguration == 0) return;
    Channels = static_cast<std::int16_t>(uiChannelConfiguration == 7 ? 8 : uiChannelConfiguration);
}

std::int64_t WaveFormatEx::BufferSizeFromAudioDuration(std::int64_t lDuration) const {
    // Whole seconds and the remainder are multiplied apart to keep the products small. At 16000
    // bytes a second, 15,000,000 ticks give 16000 + 8000 = 24000 bytes.
    const std::int64_t lBytes = lDuration / kTicks * AvgBytesPerSec + lDuration % kTicks * AvgBytesPerSec / kTicks;
    // Rounds up to a whole frame: with a `BlockAlign` of 4, 24001 bytes become 24004.
    return BlockAlign > 0 ? (lBytes + BlockAlign - 1) / BlockAlign * BlockAlign : lBytes;
}

std::int64_t WaveFormatEx::AudioDurationFromBufferSize(std::uint32_t uiByteCount) const {
    // `kTicks` makes the product 64 bits wide, which holds it for the largest 32-bit count.
    return AvgBytesPerSec == 0 ? 0 : uiByteCount * kTicks / AvgBytesPerSec;
}

QString WaveFormatEx::ToHexString() const {
    return Hex(Header(*this)) + Hex(ext);
}

QString WaveFormatEx::ToString() const {
    return QString::fromLatin1(Header(*this));
}

QString HEAACWaveInfo::ToHexString() const {
    return wfx.ToHexString() +
           Hex(LittleEndian(wPayloadType, wAudioProfileLevelIndication, wStructType, wReserved1, dwReserved2));
}

QString HEAACWaveFormat::ToHexString() const {
    return wfInfo.ToHexString() + Hex(baAudioSpecificConfig);
}
