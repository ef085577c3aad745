/*
 * Masks the input as log text, then takes it apart as an HTTP response: the head, a digest answer
 * to each challenge, and the body.
 */
#include <cstdlib>

#include "core/ByteOrder.h"
#include "core/Masking.h"
#include "platform/DigestAuthenticationHeader.h"
#include "platform/HttpMessage.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    QByteArray received = ToByteArray({data, size});
    PCLUtility::MaskSecrets(QString::fromUtf8(received));  // answers end up in the log
    try {
        const auto head = HttpResponseHead::Take(received);
        if (!head) return 0;
        for (const auto& challenge : head->Challenges()) {
            DigestAuthenticationHeader::Parse(challenge.sParameter).Answer("user", "password", 1, "/", "GET");
        }
        constexpr qsizetype kPiece = 7;
        HttpBodyDecoder decoder(*head, "GET");
        // Reads on from where the head ended, until a piece comes out empty. No piece may exceed
        // the 7 bytes asked for.
        while (const auto iTaken = decoder.Take(received, kPiece).size()) {
            if (iTaken > kPiece) std::abort();
        }
    } catch (const Error&) {
        // Refusing is fine.
    }
    return 0;
}
