/*
 * Builds filled-in schema values for tests by walking the run-time type descriptions, so no record
 * needs its own sample code. FillSample starts a Filler, whose Fill goes by kind to parsed XML, a
 * parsed sample text or FillRecord, which calls Fill again for the members. The set of open types,
 * shared along that recursion, is what ends it. Envelope stands apart and only wraps a body in
 * SOAP text.
 */
#include "onvif/Samples.h"

#include "onvif/schema/SimpleValue.h"
#include "onvif/schema/XmlParser.h"

using namespace onvif;

namespace {

QString SampleText(const TypeInfo& type, QLatin1String sMemberName) {
    switch (type.kind) {
        case Kind::Bool: return "true";
        case Kind::Int:
        case Kind::UInt: return "7";
        case Kind::Float:
        case Kind::Double: return "0.1";
        case Kind::DateTime: return "2024-02-29T23:59:58.250Z";
        case Kind::Hex: return QString("A5").repeated(32);
        case Kind::Base64: return "AAEC/w==";
        // back() needs a type with at least one enumerator.
        case Kind::Enum: return type.enumerators.back().sXmlText;
        case Kind::QName: return "tt:CellMotionEngine";
        // Otherwise a text that is a token, an address, a duration and a Wi-Fi passphrase at once.
        default: return sMemberName == QLatin1String("Priority") ? "3" : "PT12345S";
    }
}

struct Filler {
    AnyLists anyLists;
    std::set<const TypeInfo*> open;

    void Fill(MutableRef target, QLatin1String sMemberName = {}) {
        const TypeInfo& type = *target.field.type;
        if (type.kind == Kind::Xml) {
            if (anyLists == AnyLists::Filled || target.field.holder->shape != Shape::List)
                *static_cast<XmlElement*>(target.Add()) =
                    ParseXml(R"(<x:Extra xmlns:x="urn:x" n="1"><x:A>a</x:A></x:Extra>)");
        } else if (type.kind != Kind::Record) {
            ParseValue(type, SampleText(type, sMemberName), target.Add());
        } else if (open.insert(&type).second) {
            // A record type that is still being filled further up is skipped without an Add(), so
            // a type that contains itself gets one level and no endless recursion.
            FillRecord(type, target.Add());
            // Closing the type again lets a sibling member of the same type be filled too.
            open.erase(&type);
        }
    }

    void FillRecord(const TypeInfo& type, void* record) {
        std::set<std::size_t> filled;  // the alternatives of a choice share their offset
        for (const Member& member : type.members) {
            // Only the first alternative listed for an offset is filled; a second one would write
            // over the same storage.
            if (!filled.insert(member.iOffset).second) continue;
            const int iCount = member.sItemName.isEmpty() ? 1 : 3;  // a polygon is a wrapped list
            for (int i = 0; i < iCount; ++i) Fill({member.In(record), member.field}, member.sName);
        }
    }
};

}  // namespace

void FillSample(MutableRef target, AnyLists anyLists) {
    Filler{anyLists}.Fill(target);
}

QString Envelope(const QString& sBody) {
    return R"(<?xml version="1.0" encoding="UTF-8"?>)"
           "\n"
           R"(<s:Envelope xmlns:s="http://www.w3.org/2003/05/soap-envelope" xmlns:tt="http://www.onvif.org/ver10/schema")"
           R"( xmlns:tds="http://www.onvif.org/ver10/device/wsdl" xmlns:trt="http://www.onvif.org/ver10/media/wsdl")"
           R"( xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" xmlns:tns1="http://www.onvif.org/ver10/topics">)"
           "<s:Body>" +
           sBody + "</s:Body></s:Envelope>";
}
