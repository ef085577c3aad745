#pragma once

#include "onvif/schema/XmlElement.h"
#include "platform/Error.h"

namespace onvif {

/// A text is not XML, or is larger or deeper than any real answer.
class XmlError : public Error {
public:
    explicit XmlError(const QString& sMessage, QString sTagAtFault = {}, bool bIsTagMismatch = false,
                      std::source_location where = std::source_location::current())
        : Error(ErrorKind::InvalidData, sMessage, nullptr, where),
          sTag(std::move(sTagAtFault)),
          bTagMismatch(bIsTagMismatch) {}

    QString sTag;  ///< The start of the tag in which the parser stopped.
    bool bTagMismatch;
};

/// The root element of a document. Throws `XmlError`.
///
/// What devices commonly get wrong is forgiven: a repeated attribute (the first counts), an undeclared prefix (it is
/// dropped), surplus prefixes and colons in a name, a bare ampersand, a damaged XML declaration, whatever follows
/// the root, and a reference to a character that XML does not allow (it is left out). Entities of a document type
/// are never expanded. A document nested too deeply or with too many elements and attributes is refused before any
/// tree is built; the time taken grows with the length of the text alone.
XmlElement ParseXml(const QString& sXml);
/// The same for UTF-8, which takes a third of the memory of a text and its UTF-8 together.
XmlElement ParseUtf8Xml(const QByteArray& utf8);

}  // namespace onvif
