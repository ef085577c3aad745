#include "core/Log.h"
#include "onvif/clients/DeviceClient.h"
#include "pages/explore/explorer/Answers.h"
#include "pages/explore/texts/LabelledLines.h"

namespace ExploreAnswers {

using namespace UtilityExplore;

namespace {

void AddServers(ExploreItem& item, const QString& sTitle, const std::vector<onvif::IPAddress>& servers) {
    if (servers.empty()) return;
    LabelledLines lines;
    for (const auto& server : servers) lines.Add(server.IPv4Address, " ", server.IPv6Address);
    item.AddItem(sTitle, lines.Trimmed());
}

void AddTexts(ExploreItem& item, const QString& sTitle, const std::vector<QString>& texts) {
    if (texts.empty()) return;
    LabelledLines lines;
    for (const auto& sText : texts) lines.Add(sText);
    item.AddItem(sTitle, lines.Trimmed());
}

}  // namespace

void Fill(ExploreItem& item, const onvif::GetDeviceInformationResponse& answer) {
    item.AddItem("Manufacturer", answer.Manufacturer);
    item.AddItem("Model", answer.Model);
    item.AddItem("Firmware Version", answer.FirmwareVersion);
    item.AddItem("Hardware ID", answer.HardwareId);
    item.AddItem("Serial Number", answer.SerialNumber);
}

void Fill(ExploreItem& item, const onvif::GetServicesResponse& answer) {
    using Version = onvif::OnvifVersion;
    for (const auto& service : answer.Service) {
        LabelledLines lines;
        lines.Add(service.XAddr)
            .Add("V", Member(service.Version, &Version::Major), ".", Member(service.Version, &Version::Minor))
            .Add(TextContent(service.Capabilities.value_or({})));
        item.AddItem(service.Namespace, lines.Text());
    }
}

void Fill(ExploreItem& item, const onvif::DNSInformation& dns) {
    AddServers(item, "Manual DNS", dns.DNSManual);
    if (dns.FromDHCP) AddServers(item, "DNS from DHCP", dns.DNSFromDHCP);
    AddTexts(item, "Search domain", dns.SearchDomain);
    if (dns.Extension) item.AddItem("Extension", ElementsToString(dns.Extension->Any));
}

void Fill(ExploreItem& item, const onvif::GetScopesResponse& answer) {
    if (answer.Scopes.empty()) PCLUtility::AddLog("Scopes is null.");
    for (const auto& scope : answer.Scopes) item.AddItem(scope.ScopeItem, ValueText(scope.ScopeDef));
}

void Fill(ExploreItem& item, const onvif::NetworkZeroConfiguration& configuration) {
    item.AddItem("Interface Token", configuration.InterfaceToken);
    item.AddItem("Enabled", ValueText(configuration.Enabled));
    AddTexts(item, "Addresses", configuration.Addresses);
    if (!configuration.Extension) return;
    for (const auto& further : configuration.Extension->Additional) Fill(item, further);
    item.AddItem("Extension", "");
}

}  // namespace ExploreAnswers
