#pragma once

// The text forms of everything that is neither a record nor XML. None of them depends on the locale.

#include "onvif/schema/TypeInfo.h"

namespace onvif {

/// The XML Schema form of `value`; null for a null text and null bytes.
QString FormatValue(const TypeInfo& type, const void* value);

/// Reads the XML Schema form, and what devices send in its place. Throws an `Error` for any other text.
void ParseValue(const TypeInfo& type, const QString& sText, void* value);

/// The number of an enumerator.
std::int32_t GetEnum(const void* value);
void SetEnum(void* value, std::int32_t iNumber);

/// The namespace that a prefix customarily stands for, and the reverse. Empty when unknown.
QString NamespaceOfPrefix(const QString& sPrefix);
QString PrefixOfNamespace(const QString& sNamespace);

}  // namespace onvif
