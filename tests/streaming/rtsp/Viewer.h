#pragma once

#include <gtest/gtest.h>
#include <QDir>

#include "core/Log.h"
#include "platform/Async.h"
#include "playback/MediaPlayer.h"
#include "playback/VideoCanvas.h"
#include "streaming/rtsp/RTSPDecoder.h"
#include "support/Wait.h"

inline void PrintTo(TransportProtocol protocol, std::ostream* out) {
    *out << ToString(protocol).toStdString();
}

inline const auto kEveryTransport =
    testing::Values(TransportProtocol::TCP, TransportProtocol::UDP, TransportProtocol::HTTP);

/// An RTSP decoder with what a camera view gives it. A test that fails gets the decoder's log.
struct Viewer {
    Viewer(const QUrl& uri, TransportProtocol protocol) {
        decoder.StreamingUri = uri;
        decoder.transportProtocol = protocol;
        decoder.img = canvas;
        decoder.MpeVideo = std::make_shared<MediaPlayer>(canvas);
        decoder.MpeAudio = std::make_shared<MediaPlayer>();
        decoder.StatusPropertySetter = [this](const QString& sStatus) { statuses << sStatus; };
    }

    ~Viewer() {
        Close();
        if (testing::Test::HasFailure()) std::puts(qPrintable(decoder.debugLogger->GetLog()));
    }

    /// Disposes of the decoder and waits until its thread has ended.
    void Close() {
        decoder.Dispose();
        Await(PendingWork::AllDoneAsync());
    }

    [[nodiscard]] bool WaitForStatus(const QString& sPart, int iTimes = 1) const {
        return WaitFor([&] { return statuses.filter(sPart).size() >= iTimes; });
    }

    /// Waits for so many further pictures, the last of that width.
    [[nodiscard]] bool WaitForPictures(int iCount, int iWidth = 320) const {
        const auto iWanted = canvas->PresentedCount() + iCount;
        return WaitFor([&] {
            return canvas->PresentedCount() >= iWanted && canvas->LastPicture()->Size().width() == iWidth &&
                   decoder.bVideoPlayStarted == true;
        });
    }

    const std::shared_ptr<VideoCanvas> canvas = std::make_shared<VideoCanvas>();
    QStringList statuses;
    RTSPDecoder decoder;
};

/// The sockets that this process has open, and its stream threads.
inline int CountStreamResources() {
    int iCount = 0;
    for (const auto& file : QDir("/proc/self/fd").entryInfoList(QDir::System | QDir::Files)) {
        iCount += file.symLinkTarget().contains("socket:");
    }
    for (const auto& sTask : QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile name("/proc/self/task/" + sTask + "/comm");
        iCount += name.open(QIODevice::ReadOnly) && name.readAll() == "stream\n";
    }
    return iCount;
}
