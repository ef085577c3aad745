/*
 * Checks that a missing device is reported as an Error, and that the converter keeps length and
 * pitch when its input comes in uneven pieces. The first test needs a machine without a
 * microphone.
 */
#include "platform/Microphone.h"

#include <gtest/gtest.h>

#include "platform/Error.h"
#include "platform/MicrophoneConverter.h"
#include "support/Media.h"

TEST(Microphone, SaysSoWhenThereIsNoDevice) {
    EXPECT_FALSE(Microphone::IsAvailable());
    EXPECT_THROW(Microphone::Open({}), Error);
}

TEST(MicrophoneConverter, GivesEightKilohertzMonoWhereverTheReadsEnd) {
    QAudioFormat format;
    // A default format is invalid, and the constructor refuses it.
    EXPECT_THROW(MicrophoneConverter{format}, Error);
    format.setSampleRate(44'100);
    format.setChannelCount(2);
    format.setSampleFormat(QAudioFormat::Float);
    MicrophoneConverter converter(format);

    const QByteArray captured = RunFfmpeg("-f lavfi -i sine=440:r=44100:d=1 -ac 2 -f f32le -");
    // An empty read comes first and must not disturb those after it.
    QByteArray abPCM = converter.Convert({});
    // A stereo float frame has 8 bytes and 1001 is 125 * 8 + 1, so reads end inside a sample and
    // the converter must carry the rest over.
    for (qsizetype i = 0; i < captured.size(); i += 1001) abPCM += converter.Convert(captured.mid(i, 1001));
    // One second at 8000 samples of 2 bytes is 16,000 bytes.
    EXPECT_NEAR(abPCM.size(), 16'000, 100);
    EXPECT_NEAR(MeasureTone(abPCM, Microphone::kSampleRate), 440, 2);
}
