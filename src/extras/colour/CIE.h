#pragma once

#include <vector>

#include <QColor>
#include <QString>

class ConfusionLineSet;

/// Turns colours given in CIE terms into display colours (Rec. 709 primaries, D65 white, sRGB encoding).
class CIE {
public:
    /// Chromaticity coordinates or tristimulus values.
    struct CIEPoint {
        CIEPoint(double x, double y, double z) : dx(x), dy(y), dz(z) {}
        CIEPoint(double x, double y) : CIEPoint(x, y, 1 - x - y) {}
        bool Equals(const CIEPoint& other) const { return dx == other.dx && dy == other.dy && dz == other.dz; }

        double dx, dy, dz;
    };
    /// Linear light.
    struct RGB {
        float fr, fg, fb;
    };
    /// The responses of the three kinds of cone.
    struct LMS {
        float fl, fm, fs;
    };

    static constexpr int iNoOfConfusionLines = 5;
    static constexpr int iNoOfConfusionPoints = 3;
    static constexpr int iCIE31MinimumWaveLenghth = 360;
    static constexpr int iCIE31MaximumWaveLenghth = 830;
    static constexpr int iCIE64MinimumWaveLenghth = 360;
    static constexpr int iCIE64MaximumWaveLenghth = 830;

    /// Chooses the observer for the whole process: that of 1964 for "64", else that of 1931, as at the start.
    explicit CIE(const QString& sStd);

    /// The chromaticity of light of one wavelength, in nanometres; extrapolated outside the tables.
    static CIEPoint GetCIEPoint(double dWave);
    /// The colour-matching values at a wavelength; outside the tables, those of their nearest end.
    CIEPoint GetCIEPointOriginal(double dWave) const;

    // These differ in what becomes of a colour that the display cannot show. All but the first scale the largest
    // component to 1, and give black where there is no positive one.
    /// Negative components are clipped.
    static RGB convertCIEtoRGB(CIEPoint ciep);
    static RGB convertCIEtoRGBNormalized(CIEPoint ciep);
    /// White is added until no component is negative.
    static RGB convertCIEtoRGBwWhite(CIEPoint ciep);
    /// It becomes black.
    static RGB convertCIEtoRGBHonest(CIEPoint ciep);

    static QColor ConvertCIEtoColor(CIEPoint ciep) { return ConvertLinearRGB_to_sRGB(convertCIEtoRGB(ciep)); }
    /// The chromaticity `ciep` at the given luminance.
    static QColor ConvertCIEtoColor(CIEPoint ciep, float fLuminance);
    static QColor ConvertCIEtoColorNormalized(CIEPoint ciep) {
        return ConvertLinearRGB_to_sRGB(convertCIEtoRGBNormalized(ciep));
    }
    static QColor ConvertCIEtoColorW(CIEPoint ciep) { return ConvertLinearRGB_to_sRGB(convertCIEtoRGBwWhite(ciep)); }
    static QColor ConvertCIEtoColorHonest(CIEPoint ciep) {
        return ConvertLinearRGB_to_sRGB(convertCIEtoRGBHonest(ciep));
    }
    /// Components outside 0 to 1 saturate.
    static QColor ConvertLinearRGB_to_sRGB(RGB rgb);

    LMS convertXYZtoLMS(CIEPoint ciep) const;

    static ConfusionLineSet GetProtanopiaConfusionLineSet();
    static ConfusionLineSet GetDeuteranopiaConfusionLineSet();
    static ConfusionLineSet GetTritanopiaConfusionLineSet();

private:
    /// The lines up to the first that is malformed.
    static std::vector<std::vector<CIEPoint>> ParseConfusionLine(const QString& s);
};

/// Lines in the chromaticity diagram whose colours one kind of dichromat cannot tell apart.
class ConfusionLineSet {
public:
    struct ConfusionLine {
        std::vector<CIE::CIEPoint> listCIEPoints;
        float fLuminanceRelativeMax;  ///< The highest luminance at which the display can show all the points.
    };

    ConfusionLineSet(QString Name, const std::vector<std::vector<CIE::CIEPoint>>& listConfusionLinesData);

    std::vector<ConfusionLine> listConfusionLines;

private:
    QString _sName;
};
