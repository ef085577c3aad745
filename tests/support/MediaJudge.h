#pragma once

// A media file as players that we did not write see it. Whatever ffprobe or ffmpeg complains of is thrown.

#include <vector>

#include <gtest/gtest.h>
#include <QStringList>

/// Succeeds when ffprobe decodes the file without a complaint, every video packet gives one picture, the first is a
/// key frame, and GStreamer plays the file to its end and shows as many pictures.
///
///     EXPECT_TRUE(Plays(sPath));
testing::AssertionResult Plays(const QString& sPath);

struct MediaPacket {
    double dTime = 0;  ///< when it is shown, in seconds
    bool bKeyFrame = false;
};

/// The packets of a track ("v" or "a") in decoding order, from where a seek to `dFrom` seconds lands.
std::vector<MediaPacket> PacketsOf(const QString& sPath, const QString& sTrack = "v", double dFrom = 0);

/// The length of a track ("v" or "a") in seconds.
double DurationOf(const QString& sPath, const QString& sTrack = "v");

/// The kinds of the file's tracks, such as {"video", "audio"}.
QStringList TracksOf(const QString& sPath);

/// A hash of each decoded picture at its own size, in the order shown. Also takes an elementary stream.
QStringList PictureHashes(const QString& sPath);
