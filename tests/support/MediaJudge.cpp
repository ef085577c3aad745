/*
 * Judges media files by what FFmpeg's programs and GStreamer make of them. Plays needs both to
 * agree: one decoded picture for each video packet, a key frame at the start, and as many pictures
 * shown by GStreamer. It turns exceptions into a failed assertion, while the other functions parse
 * the programs' text and let exceptions through to the caller.
 */
#include "support/MediaJudge.h"

#include <QProcess>

#include "support/Media.h"
#include "support/Wait.h"

namespace {

// The quotes keep a path with blanks in one piece when the command is split.
QStringList Probe(const QString& sPath, const QString& sArguments) {
    return RunFfprobe(sArguments + " \"" + sPath + '"').split('\n', Qt::SkipEmptyParts);
}

int PicturesShownByGStreamer(const QString& sPath) {
    QProcess player;
    player.setProcessChannelMode(QProcess::MergedChannels);
    // silent=false together with -v prints a line for each buffer that the sink named pictures
    // receives, which is counted below; sync=false plays without waiting for the clock.
    player.start(
        "gst-launch-1.0",
        {"-v", "playbin", "flags=video+audio+native-video+soft-volume", "uri=" + QUrl::fromLocalFile(sPath).toEncoded(),
         "video-sink=fakesink name=pictures silent=false sync=false", "audio-sink=fakesink sync=false"});
    const bool bEnded = player.waitForFinished(kPatience.count());
    const QStringList lines = QString(player.readAll()).split('\n');
    const QStringList complaints = lines.filter(QRegularExpression("^(ERROR|WARNING)"));
    if (!bEnded || player.exitCode() != 0 || !complaints.isEmpty())
        throw std::runtime_error("GStreamer did not play to the end. " + complaints.join('\n').toStdString());
    return static_cast<int>(lines.filter("pictures: last-message = chain").size());
}

}  // namespace

testing::AssertionResult Plays(const QString& sPath) {
    try {
        // A line for each packet, then one for the stream.
        QStringList video =
            Probe(sPath, "-count_frames -show_entries packet=codec_type,flags:stream=codec_type,nb_read_frames")
                .filter("video");
        // takeLast also removes the stream's line, so it must come before the packets are counted:
        // "video,50" gives 50 pictures and leaves the packet lines.
        const int iFrames = video.isEmpty() ? 0 : video.takeLast().section(',', 1, 1).toInt();
        const auto iPackets = video.size();
        if (iFrames == 0 || iFrames != iPackets)
            return testing::AssertionFailure() << iPackets << " video packets gave " << iFrames << " pictures";
        if (!video.front().startsWith("video,K")) return testing::AssertionFailure() << "it begins with no key frame";
        if (const int iShown = PicturesShownByGStreamer(sPath); iShown != iFrames)
            return testing::AssertionFailure() << "GStreamer showed " << iShown << " of " << iFrames << " pictures";
        return testing::AssertionSuccess();
    } catch (const std::exception& ex) {
        return testing::AssertionFailure() << ex.what();
    }
}

std::vector<MediaPacket> PacketsOf(const QString& sPath, const QString& sTrack, double dFrom) {
    // For 2.5 this passes "2.5%", an interval with no end. ffprobe seeks to its start, so packets
    // from a little earlier may come first.
    const QString sSeek = dFrom > 0 ? QString(" -read_intervals %1%").arg(dFrom) : QString();
    std::vector<MediaPacket> packets;
    for (const QString& sLine : Probe(sPath, "-show_entries packet=pts_time,flags -select_streams " + sTrack + sSeek))
        packets.push_back({sLine.section(',', 0, 0).toDouble(), sLine.section(',', 1, 1).startsWith('K')});
    return packets;
}

// Gives 0 when the track does not exist or has no known duration, since neither reads as a number.
double DurationOf(const QString& sPath, const QString& sTrack) {
    return Probe(sPath, "-show_entries stream=duration -select_streams " + sTrack)
        .value(0)
        .section(',', 0, 0)
        .toDouble();
}

QStringList TracksOf(const QString& sPath) {
    return Probe(sPath, "-show_entries stream=codec_type").replaceInStrings(",", "");
}

QStringList PictureHashes(const QString& sPath) {
    QStringList hashes;
    // passthrough stops ffmpeg from repeating or dropping pictures to even out the rate, and
    // autoscale 0 from resizing them, so there is one hash for each decoded picture.
    for (const QByteArray& line :
         RunFfmpeg("-i \"" + sPath + "\" -an -fps_mode passthrough -enc_time_base -1 -autoscale 0 -f framemd5 -")
             .split('\n')) {
        // Lines with # are the header; the hash is the last field of the others.
        if (!line.isEmpty() && !line.startsWith('#')) hashes << line.split(',').last().trimmed();
    }
    return hashes;
}
