#include "onvif/schema/Media.h"
#include "pages/explore/texts/LabelledLines.h"
#include "pages/explore/texts/UtilityExplore.h"

namespace UtilityExplore {
namespace {

template <typename Configuration>
LabelledLines SourceHead(const Configuration& configuration) {
    return LabelledLines()
        .Add("Name: ", configuration.Name)
        .Add("Token: ", configuration.token)
        .Add("Source Token: ", configuration.SourceToken)
        .Add("Use Count: ", configuration.UseCount);
}

/// Analytics modules and rules have one form; they differ in how an element item is shown.
QString ModulesText(const std::vector<onvif::Config>& modules, QString (*elementText)(const Elements&)) {
    LabelledLines lines;
    for (const auto& config : modules) {
        lines.Add("Module name: ", config.Name).Add("Module type: ", config.Type);
        if (!config.Parameters) continue;
        for (const auto& item : config.Parameters->SimpleItem) {
            lines.Add("Simple item name: ", item.Name, " value:", item.Value);
        }
        for (const auto& item : config.Parameters->ElementItem) {
            lines.Add("Element item name: ", item.Name);
            if (item.Any) lines.Append(elementText({*item.Any}));
        }
    }
    return lines.Text();
}

}  // namespace

QString VideoSourceConfigurationToFormatedString(const onvif::Nullable<onvif::VideoSourceConfiguration>& vsc) {
    if (!vsc) return "";
    auto lines = SourceHead(*vsc);
    if (const auto& bounds = vsc->Bounds) {
        lines.Add("Bounds: x-", bounds->x, " y-", bounds->y, " width-", bounds->width, " height-", bounds->height);
    }
    if (const auto& extension = vsc->Extension) {
        if (const auto& rotate = extension->Rotate) {
            lines.Add("Rotate mode: ", rotate->Mode)
                .Add("Rotate degree: ", rotate->Degree.value_or(0))  // a camera that leaves it out rotates by 0
                .AddMarkup(rotate->Extension);
        }
        lines.AddMarkup(extension->Extension);
    }
    return lines.AddMarkup(vsc->Any).Trimmed();
}

QString VideoEncoderConfigurationToFormatedString(const onvif::VideoEncoderConfiguration& vec) {
    auto lines = ConfigurationHead(vec);
    // The Media service has no name for H.265, so the record holds a stand-in when a camera reports it anyway.
    lines.Add("Encoding: ", vec.bDeviceSaidH265 ? "H265" : ValueText(vec.Encoding));
    if (const auto& size = vec.Resolution) lines.Add(" width-", size->Width, " height-", size->Height);
    lines.Add("Quality: ", vec.Quality);
    if (const auto& rate = vec.RateControl) {
        lines.Add("Maximum output frame rate(FPS): ", rate->FrameRateLimit)
            .Add("Encoding interval: ", rate->EncodingInterval)
            .Add("Maximum output bitrate(bps): ", rate->BitrateLimit);
    }
    if (vec.MPEG4) lines.Add("GOV Length: ", vec.MPEG4->GovLength).Add(" Mpeg4 profile: ", vec.MPEG4->Mpeg4Profile);
    if (vec.H264) lines.Add("GOV Length: ", vec.H264->GovLength).Add(" H.264 profile: ", vec.H264->H264Profile);
    if (vec.Multicast) lines.Add(MulticastConfigurationToString(*vec.Multicast));
    return lines.AddPresent("RTSP session timeout: ", vec.SessionTimeout).AddMarkup(vec.Any).Trimmed();
}

QString AudioSourceConfigurationToFormatedString(const onvif::AudioSourceConfiguration& asc) {
    return SourceHead(asc).AddMarkup(asc.Any).Trimmed();
}

QString AudioEncoderConfigurationToFormatedString(const onvif::AudioEncoderConfiguration& aec) {
    auto lines = ConfigurationHead(aec);
    lines.Add("Encoding: ", aec.Encoding)
        .Add("Bitrate (kbs): ", aec.Bitrate)
        .Add("Sample rate (kHz): ", aec.SampleRate);
    if (aec.Multicast) lines.Append(MulticastConfigurationToString(*aec.Multicast));
    return lines.AddPresent("RTSP session timeout: ", aec.SessionTimeout).AddMarkup(aec.Any).Trimmed();
}

QString AudioDecoderConfigurationToFormatedString(const onvif::AudioDecoderConfiguration& adc) {
    return ConfigurationHead(adc).AddMarkup(adc.Any).Trimmed();
}

QString AudioOutputConfigurationToFormatedString(const onvif::AudioOutputConfiguration& aoc) {
    return ConfigurationHead(aoc)
        .Add("Output Token: ", aoc.OutputToken)
        .Add("Output Level: ", aoc.OutputLevel)
        .Add("Send Primacy: ", aoc.SendPrimacy)
        .AddMarkup(aoc.Any)
        .Trimmed();
}

QString MetadataConfigurationToString(const onvif::MetadataConfiguration& mc) {
    auto lines = ConfigurationHead(mc);
    lines.Add("Session Timeout: ", mc.SessionTimeout).AddPresent("Analytics: ", mc.Analytics);
    if (const auto& engine = mc.AnalyticsEngineConfiguration; engine && mc.Analytics.has_value()) {
        lines.Add("Analytics Engine Configuration: ", AnalyticsEngineConfigurationToString(engine));
    }
    if (mc.Events) lines.Add("Events subscription: ", EventSubscriptionToString(mc.Events));
    if (mc.Multicast) lines.Add("Multicast configuration: ", MulticastConfigurationToString(*mc.Multicast));
    if (mc.PTZStatus) lines.Add("PTZ filter: ", PTZFilterToString(*mc.PTZStatus));
    if (mc.Extension) lines.Add("Extension: ").AddMarkup(mc.Extension);
    return lines.Add().AddMarkup(mc.Any).Trimmed();
}

QString VideoAnalyticsConfigurationToString(const onvif::VideoAnalyticsConfiguration& vac) {
    auto lines = ConfigurationHead(vac);
    if (const auto& engine = vac.AnalyticsEngineConfiguration) {
        lines.Add("Analytics Engine Configuration: ", AnalyticsEngineConfigurationToString(engine));
    }
    if (const auto& rules = vac.RuleEngineConfiguration) {
        lines.Append(ModulesText(rules->Rule, ElementsToString)).AddMarkup(rules->Extension);
    }
    return lines.AddMarkup(vac.Any).Trimmed();
}

QString AnalyticsEngineConfigurationToString(const onvif::Nullable<onvif::AnalyticsEngineConfiguration>& engine) {
    if (!engine) return "";
    const QString sModules = ModulesText(engine->AnalyticsModule, IPSecurity::ElementsToString);
    return LabelledLines().Append(sModules.mid(NL.size())).AddMarkup(engine->Extension).Text();
}

QString MulticastConfigurationToString(const onvif::MulticastConfiguration& multicast) {
    LabelledLines lines;
    if (const auto& address = multicast.Address) {
        lines.Add("Multicast Address type: ", address->Type)
            .AddPresent("Multicast IP4 Address: ", address->IPv4Address)
            .AddPresent("Multicast IP6 Address: ", address->IPv6Address);
    }
    return lines.Add("Multicast port: ", multicast.Port)
        .Add("Multicast TTL (for IP6): ", multicast.TTL)
        .Add("Multicast auto start(i.e. persistent streaming): ", multicast.AutoStart)
        .AddMarkup(multicast.Any)
        .Text();
}

QString EventSubscriptionToString(const onvif::Nullable<onvif::EventSubscription>& subscription) {
    if (!subscription) return "";
    LabelledLines lines;
    lines.Append("Filter Type");
    if (subscription->Filter) lines.Append(":").AddMarkup(subscription->Filter);
    if (subscription->SubscriptionPolicy) lines.Add().AddMarkup(subscription->SubscriptionPolicy);
    return lines.AddMarkup(subscription->Any).Text();
}

QString PTZFilterToString(const onvif::PTZFilter& filter) {
    return LabelledLines().Append("Position: ", filter.Position).Add("Status: ", filter.Status).Text();
}

}  // namespace UtilityExplore
