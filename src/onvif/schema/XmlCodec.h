#pragma once

#include "onvif/schema/TypeInfo.h"

namespace onvif {

/// Reads `element` into a fresh `target`. Throws an `Error` when a value does not fit its type.
///
/// Devices are careless with the schema, so members are matched by local name, in any order, as element or as
/// attribute. An empty element leaves its member absent; an unknown one goes to `Any` if the record has that.
void ReadXml(const XmlElement& element, MutableRef target);

/// Appends to `parent` one element of that name for each value that is present.
void WriteXml(XmlElement& parent, const QString& sName, const QString& sNamespace, ConstRef values);

}  // namespace onvif
