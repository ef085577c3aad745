#pragma once

#include "onvif/schema/XmlParser.h"
#include "onvif/soap/Trouble.h"

namespace onvif {

/// The root of a SOAP message. Throws `XmlError`, also for XML that is something else, such as a web page.
XmlElement ParseEnvelope(const QString& sResponse);
XmlElement ParseUtf8Envelope(const QByteArray& utf8);

/// Deals with an answer that `ParseEnvelope` refused with `failure`. Gives the envelope when the answer has a known
/// defect that can be repaired; otherwise tells `trouble` what the answer appears to be.
std::optional<XmlElement> GetResponseFromMalformedMessage(const QString& sResponse, const QString& sMethodName,
                                                          const XmlError& failure, Trouble& trouble);

}  // namespace onvif
