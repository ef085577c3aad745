#include "cameras/ViewModels.h"

#include "core/Text.h"

namespace {

QString SizeText(int iWidth, int iHeight) {
    return QString("%1x%2").arg(iWidth).arg(iHeight);
}

QString EncodingText(const onvif::VideoEncoderConfiguration& encoder) {
    return encoder.bDeviceSaidH265 ? "H265" : onvif::ToString(encoder.Encoding);
}

QString EncodingText(const onvif::VideoEncoder2Configuration& encoder) {
    return encoder.Encoding;
}

template <typename Encoder>
QString ProfileText(const QString& sName, const Encoder* encoder) {
    if (!encoder || !encoder->Resolution) return sName + "(No Video Encoder Configuration)";
    const auto& size = *encoder->Resolution;
    return sName + "(" + EncodingText(*encoder) + ":" + SizeText(size.Width, size.Height) + ")";
}

}  // namespace

QString MediaProfileViewModel::ToString() const {
    return profile ? ProfileText(profile->Name, profile->VideoEncoderConfiguration.get()) : "";
}

QString Media2ProfileViewModel::ToString() const {
    if (!mediaProfile) return "";
    const auto& configurations = mediaProfile->Configurations;
    return ProfileText(mediaProfile->Name, configurations ? configurations->VideoEncoder.get() : nullptr);
}

QString PresetViewModel::ToString() const {
    return Preset.Name.isEmpty() ? Preset.token : Preset.Name;
}

QString VideoSourceViewModel::ToString() const {
    const auto size = vs.Resolution.value_or({});
    return vs.token + " (" + SizeText(size.Width, size.Height) + ")";
}

QString VideoSourceConfigurationViewModel::ToString() const {
    const auto bounds = vsc.Bounds.value_or({});
    return vsc.token + " (" + SizeText(bounds.width, bounds.height) + ")";
}

QString VideoEncoderConfigurationViewModel::ToString() const {
    return vec.Name + " (" + EncodingText(vec) + ")";
}

QString AudioEncoderConfigurationViewModel::ToString() const {
    return aec.token.isNull() ? aec.Name : aec.Name + " (" + onvif::ToString(aec.Encoding) + ")";
}

QString DeviceRecordingViewModel::ToString() const {
    const auto configuration = grri.Configuration.value_or({});
    const auto source = configuration.Source.value_or({});
    QString sText = configuration.Content + NL + "Source: " + source.Name + "(" + source.Location + ")" + NL;
    if (!grri.Tracks) return sText;
    for (const auto& track : grri.Tracks->Track) {
        const auto& described = track.Configuration;
        sText += described ? described->Description + "(" + onvif::ToString(described->TrackType) + ") " : "() ";
    }
    return sText;
}
