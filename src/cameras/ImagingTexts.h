#pragma once

#include <vector>

#include <QString>

#include "onvif/schema/Imaging.h"

/// Imaging settings as labelled lines, each of which begins with a line break.
namespace IPSecurity {

QString GetWideDynamicRangeText(const onvif::Nullable<onvif::WideDynamicRange20>& range);
QString GetWideDynamicRangeText(const onvif::Nullable<onvif::WideDynamicRange>& range);
QString GetBacklightCompensationText(const onvif::Nullable<onvif::BacklightCompensation20>& compensation);
QString GetWhiateBalanceText(const onvif::Nullable<onvif::WhiteBalance20>& balance);

/// The XML of each element.
QString ElementsToString(const std::vector<onvif::XmlElement>& elements);

/// A number as the user's region writes it, with as few digits as tell it from its neighbours.
QString NumberText(float fValue, int iMaxDigits = 9);

}  // namespace IPSecurity
