pragma Singleton
import QtQuick
import Kestrove.Controls

QtObject {
    // The resource string of a key. A binding that calls this follows a change of language.
    function get(key: string): string {
        return Shell.iLanguageRevision >= 0 ? Shell.resourceString(key) : "";
    }
}
