/*
 * Sends a WAV header through a ring buffer that is smaller than its fields, reads it back chunk by
 * chunk and writes it out again. A timer feeds the ring while the reads wait, so both sides
 * advance in turn. The chunks have to be read in file order, as each read goes on where the last
 * one stopped.
 */
#include "codec/WavChunks.h"

#include <gtest/gtest.h>
#include <QBuffer>
#include <QTimer>

#include "codec/CircularStream.h"
#include "core/CircularBuffer.h"
#include "support/Wait.h"

TEST(WavChunks, ReadAHeaderThatTricklesInAndWriteItBack) {
    const QByteArray header = QByteArray::fromHex(
        "52494646 a43e0000 57415645 666d7420 10000000 0100 0100 401f0000 803e0000 0200 1000 64617461 803e0000");
    // Three bytes cannot hold even the four letters of a chunk id, so each such read has to be put
    // together from several writes.
    const auto ring = std::make_shared<CircularBuffer>(3);
    NVT::CircularStream stream(ring);
    QByteArray unsent = header;
    QTimer sender;
    sender.callOnTimeout([&] {
        // A write takes only as many bytes as there is room for and returns that count. The rest
        // waits for the next tick.
        unsent.remove(0, Await(stream.WriteAsync(unsent)));
        // Closing marks the end of the data. Without it, the read past the end at the bottom would
        // wait for more.
        if (unsent.isEmpty()) ring->Close();
    });
    sender.start(1ms);

    const RIFFChunk riff = Await(RIFFChunk::CreateFromReaderAsync(stream));
    const fmtChunk format = Await(fmtChunk::CreateFromReaderAsync(stream));
    const dataChunkHeader data = Await(dataChunkHeader::CreateFromReaderAsync(stream));
    // The length counts what follows it: 16000 bytes of sound plus 4 + 24 + 8 bytes of headers.
    EXPECT_EQ(riff.dwFileLength, 16036u);
    EXPECT_EQ(format.dwSamplesPerSec, 8000u);
    EXPECT_EQ(format.wBlockAlign, 2);
    EXPECT_EQ(data.sChunkID, "data");

    QBuffer file;
    file.open(QIODevice::WriteOnly);
    Await(riff.WriteData(file));
    Await(format.WriteData(file));
    Await(data.WriteData(file));
    EXPECT_EQ(file.data(), header);

    const RIFFChunk afterTheEnd = Await(RIFFChunk::CreateFromReaderAsync(stream));
    // At the end of the data a read yields zeros and no error, so a caller has to look at the id
    // to notice the end.
    EXPECT_EQ(afterTheEnd.sGroupID, QString(4, QChar(0)));
    EXPECT_EQ(afterTheEnd.dwFileLength, 0u);
}
