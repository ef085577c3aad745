/*
 * Turns a device's capabilities into titled entries of an explore item, one for each part that the
 * device sent. Fill tests which parts exist and gives them to functions that build a text with
 * LabelledLines; those in turn skip nested parts that are absent. Within a part the labelled
 * fields are added first and the extension content after them. Nothing is kept between calls, and
 * exceptions are left to the caller.
 */
#include "onvif/schema/Device.h"
#include "pages/explore/explorer/Answers.h"
#include "pages/explore/texts/LabelledLines.h"

namespace ExploreAnswers {
namespace {

using UtilityExplore::LabelledLines;

// Appends to the caller's lines, like the other Add functions for the device part, so the order of
// calls in DeviceText is the order of the text.
void AddSystem(LabelledLines& lines, const onvif::SystemCapabilities1& system) {
    std::vector<QString> versions;
    // Major 2 and minor 60 become "2.60"; a minor of 4 is not padded and gives "2.4".
    for (const auto& version : system.SupportedVersions) {
        versions.push_back(QString("%1.%2").arg(version.Major).arg(version.Minor));
    }
    lines.Add("WS-Discovery Bye: ", system.DiscoveryBye)
        .Add("WS Discovery resolve requests: ", system.DiscoveryResolve)
        .Add("Firmware upgrade through MTOM: ", system.FirmwareUpgrade)
        .Add("Remote Discovery: ", system.RemoteDiscovery)
        .AddPresent("Supported ONVIF Versions: ", versions)
        .Add("System backup through MTOM: ", system.SystemBackup)
        .Add("Retrieval of system logging through MTOM: ", system.SystemLogging);
    // The HTTP variants are in the optional extension and the MTOM ones above in the base part, so
    // a device without the extension gets no HTTP lines.
    if (const auto& extension = system.Extension) {
        lines.AddPresent("Firmware update through HTTP: ", extension->HttpFirmwareUpgrade)
            .AddPresent("Retrieving support information through HTTP: ", extension->HttpSupportInformation)
            .AddPresent("System backup through HTTP: ", extension->HttpSystemBackup)
            .AddPresent("Retrieval of system logging through HTTP: ", extension->HttpSystemLogging)
            .AddMarkup(extension->Extension)
            .AddValues(extension);
    }
}

void AddIO(LabelledLines& lines, const onvif::IOCapabilities& io) {
    lines.AddPresent("Input Connectors: ", io.InputConnectors).AddPresent("Relay Outputs: ", io.RelayOutputs);
    // The auxiliary fields are read through the extension and so only after this test.
    if (const auto& extension = io.Extension) {
        lines.AddPresent("Auxiliary: ", extension->Auxiliary)
            .AddPresent("Auxiliary commands: ", extension->AuxiliaryCommands)
            .AddMarkup(extension->Extension)
            .AddValues(extension);
    }
}

void AddNetwork(LabelledLines& lines, const onvif::NetworkCapabilities1& network) {
    lines.AddPresent("Dyn DNS: ", network.DynDNS)
        .AddPresent("IP Filter: ", network.IPFilter)
        .AddPresent("IP Version 6: ", network.IPVersion6)
        .AddPresent("Zero Configuration: ", network.ZeroConfiguration);
    // After the labelled line, the nested extension is added before the one that contains it.
    if (const auto& extension = network.Extension) {
        lines.AddPresent("IEEE 802.11 configuration: ", extension->Dot11Configuration)
            .AddValues(extension->Extension)
            .AddValues(extension);
    }
}

void AddSecurity(LabelledLines& lines, const onvif::SecurityCapabilities1& security) {
    lines.Add("Access Policy Configuration: ", security.AccessPolicyConfig)
        .Add("Kerberos Token: ", security.KerberosToken)
        .Add("Onboard Key Generation: ", security.OnboardKeyGeneration)
        .Add("WS-Security REL token: ", security.RELToken)
        .Add("WS-Security SAML token: ", security.SAMLToken)
        .Add("TLS 1.1: ", security.TLS11)
        .Add("TLS 1.2: ", security.TLS12)
        .Add("WS-Security X.509 token: ", security.X509Token);
    // TLS 1.0 sits one extension deeper than TLS 1.1 and 1.2, and IEEE 802.1X one deeper again.
    // The second test is nested because it reads through the first extension; a device that sends
    // just the first gets the TLS 1.0 line and none of the further ones.
    if (security.Extension) {
        lines.Add("TLS 1.0: ", security.Extension->TLS10);
        if (const auto& further = security.Extension->Extension) {
            lines.Add("IEEE 802.1X configuration: ", further->Dot1X)
                .Add("Remote user configuration: ", further->RemoteUserHandling)
                .AddPresent("EAP Method", further->SupportedEAPMethod)
                .AddValues(further);
        }
    }
    // Outside both tests, so this is added even when there is no extension.
    lines.AddValues(security.Any);
}

// The parts are optional one by one: a device that sends only network and security yields the
// address, then those two groups, then what its extension holds.
QString DeviceText(const onvif::DeviceCapabilities& device) {
    LabelledLines lines;
    lines.Append("Address: ", device.XAddr);
    if (device.System) AddSystem(lines, *device.System);
    if (device.IO) AddIO(lines, *device.IO);
    if (device.Network) AddNetwork(lines, *device.Network);
    if (device.Security) AddSecurity(lines, *device.Security);
    return lines.AddValues(device.Extension).Text();
}

// Returns the builder and not the text, so that callers can go on adding lines. The imaging entry
// consists of this line alone.
LabelledLines AddressLine(const QString& sXAddr) {
    return LabelledLines().Add("XAddress: ", sXAddr);
}

QString AnalyticsText(const onvif::AnalyticsCapabilities& analytics) {
    return AddressLine(analytics.XAddr)
        .Add("Module support: ", analytics.AnalyticsModuleSupport)
        .Add("Rule support:", analytics.RuleSupport)
        .AddValues(analytics.Any)
        .Text();
}

QString EventsText(const onvif::EventCapabilities& events) {
    return AddressLine(events.XAddr)
        .Add("WS Pausable Subscription Manager Interface: ", events.WSPausableSubscriptionManagerInterfaceSupport)
        .Add("WS Pull Point: ", events.WSPullPointSupport)
        .Add("WS Subscription policy:", events.WSSubscriptionPolicySupport)
        .AddValues(events.Any)
        .Text();
}

QString MediaText(const onvif::MediaCapabilities& media) {
    // Kept in a variable, unlike in the two functions above, because the optional parts below
    // interrupt the chain.
    auto lines = AddressLine(media.XAddr);
    if (const auto& streaming = media.StreamingCapabilities) {
        lines.AddPresent("RTP/RTSP/TCP (RTSP over HTTP): ", streaming->RTP_RTSP_TCP)
            .AddPresent("RTP over TCP: ", streaming->RTP_TCP)
            .AddPresent("RTP multicast: ", streaming->RTPMulticast)
            .AddValues(streaming->Extension);
    }
    // value_or({}) puts an empty extension in place of a missing one, so a single test covers both
    // a missing extension and one without profile capabilities.
    if (const auto profiles = media.Extension.value_or({}).ProfileCapabilities) {
        lines.Add("Maximum number of profiles: ", profiles->MaximumNumberOfProfiles).AddValues(profiles);
    }
    return lines.AddValues(media.Extension).AddValues(media.Any).Text();
}

// Each service is tested for itself, so the text holds just the groups that the device sent, in
// the order fixed here. A device with only a display and a search service gives the display lines
// and then the search lines. The extension's remaining content is added last, whichever services
// were present.
QString ExtensionsText(const onvif::CapabilitiesExtension& extension) {
    LabelledLines lines;
    if (const auto& analytics = extension.AnalyticsDevice) {
        lines.Add("Analytics address: ", analytics->XAddr)
            .AddPresent("Rule support(obsolete): ", analytics->RuleSupport)
            .AddValues(analytics->Extension);
    }
    if (const auto& io = extension.DeviceIO) {
        lines.Add("Device IO address: ", io->XAddr)
            .Add("Audio outputs: ", io->AudioOutputs)
            .Add("Audio sources: ", io->AudioSources)
            .Add("Video outputs: ", io->VideoOutputs)
            .Add("Video sources: ", io->VideoSources)
            .Add("Relay outputs: ", io->RelayOutputs)
            .AddValues(io);
    }
    if (const auto& display = extension.Display) {
        lines.Add("Display IO address: ", display->XAddr)
            .Add("SetLayout command supports only predefined layouts: ", display->FixedLayout)
            .AddValues(display);
    }
    if (const auto& receiver = extension.Receiver) {
        lines.Add("Receiver service address: ", receiver->XAddr)
            .Add("Maximum allowed length for RTSP URIs for receiver: ", receiver->MaximumRTSPURILength)
            .Add("Can receive RTP multicast streams: ", receiver->RTP_Multicast)
            .Add("Can receive RTP/TCP streams: ", receiver->RTP_TCP)
            .Add("Can receive RTP/RTSP/TCP (RTSP over HTTP) streams: ", receiver->RTP_RTSP_TCP)
            .Add("The maximum number of receivers supported: ", receiver->SupportedReceivers)
            .AddValues(receiver);
    }
    if (const auto& recording = extension.Recording) {
        lines.Add("Recording service address: ", recording->XAddr)
            .Add("Dynamic recording: ", recording->DynamicRecordings)
            .Add("Recording tracks: ", recording->DynamicTracks)
            .Add("Maximum recording string length: ", recording->MaxStringLength)
            .Add("Recording media profile source: ", recording->MediaProfileSource)
            .Add("Recording receiver source: ", recording->ReceiverSource)
            .AddValues(recording);
    }
    if (const auto& replay = extension.Replay) lines.Add("Relay service address: ", replay->XAddr).AddValues(replay);
    if (const auto& search = extension.Search) {
        lines.Add("Search service address: ", search->XAddr)
            .Add("Meta search: ", search->MetadataSearch)
            .AddValues(search);
    }
    return lines.AddValues(extension.Extensions).AddValues(extension.Any).Trimmed();
}

}  // namespace

// Entries appear in this fixed order and only for parts that were sent: with just device and
// media, the item gets "Device" and then "Media"; with nothing, it gets no entry. The text
// functions take references, so each part must be tested before it is dereferenced.
void Fill(ExploreItem& item, const onvif::Capabilities& capabilities) {
    if (capabilities.Device) item.AddItem("Device", DeviceText(*capabilities.Device));
    if (capabilities.Analytics) item.AddItem("Analytics", AnalyticsText(*capabilities.Analytics));
    if (capabilities.Events) item.AddItem("Events", EventsText(*capabilities.Events));
    if (capabilities.Imaging) item.AddItem("Imaging", AddressLine(capabilities.Imaging->XAddr).Text());
    if (capabilities.Media) item.AddItem("Media", MediaText(*capabilities.Media));
    if (const auto& ptz = capabilities.PTZ) item.AddItem("PTZ", AddressLine(ptz->XAddr).AddValues(ptz).Text());
    if (capabilities.Extension) item.AddItem("Extensions", ExtensionsText(*capabilities.Extension));
}

}  // namespace ExploreAnswers
