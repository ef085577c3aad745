// Reads the input as the answer to several operations. What could be read must also be storable and sendable.

#include "onvif/clients/DeviceClient.h"
#include "onvif/clients/MediaClient.h"
#include "onvif/schema/Recording.h"
#include "onvif/schema/StoredJson.h"
#include "onvif/schema/XmlCodec.h"
#include "onvif/schema/XmlParser.h"
#include "onvif/soap/SoapAnswer.h"

using namespace onvif;

namespace {

// Takes one answer through every form it can have: from SOAP to T, to JSON and back, and out as
// XML. An answer that ReadAnswer turns down ends the run quietly, but an exception in the later
// steps is not caught.
template <typename T>
void Read(const QString& sResponse, const char* operation, const char* element) {
    T result{};
    Trouble trouble;
    if (!ReadAnswer(sResponse, {QLatin1String(operation), QLatin1String(element)}, MutableRef::To(result), trouble))
        return;
    // Overwrites the result with its stored form, so the XML below is written from what the JSON
    // preserved.
    FromJson(nlohmann::ordered_json::parse(ToJson(result).dump()), result);
    XmlElement request{"Request"};
    WriteXml(request, "Value", {}, result);
    ParseXml(request.ToXml());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t iSize) {
    const QString sResponse = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(iSize));
    // The same text is tried as each kind of answer, each time into a fresh result.
    Read<bool>(sResponse, "Stop", "");
    Read<GetProfilesResponse>(sResponse, "GetProfiles", "GetProfilesResponse");
    Read<GetServicesResponse>(sResponse, "GetServices", "GetServicesResponse");
    Read<Capabilities>(sResponse, "GetCapabilities", "Capabilities");
    Read<SystemDateTime>(sResponse, "GetSystemDateAndTime", "SystemDateAndTime");
    Read<FindEventResultList>(sResponse, "GetEventSearchResults", "ResultList");
    return 0;
}
