/*
 * Computes colour-matching values for a wavelength and turns CIE colours into linear RGB, sRGB
 * bytes and cone responses through fixed matrices. The display conversions share one path: matrix
 * product, a treatment of negative components, scaling where wanted, then encoding. The choice of
 * observer is state shared by the whole process and decides which tables the wavelength lookups
 * read.
 */
#include "extras/colour/CIE.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "extras/colour/CIEObservers.h"
#include "extras/numerics/HMath.h"

namespace {

using namespace CIEObservers;
using Components = std::vector<double>;

constexpr Table ardCIEWave = [] {
    Table wavelengths{};
    for (std::size_t i = 0; i < wavelengths.size(); ++i) wavelengths[i] = CIE::iCIE31MinimumWaveLenghth + 5 * i;
    return wavelengths;
}();

const HMath::Matrix arardCIE31toRGB{
    {3.240479, -1.53715, -0.498535}, {-0.969256, 1.875992, 0.041556}, {0.055648, -0.204043, 1.057311}};
// After Smith and Pokorny.
const HMath::Matrix arardCIE31toLMS{{0.15516, 0.54308, -0.03287}, {-0.15516, 0.45692, 0.03287}, {0, 0, 0.01608}};

std::atomic<bool> g_bObserver1964 = false;

CIE::CIEPoint ColourMatchingValues(double dWave) {
    const auto at = [&](const Table& table) { return HMath::LagrangeInterpolate(dWave, ardCIEWave, table, 3); };
    // The flag is read once per call, so all three values come from the same observer even if
    // another thread switches it meanwhile.
    if (g_bObserver1964) return {at(ardCIE64x), at(ardCIE64y), at(ardCIE64z)};
    return {at(ardCIE31x), at(ardCIE31y), at(ardCIE31z)};
}

Components Transform(const HMath::Matrix& matrix, CIE::CIEPoint point) {
    return HMath::MatrixMult(matrix, std::array{point.dx, point.dy, point.dz});
}

Components Clipped(Components components) {
    for (double& d : components) d = std::max(d, 0.0);
    return components;
}

template <typename Triple>
Triple ToFloats(const Components& components) {
    return {static_cast<float>(components[0]), static_cast<float>(components[1]), static_cast<float>(components[2])};
}

CIE::RGB Normalized(Components components) {
    // Without a positive component there is nothing to scale to 1, and the value-initialised
    // result is black.
    if (!(HMath::ArrayMax(components) > 0)) return {};
    HMath::ArrayNormalize(components);
    return ToFloats<CIE::RGB>(components);
}

/// The transfer function of IEC 61966-2-1, truncated to a byte.
int ConvertLinear_to_sColor(float f) {
    // The negated test also catches NaN, which must not reach the conversion to int.
    if (!(f > 0)) return 0;
    // An input of 0.5 is encoded as about 0.7354 and truncated to 187; anything above 1 gives 255.
    const float fEncoded =
        f < 0.0031308 ? f * 12.92f : static_cast<float>(1.055 * std::pow(double{f}, 1 / 2.4) - 0.055);
    return static_cast<int>(std::min(fEncoded, 1.0f) * 255);
}

}  // namespace

CIE::CIE(const QString& sStd) {
    g_bObserver1964 = sStd == "64";
}

CIE::CIEPoint CIE::GetCIEPoint(double dWave) {
    const auto [dx, dy, dz] = ColourMatchingValues(dWave);
    const double dSum = dx + dy + dz;
    return {dx / dSum, dy / dSum, dz / dSum};
}

CIE::CIEPoint CIE::GetCIEPointOriginal(double dWave) const {
    return ColourMatchingValues(std::clamp(dWave, ardCIEWave.front(), ardCIEWave.back()));
}

CIE::RGB CIE::convertCIEtoRGB(CIEPoint ciep) {
    return ToFloats<RGB>(Clipped(Transform(arardCIE31toRGB, ciep)));
}

CIE::RGB CIE::convertCIEtoRGBNormalized(CIEPoint ciep) {
    return Normalized(Clipped(Transform(arardCIE31toRGB, ciep)));
}

CIE::RGB CIE::convertCIEtoRGBwWhite(CIEPoint ciep) {
    auto components = Transform(arardCIE31toRGB, ciep);
    // The most negative component is lifted to 0 and the others by as much: -0.2, 0.3, 0.6 become
    // 0, 0.5, 0.8, and after scaling 0, 0.625, 1.
    const double dDeficit = std::min(0.0, std::ranges::min(components));
    for (double& d : components) d -= dDeficit;
    return Normalized(std::move(components));
}

CIE::RGB CIE::convertCIEtoRGBHonest(CIEPoint ciep) {
    const auto components = Transform(arardCIE31toRGB, ciep);
    return std::ranges::min(components) < 0 ? RGB{} : Normalized(components);
}

QColor CIE::ConvertCIEtoColor(CIEPoint ciep, float fLuminance) {
    // Scaling all three by luminance over y keeps the chromaticity: 0.3, 0.4, 0.3 at 0.8 becomes
    // 0.6, 0.8, 0.6.
    const double dScale = fLuminance / ciep.dy;
    return ConvertCIEtoColor({dScale * ciep.dx, fLuminance, dScale * ciep.dz});
}

QColor CIE::ConvertLinearRGB_to_sRGB(RGB rgb) {
    return {ConvertLinear_to_sColor(rgb.fr), ConvertLinear_to_sColor(rgb.fg), ConvertLinear_to_sColor(rgb.fb)};
}

CIE::LMS CIE::convertXYZtoLMS(CIEPoint ciep) const {
    return ToFloats<LMS>(Transform(arardCIE31toLMS, ciep));
}
