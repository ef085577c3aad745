#pragma once

#include <QSize>
#include <array>
#include <cstdint>
#include <vector>

/// Scales one plane of 8-bit samples to another size with libyuv's bilinear filter, giving what libyuv's vector code
/// gives on x86, but sooner where libyuv is slow: into a third of the size, which it samples one at a time, and when
/// it shrinks by less than about four, where it filters two samples at a time. Made once for a pair of sizes.
class PlaneScaler {
public:
    PlaneScaler(QSize from, QSize to);

    /// `to` must have room in each line for its width rounded up to a multiple of 8.
    void Scale(const std::uint8_t* from, int iFromLineSize, std::uint8_t* to, int iToLineSize) const;

private:
    enum class Way { Libyuv, Thirds, Bilinear };

    /// Eight samples of a line, each of two neighbours in a line of 32 samples from `iStart`.
    struct Group {
        int iStart;
        std::array<std::uint8_t, 16> left;   ///< where each pair is in the first 16 samples, or 0x80
        std::array<std::uint8_t, 16> right;  ///< where each pair is in the next 16 samples, or 0x80
        std::array<std::uint8_t, 16> weights;
    };

    bool MakeGroups();
    void ScaleBilinear(const std::uint8_t* from, int iFromLineSize, std::uint8_t* to, int iToLineSize) const;

    QSize _from;
    QSize _to;
    Way _way = Way::Libyuv;
    bool _bSampleLines = false;  ///< takes the line nearest each point, as libyuv does for some heights
    std::vector<Group> _groups;
};
