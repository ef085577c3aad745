import QtQuick
import Kestrove.CameraView
import Kestrove.Controls

// Record or stop. While a recording is being stopped neither shows, but their place stays, so that no other button
// slides under the pointer. A recording that waits for the stream to resume is still one that Stop ends.
Item {
    id: group

    required property RecordingControl recording

    implicitWidth: record.implicitWidth
    implicitHeight: record.implicitHeight

    IconButton {
        id: record

        objectName: "abbRecord"
        visible: group.recording.IsRecordingIdle && !group.recording.bRecordingResumes
        glyph: "fiber_manual_record"
        text: Strings.get("record_video")
        onClicked: group.recording.abbRecord_Click()
    }
    IconButton {
        objectName: "abbStopRecording"
        visible: (group.recording.bIsRecording && !group.recording.bRecordingProcessing)
                 || (group.recording.IsRecordingIdle && group.recording.bRecordingResumes)
        glyph: "stop"
        ink: Theme.danger
        text: Strings.get("stop")
        onClicked: group.recording.abbStopRecording_Click()
    }
}
