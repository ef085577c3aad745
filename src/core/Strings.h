#pragma once

#include <QString>
#include <QVariant>

/// The texts that the user sees, by key. The English ones are in assets/strings/{library,app}/res/values/strings.xml.
namespace XRUtils {

/// The components that own string files: folders that hold "res/values[-code]/strings.xml".
inline const QString kLibraryStrings = QStringLiteral(":/strings/library");
inline const QString kAppStrings = QStringLiteral(":/strings/app");

/// Adds a component's texts in the given language (empty or "default": the system's). A key keeps its first text
/// until a reset. A damaged file ends the loading; nothing is thrown.
void Initialize(const QString& sComponent, bool bReset = true, const QString& sLanguageCode = {});

/// The text in the user's language, else in English, else the key itself. Any thread may call it, also during a reload.
QString GetString(const QString& sID);

/// A list of every string file loaded so far, for the debugging log.
QString sLanguageCodeUsed();

}  // namespace XRUtils

/// `XRUtils::GetString` for data binding.
struct XRStringConverter {
    /// The text of the key in `parameter`, or without one of that in `value`. Throws when the key is not a text.
    static QString Convert(const QVariant& value, const QVariant& parameter);
    /// Always throws: a text does not lead back to its key.
    [[noreturn]] static QVariant ConvertBack(const QVariant& value, const QVariant& parameter);
};

/// Shows a member of a `Q_ENUM` as the text whose key is the member's name.
struct XResourceEnumConverter {
    /// True only for text.
    static bool CanConvertFrom(QMetaType sourceType);
    /// Always throws.
    [[noreturn]] static QVariant ConvertFrom(const QVariant& value);
    /// The resource text when the destination is text, else Qt's own conversion. Throws when there is none.
    static QVariant ConvertTo(QVariant value, QMetaType destinationType);
};
