#include <QBuffer>
#include <QImage>

#include "ReceiverFixture.h"

using testing::HasSubstr;
using testing::IsEmpty;

namespace {

class RTPJPEG : public ReceiverFixture {
protected:
    RTPJPEG() { Start({.iVideoPayloadtype = RTPDescription::kPayloadTypeJPEG}); }

    /// A noisy picture as libjpeg writes it: 4:2:0, with the tables that RTP assumes.
    static QByteArray Encode(int iWidth, int iHeight, int iQuality) {
        QImage image(iWidth, iHeight, QImage::Format_RGB32);
        for (int i = 0; i < iWidth * iHeight; ++i) image.setPixel(i % iWidth, i / iWidth, 2654435761u * i * i);
        QBuffer file;
        image.save(&file, "JPEG", iQuality);
        return file.data();
    }

    static std::string Scan(const QByteArray& file) {
        return file.mid(file.indexOf("\xFF\xDA") + 14).toHex().toStdString();
    }

    /// Sends `iLength` bytes of `sScan` from `iOffset` on, as a fragment of a 64 x 48 picture with Q 50.
    void SendFragment(const std::string& sScan, int iOffset, int iLength, bool bMarker = false,
                      std::uint32_t uiTime = 0) {
        const auto sOffset = QString("%1").arg(iOffset, 8, 16, QChar('0')).toStdString();
        Send(sOffset + "01 32 08 06" + sScan.substr(2 * iOffset, 2 * iLength), uiTime, bMarker);
    }

    /// Sends the scan of `file` in two packets. `sFormat` is type, Q, width and height.
    void SendScan(const QByteArray& file, const std::string& sFormat, const std::string& sTables = "",
                  const std::string& sExtension = "") {
        const std::string sScan = Scan(file);
        Send(sExtension + "00000000" + sFormat + sTables + sScan.substr(0, 200), 0, false,
             sExtension.empty() ? 0 : 0x10);
        Send("00000064" + sFormat + sScan.substr(200), 0, kMarker);
    }

    void ExpectLastIs(const QByteArray& file) {
        ASSERT_FALSE(jpegs.empty());
        const QImage expected = QImage::fromData(file);
        ASSERT_FALSE(expected.isNull());
        EXPECT_EQ(QImage::fromData(QByteArrayView(jpegs.back().first)), expected);
        EXPECT_EQ(jpegs.back().second, (PictureSize{expected.width(), expected.height()}));
    }
};

}  // namespace

TEST_F(RTPJPEG, RebuildsWhatTheEncoderWroteAlsoAfterAChangeOfSize) {
    const QByteArray coarse = Encode(64, 48, 20);
    SendScan(coarse, "01 14 08 06");
    ExpectLastIs(coarse);

    const QByteArray fine = Encode(96, 32, 85);
    SendScan(fine, "3f 55 0c 04");
    ExpectLastIs(fine);

    // Every Huffman table, also the codes that these pictures do not use.
    const QByteArray rebuilt = QByteArrayView(jpegs.back().first).toByteArray();
    const auto huffman = [](const QByteArray& file) { return file.mid(file.indexOf("\xFF\xC4"), 432); };
    EXPECT_EQ(huffman(rebuilt), huffman(fine));
}

TEST_F(RTPJPEG, UsesTablesFromThePacketAndASizeFromTheExtension) {
    const QByteArray file = Encode(2048, 16, 70);
    const qsizetype iTables = file.indexOf("\xFF\xDB");
    const std::string sTables = (file.mid(iTables + 5, 64) + file.mid(iTables + 74, 64)).toHex().toStdString();
    SendScan(file, "01 ff 00 02", "00000080" + sTables, "ffd8 0004 fffe0003aa ffc00009 08 0010 0800 0000");
    EXPECT_EQ(jpegs.size(), 1u);
    ExpectLastIs(file);
}

TEST_F(RTPJPEG, WritesTheRestartIntervalAndLeavesPaddingOut) {
    Send("00000000 40 32 50 3c 0008ffff aabb 0002", 0, kMarker, 0x20);
    ASSERT_EQ(jpegs.size(), 1u);
    EXPECT_THAT(ToHex(jpegs[0].first), HasSubstr("ffdd00040008ffc000110801e0028003012100"));
    EXPECT_THAT(ToHex(jpegs[0].first), testing::EndsWith("003f00aabb"));
}

