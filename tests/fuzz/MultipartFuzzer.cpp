#include <cstdlib>

#include "core/ByteOrder.h"
#include "platform/Error.h"
#include "streaming/mjpeg/MultipartParser.h"

namespace {

QList<QByteArray> Frames(const QByteArray& body, qsizetype iStep) {
    MultipartParser parser;
    QList<QByteArray> frames;
    try {
        for (qsizetype i = 0; i < body.size(); i += iStep) {
            parser.Append(body.mid(i, iStep));
            while (const auto frame = parser.NextFrame()) frames << *frame;
        }
    } catch (const Error&) {
        // Refusing a stream is right.
    }
    return frames;
}

}  // namespace

/// The pictures must not depend on how the bytes are cut up.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const QByteArray body = ToByteArray({data + 2, size - 2});
    // No fuzzer guesses the header's name through the regular expression, so it is given.
    const QByteArray named = QByteArray(body).replace(static_cast<char>(data[1]), "Content-Length: ");
    if (Frames(named, 1 + data[0]) != Frames(named, named.size())) std::abort();
    return 0;
}
