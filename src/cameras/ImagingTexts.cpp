/*
 * Turns imaging settings into labelled text for display. The two wide dynamic range overloads
 * share one template, because their types differ but offer the same members, and levels pass
 * through `LevelText` to `NumberText`. Absent wide dynamic range settings read "N/A", whereas the
 * other two texts keep their labels and leave the values blank.
 */
#include "cameras/ImagingTexts.h"

#include <charconv>

#include <QLocale>

#include "core/Text.h"

namespace IPSecurity {
namespace {

/// A level that the device left out reads as nothing.
QString LevelText(std::optional<float> level) {
    return level ? NumberText(*level) : "";
}

template <typename Range>
QString RangeText(const onvif::Nullable<Range>& range) {
    if (!range) return NL + "Wide Dynamic Range: N/A";
    return NL + "Wide Dynamic Range Mode: " + onvif::ToString(range->Mode) +  //
           NL + "Wide Dynamic Range Level: " + LevelText(range->Level);
}

}  // namespace

QString GetWideDynamicRangeText(const onvif::Nullable<onvif::WideDynamicRange20>& range) {
    return RangeText(range);
}

QString GetWideDynamicRangeText(const onvif::Nullable<onvif::WideDynamicRange>& range) {
    return RangeText(range);
}

QString GetBacklightCompensationText(const onvif::Nullable<onvif::BacklightCompensation20>& compensation) {
    return NL + "Backlight compensation mode: " + (compensation ? onvif::ToString(compensation->Mode) : "") +  //
           NL + "Backlight compensation level: " + (compensation ? LevelText(compensation->Level) : "");
}

QString GetWhiateBalanceText(const onvif::Nullable<onvif::WhiteBalance20>& balance) {
    return NL + "White Balance Mode: " + (balance ? onvif::ToString(balance->Mode) : "") +  //
           NL + "White Balance Cb Gain: " + (balance ? LevelText(balance->CbGain) : "") +   //
           NL + "White Balance Cr Gain: " + (balance ? LevelText(balance->CrGain) : "") +   //
           (balance && balance->Extension ? ElementsToString(balance->Extension->Any) : "");
}

QString ElementsToString(const std::vector<onvif::XmlElement>& elements) {
    QString sText = "";
    // The break comes before the element, so the result can be appended to other lines as it is;
    // an empty list adds nothing.
    for (const auto& element : elements) sText += NL + element.ToString();
    return sText;
}

// For 0.1f the shortest text is "0.1", which is read back as the double 0.1 and shown as 0.1, or
// 0,1 where the region has a decimal comma. Converting directly would show 0.100000001 at nine
// digits.
QString NumberText(float fValue, int iMaxDigits) {
    // By way of the float's own shortest text: as a double, 0.1f is 0.10000000149011612.
    char text[32];
    const auto written = std::to_chars(std::begin(text), std::end(text), fValue);
    double dValue = 0;
    // `to_chars` writes no terminating zero, so the end of the text has to come from
    // `written.ptr`.
    std::from_chars(text, written.ptr, dValue);

    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(dValue, 'g', iMaxDigits);
}

}  // namespace IPSecurity
