/*
 * Takes fragments from any thread and writes them to the recording's file one after another on a
 * worker. AddMP4FragmentAsync queues a job and starts Drain if none is running; Drain writes until
 * the queue is empty and closes the file after the closing job. A dropped or failed fragment
 * leaves a gap, and the next one written is trimmed so that it can be decoded without what was
 * lost.
 */
#include "streaming/recording/FragmentQueue.h"

#include <QThreadPool>

#include "core/Log.h"
#include "core/Reports.h"
#include "mp4/TrackBoxes.h"

namespace {

/// About two minutes of video.
constexpr std::size_t kWaitingFragmentsMax = 24;

/// Apart from the program's other workers, so that a slow rebuild holds up no recording and a stalled disk nothing
/// else.
QThreadPool& Writers() {
    static const auto pool = [] {
        auto created = std::make_unique<QThreadPool>();
        created->setMaxThreadCount(16);
        return created;
    }();
    return *pool;
}

/// Drops the pictures before the fragment's first key frame, which refer to pictures that were lost, and their sound.
void DropLeadIn(MP4::Fragment& fragment, const MP4::StreamFormat& format) {
    // Without a key frame the fragment stays whole. The loop below has no check for an empty list
    // and counts on this one.
    if (!MP4::HasIDR(fragment.video)) return;
    std::uint64_t uiDropped = 0;
    for (; !fragment.video.front().StartsWithKeyFrame(); fragment.video.pop_front())
        uiDropped += fragment.video.front().Duration();

    const auto uiAudioLength = MP4::Rescale(uiDropped, MP4::VIDEO_TIME_SCALE, format.TimeScale(MP4::Track::Audio));
    // From here the variable counts sound. If one second of pictures went and the audio scale is
    // 8000, samples of 160 are removed until 8000 is reached, which takes 50.
    for (uiDropped = 0; uiDropped < uiAudioLength && !fragment.audio.empty();)
        uiDropped += MP4::RemoveFirstSmaple(fragment.audio);
}

}  // namespace

FragmentQueue::FragmentQueue(std::shared_ptr<MP4::FragmentedFile> stream, std::shared_ptr<DebugLogger> debugLogger)
    : _streamRecording(std::move(stream)), _debugLogger(std::move(debugLogger)) {}

void FragmentQueue::AddMP4FragmentAsync(MP4::Fragment fragment, bool bCloseStream) {
    const std::lock_guard lock(_mutex);
    // The closing job passes even when the queue is full, since without it the file would not be
    // closed and ClosedAsync would not end.
    if (!bCloseStream && _jobs.size() >= kWaitingFragmentsMax) {
        _debugLogger->AddLog("A fragment of the recording was dropped because the disk does not keep up.");
        _bDropped = true;
        return;
    }
    _bClosing = bCloseStream;
    // A drop is noted on the next job that gets in, which is the one that follows the gap.
    _jobs.push_back({std::move(fragment), std::exchange(_bDropped, false), bCloseStream});
    // One Drain at a time keeps the fragments in order and lets the worker use its own flags
    // without the lock. The captured pointer keeps the queue alive until Drain returns.
    if (!std::exchange(_bDraining, true))
        Writers().start(
            [self = shared_from_this(), pending = PendingWork(PendingWork::Kind::Recording)] { self->Drain(); });
}

void FragmentQueue::Drain() {
    std::unique_lock lock(_mutex);
    while (!_jobs.empty()) {
        Job job = std::move(_jobs.front());
        _jobs.pop_front();
        // The lock is free during the write, so callers can queue more while the disk is busy.
        lock.unlock();

        if (HasPictures(job.fragment.video)) Write(job);
        if (job.bCloseStream) {
            _streamRecording->Close();
            // Set after the file is closed. If the last fragment was empty, the flag still tells
            // of the write before it.
            _closed.Set(!_bLastWriteFailed);
        }
        lock.lock();
    }
    // Cleared under the same lock that saw the queue empty, so a job added afterwards starts a new
    // Drain.
    _bDraining = false;
}

bool FragmentQueue::HasPictures(const MP4::SampleGroups& video) const {
    if (video.empty()) {
        _debugLogger->AddLog("cqSampleGroupVideo?.Count in AddMP4FragmentAsync(): " + QString::number(video.size()));
        return false;
    }
    if (video.front().listSamples.empty()) {
        _debugLogger->AddLog(
            QString("cqSampleGroupVideo?.First()?.listSamples?.Count == 0. cqSampleGroupVideo?.Count: %1")
                .arg(video.size()));
        return false;
    }
    return true;
}

void FragmentQueue::Write(Job& job) {
    // Noted before the trimming below, which may remove groups, so that the log can show the
    // original count.
    const std::size_t iListSampleCountInitial = job.fragment.video.front().listSamples.size();
    // Where the file begins, or begins anew, decoding starts at the first key frame.
    if (const auto& format = _streamRecording->Format(); format && (job.bAfterGap || _bLastWriteFailed))
        DropLeadIn(job.fragment, *format);
    if (!_bBegun || job.bAfterGap || _bLastWriteFailed) MP4::LeaveOutUndecodableLeading(job.fragment.video);

    SimpleLogger logger("AddMP4FragmentAsync");
    try {
        _streamRecording->AddMP4Fragment(job.fragment, logger);
        _bLastWriteFailed = false;
        _bBegun = true;
    } catch (const std::exception& ex) {
        // The fragment is not tried again; the next one is treated as coming after a gap.
        _bLastWriteFailed = true;
        const MP4::SampleGroups& video = job.fragment.video;
        Utility::LogOrReport(QString("Exception from AddMP4FragmentAsync(). cqSampleGroupVideo?.Count: %1 "
                                     "cqSampleGroupVideo?.First().listSamples?.Count: %2 iListSampleCountInitial: %3")
                                     .arg(video.size())
                                     .arg(video.empty() ? 0 : video.front().listSamples.size())
                                     .arg(iListSampleCountInitial) +
                                 NL + logger.GetLog(),
                             ex);
    }
}
