/*
 * Turns the profile-level-id of an H.264 or MPEG-4 Visual stream into words for display. H.264
 * splits its six digits into profile, constraint flags and level, and finds the name by matching
 * the flags against patterns. MPEG-4 looks up one number as a whole. A well-formed value that no
 * table holds is shown as it came or as its parts, while digits that cannot be parsed throw out of
 * `ParseSDPNumber`.
 */
#include "streaming/rtsp/ProfileInfo.h"

#include "streaming/rtsp/SDPText.h"

namespace {

// One row of the name table. `sProfile` must be in upper case, as the caller converts its digits
// before comparing. Rows of the same profile have patterns that exclude each other, so their order
// does not matter.
struct H264Profile {
    const char* sProfile;
    std::string_view constraints;  // constraint_set0_flag first; a dot fits either digit
    const char* sName;
};

// RFC 6184 table 5.
constexpr H264Profile kH264Profiles[] = {
    {"42", ".1..0000", "Constrained Baseline Profile"},
    {"42", ".0..0000", "Baseline Profile"},
    {"4D", "1...0000", "Constrained Baseline Profile"},
    {"4D", "0.0.0000", "Main Profile"},
    {"58", "11..0000", "Constrained Baseline Profile"},
    {"58", "10..0000", "Baseline Profile"},
    {"58", "00..0000", "Extended Profile"},
    {"64", "00000000", "High profile"},
    {"6E", "00000000", "High 10 profile"},
    {"7A", "00000000", "High 4:2:2 profile"},
    {"F4", "00000000", "High 4:4:4"},
    {"6E", "00010000", "High 10 Intra profile"},
    {"7A", "00010000", "High 4:2:2 Intra profile"},
    {"F4", "00010000", "High 4:4:4 Intra profile"},
    {"2C", "00010000", "CAVLC 4:4:4 Intra profile"},
};

// Looked up by the whole value, because the low four bits are not always the level: 0b01100011 is
// Level 1 of the Simple FBA Profile.
constexpr std::pair<int, const char*> kMPEG4Profiles[] = {
    {0b00000000, "Reserved"},
    {0b00000001, "Simple Profile/Level 1"},
    {0b00000010, "Simple Profile/Level 2"},
    {0b00000011, "Simple Profile/Level 3"},
    {0b00010001, "Simple Scalable Profile/Level 1"},
    {0b00010010, "Simple Scalable Profile/Level 2"},
    {0b00100001, "Core Profile/Level 1"},
    {0b00100010, "Core Profile/Level 2"},
    {0b00110010, "Main Profile/Level 2"},
    {0b00110011, "Main Profile/Level 3"},
    {0b00110100, "Main Profile/Level 4"},
    {0b01000010, "N-bit Profile/Level 2"},
    {0b01010001, "Scalable Texture Profile/Level 1"},
    {0b01100001, "Simple Face Animation Profile/Level 1"},
    {0b01100010, "Simple Face Animation Profile/Level 2"},
    {0b01100011, "Simple FBA Profile/Level 1"},
    {0b01100100, "Simple FBA Profile/Level 2"},
    {0b01110001, "Basic Animated Texture Profile/Level 1"},
    {0b01110010, "Basic Animated Texture Profile/Level 2"},
    {0b10000001, "Hybrid Profile/Level 1"},
    {0b10000010, "Hybrid Profile/Level 2"},
    {0b10010001, "Advanced Real Time Simple Profile/Level 1"},
    {0b10010010, "Advanced Real Time Simple Profile/Level 2"},
    {0b10010011, "Advanced Real Time Simple Profile/Level 3"},
    {0b10010100, "Advanced Real Time Simple Profile/Level 4"},
    {0b10100001, "Core Scalable Profile/Level1"},
    {0b10100010, "Core Scalable Profile/Level2"},
    {0b10100011, "Core Scalable Profile/Level3"},
    {0b10110001, "Advanced Coding Efficiency Profile/Level 1"},
    {0b10110010, "Advanced Coding Efficiency Profile/Level 2"},
    {0b10110011, "Advanced Coding Efficiency Profile/Level 3"},
    {0b10110100, "Advanced Coding Efficiency Profile/Level 4"},
    {0b11000001, "Advanced Core Profile/Level 1"},
    {0b11000010, "Advanced Core Profile/Level 2"},
    {0b11010001, "Advanced Scalable Texture/Level1"},
    {0b11010010, "Advanced Scalable Texture/Level2"},
    {0b11010011, "Advanced Scalable Texture/Level3"},
};

QString H264ProfileName(const QString& sProfile, int iConstraints) {
    // Padded to eight digits because `equal` also compares lengths: unpadded, 0 would be "0" and
    // fit no row. 0xE0 becomes "11100000", which fits ".1..0000" of profile 42.
    const auto sDigits = QString("%1").arg(iConstraints, 8, 2, QChar('0'));
    const auto fits = [](char pattern, QChar digit) { return pattern == '.' || digit == QChar(pattern); };
    for (const auto& row : kH264Profiles) {
        if (sProfile == row.sProfile && std::ranges::equal(row.constraints, sDigits, fits)) return row.sName;
    }
    // Shows the flags in binary: 4D with 0x20 fits neither of its rows and gives "Unknown
    // 4D00100000".
    return "Unknown " + sProfile + sDigits;
}

}  // namespace

QString DescribeH264Profile(const QString& sProfileLevelID) {
    // Checked first, since the slices below need all six digits to be there.
    if (sProfileLevelID.size() != 6) return "Unknown H.264 Profile";

    // Compared only as text, never parsed, so an odd first pair ends as "Unknown" rather than
    // throwing.
    const auto sProfile = sProfileLevelID.first(2).toUpper();
    const int iConstraints = ParseSDPNumber<std::uint8_t>(sProfileLevelID.sliced(2, 2), 16);
    const int iLevel = ParseSDPNumber<std::uint8_t>(sProfileLevelID.last(2), 16);

    constexpr int kConstraintSet3 = 0x10;
    // Level 11 means 1.1, or 1b when constraint_set3_flag is set, but only for these three
    // profiles. "42F00B" gives "1b" and "42E00B" gives "1.1"; in "6E100B" the same flag marks High
    // 10 Intra, and the level stays "1.1".
    const bool bLevel1b =
        (sProfile == "42" || sProfile == "4D" || sProfile == "58") && iLevel == 11 && (iConstraints & kConstraintSet3);
    // The level is stored as ten times its value: 0x1F is 31 and reads "3.1", 0x14 is 20 and reads
    // "2".
    return H264ProfileName(sProfile, iConstraints) + " Level: " + (bLevel1b ? "1b" : QString::number(iLevel / 10.0));
}

QString DescribeMPEG4Profile(const QString& sProfileLevelID) {
    // Sixteen bits wide although the table ends below 256: a larger number is not an error, it
    // just finds no row and is shown as it came.
    const int iIndication = ParseSDPNumber<std::uint16_t>(sProfileLevelID);
    const auto* row = std::ranges::find(kMPEG4Profiles, iIndication, &std::pair<int, const char*>::first);
    return "Profile level: " + (row == std::end(kMPEG4Profiles) ? sProfileLevelID : row->second);
}
