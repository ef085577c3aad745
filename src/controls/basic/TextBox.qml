import QtQuick
import QtQuick.Templates as T
import QtQuick.Layouts
import Kestrove.Controls

// One line of text. Bind `value` and write back in `onCommitted`, which comes on Enter, when the focus moves (so
// before any button acts) and before the page is left. Afterwards the box shows `value` again.
Field {
    id: box

    property string value
    property string placeholder
    property bool password: false
    property bool invalid: false
    // Commits also a typed text that is the value's, for an owner that answers every entry (a word about the last).
    property bool commitsUnchanged: false
    property alias readOnly: input.readOnly
    property alias inputMethodHints: input.inputMethodHints
    property alias validator: input.validator
    readonly property alias text: input.text

    signal committed(string text)
    signal accepted

    function edit(): void {
        input.forceActiveFocus();
    }

    T.TextField {
        id: input

        Layout.fillWidth: true
        implicitWidth: implicitBackgroundWidth
        implicitHeight: implicitBackgroundHeight
        leftPadding: Theme.unit + Theme.half
        rightPadding: leftPadding
        verticalAlignment: TextInput.AlignVCenter
        text: box.value
        echoMode: box.password ? TextInput.Password : TextInput.Normal
        selectByMouse: true
        autoScroll: activeFocus
        color: !enabled ? Theme.textDisabled : box.invalid ? Theme.danger : Theme.text
        selectionColor: Theme.accent
        selectedTextColor: Theme.textOnAccent
        font.family: Theme.fontFamily
        font.pixelSize: Theme.fontBody
        Accessible.name: box.label || box.placeholder
        background: FieldFace {
            focused: input.activeFocus
            invalid: box.invalid
        }

        // Whether the user has typed since the last commit: Enter also ends the editing, and commits only once.
        property bool edited: false

        function commit(): void {
            const typed = edited;
            edited = false;
            if (text === box.value && !(box.commitsUnchanged && typed))
                return;
            box.committed(text);
            text = Qt.binding(() => box.value);
        }

        onTextEdited: edited = true
        onEditingFinished: commit()
        onAccepted: {
            commit();
            box.accepted();
        }

        Label {
            anchors.fill: parent
            leftPadding: input.leftPadding
            rightPadding: input.rightPadding
            visible: input.length === 0 && input.preeditText === ""
            text: box.placeholder
            color: Theme.textDisabled
        }
    }
}
