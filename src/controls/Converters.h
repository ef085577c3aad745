#pragma once

// Conversions for values whose type is not known in advance. Visibility is a flag in QML, so a binding on a typed
// property needs none of them: it says `visible: !page.bBusy`.

#include <QVariant>

class QQuickItem;

enum class Visibility { Visible, Collapsed };
Q_DECLARE_METATYPE(Visibility)

/// Both directions throw an `Error` for a value or target type that they do not take.
struct ValueConverter {
    using Function = QVariant (*)(const QVariant& value, QMetaType target);

    const char* name;
    Function Convert;
    Function ConvertBack;

    /// By name, such as "BooleanToVisibilityConverter"; null when there is none.
    static const ValueConverter* Find(QStringView sName);
};

namespace Utility {

constexpr Visibility AndToVisibility(bool a, bool b) {
    return a && b ? Visibility::Visible : Visibility::Collapsed;
}

/// These judge the text of a `TextBox` by the user's number format, and turn the box red or back.
bool ValidateTextboxNonNegative(QQuickItem& textBox);
bool ValidateTextboxInt(QQuickItem& textBox);

}  // namespace Utility
