/*
 * Writes recorded PCM sound as a WAV file: a header with the sizes, then the blocks in their
 * order. The work runs on a worker with its own copy of the record, and an exception on the way
 * becomes a logged false.
 */
#include "streaming/recording/RecordedAudio.h"

#include <limits>

#include <QDataStream>

#include "core/ByteOrder.h"
#include "core/Log.h"
#include "core/Reports.h"
#include "mp4/OutputFile.h"
#include "platform/Async.h"

namespace {

/// What the RIFF size counts besides the samples.
constexpr quint32 kHeaderRest = 36;

// The cap leaves room for the 36 bytes that are added to the RIFF size, so that sum cannot wrap
// round to a small number.
QByteArray WaveHeader(const WaveFormatEx& Wfx, std::uint64_t uiDataSize) {
    // Beyond 4 GiB, three days of G.711, the sizes stay at their maximum; readers then go by the file's length.
    const auto uiSize =
        static_cast<quint32>(std::min<std::uint64_t>(uiDataSize, std::numeric_limits<quint32>::max() - kHeaderRest));
    QByteArray header;
    QDataStream out(&header, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    // writeRawData puts out the bare characters; the stream operator would put a length before
    // them.
    out.writeRawData("RIFF", 4);
    out << uiSize + kHeaderRest;
    out.writeRawData("WAVEfmt ", 8);
    // The 16 is the byte count of the six fields after it, so their types must keep that sum. For
    // 16 bits and one channel the block size is 2.
    out << quint32{16} << WaveFormatEx::WAVE_FORMAT_PCM << Wfx.Channels << Wfx.SamplesPerSec << Wfx.AvgBytesPerSec
        << static_cast<qint16>(Wfx.BitsPerSample * Wfx.Channels / 8) << Wfx.BitsPerSample;
    out.writeRawData("data", 4);
    out << uiSize;
    return header;
}

bool Save(const RecordedAudio& audio, const QString& sPath) {
    try {
        std::uint64_t uiDataSize = 0;
        // The header comes first in the file, so the total must be known before anything is
        // written.
        for (const Sample& block : audio.queuePCMAudioData) uiDataSize += block->getDataSizeTotal();

        MP4::OutputFile file(sPath);
        file.Write(AsBytes(WaveHeader(audio.Wfx, uiDataSize)));
        for (const Sample& block : audio.queuePCMAudioData) {
            for (const DataPacket& piece : block->queueData) file.Write(piece.bytes());
        }
        // Inside the try block, so that an error which only shows here also gives false.
        file.Flush();
        return true;
    } catch (const std::exception& ex) {
        Utility::LogOrReport(KindOf(ex) == ErrorKind::NotFound
                                 ? "FileNotFoundException in SavePCMAudioDataAsync(). " + sPath + NL + MessageOf(ex)
                                 : "Exception from SavePCMAudioDataAsync().",
                             ex);
        return false;
    }
}

}  // namespace

Task<bool> RecordedAudio::SavePCMAudioDataAsync(QString sPath) const {
    return RunOnWorker([audio = *this, sPath] { return Save(audio, sPath); });
}
