#include "onvif/schema/PTZ.h"
#include "pages/explore/texts/LabelledLines.h"
#include "pages/explore/texts/UtilityExplore.h"

namespace UtilityExplore {
namespace {

QString RangeText(const onvif::Nullable<onvif::FloatRange>& range) {
    return ValueText(Member(range, &onvif::FloatRange::Min)) + " - " +
           ValueText(Member(range, &onvif::FloatRange::Max));
}

QString TitledSpaces(const QString& sTitle, const QStringList& entries) {
    if (entries.isEmpty()) return "";
    return NL + sTitle + ":" + entries.join(NL);
}

QString GetSpace2DDescription(const std::vector<onvif::Space2DDescription>& spaces) {
    LabelledLines lines;
    for (const auto& space : spaces) {
        lines.Add(space.URI, ", X range: ", RangeText(space.XRange), " + Y range:  ", RangeText(space.YRange));
    }
    return lines.Text();
}

QString GetSpace1DDescription(const std::vector<onvif::Space1DDescription>& spaces) {
    LabelledLines lines;
    for (const auto& space : spaces) lines.Add(space.URI, ", X range: ", RangeText(space.XRange));
    return lines.Text();
}

}  // namespace

QString PTZConfigurationToString(const onvif::Nullable<onvif::PTZConfiguration>& configuration) {
    if (!configuration) return "";
    const auto& ptz = *configuration;
    const auto speed = ptz.DefaultPTZSpeed.value_or({});
    const auto panTiltLimits = ptz.PanTiltLimits.value_or({}).Range.value_or({});
    const auto zoomLimits = ptz.ZoomLimits.value_or({}).Range.value_or({});
    const auto extension = ptz.Extension.value_or({});
    const auto direction = extension.PTControlDirection.value_or({});

    return ConfigurationHead(ptz)
        .Add("Node token: ", ptz.NodeToken)
        .Add("Default Absolute Pan/Tilt Position Space: ", ptz.DefaultAbsolutePantTiltPositionSpace)
        .Add("Default Absolute Zoom Position Space: ", ptz.DefaultAbsoluteZoomPositionSpace)
        .Add("Default RelativePan/Tilt Translation Space: ", ptz.DefaultRelativePanTiltTranslationSpace)
        .Add("Default Relative Zoom Translation Space: ", ptz.DefaultRelativeZoomTranslationSpace)
        .Add("Default Continuous Pan/Tilt Velocity Space: ", ptz.DefaultContinuousPanTiltVelocitySpace)
        .Add("Default Continuous Zoom Velocity Space: ", ptz.DefaultContinuousZoomVelocitySpace)
        .Add("Default Pan/Tilt Speed: x-", Member(speed.PanTilt, &onvif::Vector2D::x))
        .Append(" y-", Member(speed.PanTilt, &onvif::Vector2D::y))
        .Add("Default Pan/Tilt Speed space: ", Member(speed.PanTilt, &onvif::Vector2D::space))
        .Add("Default Zoom Speed: x-", Member(speed.Zoom, &onvif::Vector1D::x))
        .Add("Default Zoom Speed space: ", Member(speed.Zoom, &onvif::Vector1D::space))
        .Add("PTZ timeout: ", ptz.DefaultPTZTimeout)
        .Add("Pan/Tilt limits URI ", panTiltLimits.URI)
        .Add("Pan/Tilt limits X Range: ", RangeText(panTiltLimits.XRange))
        .Add("Pan/Tilt limits Y Range: ", RangeText(panTiltLimits.YRange))
        .Add("Zoom limits URI ", zoomLimits.URI)
        .Add("Zoom limits X Range: ", RangeText(zoomLimits.XRange))
        .Add("E-Flip: ", Member(direction.EFlip, &onvif::EFlip::Mode))
        .AddMarkup(direction.EFlip)
        .Add("Reverse : ", Member(direction.Reverse, &onvif::Reverse::Mode))
        .AddMarkup(direction.Reverse)
        .AddMarkup(direction.Extension)
        .AddMarkup(extension.Extension)
        .Trimmed();
}

QString PTZNodeToFormatedString(const onvif::Nullable<onvif::PTZNode>& node) {
    if (!node) return "";
    LabelledLines lines;
    lines.Append("Name: ", node->Name)
        .Add("Token: ", node->token)
        .AddPresent("Fixed Home Position: ", node->FixedHomePosition)
        .Add("Home Position: ", node->HomeSupported)
        .Add("Max # of presets: ", node->MaximumNumberOfPresets)
        .Append(PTZSpacesToString(node->SupportedPTZSpaces.value_or({})))
        .AddPresent("Auxiliary Commands:", node->AuxiliaryCommands);
    if (const auto& extension = node->Extension) {
        lines.Add(" Support Preset Tour: ");
        if (const auto& tours = extension->SupportedPresetTour)
            lines.Append("up to ", tours->MaximumNumberOfPresetTours);
        lines.Add().AddMarkup(extension);
    }
    return lines.Text();
}

QString PTZConfigurationOptionsToString(const onvif::Nullable<onvif::PTZConfigurationOptions>& options) {
    if (!options) return "";
    LabelledLines lines;
    if (const auto flip = options->PTControlDirection.value_or({}).EFlip; flip && !flip->Mode.empty()) {
        lines.Add("Electrical flip: ", flip->Mode).AddValues(flip->Extension);
    }
    lines.AddPresent("PTZ Ramp: ", options->PTZRamps);
    if (const auto& timeout = options->PTZTimeout) lines.Add("Timeout: ", timeout->Min, " - ", timeout->Max);
    if (const auto& spaces = options->Spaces) {
        lines.Add("PTZ Spaces: ")
            .Append(GetSpace2DDescription(spaces->AbsolutePanTiltPositionSpace))
            .Append(GetSpace1DDescription(spaces->AbsoluteZoomPositionSpace))
            .Append(GetSpace2DDescription(spaces->ContinuousPanTiltVelocitySpace))
            .Append(GetSpace1DDescription(spaces->ContinuousZoomVelocitySpace))
            .Append(GetSpace2DDescription(spaces->RelativePanTiltTranslationSpace))
            .Append(GetSpace1DDescription(spaces->RelativeZoomTranslationSpace))
            .Append(GetSpace1DDescription(spaces->PanTiltSpeedSpace))
            .Append(GetSpace1DDescription(spaces->ZoomSpeedSpace));
    }
    return lines.Text();
}

QString PTZSpacesToString(const onvif::PTZSpaces& spaces) {
    LabelledLines lines;
    lines.Append(Get2DSpaceDescription(spaces.AbsolutePanTiltPositionSpace, "Absolute Pan/Tilt Position Space"))
        .Append(Get1DSpaceDescription(spaces.AbsoluteZoomPositionSpace, "Absolute Zoom PositionSpace"))
        .Append(Get2DSpaceDescription(spaces.ContinuousPanTiltVelocitySpace, "Continuous Pan Tilt Velocity Space"))
        .Append(Get1DSpaceDescription(spaces.ContinuousZoomVelocitySpace, "Continuous Zoom Velocity Space"))
        .Append(Get2DSpaceDescription(spaces.RelativePanTiltTranslationSpace, "Relative Pan/Tilt Translation Space"))
        .Append(Get1DSpaceDescription(spaces.RelativeZoomTranslationSpace, "Relative Pan/Tilt Zoom Space"))
        .Append(Get1DSpaceDescription(spaces.ZoomSpeedSpace, "Zoom Speed Space"))
        .Append(Get1DSpaceDescription(spaces.PanTiltSpeedSpace, "Pan/Tilt Speed Space"));
    if (spaces.Extension) lines.Add().AddMarkup(spaces.Extension);
    return lines.Text();
}

QString Get2DSpaceDescription(const std::vector<onvif::Space2DDescription>& spaces, const QString& sTitle) {
    QStringList entries;
    for (const auto& space : spaces) {
        entries << space.URI + " X:" + RangeText(space.XRange) + " Y:" + RangeText(space.YRange);
    }
    return TitledSpaces(sTitle, entries);
}

QString Get1DSpaceDescription(const std::vector<onvif::Space1DDescription>& spaces, const QString& sTitle) {
    QStringList entries;
    for (const auto& space : spaces) entries << space.URI + " Range:" + RangeText(space.XRange);
    return TitledSpaces(sTitle, entries);
}

}  // namespace UtilityExplore
