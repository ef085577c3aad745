/*
 * Builds the confusion lines of three kinds of dichromat from text constants and finds the
 * luminance that the points of a line can share on the display. Each getter hands its text to
 * ParseConfusionLine, which groups the numbers into points and lines, and the ConfusionLineSet
 * constructor adds the luminance limits. A piece that is not a number ends the parsing with a log
 * entry, and the lines completed before it are kept.
 */
#include "extras/colour/CIE.h"

#include <QRegularExpression>

#include "core/Reports.h"

ConfusionLineSet::ConfusionLineSet(QString Name, const std::vector<std::vector<CIE::CIEPoint>>& listConfusionLinesData)
    : _sName(std::move(Name)) {
    for (const auto& points : listConfusionLinesData) {
        float fLuminance = 1;
        for (const auto& point : points) {
            // With its largest component at 1 a colour is as bright as the display can show it, so
            // the dimmest point sets the limit. Pure red, for instance, would hold its line at
            // 0.2126 or below.
            const auto rgb = CIE::convertCIEtoRGBNormalized(point);
            fLuminance = std::min(fLuminance, 0.2126f * rgb.fr + 0.7152f * rgb.fg + 0.0722f * rgb.fb);
        }
        listConfusionLines.push_back({points, fLuminance});
    }
}

std::vector<std::vector<CIE::CIEPoint>> CIE::ParseConfusionLine(const QString& s) {
    const auto pieces = s.split(QRegularExpression("[ ,\t]"), Qt::SkipEmptyParts);
    // Five lines of three points with three numbers make 45. A wrong count is only logged: surplus
    // pieces are ignored, and with 40 the fifth line fails and four are returned.
    if (pieces.size() != qsizetype{3} * iNoOfConfusionLines * iNoOfConfusionPoints) {
        Utility::LogMessageJsonAsync("Confusion line data size error");
    }
    auto next = [&pieces, i = 0]() mutable {
        bool bNumber = false;
        // Past the end, value yields an empty string, which is not a number, so running out of
        // pieces throws as well.
        const double d = pieces.value(i++).toDouble(&bNumber);
        if (!bNumber) throw Error(ErrorKind::InvalidData, "Error in parsing confusing line data");
        return d;
    };

    std::vector<std::vector<CIEPoint>> lines;
    try {
        while (lines.size() < iNoOfConfusionLines) {
            // The braces make the three calls run from left to right, so x, y and z follow the
            // text; parentheses would not guarantee that.
            std::vector<CIEPoint> line;
            while (line.size() < iNoOfConfusionPoints) line.push_back(CIEPoint{next(), next(), next()});
            lines.push_back(std::move(line));
        }
    } catch (const Error& ex) {
        PCLUtility::AddLogEx(ex);
    }
    return lines;
}

ConfusionLineSet CIE::GetProtanopiaConfusionLineSet() {
    constexpr auto kLines =
        "0.4124,0.2146,0.373 0.2933,0.1995,0.5072 0.2064,0.1885,0.6051 "
        "0.481,0.2691,0.2499 0.3138,0.277,0.4092 0.2229,0.2813,0.4958 "
        "0.5016,0.2907,0.2077 0.313,0.3171,0.3699 0.2375,0.3276,0.4349 "
        "0.5129,0.3376,0.1495 0.3538,0.3931,0.2531 0.2675,0.4232,0.3093 "
        "0.5452,0.4033,0.0515 0.4125,0.5007,0.0868 0.3212,0.5677,0.1111 ";
    return {"Protanopia", ParseConfusionLine(kLines)};
}

ConfusionLineSet CIE::GetDeuteranopiaConfusionLineSet() {
    constexpr auto kLines =
        "0.3226,0.1699,0.5075 0.2951,0.1844,0.5205 0.2274,0.2203,0.5523 "
        "0.3846,0.2075,0.4079 0.307,0.2539,0.4391 0.2334,0.298,0.4686 "
        "0.4116,0.2443,0.3441 0.3119,0.3093,0.3788 0.2388,0.357,0.4042 "
        "0.4815,0.2903,0.2282 0.3498,0.3894,0.2608 0.2692,0.4501,0.2807 "
        "0.5641,0.3515,0.0844 0.4093,0.4908,0.0999 0.315,0.5758,0.1092 ";
    return {"Deuteranopia", ParseConfusionLine(kLines)};
}

ConfusionLineSet CIE::GetTritanopiaConfusionLineSet() {
    constexpr auto kLines =
        "0.21,0.1752,0.6148 0.2434,0.3336,0.423 0.2901,0.5554,0.1545 "
        "0.2258,0.1819,0.5923 0.2679,0.3276,0.4045 0.3209,0.5107,0.1684 "
        "0.2465,0.162,0.5915 0.3143,0.3116,0.3741 0.3806,0.458,0.1614 "
        "0.277,0.1409,0.5821 0.3271,0.2089,0.464 0.4398,0.3618,0.1984 "
        "0.2576,0.1474,0.595 0.3223,0.2602,0.4175 0.4201,0.4309,0.149 ";
    return {"Tritanopia", ParseConfusionLine(kLines)};
}
