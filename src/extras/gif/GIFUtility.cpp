/*
 * Plays GIF files into an image in two ways, both as detached coroutines. The direct way has the
 * decoder compose each frame when it is due. The scaled way first writes all frames as JPEG into a
 * temporary file and then loops over that, without the decoder. Both share a `Stage`, which must
 * be asked again after each await, because the image may be gone or the playback cancelled by
 * then.
 */
#include "extras/gif/GIFUtility.h"

#include <QFile>
#include <QUuid>

#include "core/Dialogs.h"
#include "core/Files.h"
#include "core/Reports.h"

namespace GIF {
namespace {

constexpr auto kFrameType = GIFrame::GIFrameType::InMemoryRandomAccessStream;
using Clock = std::chrono::steady_clock;

/// Where a playback shows its frames, and whether it still should.
struct Stage {
    // Becomes null when the image is destroyed, which `IsOver` takes as the end.
    QPointer<StillImage> image;
    CancelToken stop;

    bool IsOver() const { return !image || stop.IsCancelled(); }

    Task<> ShowAsync(QByteArray jpeg) const {
        const auto picture = co_await Utility::GetBitmapImageAsync(std::move(jpeg));
        // Asked again after the await; otherwise a cancelled playback could draw over the one that
        // replaced it.
        if (!IsOver()) image->SetImage(picture);
    }

    /// The time that making the frame took counts towards its delay.
    Task<bool> WaitAsync(Clock::time_point start, int iHundredths) const {
        // A delay of 10 is 100 ms, so a frame that took 30 ms to make leaves 70. Rounding up keeps
        // the next frame from coming early.
        return Delay(std::chrono::ceil<std::chrono::milliseconds>(start + iHundredths * 10ms - Clock::now()), stop);
    }

    Task<> WaitForVisible(QPointer<QQuickItem> container) const {
        while (!IsOver() && container) {
            const double dTop = image->mapToItem(container, {0, 0}).y();
            // Only the top edge counts: in a container 600 high, 0 to 600 passes and -1 goes on
            // waiting.
            if (dTop >= 0 && dTop <= container->height()) break;
            co_await Delay(100ms, stop);
        }
    }
};

// Everything is taken by value, since the coroutine outlives the call that started it.
Task<> PlayAsync(QString sf, Stage stage, bool bLooping, std::function<void()> finishCallback,
                 std::shared_ptr<const AtomicBool> bPause) {
    const auto decoder = co_await GIFUtility::CreateGIFDecoderAsync(sf);
    // Another pass needs `bLooping` and at least one picture in this one. A file whose frames all
    // fail thus ends instead of spinning without a wait.
    for (bool bAgain = decoder->sError.isEmpty(); bAgain;) {
        bAgain = false;
        decoder->RestartFrameIndex();
        for (const auto& frame : decoder->structure.listImageData) {
            if (stage.IsOver()) co_return;
            const auto start = Clock::now();
            const auto picture = co_await decoder->GetNextFrameAsync(kFrameType, 1);
            if (picture.imrs.isEmpty()) continue;

            bAgain = bLooping;
            co_await stage.ShowAsync(picture.imrs);
            // The pause is looked at once the delay is over, so playback halts on the frame that
            // is showing.
            co_await stage.WaitAsync(start, frame.Delay());
            while (!stage.IsOver() && bPause && bPause->bValue()) co_await Delay(100ms, stage.stop);
        }
        // A playback stopped during its last frame must not report a finished pass.
        if (stage.IsOver()) co_return;
        if (finishCallback) finishCallback();
    }
}

/// The frames of a scaled playback as JPEG pictures, one after the other, in a file that goes with this object.
class ThumbGIFData {
public:
    ~ThumbGIFData() {
        // A name is set only in `Create`, so a build that failed early removes just what it had
        // begun. `QFile::remove` closes the file first.
        for (auto* file : {&_data, &_parameters}) {
            if (!file->fileName().isEmpty()) file->remove();
        }
    }

    Task<> BuildAsync(QString sf, float fScale, QString sfTemp, Stage stage) {
        const auto decoder = co_await GIFUtility::CreateGIFDecoderAsync(sf);
        // Leaves both lists empty, and the player then shows nothing.
        if (!decoder->bValid || !decoder->sError.isEmpty()) co_return;

        Create(_data, sfTemp, ".data");
        for (const auto& frame : decoder->structure.listImageData) {
            if (stage.IsOver()) co_return;
            const auto picture = co_await decoder->GetNextFrameAsync(kFrameType, fScale);
            if (picture.imrs.isEmpty()) continue;
            Write(_data, picture.imrs);
            // Both lists grow only after the write has succeeded, so entry i of each describes the
            // i-th picture in the file. Of 5 frames with one undecodable, 4 entries remain.
            listImageSize.push_back(static_cast<int>(picture.imrs.size()));
            listDelay.push_back(frame.Delay());
        }
        Create(_parameters, sfTemp, ".param");
        Write(_parameters,
              "<ThumbGIFData>" + Xml("listDelay", listDelay) + Xml("listImageSize", listImageSize) + "</ThumbGIFData>");
    }

