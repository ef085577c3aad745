/*
 * Calls client methods with sample arguments against simulated devices and checks what arrives
 * there. The rows come from AllOperations.inc, expanded through the OPERATION macro, and each
 * names a namespace, an operation, its expected child elements and the call. The test goes through
 * them one at a time, picks the device that has the service, and compares the SOAP action, the
 * credentials and the body with the row.
 */
#include "onvif/AllClients.h"
#include "onvif/Samples.h"
#include "onvif/schema/Namespaces.h"
#include "onvif/schema/XmlParser.h"
#include "support/SimulatedDevice.h"
#include "support/Wait.h"

using namespace onvif;

namespace {

/// Calls `method` with every parameter present.
template <typename Client, typename Result, typename... Parameters>
void CallWithSamples(Result (Client::*method)(Parameters...) const, const QString& sAddress) {
    const Client client(sAddress, SimulatedDevice::kUser, SimulatedDevice::kPassword, QDateTime::currentDateTimeUtc());
    Await((client.*method)(Sample<std::remove_cvref_t<Parameters>>()...));
}

struct Row {
    QLatin1String sNamespace;
    const char* operation;
    const char* children;
    void (*Call)(const QString& sAddress);
};

// For the name Stop this gives the text "Stop" and a pointer to StopAsync. The lambda captures
// nothing, so it converts to the plain function pointer in Row and the table can be constexpr.
#define OPERATION(Client, prefix, Name, children) \
    {ns::prefix, #Name, children, [](const QString& sAddress) { CallWithSamples(&Client::Name##Async, sAddress); }},
constexpr Row kRows[] = {
#include "AllOperations.inc"
};

// Looked up with at(), which throws for an absent key, so a row in a new namespace needs an entry
// here.
const std::map<QString, QString> kServices = {
    {ns::tds, "device"}, {ns::trt, "media"},         {ns::tr2, "media2"},
    {ns::tptz, "ptz"},   {ns::timg, "imaging"},      {ns::trc, "recording"},
    {ns::tse, "search"}, {ns::tac, "accesscontrol"}, {ns::tdc, "doorcontrol"},
};

TEST(AllOperations, SendWhatTheSchemasAskFor) {
    SimulatedDevice camera(nlohmann::json{{"variant", "media2"}});
    SimulatedDevice doors(nlohmann::json{{"variant", "door-controller"}});
    camera.Ignore({"*"});
    doors.Ignore({"*"});

    // Catches rows lost from the included list; adding an operation means raising this number.
    EXPECT_EQ(std::size(kRows), 331u);
    for (const Row& row : kRows) {
        const QString sAction = QString(row.sNamespace) + '/' + row.operation;
        SCOPED_TRACE(sAction.toStdString());
        SimulatedDevice& device = row.sNamespace == ns::tac || row.sNamespace == ns::tdc ? doors : camera;
        // Both devices serve many rows, and the check for exactly one request below holds only
        // from an empty record.
        device.ClearRequests();
        row.Call(device.ServiceAddress(kServices.at(row.sNamespace)));

        // A request that only reads is also sent without credentials, to learn whether the device answers anyone.
        for (const DeviceRequest& r : device.AnonymousRequests())
            EXPECT_EQ(r.sViolation, "") << r.sOperation.toStdString();
        const auto requests = device.Requests();
        ASSERT_EQ(requests.size(), 1u);
        const DeviceRequest& request = requests.at(0);
        const bool bSecured = request.sOperation != "GetSystemDateAndTime";
        EXPECT_EQ(request.sSOAPAction, sAction);
        EXPECT_EQ(request.sAction, bSecured ? sAction : "");
        EXPECT_EQ(request.bHasCredentials, bSecured);
        EXPECT_EQ(request.sDenial, "");
        EXPECT_EQ(request.sViolation, "");

        const XmlElement element = ParseXml(request.sEnvelope).Child("Body")->children.at(0);
        EXPECT_EQ(element.sNamespace + '/' + element.sName, sAction);
        // Joined in document order, so a child that is missing, extra or out of place fails.
        QStringList children;
        for (const XmlElement& child : element.children) children.append(child.sName);
        EXPECT_EQ(children.join(' '), row.children);
    }
}

}  // namespace
