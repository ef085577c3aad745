import QtQuick
import Kestrove.Controls
import Kestrove.Settings

Section {
    id: section

    required property SettingsPage page
    readonly property StoredOptions options: page.options

    title: Strings.get("recordings_and_snapshots")

    Picker {
        objectName: "cbRecordingMaxLength"
        label: Strings.get("maximum_video_recording_length_minute_")
        model: section.options.listRecordingMaxLengthMin
        index: model.indexOf(String(section.options.iSelectedRecordingMaxLengthMin))
        onPicked: chosen => section.options.iSelectedRecordingMaxLengthMin = Number(model[chosen])
    }
    Picker {
        objectName: "cbRetentionTime"
        label: Strings.get("video_file_retention_time_day_")
        model: section.options.listRecordinFileRetentionTimeDay
        index: model.indexOf(String(section.options.iSelectedVideoFileRetentionTime))
        onPicked: chosen => section.options.iSelectedVideoFileRetentionTime = Number(model[chosen])

        Hint {
            text: Strings.get("video_files_older_than_the_retention_time_are_deleted_value_0_means_no_deletion_")
        }
    }
    Toggle {
        objectName: "cbEnableAudioInRecording"
        text: Strings.get("enable_audio_in_recording_")
        checked: section.options.bEnableAudioInRecording
        onToggled: section.options.bEnableAudioInRecording = checked
    }
    Toggle {
        objectName: "cbRemoveIntermediateRecordingFiles"
        text: Strings.get("remove_intermediate_recording_files")
        checked: section.options.bRemoveIntermediateRecordingFiles
        onToggled: section.options.bRemoveIntermediateRecordingFiles = checked
    }
    TextButton {
        objectName: "btMediaStorageLocation"
        glyph: "folder_open"
        text: Strings.get("media_storage_location_")
        onClicked: section.page.btMediaStorageLocation_Click()
    }
    Field {
        SelectableText {
            objectName: "tbMediaFileStorageLocation"
            text: section.page.sMediaFileStorageLocation
        }
        Hint {
            text: Strings.get("we_suggest_using_onedrive_to_ease_synchronization_")
        }
    }
    TextButton {
        objectName: "btMergeMediaFiles"
        glyph: "merge_type"
        text: Strings.get("merge_video_and_audio_files_")
        onClicked: section.page.btMergeMediaFiles_Click()
    }
}
