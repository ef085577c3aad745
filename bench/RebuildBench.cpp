// Rebuilds a fragmented recording as an ordinary MP4 file, beside `ffmpeg -c copy` doing the same.
//
//     bench_rebuild [megabytes = 1024] [folder = the current one]

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include "codec/NALUnit.h"
#include "core/ByteOrder.h"
#include "core/Log.h"
#include "mp4/FragmentedFile.h"
#include "mp4/TranscodeMP4.h"
#include "platform/Error.h"
#include "platform/FileSystem.h"

namespace {

QByteArray Run(const QString& sProgram, const QStringList& arguments) {
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(sProgram, arguments);
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        throw Error(ErrorKind::Other, sProgram + " failed.");
    return process.readAllStandardOutput();
}

/// Repeats five seconds of 8 Mbit/s video until the file is large enough.
void Record(const QString& sPath, qint64 iSize) {
    const QByteArray coded = Run(
        "ffmpeg", QProcess::splitCommand(
                      u"-v error -nostdin -f lavfi -i testsrc2=s=1280x720:r=25:d=5,noise=alls=30:allf=t -c:v libx264 "
                      "-preset ultrafast -g 25 -b:v 8M -maxrate 8M -bufsize 8M -f h264 -"));
    MP4::StreamFormat format{.iWidth = 1280, .iHeight = 720};
    MP4::Fragment fragment;
    for (const auto unit : SplitNALUnits(AsBytes(coded))) {
        const auto picture = std::make_shared<SliceDataVideo>(CreateSliceDataVideo(VideoEncoding::H264, unit));
        if (picture->byteNALType == H264::NAL_SPS) format.video.sPS.assign(unit.begin(), unit.end());
        if (picture->byteNALType == H264::NAL_PPS) format.video.pPS.assign(unit.begin(), unit.end());
        if (!IsSlice(VideoEncoding::H264, picture->byteNALType)) continue;
        if (picture->bIDR) fragment.video.push_back({.uiDeltaTime = 40'000});
        fragment.video.back().listSamples.push_back({picture, picture->bIDR});
    }

    SimpleLogger logger("bench");
    MP4::FragmentedFile file(sPath);
    file.WriteInitialization(format, logger);
    while (QFileInfo(sPath).size() < iSize) file.AddMP4Fragment(fragment, logger);
}

double PeakMegabytes() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024;
}

template <class Work>
double Seconds(Work work) {
    QElapsedTimer timer;
    timer.start();
    work();
    return static_cast<double>(timer.nsecsElapsed()) / 1e9;
}

int Measure(qint64 iMegabytes, const QString& sFolder) {
    const QTemporaryDir folder(sFolder + "/rebuild-XXXXXX");
    const QString sSource = folder.filePath("fragmented.mp4");
    const QString sOutput = folder.filePath("ordinary.mp4");
    // In a process of its own, so that its memory does not hide that of the rebuild.
    Run(QCoreApplication::applicationFilePath(), {"--record", sSource, QString::number(iMegabytes << 20)});

    // They take turns and the best round counts: whoever fills the page cache first pays for fresh memory.
    constexpr int kRounds = 3;
    double dOurs = HUGE_VAL;
    double dPeer = HUGE_VAL;
    double dPeerOnDisk = HUGE_VAL;
    const double dMemoryBefore = PeakMegabytes();
    for (int i = 0; i < kRounds; ++i) {
        const double dRebuild = Seconds([&] {
            if (!QCoro::waitFor(MP4::TranscodeMP4::TranscodefMP4toRegularMP4Async(sSource, sOutput)))
                throw Error(ErrorKind::Other, "The rebuild failed.");
        });
        FileSystem::RemoveFile(sOutput);

        // Our result is on the disk when the rebuild ends, because the source is deleted next. FFmpeg's is not.
        const double dCopy =
            Seconds([&] { Run("ffmpeg", {"-v", "error", "-nostdin", "-i", sSource, "-c", "copy", sOutput}); });
        const double dSync = Seconds([&] { Run("sync", {"--data", sOutput}); });
        FileSystem::RemoveFile(sOutput);

        dOurs = std::min(dOurs, dRebuild);
        dPeer = std::min(dPeer, dCopy);
        dPeerOnDisk = std::min(dPeerOnDisk, dCopy + dSync);
    }
    const double dMemory = PeakMegabytes() - dMemoryBefore;

    std::printf("Rebuilding %lld MB: %.2f s, %.1f MB of extra memory\n", iMegabytes, dOurs, dMemory);
    std::printf("ffmpeg -c copy: %.2f s (ratio %.2f); until it is on the disk too: %.2f s (ratio %.2f)\n", dPeer,
                dOurs / dPeer, dPeerOnDisk, dOurs / dPeerOnDisk);
    return EXIT_SUCCESS;
}

}  // namespace

int main(int argc, char** argv) try {
    const QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.value(1) != "--record")
        return Measure(arguments.value(1, "1024").toLongLong(), arguments.value(2, "."));
    Record(arguments.value(2), arguments.value(3).toLongLong());
    return EXIT_SUCCESS;
} catch (const std::exception& ex) {
    std::fprintf(stderr, "%s\n", ex.what());
    return EXIT_FAILURE;
}