    /// Frames are read in order.
    QByteArray Read(std::size_t iFrame) {
        // After building, or after a pass, the position is elsewhere. Later frames rely on it:
        // with sizes 900 and 700, frame 1 is found at 900 because frame 0 was just read.
        if (iFrame == 0) _data.seek(0);
        QByteArray jpeg = _data.read(listImageSize[iFrame]);
        if (jpeg.size() != listImageSize[iFrame]) {
            throw Error(ErrorKind::IO, QString("Frame %1 of %2 is cut short.").arg(iFrame).arg(_data.fileName()));
        }
        return jpeg;
    }

    std::vector<int> listDelay;
    std::vector<int> listImageSize;

private:
    static void Create(QFile& file, const QString& sFolder, const QString& sExtension) {
        file.setFileName(FileSystem::Child(sFolder, QUuid::createUuid().toString(QUuid::WithoutBraces) + sExtension));
        FileSystem::CreateFile(file.fileName(), FileSystem::Access::Private);
        if (!file.open(QIODevice::ReadWrite)) throw Error(ErrorKind::IO, file.errorString());
    }

    static void Write(QFile& file, const QByteArray& bytes) {
        // Flushing brings out a failed write, such as on a full disk, here and not at a later
        // read.
        if (file.write(bytes) != bytes.size() || !file.flush()) throw Error(ErrorKind::IO, file.errorString());
    }

    static QByteArray Xml(const QByteArray& name, const std::vector<int>& values) {
        QByteArray items;
        for (const int iValue : values) items += "<int>" + QByteArray::number(iValue) + "</int>";
        return '<' + name + '>' + items + "</" + name + '>';
    }

    QFile _data;
    QFile _parameters;
};

Task<> PlayScaledAsync(QString sf, Stage stage, bool bLooping, float fScale, AsyncLock lock,
                       QPointer<QQuickItem> container, QString sfTemp) {
    // An image that goes away or never scrolls into view costs no decoding.
    co_await Delay(500ms, stage.stop);
    co_await stage.WaitForVisible(container);

    ThumbGIFData frames;
    try {
        // Held only to the end of this block, so playing does not keep others from making their
        // frames.
        const auto guard = co_await lock.LockAsync();
        // The wait for the lock can be long, so the stage is asked again.
        if (!stage.IsOver()) co_await frames.BuildAsync(sf, fScale, sfTemp, stage);
    } catch (const Error& ex) {
        // Frames written before a failure are still played below. A file that was not found is
        // passed over in silence.
        if (!Utility::IsEnvironmentFailure(ex)) {
            Utility::LogMessageJsonExAsynch(
                "Exception in creating the data and parameter files in PlayScaledGIFAsync().", ex);
        } else if (ex.Kind() != ErrorKind::NotFound) {
            Utility::ShowMessageAsync("Error: " + ex.Message());
        }
    }

    co_await stage.WaitForVisible(container);
    do {
        // A frame that cannot be shown ends its pass, not the playback.
        bool bFailed = false;
        try {
            for (std::size_t i = 0; i < frames.listDelay.size() && !stage.IsOver(); ++i) {
                const auto start = Clock::now();
                co_await stage.ShowAsync(frames.Read(i));
                // Time out of view counts towards the delay, as `start` was taken before.
                co_await stage.WaitForVisible(container);
                co_await stage.WaitAsync(start, frames.listDelay[i]);
            }
        } catch (const std::exception& ex) {
            Utility::LogOrReport("Exception in displaying a frame in PlayScaledGIFAsync():", ex);
            // A handler may not contain `co_await`, so the pause is left to the code after it.
            bFailed = true;
        }
        // Nor does a pass that keeps failing go round without a pause.
        if (bFailed) co_await Delay(100ms, stage.stop);
    } while (bLooping && !frames.listDelay.empty() && !stage.IsOver());
}

}  // namespace

bool GIFUtility::IsGIFFile(QByteArrayView abData) {
    // Data shorter than three bytes gives false. The version behind the letters is not looked at.
    return abData.startsWith("GIF");
}

bool GIFUtility::IsGIFFile(QIODevice* stream) {
    // The stream is not rewound, so a caller that reads on has to seek back.
    return stream && stream->read(1) == "G" && stream->read(1) == "I" && stream->read(1) == "F";
}

Task<std::shared_ptr<GIFDecoder>> GIFUtility::CreateGIFDecoderAsync(QString sfCurrent) {
    // Must be a shared_ptr, as `RetrieveData` calls `shared_from_this`. The decoder is returned
    // even after a failure, so callers look at `sError`.
    auto decoder = std::make_shared<GIFDecoder>();
    co_await decoder->RetrieveData(sfCurrent);
    co_return decoder;
}

void GIFUtility::PlayGIFAsync(const QString& sf, StillImage& image, CancelToken bDisposed, bool bLooping,
                              std::function<void()> finishCallback, std::shared_ptr<const AtomicBool> bPause) {
    Detach(PlayAsync(sf, {&image, bDisposed}, bLooping, std::move(finishCallback), std::move(bPause)),
           "Exception in PlayGIFAsync():");
}

void GIFUtility::PlayScaledGIFAsync(const QString& sf, StillImage& image, CancelToken bDisposed, bool bLooping,
                                    float fScale, AsyncLock bLock, QQuickItem& uieContainer, const QString& sfTemp) {
    Detach(PlayScaledAsync(sf, {&image, bDisposed}, bLooping, fScale, bLock, &uieContainer, sfTemp),
           "Exception in PlayScaledGIFAsync().");
}

}  // namespace GIF
