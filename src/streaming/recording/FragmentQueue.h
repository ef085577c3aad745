#pragma once

#include <deque>
#include <memory>
#include <mutex>

#include "mp4/FragmentedFile.h"
#include "platform/Async.h"

class DebugLogger;

/// Writes one recording's fragments in order on a worker, so that the live picture never waits for the disk. Any
/// thread may use it. It lives on until all it was given has been written, and quitting waits for that.
class FragmentQueue : public std::enable_shared_from_this<FragmentQueue> {
public:
    FragmentQueue(std::shared_ptr<MP4::FragmentedFile> stream, std::shared_ptr<DebugLogger> debugLogger);

    /// Queues a fragment; with `bCloseStream` the last one, which may be empty. When the disk has fallen minutes
    /// behind, a fragment other than the last is dropped.
    void AddMP4FragmentAsync(MP4::Fragment fragment, bool bCloseStream);
    bool IsClosing() const { return _bClosing; }
    /// Ends once the file is closed. False when the last fragment was not written.
    Task<bool> ClosedAsync() const { return _closed.WaitAsync(); }

private:
    struct Job {
        MP4::Fragment fragment;
        bool bAfterGap = false;
        bool bCloseStream = false;
    };

    /// Whether the fragment has a picture to write; the log says why not.
    bool HasPictures(const MP4::SampleGroups& video) const;
    void Drain();
    void Write(Job& job);

    const std::shared_ptr<MP4::FragmentedFile> _streamRecording;
    const std::shared_ptr<DebugLogger> _debugLogger;
    const Completion<bool> _closed;
    std::atomic<bool> _bClosing = false;

    std::mutex _mutex;
    std::deque<Job> _jobs;
    bool _bDraining = false;
    bool _bDropped = false;

    bool _bLastWriteFailed = false;  ///< the worker's own
    bool _bBegun = false;            ///< a fragment has been written; the worker's own
};
