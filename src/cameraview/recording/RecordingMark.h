#pragma once

/// Held by a view while it records, and between two files of one recording. The setting "sRecordingKey" is true while
/// any view holds one, and stays true when the app ends meanwhile, so that the next run can resume. UI thread only.
class RecordingMark {
public:
    RecordingMark();
    ~RecordingMark();
    RecordingMark(const RecordingMark&) = delete;
    RecordingMark& operator=(const RecordingMark&) = delete;

    /// Whether the previous run ended while recording, and this one has neither recorded nor stopped since.
    static bool WasInterrupted();
    /// Writes false, unless a view records or the app is ending.
    static void ClearIfUnused();
    /// Forgets what this run has done, as at a new start. For tests that stand in for one in the same process.
    static void BeginAnew();
};
