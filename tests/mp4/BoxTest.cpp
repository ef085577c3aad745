/*
 * Checks MP4 boxes in both directions: boxes built in memory are serialised and compared with
 * bytes spelled out in hexadecimal, and hand-made bytes are loaded to give either the expected
 * fields or a particular error. Spell and Boxed make the bytes, Written and Read lead from box to
 * bytes and back, and MovieOf builds a movie header from a coded test stream. The sizes in the
 * expected bytes include the box's own header, so a longer field also changes the size of the
 * boxes around it.
 */
#include <gmock/gmock.h>
#include <QBuffer>

#include "mp4/AudioSampleEntry.h"
#include "mp4/FragmentBoxes.h"
#include "mp4/MovieBoxes.h"
#include "mp4/SampleTableBoxes.h"
#include "mp4/TrackBoxes.h"
#include "mp4/VideoSampleEntries.h"
#include "support/CodedStream.h"
#include "support/Hex.h"
#include "support/Wait.h"

using namespace MP4;
using testing::HasSubstr;
using testing::ThrowsMessage;

namespace {

/// Hexadecimal bytes, with text between single quotes.
QByteArray Spell(const QByteArray& sText) {
    QByteArray bytes;
    bool bQuoted = false;
    // Splitting at the quotes makes hexadecimal and text alternate, beginning with hexadecimal:
    // "0000000C'url '00000001" gives 0000000C, "url " and 00000001. A string that opens with a
    // quote has an empty first part, which adds nothing. fromHex skips the spaces that group the
    // digits.
    for (const QByteArray& part : sText.split('\''))
        bytes += std::exchange(bQuoted, !bQuoted) ? part : QByteArray::fromHex(part);
    return bytes;
}

// The size counts its own four bytes and the four of the type, so an empty body gives 8. The type
// must be four characters long, or the size is wrong.
QByteArray Boxed(const QByteArray& sType, const QByteArray& body = {}) {
    return ToByteArray(PCLUtility::GetByteArrayBigEndian<std::uint32_t>(body.size() + 8)) + sType + body;
}

QByteArray Written(MP4Box&& box) {
    return ToByteArray(box.ToBytes());
}

// Takes the bytes by value because QBuffer works on an array that must outlive the loading. What
// Load throws passes through to the caller, and the tests of malformed input rely on that.
template <class Box>
std::unique_ptr<Box> Read(QByteArray bytes) {
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    BoxReader reader(buffer);
    auto box = std::make_unique<Box>();
    box->Load(reader);
    return box;
}

// The sound track gets a duration of 160'000 in its own time scale of 16'000 a second, which is 10
// s.
QByteArray MovieOf(const StreamFormat& format) {
    MovieBox movie;
    movie.Add<MovieHeader>(VIDEO_TIME_SCALE, 0);
    movie.Add<TrackBox>().Configure(Track::Video, format);
    movie.Add<TrackBox>().Configure(Track::Audio, format, 160'000);
    movie.Add<MovieExtendsBox>(true);
    return Written(std::move(movie));
}

}  // namespace

TEST(Boxes, AreWrittenByteForByte) {
    EXPECT_EQ(Written(FileTypeBox()), Spell("00000020'ftypmp42'00000000'avc1mp42isomiso6'"));
    EXPECT_EQ(Written(DataInformationBox()),
              Spell("00000024'dinf'0000001C'dref'00000000 00000001 0000000C'url '00000001"));
    EXPECT_EQ(Written(HandlerReferenceBox("vide")),
              Spell("0000002E'hdlr'00000000 00000000'vide'00000000 00000000 00000000'Media Handler'00"));
    // The defaults belong to tracks 1 and 2: a sample lasts 0x21 = 33 units in the first and 0x400
    // = 1024, the length of an AAC frame, in the second.
    EXPECT_EQ(Written(MovieExtendsBox(true)),
              Spell("00000048'mvex'00000020'trex'00000000 00000001 00000001 00000021 00000000 00010000"
                    "00000020'trex'00000000 00000002 00000001 00000400 00000000 00010000"));
    // The descriptor sizes nest: 0x11 = 17 is 13 bytes of decoder settings and the 4 of "0502
    // 1210"; 0x19 = 25 is 3 bytes, those 17 with their 2 of header, and the 3 of "060102". The
    // rate given, 64'000, is the average 0000FA00; the maximum before it, 0001F400, is 128'000.
    EXPECT_EQ(Written(AudioSampleEntryAAC("AAC", 64'000, Bytes{0x12, 0x10})),
              Spell("0000004B'mp4a'000000000000 0001 0000000000000000 0002 0010 0000 0000 AC440000"
                    "00000027'esds'00000000 0319 000000 0411 40 15 001800 0001F400 0000FA00 0502 1210 060102"));
    // The name fills 32 bytes: its length 0A, ten letters and 21 zeros. In avcC, 640028 repeats
    // the three bytes behind the first of the sequence parameter set, FF ends in the bits for
    // four-byte sample lengths, and E1 holds a count of one set in its low five bits.
    EXPECT_EQ(Written(AVCSampleEntry({0x67, 0x64, 0x00, 0x28}, {0x68, 0xEE}, 1280, 720)),
              Spell("0000006F'avc1'000000000000 0001 00000000 000000000000000000000000 0500 02D0 00480000 00480000"
                    "00000000 0001 0A'AVC Coding'000000000000000000000000000000000000000000 0018 FFFF"
                    "00000019'avcC'01 640028 FF E1 0004 67640028 01 0002 68EE"));
}

TEST(Boxes, TheSoundEntryTellsTheChannelsAndRateOfTheStream) {
    const struct {
        QString sCommonName;
        std::optional<Bytes> config;
        int iChannels;
        std::uint32_t uiRate;
    } cases[]{
        {"AAC", FromHex("1408"), 1, 16'000},
        {"AAC", FromHex("1210"), 2, 44'100},
        {"AAC", FromHex("1780181C88"), 1, 12'345},            // a frequency outside the table
        {"AAC", FromHex("2B118800"), 2, 48'000},              // replicated band: 24 kHz inside, 48 kHz out
        {"AAC", FromHex("EB098800"), 2, 48'000},              // parametric stereo: one channel inside, two out
        {"AAC", FromHex("14000608050001088000"), 6, 16'000},  // channels placed by a program config element
        {"AAC", FromHex("1010"), 2, 48'000},                  // 96 kHz does not fit the field
        {"AAC", FromHex("3400060400002000A0"), 2, 16'000},    // scalable: the layer follows the program config element
        {"AAC", FromHex("F84840"), 2, 44'100},                // an escaped object type
        {"AAC", FromHex("130856E598"), 1, 48'000},            // the replicated band announced behind the core
        {"AAC", FromHex("130856E59D4880"), 2, 48'000},        // and parametric stereo with it
        {"AAC", FromHex("130856E500"), 1, 24'000},            // announced as absent
        {"AAC", FromHex("121056"), 2, 44'100},                // something cut short behind the core
        {"AAC", FromHex("130005840100000002414256E598"), 2, 48'000},  // a program config element with a comment
        {QStringLiteral("G.711 µ-law"), std::nullopt, 1, 8'000},
    };
    // The configuration is read as bits: 1210 is 00010 0100 0010, object type 2, frequency index 4
    // (44.1 kHz) and two channels. Without a configuration, as for G.711, the entry has one
    // channel at 8 kHz.
    for (const auto& [sCommonName, config, iChannels, uiRate] : cases) {
        const AudioSampleEntryAAC entry(sCommonName, 64'000, config);
        EXPECT_EQ(entry.channelcount, iChannels) << sCommonName.toStdString() << (config ? ToHex(*config) : "");
        // The rate is a 16.16 fixed-point number, so its whole part ends at 65'535. That is why
        // the 96 kHz case expects 48'000.
        EXPECT_EQ(entry.samplerate, uiRate << 16) << sCommonName.toStdString() << (config ? ToHex(*config) : "");
        EXPECT_EQ(entry.samplesize, 16);
    }
    // 1688 holds frequency index 13 and 1440 channel configuration 8, both reserved. 1780000008
    // spells its frequency out, as zero. 12 has three bits left where the index needs four, and
    // 14000604 stops inside its program config element.
    for (const auto& [sConfig, sError] : {std::pair{"1688", "reserved sampling frequency"},
                                          {"1440", "reserved channel configuration"},
                                          {"1780000008", "no sampling frequency"},
                                          {"14000604", "ended"},
                                          {"12", "ended"}}) {
        EXPECT_THAT([&] { AudioSampleEntryAAC("AAC", 64'000, FromHex(sConfig)); },
                    ThrowsMessage<Error>(HasSubstr(sError)))
            << sConfig;
    }
}

TEST(Boxes, TheH265RecordIsTheOneThatFfmpegDerives) {
    const CodedStream stream({.encoding = VideoEncoding::H265});
    const ParameterSets& sets = stream.format.video;
    FileSystem::ReplaceFile(TempPath("in.hevc"), ToByteArray(stream.Picture(0, 0)->getData()));
    // Copying without encoding makes ffmpeg derive its own hvcC box from the parameter sets in the
    // picture, which serves as the reference.
    RunFfmpeg("-i " + TempPath("in.hevc") + " -c copy " + TempPath("peer.mp4"));
    const QByteArray peer = FileSystem::ReadFile(TempPath("peer.mp4"));

    const QByteArray record = ToByteArray(HEVCDecoderConfigurationRecord(sets.vPS, sets.sPS, sets.pPS).listData);
    // The four bytes of the type are skipped, so both sides begin at the body of the record.
    EXPECT_EQ(record.left(21), peer.mid(peer.indexOf("hvcC") + 4, 21));
    // The bytes behind those compared with the peer are spelled out: 03 ends in the bits for
    // four-byte sample lengths, the next 03 counts three arrays, and the first array holds type
    // 0x20 = 32, the video parameter set, once.
    EXPECT_EQ(record.mid(21, 5), Spell("03 03 20 0001"));
    EXPECT_THROW(HEVCDecoderConfigurationRecord({}, sets.sPS, sets.pPS), Error);
}

TEST(Boxes, DescriptorSizesTakeAsFewBytesAsTheyNeed) {
    // A size is written seven bits to a byte, and the high bit says that another byte follows. 127
    // fits into 7F; 128 is 1 × 128 + 0 and becomes 81 00; 16384 is 1 × 128 × 128 and becomes 81 80
    // 00.
    for (const auto& [iSize, sHeader] : {std::pair{0, "0500"}, {127, "057F"}, {128, "058100"}, {16384, "05818000"}}) {
        DecoderSpecificInfo info;
        info.AddData(Bytes(iSize));
        // Cutting off the payload leaves the tag 05 and the size.
        EXPECT_EQ(ToByteArray(info.OutputData()).chopped(iSize), Spell(sHeader));
    }
}

TEST(Boxes, AMovieIsReadBackAsItWasWritten) {
    for (const VideoEncoding encoding : {VideoEncoding::H264, VideoEncoding::H265}) {
        const QByteArray written = MovieOf(CodedStream({.encoding = encoding}).WithAAC().format);
        const auto movie = Read<MovieBox>(written);

        EXPECT_TRUE(movie->bHaveFragment());
        // Widths are 16.16 fixed-point numbers and volumes 8.8, so 0x0100 is full volume.
        EXPECT_EQ(movie->trackBoxVideo->trackHeaderBox->width, 96U << 16);
        EXPECT_EQ(movie->trackBoxVideo->trackHeaderBox->volume, 0);
        EXPECT_EQ(movie->trackBoxAudio->trackHeaderBox->volume, 0x0100);
        // The 10 s of sound are counted here in millionths of a second, although the media header
        // of the track counts 16'000 a second.
        EXPECT_EQ(movie->trackBoxAudio->trackHeaderBox->duration, 10'000'000U);
        EXPECT_EQ(movie->trackBoxAudio->mediaBox->mediaHeaderBox->timescale, 16'000U);

        // The reader skips the empty tables.
        for (const TrackBox* track : {movie->trackBoxVideo, movie->trackBoxAudio}) {
            // The empty tables go back in before the comparison, in the order in which they were
            // written; another order would give the same sizes but other bytes.
            SampleTableBox& table = *track->SampleTable();
            table.Add<TimeToSampleBox>();
            table.Add<SampleToChunkBox>();
            table.Add<SampleSizeBox>();
            table.Add<ChunkOffsetBox>();
        }
        EXPECT_EQ(Written(std::move(*movie)), written);
    }
}

TEST(Boxes, WidenOnlyWhenAValueNeedsIt) {
    // 4'000'000'000 still fits into 32 bits, whose limit is 4'294'967'295, so the header keeps its
    // short form. 4'800'000'000 does not, and has to survive the way to bytes and back.
    EXPECT_EQ(MovieHeader(1'000'000, 4'000'000'000).Length(), 108U);
    EXPECT_EQ(Read<MovieHeader>(Written(MovieHeader(1'000'000, 4'800'000'000)))->duration, 4'800'000'000U);

    MediaDataBox mediaData;
    // With the 8 bytes of header this makes 0xFFFFFFFF, the largest size the short form can hold.
    // One byte more needs the long form: a size field of 1 and a 64-bit size behind the type, now
    // with 16 bytes of header, 0xFFFFFFF8 + 16 = 0x100000008.
    mediaData.iMediaDataSize = 0xFFFFFFF7;
    EXPECT_EQ(ToByteArray(mediaData.ToBytes()), Spell("FFFFFFFF'mdat'"));
    ++mediaData.iMediaDataSize;
    EXPECT_EQ(ToByteArray(mediaData.ToBytes()), Spell("00000001'mdat'0000000100000008"));
}

TEST(Boxes, OptionalFieldsOfFragmentsFollowTheirFlags) {
    // Flags 0x305 announce a data offset, flags for the first sample, and a duration and a size
    // per sample. So two samples follow: 0xBB8 = 3000 units with 10 bytes, and 0xFA0 = 4000 with
    // 20.
    const QByteArray run =
        Boxed("trun", Spell("00000305 00000002 FFFFFFF0 00000001 00000BB8 0000000A 00000FA0 00000014"));
    // Flags 0x3B announce a 64-bit base offset, a description index and defaults for duration,
    // size and flags. The values differ, so that a field read from the wrong place shows.
    const QByteArray header =
        Boxed("tfhd", Spell("0000003B 00000001 0000000100000002 00000003 00000004 00000005 00000006"));
    const QByteArray bytes = Boxed("moof", Boxed("traf", header + run));
    const auto fragment = Read<MovieFragmentBox>(bytes);

    // 3000 + 4000 from the run; the default duration of 4 in the header does not count where
    // samples have their own.
    EXPECT_EQ(fragment->GetVideoDuration(), 7000);
    EXPECT_EQ(fragment->GetAudioDuration(), 0);
    EXPECT_EQ(fragment->trackFragmentBoxVideo->trackFragmentHeaderBox->base_data_offset, 0x100000002U);
    const TrackFragmentRunBox& read = *fragment->trackFragmentBoxVideo->listTrackFragmentRunBox.at(0);
    EXPECT_EQ(read.data_offset, -16);
    EXPECT_TRUE(read.IsSyncSample(0));
    EXPECT_FALSE(read.IsSyncSample(1));
    EXPECT_EQ(Written(std::move(*fragment)), bytes);
}

TEST(Boxes, MalformedInputIsRefused) {
    // Loading goes down from box to box, so a faulty box has to lie inside the right parents to
    // reach the code that refuses it.
    const auto inTrack = [](const QByteArray& box) { return Boxed("moov", Boxed("trak", box)); };
    const auto inTable = [&](const QByteArray& box) {
        return inTrack(Boxed("mdia", Boxed("minf", Boxed("stbl", box))));
    };
    // A box cannot be smaller than its own header of 8 bytes, nor larger than what its parent has
    // left: the "free" that claims 9 bytes lies in a body of 8.
    const std::pair<QByteArray, const char*> movies[] = {
        {Boxed("moof"), "Wrong type for MovieBox to load: moof"},
        {inTrack(Boxed("edts")), "Unhandled mp4BoxTrack: edts"},
        {inTrack({}), "Unhandled trackBox.mediaBox.handlerRefereceBox.sHandlerType."},
        {inTable(Boxed("stss")), "Unhandled mp4Box in SampleTableBox: stss"},
        {inTable(Boxed("stsd", Spell("00000000 00000001") + Boxed("av01"))), "Unhandled mP4BoxEntry: av01"},
        {Boxed("moov", Spell("00000000'free'")), "Impossible size of box free: 0"},
        {Boxed("moov", Spell("00000009'free'")), "Impossible size of box free: 9"},
        {Boxed("moov", Boxed("mvhd")), "beyond the end of its box"},
    };
    for (const auto& [bytes, sMessage] : movies)
        EXPECT_THAT([&] { Read<MovieBox>(bytes); }, ThrowsMessage<MalformedBox>(HasSubstr(sMessage)));

    // In the third case the two fields per sample soon run past the end of the box. In the last
    // the flags announce no field, so reading samples would take no bytes and the end of the box
    // could not stop the count; it has a refusal of its own.
    const std::pair<QByteArray, const char*> trackFragments[] = {
        {Boxed("tfhd", Spell("00000000 00000003")), "Unhandled track ID."},
        {Boxed("tfdt"), "Unhandled mp4Box in TrackFragmentBox: tfdt"},
        {Boxed("trun", Spell("00000300 FFFFFFFF")), "beyond the end of its box"},
        {Boxed("trun", Spell("00000000 FFFFFFFF")), "says nothing about its samples"},
    };
    for (const auto& [bytes, sMessage] : trackFragments)
        EXPECT_THAT([&] { Read<MovieFragmentBox>(Boxed("moof", Boxed("traf", bytes))); },
                    ThrowsMessage<MalformedBox>(HasSubstr(sMessage)));

    // An outermost box has no parent to be compared with, so its size is believed until the input
    // runs out.
    EXPECT_THROW(Read<ESDBox>(Spell("7FFFFFFF'esds'00000000")), EndOfStream);
    // A "udta" box in the movie is passed over whatever it holds, and the box behind it is still
    // found.
    EXPECT_NE(Read<MovieBox>(Boxed("moov", Boxed("udta", "any body") + Boxed("mvex")))->movieExtendsBox, nullptr);
}

TEST(Boxes, ImpossibleValuesAreRefused) {
    EXPECT_THAT([] { MP4Box().ToBytes(); }, ThrowsMessage<Error>(HasSubstr("Type has not been assigned.")));
    EXPECT_THAT([] { MP4Box("abc"); }, ThrowsMessage<Error>(HasSubstr("The current one is: abc")));

    AVCSampleEntry entry({0x67, 0x64, 0x00, 0x28}, {0x68}, 16, 16);
    EXPECT_THROW(entry.SetCompressorName(QString(31, 'x')), Error);
    // The limit is on bytes, not characters: sixteen of these letters take 32 bytes in UTF-8.
    EXPECT_THROW(entry.SetCompressorName(QString(16, u'é')), Error);
    // A refused name leaves the earlier one in place.
    EXPECT_EQ(entry.compressorname(), "AVC Coding");
    // The count of sequence parameter sets has five bits, so 31 is the most it can say. Asking for
    // the length is enough to meet the error.
    entry.config->AVCConfig.listSPS.resize(32);
    EXPECT_THROW(entry.Length(), Error);
}
