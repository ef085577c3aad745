import QtQuick
import Kestrove.CameraView
import Kestrove.Controls

// Talks while it is held. However the press ends, the microphone goes off.
IconButton {
    required property TalkControl talk

    objectName: "btTalk"
    visible: talk.bTalkable
    glyph: "mic"
    text: Strings.get("hold_down_to_talk")
    active: talk.bTalk
    onPressed: talk.BtTalk_PointerPressed()
    onReleased: talk.BtTalk_PointerReleased()
    onCanceled: talk.BtTalk_PointerReleased()
    Component.onDestruction: if (talk && talk.bTalk) talk.BtTalk_PointerReleased()
}
