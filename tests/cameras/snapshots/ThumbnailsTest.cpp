/*
 * Checks how pictures become stored thumbnails, how raw BGRA pixels become JPEG, and how a tile's
 * record is saved, read back and used to refresh its thumbnail. Pictures are made in memory, saved
 * under an id, and then judged by the files in the local folder: the newest is id-last.jpg and the
 * one before it id-prior.jpg. Saves are awaited before a file is looked at. Failures are observed
 * through reports, the log, a false result or a thrown Error, depending on the call.
 */
#include <gtest/gtest.h>
#include <QBuffer>
#include <QImageReader>

#include "cameras/snapshots/Snapshot.h"
#include "core/Files.h"
#include "core/Log.h"
#include "support/ExpectedReports.h"
#include "support/Wait.h"
#include "support/WebServer.h"

namespace {

using FileSystem::ReadFile;

// QImage::save opens the closed buffer by itself. The same size and format give the same bytes,
// which the tile test relies on when it compares a download with a new call.
QByteArray Picture(QSize size, const char* format = "JPEG") {
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QBuffer bytes;
    EXPECT_TRUE(picture.save(&bytes, format));
    return bytes.data();
}

/// A JPEG file whose EXIF data says that it lies on its side.
QByteArray OnItsSide(QByteArray jpeg) {
    // Offset 2 is just behind the two-byte marker that starts every JPEG file, so the picture data
    // that follows stays intact.
    return jpeg.insert(2, QByteArray::fromHex("ffe10022 457869660000 4d4d002a00000008 0001 011200030000000100060000"
                                              "00000000"));
}

QString PathOf(const QString& sName) {
    return Folders::Local() + "/" + sName;
}

// A missing or unreadable file gives a null image of size 0 by 0, so a thumbnail that was not
// written fails the comparison.
QSize SizeOf(const QString& sThumbnail) {
    return QImage(PathOf("snapshots/" + sThumbnail), "JPEG").size();
}

// The width is a limit, not a target: 1920 by 1080 at 310 is stored as 309 by 174, and 400 by 300
// stays as it is at 600. A height of 2 * 600 / 2400 = 0.5 is kept at 1, never 0. The turned
// picture counts as 1200 by 1600 before scaling, hence 600 by 800.
TEST(Thumbnails, AreScaledDownButNeverUp) {
    const struct {
        QByteArray picture;
        int iWidth;
        QSize stored;
    } cases[] = {
        {Picture({1920, 1080}), 600, {600, 337}}, {Picture({1920, 1080}), 310, {309, 174}},
        {Picture({1280, 720}), 310, {310, 174}},  {Picture({400, 300}, "PNG"), 600, {400, 300}},
        {Picture({2400, 2}), 600, {600, 1}},      {OnItsSide(Picture({1600, 1200})), 600, {600, 800}},
    };
    for (const auto& [picture, iWidth, stored] : cases) {
        Await(Snapshot::SaveSnapShot(picture, iWidth, "id"));
        EXPECT_EQ(SizeOf("id-last.jpg"), stored);
    }
}

TEST(Thumbnails, KeepTheTwoNewestSoundPictures) {
    EXPECT_TRUE(Await(Snapshot::GetLastSnapshotFileAsync("id")).isNull());
    // Asking for a thumbnail must not create the folder.
    EXPECT_FALSE(QFile::exists(PathOf("snapshots")));

    for (const int iSize : {10, 20, 30}) {
        // Deliberately not awaited yet: the save has to be under way when the next one for the
        // same id arrives, as that is what makes the second one be dropped.
        auto saving = Snapshot::SaveSnapShot(Picture({iSize, iSize}), 600, "id");
        Await(Snapshot::SaveSnapShot(Picture({99, 99}), 600, "id"));  // dropped
        Await(std::move(saving));
    }
    // A truncated picture and an empty one must not push out good files. After sizes 10, 20 and
    // 30, the prior one is still 20 and the last one 30.
    Await(Snapshot::SaveSnapShot(Picture({40, 40}).left(30), 600, "id"));
    Await(Snapshot::SaveSnapShot({}, 600, "id"));
    EXPECT_EQ(SizeOf("id-prior.jpg"), QSize(20, 20));
    EXPECT_EQ(SizeOf("id-last.jpg"), QSize(30, 30));

    // Bytes of an unrecognised format are stored unchanged, even though the file name ends in
    // .jpg.
    Await(Snapshot::SaveSnapShot("an unknown format", 600, "other"));
    // An empty id must not be taken as matching every file; the file of "other" has to survive
    // this call.
    Snapshot::CleanSnapshotFiles("");
    Snapshot::CleanSnapshotFiles("id");
    EXPECT_EQ(ReadFile(Await(Snapshot::GetLastSnapshotFileAsync("other"))), "an unknown format");
    EXPECT_EQ(QDir(PathOf("snapshots")).entryList(QDir::Files), QStringList{"other-last.jpg"});
}

TEST(Thumbnails, SayWhyNoneWasStored) {
    PCLUtility::StartLogging();
    {
        // Taller than a JPEG file can be.
        const ExpectedReports reports({"Error in saving a snapshot"});
        Await(Snapshot::SaveSnapShot(Picture({1, 70'000}, "PNG"), 600, "tall"));
        EXPECT_EQ(reports.Count(), 1);
    }
    {
        const ExpectedReports reports({"Unable to create a snapshot file in folder: snapshots"});
        Await(Snapshot::SaveSnapShot(Picture({10, 10}), 600, QString(300, u'n')));  // longer than a file name can be
        EXPECT_EQ(reports.Count(), 1);
    }
    const int iLimit = QImageReader::allocationLimit();
    // The limit is in megabytes and 1920 by 1080 pixels at 4 bytes need about 8, so decoding
    // fails. It applies to reading only, which is why Picture can still make the image. It holds
    // for the whole process and has to be restored for later tests.
    QImageReader::setAllocationLimit(1);
    Await(Snapshot::SaveSnapShot(Picture({1920, 1080}), 960, "large"));
    QImageReader::setAllocationLimit(iLimit);
    EXPECT_TRUE(PCLUtility::GetLog().contains("Exception from GetPixelDataAsync().  1920x1080 transform: 960x540"));
    // None of the three failures may leave a file behind, not even an empty one.
    EXPECT_EQ(QDir(PathOf("snapshots")).entryList(QDir::Files), QStringList{});
}

TEST(Thumbnails, EncodeBgraWithoutItsAlpha) {
    // Six pixels for 3 by 2, with an alpha of zero. If alpha were honoured, the picture would lose
    // its blue. The colour checks leave a margin because JPEG is lossy.
    const QByteArray blue = QByteArray::fromHex("ff000000").repeated(6);
    const QImage picture = QImage::fromData(Await(Snapshot::BgraToJpegAsync(blue, 3, 2)), "JPEG");
    ASSERT_EQ(picture.size(), QSize(3, 2));
    EXPECT_GT(picture.pixelColor(2, 1).blue(), 240);
    EXPECT_LT(picture.pixelColor(2, 1).red(), 15);
    // One byte short of the 24 needed is refused, and so are rows of 8 bytes where three pixels
    // need 12.
    EXPECT_THROW(Await(Snapshot::BgraToJpegAsync(blue.chopped(1), 3, 2)), Error);
    EXPECT_THROW(Await(Snapshot::BgraToJpegAsync(blue, 3, 2, 8)), Error);
}

TEST(Thumbnails, EncodeBgraRowsThatArePadded) {
    // The renderer's rows: tight, aligned to 32 pixels, and with the fast scaler's extra column at odd widths.
    for (const int iWidth : {1280, 1279, 600, 601}) {
        // A width of 600 gives rows of 2400, 2432 and 2404 bytes. At 1280 the first two are the
        // same, as the width is already a multiple of 32.
        for (const int iBytesPerLine : {iWidth * 4, (iWidth + 31) / 32 * 32 * 4, (iWidth + 1) * 4}) {
            SCOPED_TRACE(QString("%1 wide, %2 bytes a row").arg(iWidth).arg(iBytesPerLine).toStdString());
            const int iHeight = 90;
            // Eight vertical bars, and the padding bright green, which must not show.
            QByteArray bgra(qsizetype{iBytesPerLine} * iHeight, '\0');
            for (int y = 0; y < iHeight; ++y) {
                for (int x = 0; x < iBytesPerLine / 4; ++x) {
                    // At width 600 a bar is 75 pixels wide: x from 0 to 74 is blue, 75 to 149
                    // white, and so on. A wrong row length would shift the bars further with each
                    // row.
                    const QRgb rgb = x >= iWidth ? 0x00ff00 : (x * 8 / iWidth % 2 ? 0xffffff : 0x0000ff);
                    char* pixel = bgra.data() + y * iBytesPerLine + x * 4;
                    pixel[0] = char(qBlue(rgb));
                    pixel[1] = char(qGreen(rgb));
                    pixel[2] = char(qRed(rgb));
                }
            }
            const QImage picture =
                QImage::fromData(Await(Snapshot::BgraToJpegAsync(bgra, iWidth, iHeight, iBytesPerLine)), "JPEG");
            ASSERT_EQ(picture.size(), QSize(iWidth, iHeight));
            // Rows near the top, in the middle and near the bottom are sampled, since an error in
            // the row length grows downwards.
            for (const int y : {2, iHeight / 2, iHeight - 3}) {
                for (int iBar = 0; iBar < 8; ++iBar) {
                    // The middle of a bar, away from the blurred edges: at width 600, bar 0 is
                    // sampled at 37 and bar 7 at 562.
                    const int x = (2 * iBar + 1) * iWidth / 16;
                    const QColor colour = picture.pixelColor(x, y);
                    const bool bWhite = iBar % 2 == 1;
                    // Blue is high in both colours, so red and green tell them apart. Green
                    // padding that showed would fail on blue.
                    EXPECT_TRUE(colour.blue() > 200 && (colour.red() > 200) == bWhite &&
                                (colour.green() > 200) == bWhite)
                        << x << "," << y << " is " << colour.name().toStdString();
                }
            }
            // The last row needs no padding, but all of its pixels.
            const qsizetype iPadding = iBytesPerLine - iWidth * 4;
            // The least size is iBytesPerLine * (iHeight - 1) + iWidth * 4. For 600 pixels in rows
            // of 2432 bytes that is 218,848 of 218,880 bytes; one byte less must throw.
            EXPECT_NO_THROW(Await(Snapshot::BgraToJpegAsync(bgra.chopped(iPadding), iWidth, iHeight, iBytesPerLine)));
            EXPECT_THROW(Await(Snapshot::BgraToJpegAsync(bgra.chopped(iPadding + 1), iWidth, iHeight, iBytesPerLine)),
                         Error);
        }
    }
}

TEST(TileRecord, RefreshesItsThumbnailAndStoresNoPassword) {
    WebServer camera;
    camera.Route("/jpg", {{"body_base64", Picture({1280, 720}).toBase64().toStdString()},
                          {"auth", {"digest"}},
                          {"password", "pw-of-tile"}});
    // The address carries a different password from the record's. Both start with "pw-of", so one
    // search finds either of them in the file.
    const QString sURL = camera.Url("/jpg").toString().replace("://", "://admin:pw-of-address@");
    Await(Snapshot{.sID = "id", .sURL = sURL, .sUserName = "admin", .sPassword = "pw-of-tile"}.SaveAsync("tile"));
    EXPECT_FALSE(ReadFile(PathOf("tile")).contains("pw-of"));
    EXPECT_TRUE(ReadFile(PathOf("tile")).startsWith("{\n  \"sID\": \"id\",\n  \"sName\": null,\n"));

    auto record = Await(Snapshot::GetSnapshotAsync("tile")).value();
    // The server accepts only pw-of-tile, so success shows that the password came back with the
    // record and was preferred to the one in the address.
    EXPECT_TRUE(Await(record.UpdateSnapshot()));
    EXPECT_EQ(Await(Snapshot::GetSnapshotDataAsync("tile")), Picture({1280, 720}));
    record.sPassword = "wrong";
    // A refused login gives false and leaves the thumbnail alone. A second store would have
    // produced id-prior.jpg.
    EXPECT_FALSE(Await(record.UpdateSnapshot()));
    EXPECT_EQ(SizeOf("id-last.jpg"), QSize(310, 174));
    EXPECT_FALSE(QFile::exists(PathOf("snapshots/id-prior.jpg")));
    record.sURL = "no address";
    // An address that cannot be used at all throws, unlike a fetch that fails.
    EXPECT_THROW(Await(record.UpdateSnapshot()), Error);

    // The second pass deletes a file that is already gone, which must not be an error.
    for (int i = 0; i < 2; ++i) Await(Snapshot::DeleteSnapshotFileAsync("tile"));
    EXPECT_FALSE(Await(Snapshot::GetSnapshotAsync("tile")));
}

TEST(TileRecord, ConvertsTheOlderFormAndRefusesOthers) {
    ExpectedReports reports({"Converted a snapshot file", "Unknown format in snapshot file: tile"});
    FileSystem::ReplaceFile(PathOf("tile"), R"(<Snapshot xmlns="urn:records" xmlns:i="urn:i"><sID>id</sID>
        <sName i:nil="true"/><sPassword>pw-of-tile</sPassword><sURL>http://h/?a&amp;b</sURL></Snapshot>)");
    // The first pass reads the XML and rewrites the file without the password; the second reads
    // the rewritten file and must give the same record, password included.
    for (int i = 0; i < 2; ++i) {
        const auto record = Await(Snapshot::GetSnapshotAsync("tile")).value();
        EXPECT_EQ(record.sID + " " + record.sURL + " " + record.sPassword, "id http://h/?a&b pw-of-tile");
        EXPECT_FALSE(ReadFile(PathOf("tile")).contains("pw-of"));
    }
    // The first text has the right element name but not the namespace of the accepted form, and
    // that is enough to refuse it.
    for (const char* text : {"<Snapshot><sID>id</sID></Snapshot>", "<Other/>", "[]"}) {
        FileSystem::ReplaceFile(PathOf("tile"), text);
        EXPECT_FALSE(Await(Snapshot::GetSnapshotAsync("tile"))) << text;
    }
    // Three texts were refused, yet the total is 2 with the conversion included, so not every
    // refused read adds to the count.
    EXPECT_EQ(reports.Count(), 2);
}

}  // namespace
