/*
 * Runs `ReadAccessUnits` over a table of payloads written in hex, each with the format that says
 * how many bits its header fields have. `Read` turns units and fault into one string, so a case is
 * just a payload, a format and the text expected.
 */
#include "streaming/rtp/AUHeaders.h"

#include <gmock/gmock.h>

#include "support/Hex.h"

namespace {

using Fault = AccessUnits::Fault;

/// The units as "index:bytes", or the fault.
std::string Read(const std::string& sHex, const AUHeaderFormat& format) {
    const auto payload = FromHex(sHex);
    const auto [units, fault] = ReadAccessUnits(payload, format);
    std::string sUnits;
    for (const auto& [uiIndex, bytes] : units) sUnits += std::to_string(uiIndex) + ':' + ToHex(bytes) + ' ';
    switch (fault) {
        // Units read before a fault are shown only when the fault is an unused tail; the other
        // faults give their name alone.
        case Fault::None: return sUnits;
        case Fault::TooShort: return "too short";
        case Fault::UnusedTail: return sUnits + "and a tail";
        case Fault::BadFormat: return "bad format";
    }
    // Reached only by a value outside the four faults.
    return {};
}

TEST(AUHeaders, ReadsEveryUnitAsTheFormatDescribesIt) {
    // Traced for the second case: 0030 announces 48 bits, which are three headers of 16. 0010 is
    // size 2 with index 0. 0008 is size 1 with delta 0, so index 1. 000a is size 1 with delta 2,
    // and 1 + 2 + 1 gives index 4.
    const AUHeaderFormat hbr{.sizeLength = 13, .indexLength = 3, .indexDeltaLength = 3};
    const AUHeaderFormat lbr{.sizeLength = 6, .indexLength = 2, .indexDeltaLength = 2};
    const std::tuple<std::string, AUHeaderFormat, std::string> cases[] = {
        {"0010 0010 aabb", hbr, "0:aabb "},
        {"0030 0010 0008 000a aabb cc dd", hbr, "0:aabb 1:cc 4:dd "},
        {"0010 0408 aa bbbb", lbr, "0:aa 1:bbbb "},
        // Flags and fields that are read past: a CTS delta in the second header only, DTS and random access in both.
        {"001a 01203500 aa bb",
         {.sizeLength = 8, .CTSDeltaLength = 4, .DTSDeltaLength = 2, .randomAccessIndication = true},
         "0:aa 1:bb "},
        // An auxiliary section of 8 bits of size and a byte of data.
        {"0010 0010 08ff aabb", {.sizeLength = 13, .indexLength = 3, .auxiliaryDataSizeLength = 8}, "0:aabb "},
        {"aabbccdd", {.constantSize = 2}, "0:aabb 1:ccdd "},
        {"aabbcc", {}, "0:aabbcc "},
        {"0003 00 aabb", {.indexLength = 3}, "0:aabb "},
        {"0010 0010 aabb cc", hbr, "0:aabb and a tail"},
        {"0000 aabb", hbr, "and a tail"},
        {"0010 0018 aabb", hbr, "too short"},
        {"0020 0010", hbr, "too short"},
        {"0011 0010 00", hbr, "too short"},
        {"00", hbr, "too short"},
        {"0002 00 aa", {.indexDeltaLength = 3}, "too short"},
        {"0010 0010 aabb", {.sizeLength = 33}, "bad format"},
        {"0010 0010 aabb", {.sizeLength = 13, .constantSize = 2}, "bad format"},
        {"0006 00 aabb", {.indexLength = 3}, "too short"},
    };
    for (const auto& [sPayload, format, sUnits] : cases) EXPECT_EQ(Read(sPayload, format), sUnits) << sPayload;
}

}  // namespace
