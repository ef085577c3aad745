/*
 * Loads the XML string files of a component into three tables and looks texts up in them.
 * Initialize fills the tables under an exclusive lock, and GetString searches them under a shared
 * one, from the most specific language to the default. The two converters hold no state and reach
 * the tables only through GetString.
 */
#include "core/Strings.h"

#include "core/Log.h"
#include "platform/Error.h"

#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QLocale>
#include <QLoggingCategory>
#include <QXmlStreamReader>

#include <memory>
#include <shared_mutex>

namespace {

Q_LOGGING_CATEGORY(stringFiles, "kestrove.strings", QtWarningMsg)

using Table = QHash<QString, QString>;

// One table for each step of the search. The list of files is not part of a reset, so it grows
// with every load.
struct Tables {
    Table dictStringsDefault;
    Table dictStringsLanguage;
    Table dictStringsCulture;
    QString sbStringFileUsed = "Text string files used:";
};

struct GuardedTables : Tables {
    std::shared_mutex mutex;
};

GuardedTables& Shared() {
    // Never destroyed: other threads may still look texts up while the process exits.
    static auto& tables = *new GuardedTables;
    return tables;
}

// Brings resource paths and file names into one form. The path part "res/values-de_AT/strings.xml"
// and the name "res.values-de_AT.strings.xml" both become "RES.VALUES-DE-AT.STRINGS.XML".
QString Normalized(QString sName) {
    return sName.replace('_', '-').replace('/', '.').toUpper();
}

std::unique_ptr<QFile> GetStreamFromEmbeddedResourceFile(const QString& sFileName, const QString& sComponent) {
    for (QDirIterator files(sComponent, QDir::Files, QDirIterator::Subdirectories); files.hasNext();) {
        const QString sPath = files.next();
        qCDebug(stringFiles) << sPath;
        // The path also holds the component's folder, hence contains. The default file's name does
        // not match a language's file, because "VALUES" must be followed by a dot and not by a
        // hyphen.
        if (Normalized(sPath).contains(Normalized(sFileName))) {
            auto file = std::make_unique<QFile>(sPath);
            // A file that does not open gives null, just like one that is not found.
            return file->open(QIODevice::ReadOnly) ? std::move(file) : nullptr;
        }
    }
    return nullptr;
}

/// Enclosing quotes keep the blanks at a text's ends.
QString Unquoted(const QString& sText) {
    // The size test keeps a text of one single quotation mark from counting as both the opening
    // and the closing one.
    const bool bQuoted = sText.size() >= 2 && sText.startsWith('"') && sText.endsWith('"');
    return bQuoted ? sText.mid(1, sText.size() - 2) : sText;
}

void LoadStringResource(const QString& sCode, Table& table, const QString& sComponent, QString& sFilesUsed) {
    const QString sFileName = "res.values" + (sCode.isEmpty() ? "" : '-' + sCode) + ".strings.xml";
    const auto file = GetStreamFromEmbeddedResourceFile(sFileName, sComponent);
    // A missing file is no error: many languages have no file of their own, and the lookup then
    // falls through to the next table.
    if (!file) {
        return;
    }
    sFilesUsed += NL + sComponent + ':' + sFileName;

    QXmlStreamReader xml(file.get());
    xml.readNextStartElement();  // the root
    while (xml.readNextStartElement()) {
        if (!xml.attributes().hasAttribute("name")) {
            xml.raiseError("An entry has no name.");
            break;
        }
        const QString sKey = xml.attributes().value("name").toString();
        // Reads up to the entry's end tag, so the loop goes on with the next sibling. Child
        // elements add their text: "Press <b>OK</b>" gives "Press OK".
        const QString sText = xml.readElementText(QXmlStreamReader::IncludeChildElements);
        // The error test keeps a text that broke off halfway out of the table. Entries stored
        // before a fault remain.
        if (!xml.hasError() && !table.contains(sKey)) {
            table.insert(sKey, Unquoted(sText));
        }
    }
    if (xml.hasError()) {
        throw Error(ErrorKind::InvalidData,
                    file->fileName() + ':' + QString::number(xml.lineNumber()) + ": " + xml.errorString());
    }
}

}  // namespace

