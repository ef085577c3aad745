/*
 * Pins the numeric helpers and colour conversions to values that can be worked out by hand. The
 * HMath cases also show how differently the functions answer input they cannot compute: with
 * kNotComputed, 0, NaN, an unset flag or an InvalidArgument error. The CIE cases depend on their
 * order, because the observer picked by constructing a CIE object stays in force for the static
 * functions called afterwards.
 */
#include <gmock/gmock.h>

#include "extras/colour/CIE.h"
#include "extras/numerics/HMath.h"
#include "support/ExpectedReports.h"
#include "support/Failures.h"

namespace {

using namespace HMath;
using List = std::vector<double>;

TEST(HMath, SpreadAndLinesGiveTheTextbookValues) {
    // The squares about the mean 2 add up to 2, which STDEV divides by n = 3 and aveStdev by n - 1
    // = 2.
    EXPECT_DOUBLE_EQ(STDEV(List{1, 2, 3}), std::sqrt(2.0 / 3));
    EXPECT_EQ(aveStdev(List{1, 2, 3}).at("stdev"), 1);
    EXPECT_EQ(AVG({}), kNotComputed);
    EXPECT_EQ(aveStdev({}).at("avg"), 0);

    // The y values come first. With means 5 and 2.5 the slope db is 7 / 5 = 1.4, and the intercept
    // da is 5 - 1.4 * 2.5 = 1.5.
    const auto line = LinearRegression(List{3, 5, 4, 8}, List{1, 2, 3, 4});
    EXPECT_DOUBLE_EQ(line.da, 1.5);
    EXPECT_DOUBLE_EQ(line.db, 1.4);
    EXPECT_NEAR(line.dr, 0.83666, 1e-5);
    EXPECT_TRUE(std::isnan(LinearRegression(List{5, 5, 5}, List{1, 2, 3}).dr));
    EXPECT_TRUE(std::isnan(GetLinearSlope(List{1, 2}, List{7, 7})));
    // Just (1, 2) and (2, 4) are fitted; with (0, 9) the slope would be -2.5.
    EXPECT_EQ(LinearRegression(List{9, 2, 4}, List{0, 1, 2}, 1, 2).db, 2);

    const List f{1, 2, 4, 0}, g{9, 3, 6, 12};
    // A delay of 1 pairs f[i] with g[i + 1]: (1, 3), (2, 6) and (4, 12). A delay of 4 leaves no
    // pair.
    EXPECT_DOUBLE_EQ(XCorrelationCoefficient(f, g, 1).dSlope, 3);
    EXPECT_FALSE(XCorrelationCoefficient(f, g, 4).bFitted);
}

TEST(HMath, InterpolationChoosesThePointsAroundTheValue) {
    const List x{0, 1, 2, 3, 4, 5}, cubes{0, 1, 8, 27, 64, 125};
    // A quadratic misses the cube by (x - a)(x - b)(x - c), so the result tells which points were
    // used: 46.656 - 0.6 * -0.4 * -1.4 = 46.32 means 3, 4 and 5.
    const std::tuple<double, int, double> cases[] = {
        {1.5, 2, 3}, {3.6, 2, 46.32}, {9, 2, 609}, {-3, 1, -3}, {1.1, 0, 8}};
    for (const auto& [dx, iDegree, dExpected] : cases) {
        EXPECT_NEAR(LagrangeInterpolate(dx, x, cubes, iDegree), dExpected, 1e-9) << dx;
    }
    EXPECT_NEAR(Interpolate(3.6, List(x.rbegin(), x.rend()), List(cubes.rbegin(), cubes.rend()), 2), 46.32, 1e-9);
    // Of the two points at 1 the first counts, whose value is 0 and not 8.
    EXPECT_EQ(LagrangeInterpolate(1, List{1, 2, 1}, cubes, 1), 0);
    EXPECT_EQ(Interpolate(1, x, List{1}, 1), kNotComputed);
}

TEST(HMath, MisuseThrowsAndReadsNothingOutside) {
    const List two{1, 2}, three{1, 2, 3};
    const std::function<void()> misuses[] = {
        [&] { LinearRegression(two, three); },
        [&] { LinearRegression(two, three, 0, 2); },
        [&] { XCorrelationCoefficient(two, two, -1); },
        [&] { Interpolate(1, three, three, 0); },
        [&] { Interpolate(1, two, two, 1, 3); },
        [&] { LagrangeInterpolate(3, three, two, 1); },
        [&] { LagrangeInterpolate(1, {}, {}, 1); },
        [&] { MatrixMult({three, three}, two); },
        [&] { ArrayMax({}); },
    };
    for (const auto& misuse : misuses) EXPECT_EQ(FailureOf(misuse), ErrorKind::InvalidArgument) << &misuse - misuses;
}

TEST(HMath, DigitsAreCutOffNotRounded) {
    const ExpectedReports reports({"getNumericalString"});
    // Rounding would carry 99.99 to 100. The four cases that expect an empty text make up the four
    // reports counted below.
    const std::tuple<QVariant, int, const char*> cases[] = {
        {-12345.678, 3, "-12300"}, {99.99, 2, "99"}, {0.012345, 3, "0.012"}, {0.00001234, 2, "1E-05"},
        {1000, 0, "1000"},         {0u, 3, "0"},     {INT_MIN, 3, ""},       {"12", 3, ""},
        {qInf(), 3, ""},           {1.5, 12, ""},
    };
    for (const auto& [value, iDigits, sExpected] : cases) EXPECT_EQ(getNumericalString(value, iDigits), sExpected);
    EXPECT_EQ(reports.Count(), 4);
}

TEST(CIE, EncodesAsSRGBAndSaturates) {
    // 0.18 encodes as about 0.4614, and 255 times that is 117.6, so channels are cut off, not
    // rounded.
    EXPECT_EQ(CIE::ConvertLinearRGB_to_sRGB({0.001f, 0.18f, 0.5f}), QColor(3, 117, 187));
    EXPECT_EQ(CIE::ConvertLinearRGB_to_sRGB({1, -1, NAN}), QColor(255, 0, 0));
    EXPECT_EQ(CIE::ConvertCIEtoColor({0.64, 0.33}).red(), 255);
    EXPECT_GE(CIE::ConvertCIEtoColorNormalized({0.3127, 0.3290}).lightness(), 254);
    EXPECT_EQ(CIE::convertCIEtoRGBNormalized({0, 0, 0}).fr, 0);

    const auto blue = CIE::GetCIEPoint(450);  // no display shows it
    EXPECT_EQ(CIE::ConvertCIEtoColorHonest(blue), QColor(Qt::black));
    EXPECT_EQ(CIE::ConvertCIEtoColorW(blue).green(), 0);
    EXPECT_EQ(CIE::ConvertCIEtoColorW(blue).blue(), 255);
}

TEST(CIE, TheObserverIsChosenForEveryCaller) {
    EXPECT_DOUBLE_EQ(CIE("64").GetCIEPointOriginal(555).dx, 0.616053);
    // Still the observer chosen by the temporary object above. This is the share x / (x + y + z),
    // not the unscaled value.
    EXPECT_NEAR(CIE::GetCIEPoint(555).dx, 0.38116, 1e-5);
    EXPECT_NEAR(CIE("31").GetCIEPointOriginal(900).dx, 0.00000125114, 1e-11);
    EXPECT_NEAR(CIE::GetCIEPoint(555).dx, 0.33736, 1e-5);

    for (const auto& set : {CIE::GetProtanopiaConfusionLineSet(), CIE::GetDeuteranopiaConfusionLineSet()}) {
        EXPECT_EQ(set.listConfusionLines.size(), 5u);
    }
    EXPECT_NEAR(CIE::GetTritanopiaConfusionLineSet().listConfusionLines.at(0).fLuminanceRelativeMax, 0.2799, 1e-4);
}

}  // namespace
