/*
 * Parses one datagram as a discovery answer and, if a device results, derives its private
 * authority.
 */
#include "cameras/discovery/DiscoveryMessages.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray datagram(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    if (const auto device = ParseDiscoveryAnswer(datagram)) device->sPrivateAuthority();
    return 0;
}