void XRUtils::Initialize(const QString& sComponent, bool bReset, const QString& sLanguageCode) {
    GuardedTables& tables = Shared();
    // Held for the whole load, so that a lookup on another thread waits and never sees cleared or
    // half-filled tables.
    const std::unique_lock lock(tables.mutex);
    if (bReset) {
        tables.dictStringsDefault.clear();
        tables.dictStringsCulture.clear();
        tables.dictStringsLanguage.clear();
    }
    const auto load = [&](const QString& sCode, Table& table) {
        LoadStringResource(sCode, table, sComponent, tables.sbStringFileUsed);
    };
    try {
        // The default texts come first: if a later file is damaged, they are already there to fall
        // back on. If this file is the damaged one, the languages are not loaded either.
        load({}, tables.dictStringsDefault);
        if (!sLanguageCode.isEmpty() && sLanguageCode != "default") {
            load(sLanguageCode, tables.dictStringsCulture);
            // An explicit language uses the culture table alone; the system's language must not
            // mix in through the language table.
            return;
        }
        const QString sCulture = QLocale().name();
        load(sCulture, tables.dictStringsCulture);
        // For a locale of "de_AT", the line above asks for the file of "de_AT" and this one for
        // that of "de", which fills what the first lacks.
        load(sCulture.section('_', 0, 0), tables.dictStringsLanguage);
    } catch (const Error& ex) {
        PCLUtility::AddLogEx(ex);
    }
}

QString XRUtils::GetString(const QString& sID) {
    GuardedTables& tables = Shared();
    const std::shared_lock lock(tables.mutex);
    QString sText = sID;
    for (const Table* table : {&tables.dictStringsCulture, &tables.dictStringsLanguage, &tables.dictStringsDefault}) {
        if (const auto found = table->constFind(sID); found != table->constEnd()) {
            sText = *found;
            break;
        }
    }
    // Resource files may escape an apostrophe with a backslash: "Don\'t" is shown as "Don't". The
    // text is a copy, so it stays valid after the lock is released and the tables are reloaded.
    return sText.replace("\\'", "'");
}

QString XRUtils::sLanguageCodeUsed() {
    const std::shared_lock lock(Shared().mutex);
    return Shared().sbStringFileUsed;
}

QString XRStringConverter::Convert(const QVariant& value, const QVariant& parameter) {
    // A parameter takes precedence over the value. When both are null, the result is a null text
    // and not an exception.
    const QVariant& key = parameter.isNull() ? value : parameter;
    if (key.isNull()) {
        return {};
    }
    if (key.typeId() != QMetaType::QString) {
        throw Error(ErrorKind::InvalidArgument, "A resource key must be a text.");
    }
    return XRUtils::GetString(key.toString());
}

QVariant XRStringConverter::ConvertBack(const QVariant&, const QVariant&) {
    throw Error(ErrorKind::Unsupported, "A resource text cannot be converted back to its key.");
}

bool XResourceEnumConverter::CanConvertFrom(QMetaType sourceType) {
    return sourceType.id() == QMetaType::QString;
}

QVariant XResourceEnumConverter::ConvertFrom(const QVariant&) {
    throw Error(ErrorKind::Unsupported, "XResourceEnumConverter cannot convert from this value.");
}

QVariant XResourceEnumConverter::ConvertTo(QVariant value, QMetaType destinationType) {
    if (destinationType.id() == QMetaType::QString) {
        // Qt turns a registered enum into its member's name, which serves as the key. A member
        // without a resource text therefore appears under its own name.
        return XRUtils::GetString(value.toString());
    }
    if (!value.convert(destinationType)) {
        throw Error(ErrorKind::Unsupported, "XResourceEnumConverter cannot convert to this type.");
    }
    return value;
}
