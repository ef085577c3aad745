/*
 * Holds what stream decoders have in common: the end of their life, their log, the way to the UI
 * thread and the text about their state. `Dispose` sets the shared `bStop`, and calls queued
 * through `coreDispatcher` test it just before they run.
 */
#include "streaming/VideoDecoder.h"

#include <QLocale>

#include "core/Log.h"
#include "core/Reports.h"
#include "core/Reviews.h"
#include "core/Settings.h"
#include "platform/MainThread.h"

VideoDecoder::VideoDecoder() : debugLogger(std::make_shared<DebugLogger>("Video Decoder debugging log")) {}

VideoDecoder::~VideoDecoder() {
    // Virtual calls no longer reach a derived class here, so a derived class must let go of its
    // own resources in its own destructor.
    if (!bDisposed) VideoDecoder::Dispose();
}

void VideoDecoder::StartDecoding() {
    bEnableAudioInRecording = Utility::GetOrSetDefaultSettingValue(Settings::ENABLE_AUDIO_IN_RECORDING_KEY);
}

void VideoDecoder::Dispose(bool bDisposing) {
    // An empty `bVideoPlayStarted` does not equal true, and the test of `bDisposed` keeps a second
    // call from counting twice.
    if (!bDisposed && !bDisposing && bVideoPlayStarted == true) Utility::IncreasePositiveExperience();
    bDisposed = true;
    bStop->TrySetTrue();
    AddLog("Video decoder disposed.");
}

void VideoDecoder::AddLog(const QString& sEntry) const {
    debugLogger->AddLog(sEntry);
}

void VideoDecoder::LogMessage(const QString& sMessage) {
    Utility::LogMessageJsonAsync(sMessage);
}

void VideoDecoder::LogException(const QString& sMessage, const std::exception& ex, std::source_location where) {
    Utility::LogMessageJsonExAsynch(sMessage, ex, where);
}

VideoDecoder::Dispatcher VideoDecoder::coreDispatcher() const {
    // The flag is set on the UI thread before the decoder goes, so a call that finds it clear finds the decoder too.
    return [bStop = bStop](std::function<void()> call) {
        PostToMainThread([bStop, call = std::move(call)] {
            // The queued call shares ownership of the flag, so this test works even after the
            // decoder is destroyed.
            if (!bStop->bValue()) call();
        });
    };
}

QString VideoDecoder::VideoInfoBase() const {
    if (!bVideoPlayStarted) return "Video streaming has not started.";
    if (!*bVideoPlayStarted) {
        return "Video streaming has failed.  Message from the decoder: " + sVideoFailureInformation;
    }
    return "Frame Rate (fps): " + Rounded(fFrameRate, 1) + NL + "Data Rate (Mbit/s): " + Rounded(fDataRateMbits, 3) +
           NL + QString("Resolution: %1x%2").arg(iWidth).arg(iHeight);
}

QString Rounded(double dValue, int iDecimals) {
    // The inner conversion rounds, the outer one drops the zeros: 25.04 with one decimal becomes
    // "25.0", then "25".
    return QString::number(QString::number(dValue, 'f', iDecimals).toDouble(), 'f', QLocale::FloatingPointShortest);
}