TEST_F(RTPJPEG, JoinsRestartIntervalsThatSpanPackets) {
    // The first packet ends inside an interval (L clear), the second goes on with it (F clear).
    Send("00000000 40 32 50 3c 0008bfff aabb", 0, false);
    Send("00000002 40 32 50 3c 00087fff ccdd", 0, kMarker);
    ASSERT_EQ(jpegs.size(), 1u);
    EXPECT_THAT(ToHex(jpegs[0].first), HasSubstr("ffdd00040008"));
    EXPECT_THAT(ToHex(jpegs[0].first), testing::EndsWith("003f00aabbccdd"));
    EXPECT_EQ(receiver.Statistics().iLostPictures, 0);
}

TEST_F(RTPJPEG, AnExtensionWithAScanIsAPictureOfItsOwn) {
    Send("ffd8 0003 ffc00009 08 0010 0020 0000 ff", 0, false, 0x10);
    Send("ffff 0001 da0002aa 00", 0, kMarker, 0x10);
    ASSERT_EQ(jpegs.size(), 1u);
    EXPECT_EQ(ToHex(jpegs[0].first), "ffd8ffc0000908001000200000ffda0002aaffd9");
    EXPECT_EQ(jpegs[0].second, (PictureSize{32, 16}));
}

TEST_F(RTPJPEG, KeepsAPictureOnlyWhenEveryFragmentCame) {
    const QByteArray file = Encode(64, 48, 50);
    const std::string sScan = Scan(file);
    const int iSize = static_cast<int>(sScan.size() / 2);
    const int iThird = iSize / 3;

    SendFragment(sScan, iThird, iSize - iThird, kMarker);  // the first fragment lost
    SendFragment(sScan, 0, iThird);
    SendFragment(sScan, 2 * iThird, iSize - 2 * iThird, kMarker);  // one in the middle lost
    SendFragment(sScan, 0, iThird);
    SendFragment(sScan, iThird + 1, iSize - iThird - 1, kMarker);  // one byte too far on
    EXPECT_THAT(jpegs, IsEmpty());
    EXPECT_EQ(receiver.Statistics().iLostPictures, 3);

    // One picture lost its end and the next its beginning: what is left of the two is not one picture.
    SendFragment(sScan, 0, iThird);
    SendFragment(sScan, iThird, iSize - iThird, kMarker, 3600);
    EXPECT_THAT(jpegs, IsEmpty());
    EXPECT_EQ(receiver.Statistics().iLostPictures, 5);

    SendFragment(sScan, 0, iThird);
    SendFragment(sScan, iThird, iThird);
    SendFragment(sScan, 2 * iThird, iSize - 2 * iThird, kMarker);
    ExpectLastIs(file);
    EXPECT_EQ(receiver.Statistics().iLostPictures, 5);
}

TEST_F(RTPJPEG, TakesOneTableInThePacketForBothComponents) {
    const QByteArray file = Encode(64, 48, 70);
    const std::string sTable = file.mid(file.indexOf("\xFF\xDB") + 5, 64).toHex().toStdString();
    Send("00000000 01 ff 08 06 00000040" + sTable + Scan(file), 0, kMarker);
    ASSERT_EQ(jpegs.size(), 1u);
    EXPECT_THAT(ToHex(jpegs[0].first), HasSubstr("ffdb004300" + sTable + "ffdb004301" + sTable + "ffc0"));
    EXPECT_FALSE(QImage::fromData(QByteArrayView(jpegs[0].first)).isNull());

    // The same table with 16-bit values.
    std::string sWide;
    for (std::size_t i = 0; i < sTable.size(); i += 2) sWide += "00" + sTable.substr(i, 2);
    Send("00000000 01 ff 08 06 00010080" + sWide + Scan(file), 3600, kMarker);
    ASSERT_EQ(jpegs.size(), 2u);
    EXPECT_THAT(ToHex(jpegs[1].first), HasSubstr("ffdb008310" + sWide + "ffdb008311" + sWide + "ffc0"));
    EXPECT_EQ(QImage::fromData(QByteArrayView(jpegs[1].first)), QImage::fromData(QByteArrayView(jpegs[0].first)));
}

TEST_F(RTPJPEG, DropsPacketsItCannotUse) {
    const std::string sTables(256, '1');
    const std::string payloads[]{
        "00000000 01 32 50",                                  // cut in the main header
        "00000000 02 32 50 3c aa",                            // unknown type
        "00000000 41 32 50 3c 0008",                          // cut in the restart header
        "00000000 01 c8 50 3c 01000080" + sTables,            // the byte that must be zero
        "00000000 01 c8 50 3c 00000080" + sTables.substr(2),  // cut in the tables
        "00000000 01 c8 50 3c 00000060" + sTables,            // a length that fits no tables
    };
    for (const std::string& sPayload : payloads) {
        Send(sPayload, 0, kMarker);
        EXPECT_THAT(jpegs, IsEmpty()) << sPayload;
    }
    EXPECT_THAT(errors, IsEmpty());
}
