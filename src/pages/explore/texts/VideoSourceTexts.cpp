#include "onvif/schema/Media.h"
#include "pages/explore/texts/LabelledLines.h"
#include "pages/explore/texts/UtilityExplore.h"

namespace UtilityExplore {
namespace {

// Imaging settings come in two generations whose members mostly share their names.

template <typename Settings>
void AddPictureAndExposure(LabelledLines& lines, const Settings& settings) {
    lines.Add("Brightness: ", settings.Brightness)
        .Add("Color Saturation: ", settings.ColorSaturation)
        .Add("Contrast: ", settings.Contrast);

    const auto& exposure = settings.Exposure;
    if (!exposure) return;
    lines.Add("Exposure Time(micro-s): ", exposure->ExposureTime)
        .Add("Exposure Gain: ", exposure->Gain)
        .Add("Exposure Iris: ", exposure->Iris)
        .Add("Max Exposure Time(micro-s): ", exposure->MaxExposureTime)
        .Add("Max Exposure Gain: ", exposure->MaxGain)
        .Add("Max Exposure Iris: ", exposure->MaxIris)
        .Add("Min Exposure Time(micro-s): ", exposure->MinExposureTime)
        .Add("Min Exposure Gain: ", exposure->MinGain)
        .Add("Min Exposure Iris: ", exposure->MinIris)
        .Add("Exposure Mode: ", exposure->Mode)
        .Add("Exposure Priority: ", exposure->Priority);
    if (const auto& window = exposure->Window) {
        lines.Add("Exposure Windows:  left:", window->left, " right:", window->right)
            .Append(" bottom:", window->bottom, " top:", window->top);
    }
}

template <typename Focus>
LabelledLines& AddFocus(LabelledLines& lines, const Focus& focus) {
    return lines.Add("Auto Focus Mode: ", focus.AutoFocusMode)
        .Add("Focus default speed: ", focus.DefaultSpeed)
        .Add("Focus Far limit: ", focus.FarLimit)
        .Add("Focus Near limit: ", focus.NearLimit);
}

void AddImaging(LabelledLines& lines, const onvif::ImagingSettings20& settings) {
    if (const auto& backlight = settings.BacklightCompensation) {
        lines.Append(IPSecurity::GetBacklightCompensationText(backlight));
    }
    AddPictureAndExposure(lines, settings);
    if (settings.Extension && settings.Extension->ImageStabilization) {
        const auto& stabilization = *settings.Extension->ImageStabilization;
        lines.Add("Image Stabilization Mode: ", stabilization.Mode)
            .Add("Image Stabilization Level: ", stabilization.Level)
            .AddMarkup(stabilization.Extension);
    }
    if (settings.Focus) AddFocus(lines, *settings.Focus).AddMarkup(settings.Focus->Extension);
    lines.Add("IR Cut Filter: ", settings.IrCutFilter).Add("Sharpness: ", settings.Sharpness);
    if (settings.WhiteBalance) lines.Append(IPSecurity::GetWhiateBalanceText(settings.WhiteBalance));
    if (settings.WideDynamicRange) lines.Append(IPSecurity::GetWideDynamicRangeText(settings.WideDynamicRange));
    lines.AddMarkup(settings.Extension);
}

void AddImaging(LabelledLines& lines, const onvif::ImagingSettings& settings) {
    const auto& backlight = settings.BacklightCompensation;
    lines.Add("Backlight compensation mode: ", Member(backlight, &onvif::BacklightCompensation::Mode))
        .Add("Backlight compensation level: ", Member(backlight, &onvif::BacklightCompensation::Level));
    AddPictureAndExposure(lines, settings);
    if (settings.Focus) AddFocus(lines, *settings.Focus).AddMarkup(settings.Focus->Any);
    lines.Add("IR Cut Filter: ", settings.IrCutFilter).Add("Sharpness: ", settings.Sharpness);
    if (const auto& balance = settings.WhiteBalance) {
        lines.Add("White Balance Mode: ", balance->Mode)
            .Add("White Balance Cb Gain: ", balance->CbGain)
            .Add("White Balance Cr Gain: ", balance->CrGain)
            .AddMarkup(balance->Any);
    }
    if (settings.WideDynamicRange) lines.Append(IPSecurity::GetWideDynamicRangeText(settings.WideDynamicRange));
    lines.AddMarkup(settings.Extension);
}

}  // namespace

QString VideoSourceToFormatedString(const onvif::Nullable<onvif::VideoSource>& source) {
    if (!source) return "";
    LabelledLines lines;
    lines.Add("Token: ", source->token);
    if (const auto& size = source->Resolution) lines.Add("Resolution: ", size->Width, "x", size->Height);
    if (const auto& extension = source->Extension) {
        if (extension->Imaging) AddImaging(lines, *extension->Imaging);
        lines.AddMarkup(extension->Extension).Add("Frame Rate: ", source->Framerate).AddMarkup(extension->Any);
    }
    if (source->Imaging) AddImaging(lines, *source->Imaging);
    return lines.Trimmed();
}

QString ImagingSettingsToString(const onvif::Nullable<onvif::ImagingSettings20>& settings) {
    if (!settings) return "";
    LabelledLines lines;
    lines.Add("Back-light Compensation: ", IPSecurity::GetBacklightCompensationText(settings->BacklightCompensation))
        .AddPresent("Brightness: ", settings->Brightness)
        .AddPresent("Color Saturation: ", settings->ColorSaturation)
        .AddPresent("Contrast: ", settings->Contrast);
    if (const auto& exposure = settings->Exposure) {
        lines.Add(LabelledLines()
                      .AddPresent("Exposure time: ", exposure->ExposureTime)
                      .AddPresent("Exposure gain: ", exposure->Gain)
                      .AddPresent("Exposure iris: ", exposure->Iris)
                      .AddPresent("Max Exposure Time: ", exposure->MaxExposureTime)
                      .Trimmed());
    }
    return lines.AddPresent("IR Cut Filter: ", settings->IrCutFilter)
        .AddPresent("Sharpness: ", settings->Sharpness)
        .Add(NL, "White Balance: ", IPSecurity::GetWhiateBalanceText(settings->WhiteBalance))
        .Add(NL, "Wide Dynamic Range: ", IPSecurity::GetWideDynamicRangeText(settings->WideDynamicRange))
        .Trimmed();
}

}  // namespace UtilityExplore
