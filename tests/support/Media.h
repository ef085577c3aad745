#pragma once

// Media made and judged by FFmpeg's programs, and a measure for tones.

#include <cstdint>
#include <span>
#include <vector>

#include <QByteArray>
#include <QString>

/// Runs `ffmpeg -v error` with the blank-separated arguments and gives its output. Throws when it prints an error.
QByteArray RunFfmpeg(const QString& sArguments);
/// The same for `ffprobe`, with values only and trimmed.
QString RunFfprobe(const QString& sArguments);

/// Encodes an FFmpeg source such as "testsrc2=s=320x240:d=1" as "h264" or "hevc" in Annex B form and gives it picture
/// by picture. There is a key picture every ten.
std::vector<QByteArray> EncodePictures(const QString& sCodec, const QString& sSource, int iSlices = 1,
                                       int iBFrames = 0);

/// One JPEG file of a colour.
QByteArray EncodeJpeg(const QString& sColor, const QString& sSize = "160x120");

/// Mono 16-bit PCM of a sine wave with an amplitude of 10,000.
QByteArray MakeTone(double dHertz, int iSampleRate, double dSeconds);

/// The frequency of the tone in mono 16-bit PCM: the median of its periods, which silences and clicks do not move.
double MeasureTone(const QByteArray& abPCM, int iSampleRate);

inline std::span<const std::uint8_t> BytesOf(const QByteArray& bytes) {
    return {reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::size_t(bytes.size())};
}

inline std::span<const std::int16_t> PcmOf(const QByteArray& abPCM) {
    return {reinterpret_cast<const std::int16_t*>(abPCM.constData()), std::size_t(abPCM.size() / 2)};
}
