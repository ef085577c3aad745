/*
 * Feeds multipart bodies to MultipartParser in pieces of various sizes and compares the pictures
 * that come out. One test crosses header layouts with piece sizes; the other expects an Error for
 * parts that are too large.
 */
#include "streaming/mjpeg/MultipartParser.h"

#include <gtest/gtest.h>

#include "platform/Error.h"
#include "support/Wait.h"

namespace {

// Holds a blank line and two dashes, so a parser that took either for the end of the part would
// cut the picture short.
const QByteArray kPicture = "\xFF\xD8 one\r\n\r\n-- \xFF\xD9";

QList<QByteArray> Frames(const QByteArray& body, qsizetype iStep) {
    MultipartParser parser;
    QList<QByteArray> frames;
    for (qsizetype i = 0; i < body.size(); i += iStep) {
        // Drained after each piece, since a single one may complete several pictures.
        parser.Append(body.mid(i, iStep));
        while (const auto frame = parser.NextFrame()) frames << *frame;
    }
    return frames;
}

}  // namespace

TEST(MultipartParser, FindsThePicturesHoweverTheBytesArrive) {
    const QByteArray size = QByteArray::number(kPicture.size());
    const struct {
        const char* sName;
        QByteArray part;
        // Bytes ahead of the picture are dropped: with "xx" the length is 17, the frame 15. Only a
        // part without a length keeps its trailing line break.
        QByteArray frame = kPicture;
    } cases[]{
        {"a header after the length", "--b\r\ncontent-length: " + size + "\r\nX-Time: 1\r\n\r\n" + kPicture + "\r\n"},
        {"line feeds only", "--b\nContent-Length:" + size + "\n\n" + kPicture},
        {"carriage returns only", "--b\rContent-Length:" + size + "\r\r" + kPicture},
        {"no blank line", "--b\r\nContent-Length: " + size + "\r\n" + kPicture},
        {"two blank lines", "--b\r\nContent-Length: " + size + "\r\n\r\n\r\n" + kPicture},
        {"no boundary", "Content-Length: " + size + "\r\n\r\n" + kPicture + "\r\n"},
        {"bytes before the picture",
         "Content-Length: " + QByteArray::number(kPicture.size() + 2) + "\n\nxx" + kPicture},
        {"a part of text", "--b\nContent-Length: 2\n\nhi\n--b\nContent-Length: " + size + "\n\n" + kPicture},
        {"an overlong line",
         "Content-Length: 1" + QByteArray(400, ' ') + "\nContent-Length: " + size + "\n\n" + kPicture},
        {"no length", "--b\r\nContent-Type: image/jpeg\r\n\r\n" + kPicture + "\r\n", kPicture + "\r\n"},
    };
    for (const auto& [sName, part, frame] : cases) {
        // 1 splits every line and marker, 7 cuts at shifting places, and 10'000 gives the whole
        // body at once.
        for (const qsizetype iStep : {1, 7, 10'000}) {
            // The second part shows that the parser finds its place again; the closing boundary
            // ends a picture that has no length.
            EXPECT_EQ(Frames(part + part + "--b", iStep), (QList{frame, frame})) << sName << ", by " << iStep;
        }
    }
}

TEST(MultipartParser, RefusesAbsurdParts) {
    // Fits in 32 bits and is refused for its size, from the header alone; the next number
    // overflows even 64 bits.
    EXPECT_THROW(Frames("--b\r\nContent-Length: 2000000000\r\n", 100), Error);
    EXPECT_THROW(Frames("--b\r\nContent-Length: 99999999999999999999999\r\n", 100), Error);
    // With no length and no boundary, only the 33 MiB piling up can trigger the refusal.
    EXPECT_THROW(Frames("--b\r\n\r\n\xFF" + QByteArray(33 << 20, 'x'), 1 << 20), Error);
}
