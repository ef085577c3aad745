/*
 * Counts the marks alive in this process and mirrors the count in a stored flag: the first mark
 * writes true, and the end of the last writes false unless the app is quitting.
 */
#include "cameraview/recording/RecordingMark.h"

#include "controls/LifeCycle.h"
#include "core/Settings.h"

namespace {

int g_iMarks = 0;
bool g_bWritten = false;

void Write(bool bRecording) {
    g_bWritten = true;
    Utility::SetSettingValue(Settings::sRecordingKey, bRecording);
}

}  // namespace

RecordingMark::RecordingMark() {
    if (g_iMarks++ == 0) Write(true);
}

RecordingMark::~RecordingMark() {
    --g_iMarks;
    ClearIfUnused();
}

bool RecordingMark::WasInterrupted() {
    // Once this run has written the flag, it no longer tells about the previous one.
    return !g_bWritten && Utility::GetOrSetDefaultSettingValue(Settings::sRecordingKey);
}

void RecordingMark::ClearIfUnused() {
    if (g_iMarks == 0 && !LifeCycle::IsQuitting()) Write(false);
}

void RecordingMark::BeginAnew() {
    g_iMarks = 0;
    g_bWritten = false;
}
