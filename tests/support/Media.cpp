/*
 * Makes test media by running ffmpeg, reads it with ffprobe, and generates and measures tones with
 * its own arithmetic. Both programs run through RunProgram, which throws on a failed start, a
 * non-zero exit code or any text on standard error, so callers never get output from a run that
 * complained.
 */
#include "support/Media.h"

#include <numbers>

#include <QProcess>

namespace {

QByteArray RunProgram(const QString& sProgram, const QString& sArguments) {
    QProcess process;
    process.start(sProgram, QProcess::splitCommand("-v error " + sArguments));
    const bool bEnded = process.waitForFinished(-1);
    const QByteArray errors = process.readAllStandardError();
    if (!bEnded || process.exitCode() != 0 || !errors.isEmpty()) {
        throw std::runtime_error((sProgram + " " + sArguments + "\n" + errors).toStdString());
    }
    return process.readAllStandardOutput();
}

}  // namespace

QByteArray RunFfmpeg(const QString& sArguments) {
    return RunProgram("ffmpeg", "-nostdin -y " + sArguments);
}

QString RunFfprobe(const QString& sArguments) {
    return RunProgram("ffprobe", "-of csv=p=0 " + sArguments).trimmed();
}

std::vector<QByteArray> EncodePictures(const QString& sCodec, const QString& sSource, int iSlices, int iBFrames) {
    const bool bH264 = sCodec == "h264";
    // Both texts end in a colon because the shared options, from aud=1 on, are appended to the
    // encoder's own.
    const QString sEncoder =
        bH264 ? "libx264 -x264-params b-adapt=0:" : "libx265 -x265-params log-level=error:open-gop=0:";
    const QByteArray stream = RunFfmpeg(
        QString("-f lavfi -i %1 -pix_fmt yuv420p -preset ultrafast -c:v %2aud=1:keyint=10:slices=%3:bframes=%4 -f %5 -")
            .arg(sSource, sEncoder, QString::number(iSlices), QString::number(iBFrames), sCodec));

    // aud=1 puts a delimiter unit before each picture, where the stream can be cut. Its header
    // byte is 09 for H.264 type 9 and 46 for HEVC type 35, as 35 << 1 is hexadecimal 46.
    const QByteArray delimiter = QByteArray::fromHex(bH264 ? "0000000109" : "0000000146");
    std::vector<QByteArray> pictures;
    for (qsizetype iStart = 0, iSearch = stream.indexOf(delimiter); iStart >= 0;) {
        // Searching from one byte further on skips the current delimiter. After the last one iEnd
        // is -1, so mid takes the rest and the loop ends.
        const qsizetype iEnd = iSearch = stream.indexOf(delimiter, iSearch + 1);
        pictures.push_back(stream.mid(iStart, iEnd < 0 ? -1 : iEnd - iStart));
        iStart = iEnd;
    }
    return pictures;
}

QByteArray EncodeJpeg(const QString& sColor, const QString& sSize) {
    return RunFfmpeg(QString("-f lavfi -i color=%1:s=%2 -frames:v 1 -f mjpeg -").arg(sColor, sSize));
}

QByteArray MakeTone(double dHertz, int iSampleRate, double dSeconds) {
    QByteArray abPCM;
    for (int i = 0; i < dSeconds * iSampleRate; ++i) {
        const auto value =
            static_cast<std::int16_t>(10'000 * std::sin(2 * std::numbers::pi * dHertz * i / iSampleRate));
        abPCM.append(reinterpret_cast<const char*>(&value), sizeof value);
    }
    return abPCM;
}

double MeasureTone(const QByteArray& abPCM, int iSampleRate) {
    const auto samples = PcmOf(abPCM);
    std::vector<double> periods;
    double dPrevious = 0;
    for (std::size_t i = 1; i < samples.size(); ++i) {
        if (samples[i - 1] >= 0 || samples[i] < 0) continue;
        // Places the upward crossing on a straight line between two samples: -100 at 4 and 300 at
        // 5 give 5 - 300 / 400 = 4.25.
        const double dCrossing = i - double(samples[i]) / (samples[i] - samples[i - 1]);
        periods.push_back(dCrossing - dPrevious);
        dPrevious = dCrossing;
    }
    if (periods.empty()) return 0;
    std::ranges::sort(periods);
    // A median period of 40 samples at 16000 Hz gives 400 Hz.
    return iSampleRate / periods[periods.size() / 2];
}
