/*
 * Tests GIF reading at three levels: parsing and composing bytes in memory, decoding a file
 * through `CreateGIFDecoderAsync`, and playing one in an item. `Tiny` and `GreenPixelAt` build
 * inputs of a few bytes, while `MakeGif` has ffmpeg and gifsicle make real ones, so both programs
 * must be installed. `Structure::Parse` reports bad data by throwing an `Error`, whereas a decoder
 * carries its message in `sError`. Playback is observed through the images that the item receives.
 */
#include <gmock/gmock.h>
#include <QProcess>

#include "core/Files.h"
#include "core/Log.h"
#include "driver/Driver.h"
#include "extras/gif/GIFUtility.h"
#include "extras/gif/UserControlGIFPlayer.h"
#include "support/Media.h"
#include "support/Paths.h"

namespace {

using namespace GIF;
constexpr auto kJpeg = GIFrame::GIFrameType::InMemoryRandomAccessStream;

// Every call makes a file of its own name, which gifsicle then rewrites in place because of
// `--batch`.
QString MakeGif(const QString& sSource, const QString& sGifsicleOptions = "-O1") {
    const auto sPath = TempPath(QUuid::createUuid().toString(QUuid::Id128) + ".gif");
    RunFfmpeg("-f lavfi -i " + sSource + ' ' + sPath);
    EXPECT_EQ(
        QProcess::execute("gifsicle", QStringList{"--batch", "--no-warnings"} + sGifsicleOptions.split(' ') << sPath),
        0);
    return sPath;
}

// There is one such file, so each call replaces what the previous one stored.
QString Store(const QByteArray& bytes) {
    FileSystem::ReplaceFile(TempPath("stored.gif"), bytes);
    return TempPath("stored.gif");
}

/// A screen of 2 x 2 whose table is red (the background) and green, followed by `blocks`, in hex.
QByteArray Tiny(const QByteArray& blocks) {
    // `fromHex` skips the spaces, which only group the fields. No end mark is added, so parsing
    // must also cope with data that simply stops.
    return "GIF89a" + QByteArray::fromHex("0200 0200 80 00 00  ff0000 00ff00" + blocks);
}
QByteArray GreenPixelAt(const QByteArray& leftAndTop) {
    // Gives hex text, not bytes; `Tiny` converts it together with the blocks around it.
    return "2c" + leftAndTop + "0100 0100 00  02 024c01 00";
}

/// The canvas after the last frame, a letter for each pixel.
QString Composed(const QByteArray& file) {
    const auto structure = Structure::Parse(file);
    Canvas canvas(structure);
    for (const auto& frame : structure.listImageData) canvas.DrawFrame(DecodeFrame(file, structure, frame), frame);
    QString sPixels;
    // The pixels go row by row: (0, 0), (1, 0), (0, 1), (1, 1). "grrg" is thus green at the top
    // left and bottom right. Whatever has no green counts as 'r', be it background or transparent.
    for (int i = 0; i < 4; ++i) sPixels += qGreen(canvas.Image().pixel(i % 2, i / 2)) ? 'g' : 'r';
    return sPixels;
}

TEST(GIFDecoder, GivesTheFramesThatFfmpegGives) {
    const QString sMoving = "testsrc2=s=96x64:r=10:d=0.5";
    // Gives each frame a colour table of its own, computed from that frame alone.
    const QString sOwnTables = sMoving + ",split[a][b];[a]palettegen=stats_mode=single[p];[b][p]paletteuse=new=1";
    const std::pair<QString, QString> cases[] = {
        {sMoving, "-O3"},  // transparency
        {sMoving, "--interlace"},
        {sOwnTables, "-O1"},
        {sMoving, "--unoptimize --disposal=background"},
        {sMoving, "--unoptimize --disposal=previous"},
    };
    for (const auto& [sSource, sOptions] : cases) {
        const auto sFile = MakeGif(sSource, sOptions);
        // `-vsync 0` passes the frames on as they are, so none is dropped or doubled and the two
        // sides stay in step.
        const auto expected = RunFfmpeg("-i " + sFile + " -vsync 0 -pix_fmt rgb24 -f rawvideo -");
        const auto decoder = Await(GIFUtility::CreateGIFDecoderAsync(sFile));
        ASSERT_EQ(decoder->structure.listImageData.size(), 5u) << decoder->sError.toStdString();

        for (int iFrame = 0; iFrame < 5; ++iFrame) {
            // A frame takes 96 * 64 * 3 = 18432 bytes, so frame 2 starts at 36864. Without a
            // stride `QImage` expects lines of a multiple of four bytes, which 96 * 3 = 288 is. It
            // does not copy the data, so `expected` must outlive it.
            const QImage theirs(BytesOf(expected).data() + iFrame * 96 * 64 * 3, 96, 64, QImage::Format_RGB888);
            const auto ours = QImage::fromData(Await(decoder->GetNextFrameAsync(kJpeg, 1)).imrs);
            int iFarOff = 0;  // JPEG keeps brightness well, and colour only roughly
            for (int i = 0; i < 96 * 64; ++i) {
                const auto luma = [&](const QImage& image) {
                    const auto colour = image.pixel(i % 96, i / 96);
                    return 0.299 * qRed(colour) + 0.587 * qGreen(colour) + 0.114 * qBlue(colour);
                };
                iFarOff += std::abs(luma(ours) - luma(theirs)) > 32;
            }
            // Fewer than 10 of the 6144 pixels may differ by more than 32 of 255 in brightness.
            EXPECT_LT(iFarOff, 10) << sOptions.toStdString() << ", frame " << iFrame;
        }
    }
}

TEST(GIFDecoder, ComposesOddFilesSoundly) {
    const auto first = GreenPixelAt("0000 0000"), last = GreenPixelAt("0100 0100");
    // A control block governs only the image after it, and its disposal takes effect before the
    // next one is drawn. In the second case the first green pixel is therefore cleared before the
    // last one appears: "rrrg". "Previous" on the first frame has nothing to return to and clears
    // as well, while on a later frame it brings back what the first one drew.
    const std::tuple<const char*, QByteArray, const char*> cases[] = {
        {"kept", first + last, "grrg"},
        {"background, before a frame without control", "21f9 04 08 0000 00 00" + first + last, "rrrg"},
        {"previous, on the first frame", "21f9 04 0c 0000 00 00" + first + last, "rrrg"},
        {"previous, on a later frame", first + "21f9 04 0c 0000 00 00" + first + last, "grrg"},
        {"background, on a later frame", first + "21f9 04 08 0000 00 00" + first + last, "rrrg"},
        {"transparent", "21f9 04 01 0000 01 00" + first + last, "rrrg"},
        {"transparent index outside the table", "21f9 04 01 0000 09 00" + first, "grrr"},
        {"unknown extension", "2177 02 2c2c 00" + last, "rrrg"},
        {"past the right edge", GreenPixelAt("0200 0000"), "rrrr"},
        {"unknown starter", first + "55" + last, "grrr"},
    };
    for (const auto& [sCase, blocks, sExpected] : cases) EXPECT_EQ(Composed(Tiny(blocks)), sExpected) << sCase;

    // The comment is split into pieces of three and two bytes that must be joined, and a delay of
    // 0 in the file is given as 10.
    const auto frame =
        Structure::Parse(Tiny("21fe 03 48656c 02 6c6f 00  21f9 04 00 0000 00 00" + first)).listImageData.at(0);
    EXPECT_EQ(frame.commentExtension->sComment, "Hello");
    EXPECT_EQ(frame.Delay(), 10);
}

TEST(GIFDecoder, EveryTruncationIsRefusedOrEndsEarly) {
    const auto file = FileSystem::ReadFile(MakeGif("testsrc2=s=16x16:r=10:d=0.3", "--colors=4"));
    qsizetype iWhole = 0;
    // `<=` includes the whole file, so at least one round has nothing cut off.
    for (qsizetype iSize = 0; iSize <= file.size(); ++iSize) {
        const std::vector<char> cut(file.begin(), file.begin() + iSize);  // its own block, for ASan to guard
        try {
            const auto structure = Structure::Parse(cut);
            for (const auto& frame : structure.listImageData) DecodeFrame(cut, structure, frame);
            iWhole += structure.listImageData.size() == 3;
        } catch (const Error& ex) {
            EXPECT_EQ(ex.Kind(), ErrorKind::InvalidData);
        }
    }
    // The file has 0.3 * 10 = 3 frames. Only the whole file and cuts within its last few bytes may
    // still give all three.
    EXPECT_THAT(iWhole, testing::AllOf(testing::Ge(2), testing::Le(4)));
}

TEST(GIFDecoder, SaysWhyAFileIsUnusableAndCleansItsCache) {
    const auto errorOf = [](const QByteArray& file) {
        return Await(GIFUtility::CreateGIFDecoderAsync(Store(file)))->sError;
    };
    EXPECT_EQ(errorOf(""), "The GIF file is empty.");
    EXPECT_EQ(errorOf("xGIF"), "The file does not appear to be a GIF.");
    EXPECT_EQ(errorOf(Tiny("2c 0000")), "Unable to decode this GIF file.");
    // Bytes 6 to 9 follow the signature and hold width and height, which become 65535 each.
    EXPECT_TRUE(errorOf(Tiny(GreenPixelAt("0000 0000")).replace(6, 4, "\xff\xff\xff\xff")).contains("too large"));
    {
        QFile huge(TempPath("huge.gif"));  // sparse, so it takes no room
        ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
        huge.write(Tiny(GreenPixelAt("0000 0000")));
        // One byte more than 1 GiB, which the message gives in whole megabytes as 1024.
        ASSERT_TRUE(huge.resize((qint64{1} << 30) + 1));
        huge.close();
        EXPECT_EQ(Await(GIFUtility::CreateGIFDecoderAsync(huge.fileName()))->sError,
                  "Error in decoding GIF:This GIF File may be too large for this computer to handle. File Size (MB): "
                  "1024");
        huge.remove();
    }

    QDir cache(Folders::Local() + "/GIF File Cache");
    ASSERT_TRUE(WaitFor([&] { return cache.isEmpty(); }));
    // A plain file in place of the folder keeps the cache from being created. It is removed at the
    // end, since later tests in this process need the folder.
    cache.removeRecursively();
    FileSystem::CreateFile(cache.path());
    EXPECT_EQ(errorOf(Tiny("")), "Unable to cache the GIF file for processing");
    FileSystem::RemoveFile(cache.path());
}

TEST(GIFPlayer, LoopsUntilStoppedAndGivesUpOnAFileThatShowsNothing) {
    Driver ui({});
    UserControlGIFPlayer player(ui.GetShell().Window().PageContainer());
    player.setSize({480, 320});
    int iShown = 0;
    QObject::connect(&player, &StillImage::imageChanged, [&] { ++iShown; });

    player.SetFile(MakeGif("testsrc2=s=240x160:r=50:d=0.06"));
    // The file has 0.06 * 50 = 3 frames, so more than six images take a third round.
    ASSERT_TRUE(WaitFor([&] { return iShown > 6; }));
    ui.Screenshot("gif-player");
    player.Stop();
    RunFor(100ms);
    EXPECT_TRUE(player.IsEmpty());

    int iPasses = 0;
    GIFUtility::PlayGIFAsync(Store(Tiny("2c 0000 0000 0100 0100 00 02 00")), player, {}, true, [&] { ++iPasses; });
    ASSERT_TRUE(WaitFor([&] { return iPasses > 0; }));
    // Leaves time for a second pass, which must not come although looping is asked for.
    RunFor(100ms);
    EXPECT_EQ(iPasses, 1);
}

TEST(GIFPlayer, AScaledOneWaitsUntilInViewAndLeavesNoFiles) {
    QQuickItem viewport;
    viewport.setHeight(100);
    StillImage image(&viewport);
    image.setY(150);
    const QDir frames(TempPath("frames"));
    frames.mkpath(".");

    GIFUtility::PlayScaledGIFAsync(MakeGif("testsrc2=s=200x100:r=50:d=0.06"), image, {}, false, 0.5f, {}, viewport,
                                   frames.path());
    // At 150 the image lies below the viewport's height of 100, so nothing may be shown however
    // long this takes.
    RunFor(700ms);
    EXPECT_TRUE(image.IsEmpty());
    image.setY(50);
    ASSERT_TRUE(WaitFor([&] { return !image.IsEmpty(); }));
    EXPECT_EQ(image.Image().size(), QSize(100, 50));
    EXPECT_TRUE(WaitFor([&] { return frames.isEmpty(); }));
}

TEST(GIFPlayer, AScaledOneGoesOnAfterAPassThatFailed) {
    QQuickItem viewport;
    viewport.setHeight(100);
    StillImage image(&viewport);
    int iShown = 0;
    QObject::connect(&image, &StillImage::imageChanged, [&] { ++iShown; });
    const QDir frames(TempPath("failing-frames"));
    frames.mkpath(".");
    const CancelToken stop;

    GIFUtility::PlayScaledGIFAsync(MakeGif("testsrc2=s=400x200:r=25:d=0.4"), image, stop, true, 0.5f, {}, viewport,
                                   frames.path());
    ASSERT_TRUE(WaitFor([&] { return iShown > 0; }));
    const auto data = frames.entryInfoList({"*.data"});
    ASSERT_EQ(data.size(), 1);
    const QString sData = data[0].filePath();
    // Kept before the file is cut, to be written back later.
    const QByteArray whole = FileSystem::ReadFile(sData);

    // Cut short, the frame file fails a pass; whole again, it plays on.
    QFile(sData).resize(whole.size() / 2);
    ASSERT_TRUE(WaitFor([&] { return PCLUtility::GetLog().contains("is cut short."); }));
    QFile file(sData);  // in place, since the playback holds it open
    // `ReadWrite` leaves the present content alone, where `WriteOnly` by itself would empty the
    // file on opening.
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_EQ(file.write(whole), whole.size());
    file.close();
    const int iBefore = iShown;
    EXPECT_TRUE(WaitFor([&] { return iShown > iBefore + 6; }));
    // The playback repeats until it is cancelled, and the image and viewport it uses go with this
    // scope.
    stop.Cancel();
}

}  // namespace
