#pragma once

#include "mp4/TimedBox.h"

#include <QStringList>

namespace MP4 {

class MovieExtendsBox;
class TrackBox;

/// The first box of a file: the formats that it conforms to.
class FileTypeBox final : public MP4Box {
public:
    static constexpr char TYPE[] = "ftyp";

    FileTypeBox();

    QString sMajorBrand() const { return PCLUtility::GetStringFromUintBigEndian(_major_brand); }
    /// Throws, and keeps the old brand, unless the text has four characters.
    void SetMajorBrand(const QString& sBrand);

    std::uint32_t minor_version = 0;
    QStringList compatible_brands{"avc1", "mp42", "isom", "iso6"};

private:
    void Fields(FieldCoder& code) override;

    std::uint32_t _major_brand = 0;
};

/// The time scale and length of the whole movie.
class MovieHeader final : public TimedBox {
public:
    static constexpr char TYPE[] = "mvhd";

    MovieHeader() : TimedBox(TYPE) {}
    MovieHeader(std::uint32_t uiTimeScale, std::uint64_t uiDuration);

    std::uint32_t timescale = 0;
    std::int32_t rate = 0x00010000;  ///< 16.16 fixed point
    std::int16_t volume = 0x0100;    ///< 8.8 fixed point
    std::uint16_t reserved = 0;
    std::array<std::int32_t, 2> ai_reserved{};
    std::array<std::int32_t, 9> matrix = kUnityMatrix;
    std::array<std::uint32_t, 6> pre_defined{};
    std::uint32_t next_track_ID = 3;

private:
    void Fields(FieldCoder& code) override;
};

/// Everything about a movie but its media data.
class MovieBox final : public MP4Box {
public:
    static constexpr char TYPE[] = "moov";

    MovieBox() : MP4Box(TYPE) {}

    bool bHaveFragment() const { return movieExtendsBox != nullptr; }
    /// Makes this the movie box of an ordinary file.
    void RemoveMovieExtendsBoxes();

    MovieHeader* movieHeader = nullptr;
    TrackBox* trackBoxVideo = nullptr;
    TrackBox* trackBoxAudio = nullptr;
    MovieExtendsBox* movieExtendsBox = nullptr;

private:
    void LoadChildren(BoxReader& reader) override;
    void Classify(TrackBox& track);
};

}  // namespace MP4
