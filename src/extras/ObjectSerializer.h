#pragma once

#include "onvif/schema/XmlCodec.h"
#include "onvif/schema/XmlParser.h"

/// Turns a record that has an `onvif::TypeInfo` into an XML text whose root is named after its type, and back.
template <typename Record>
struct ObjectSerializer {
    /// Indented by two blanks, with CR LF between the lines and without an XML declaration.
    static QString ToXml(const Record& record) {
        onvif::XmlElement document;
        onvif::WriteXml(document, Record::kType.sName, {}, record);
        return document.children.front().ToString().replace('\n', "\r\n");
    }

    /// Throws when the text is not XML, has another root, or holds a value that does not fit its member.
    static Record FromXml(const QString& sXml) {
        const auto root = onvif::ParseXml(sXml);
        if (root.sName != Record::kType.sName) throw onvif::XmlError("<" + root.sName + "> was not expected.");
        Record record;
        onvif::ReadXml(root, onvif::MutableRef::To(record));
        return record;
    }
};
