#pragma once

#include <optional>
#include <vector>

#include <QStringList>

#include "cameras/ImagingTexts.h"
#include "core/Text.h"
#include "onvif/schema/Common.h"

/// What the formatters are built from.
namespace UtilityExplore {

using Elements = std::vector<onvif::XmlElement>;

inline QString ValueText(const QString& sValue) {
    return sValue;
}
inline QString ValueText(const char* sValue) {
    return sValue;
}
inline QString ValueText(bool bValue) {
    return bValue ? "True" : "False";
}
inline QString ValueText(std::int32_t iValue) {
    return QString::number(iValue);
}
inline QString ValueText(float fValue) {
    return IPSecurity::NumberText(fValue, 7);
}
template <onvif::SchemaEnum Enum>
QString ValueText(Enum value) {
    return onvif::ToString(value);
}
template <typename T>
QString ValueText(const std::optional<T>& value) {
    return value ? ValueText(*value) : "";
}
template <typename T>
QString ValueText(const std::vector<T>& values) {
    QStringList texts;
    for (const T& value : values) texts << ValueText(value);
    return texts.join(',');
}

/// A member of a record that may be absent.
template <typename Record, typename Value>
std::optional<Value> Member(const onvif::Nullable<Record>& record, Value Record::* member) {
    if (!record) return std::nullopt;
    return *record.*member;
}

/// All text inside an element, without markup.
QString TextContent(const onvif::XmlElement& element);
/// The text content of each element, after a line break.
QString ElementsToString(const Elements& elements);

/// A text that grows by lines, each of which begins with a line break.
class LabelledLines {
public:
    /// Continues the last line.
    template <typename... Parts>
    LabelledLines& Append(const Parts&... parts) {
        ((_sText += ValueText(parts)), ...);
        return *this;
    }
    template <typename... Parts>
    LabelledLines& Add(const Parts&... parts) {
        return Append(NL, parts...);
    }

    /// A line only for a value that the device gave.
    template <typename T>
    LabelledLines& AddPresent(const char* sLabel, const std::optional<T>& value) {
        return value ? Add(sLabel, value) : *this;
    }
    template <typename T>
    LabelledLines& AddPresent(const char* sLabel, const std::vector<T>& values) {
        return values.empty() ? *this : Add(sLabel, values);
    }
    LabelledLines& AddPresent(const char* sLabel, const QString& sValue) {
        return sValue.isEmpty() ? *this : Add(sLabel, sValue);
    }

    /// A line of XML for each element, or for each unknown element of an extension.
    LabelledLines& AddMarkup(const Elements& elements) { return Append(IPSecurity::ElementsToString(elements)); }
    template <typename Extension>
    LabelledLines& AddMarkup(const onvif::Nullable<Extension>& extension) {
        return extension ? AddMarkup(extension->Any) : *this;
    }

    /// The same with the elements' text alone.
    LabelledLines& AddValues(const Elements& elements) { return Append(ElementsToString(elements)); }
    template <typename Extension>
    LabelledLines& AddValues(const onvif::Nullable<Extension>& extension) {
        return extension ? AddValues(extension->Any) : *this;
    }

    QString Text() const { return _sText; }
    QString Trimmed() const { return _sText.trimmed(); }

private:
    QString _sText = "";  // never null: that would be shown as "N/A"
};

/// The lines that every configuration begins with.
LabelledLines ConfigurationHead(const onvif::ConfigurationEntity& configuration);

}  // namespace UtilityExplore
