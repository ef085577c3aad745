/*
 * Computes statistics, a least-squares line, Lagrange interpolation and a few array operations
 * over spans it does not own, and cuts numbers to a digit count for display. Preconditions go
 * through Require, which throws, and sub-sequences are cut by Range, which checks the bounds
 * first. The line over an index range, the slope and the shifted correlation all end in the
 * two-argument LinearRegression. Interpolation runs in stages: Interpolate checks its input and
 * picks a window of points, LagrangeInterpolate picks a window in what it is given, and
 * LagrangeInterpolateSub evaluates the polynomial.
 */
#include "extras/numerics/HMath.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include <QLocale>

#include "core/Reports.h"

namespace HMath {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The default argument is evaluated at the call, so the error carries the place that called
// Require, not this line.
void Require(bool bCondition, const char* message, std::source_location where = std::source_location::current()) {
    if (!bCondition) throw Error(ErrorKind::InvalidArgument, message, nullptr, where);
}

// An empty range is valid even right behind the last value, where iStart equals the size.
Values Range(Values values, std::int64_t iStart, std::int64_t iCount) {
    Require(iStart >= 0 && iCount >= 0 && iStart + iCount <= std::ssize(values), "An index is out of range.");
    return values.subspan(iStart, iCount);
}

double SumOfSquaresAround(double dMean, Values values) {
    double dSum = 0;
    for (const double d : values) dSum += (d - dMean) * (d - dMean);
    return dSum;
}

/// 1 when the values rise from the first to the last, -1 when they fall, else 0.
int Direction(Values x) {
    Require(!x.empty(), "An index is out of range.");
    // Only the two ends are compared, so 1, 5, 2 counts as rising; the order in between is up to
    // the caller.
    return (x.back() > x.front()) - (x.front() > x.back());
}

/// The first of the `iPoints` neighbouring points that lie most evenly around `dx`. A tie goes to the later ones.
std::int64_t WindowStart(double dx, Values x, std::int64_t iPoints) {
    // Multiplying by the direction turns falling values into rising ones, so one comparison below
    // serves both.
    const int iDirection = Direction(x);
    const auto iLastStart = std::ssize(x) - iPoints;
    // The distance from dx to the window's last point less that to its first; 0 when dx lies in
    // the middle.
    const auto imbalance = [&](std::int64_t i) { return std::abs((x[i + iPoints - 1] - dx) - (dx - x[i])); };

    // The first loop moves the window until its last point reaches dx, the second goes on while
    // the next window is no worse. For x = 0, 1, 2, 3, 4, three points and dx = 2.5, the first
    // stops at 1. Starts 1 and 2 both have imbalance 1, so the result is 2. The bound iLastStart
    // keeps x[i + iPoints] inside the span.
    std::int64_t i = 0;
    while (i < iLastStart && iDirection * dx > iDirection * x[i + iPoints - 1]) ++i;
    while (i < iLastStart && !(imbalance(i + 1) > imbalance(i))) ++i;
    return i;
}

int Truncate(double d) {
    // NaN fails this comparison too, so it throws before the cast, which is undefined for values
    // an int cannot hold.
    Require(std::abs(d) <= std::numeric_limits<int>::max(), "The value does not fit an int.");
    return static_cast<int>(d);
}

template <typename... Kinds>
bool IsOneOf(const QVariant& value) {
    // Compares the stored type itself, so a string such as "12" does not count as a number
    // although it could be converted.
    return ((value.metaType() == QMetaType::fromType<Kinds>()) || ...);
}

/// The most negative value of an integer type has no magnitude in that type.
template <typename... Kinds>
bool IsMostNegative(const QVariant& value) {
    return ((IsOneOf<Kinds>(value) && value.value<Kinds>() == std::numeric_limits<Kinds>::min()) || ...);
}

}  // namespace

double AVG(Values al) {
    return al.empty() ? kNotComputed : std::accumulate(al.begin(), al.end(), 0.0) / al.size();
}

double STDEV(Values al) {
    return al.size() < 2 ? 0 : std::sqrt(SumOfSquaresAround(AVG(al), al) / al.size());
}

std::map<QString, double> aveStdev(Values listData) {
    const auto n = listData.size();
    const double dMean = n == 0 ? 0 : AVG(listData);
    // For 1 and 3 the squares sum to 2: dividing by n - 1 gives about 1.41, where STDEV divides by
    // n and gives 1.
    return {{"avg", dMean}, {"stdev", n < 2 ? 0 : std::sqrt(SumOfSquaresAround(dMean, listData) / (n - 1))}};
}

Regression LinearRegression(Values aly, Values alx) {
    Require(aly.size() == alx.size(), "unequal array dimensions in LinearRegression()");

    const double n = alx.size();
    double dSxx = 0, dSyy = 0, dSy = 0, dSx = 0, dSxy = 0;
    for (std::size_t i = 0; i < alx.size(); ++i) {
        dSxx += alx[i] * alx[i];
        dSyy += aly[i] * aly[i];
        dSy += aly[i];
        dSx += alx[i];
        dSxy += alx[i] * aly[i];
    }
    const double dDeterminant = n * dSxx - dSx * dSx;
    // Zero when there are no points, one point, or all x are equal. Past this check n is not 0, so
    // the divisions by n below are valid.
    if (dDeterminant == 0) return {.iN = Truncate(n)};

    const double dQxx = dSxx - dSx * dSx / n;
    const double dQyy = dSyy - dSy * dSy / n;
    const double dSpread = std::sqrt(dQyy * dQxx);
    return {
        .bFitted = true,
        .da = (dSy * dSxx - dSxy * dSx) / dDeterminant,
        .db = (n * dSxy - dSx * dSy) / dDeterminant,
        .dr = dSpread == 0 ? kNaN : (dSxy - dSx * dSy / n) / dSpread,
        .iN = Truncate(n),
        .dyAve = dSy / n,
        .dxAve = dSx / n,
        .dystdev = std::sqrt(dQyy / n),
        .dxstdev = std::sqrt(dQxx / n),
    };
}

Regression LinearRegression(Values day, Values dax, int iStart, int iEnd) {
    const auto iCount = std::int64_t{iEnd} - iStart + 1;
    // A reversed range gives an unfitted result instead of an error: from 5 to 3, iN is -1.
    if (iCount <= 0) return {.iN = static_cast<int>(iCount)};
    return LinearRegression(Range(day, iStart, iCount), Range(dax, iStart, iCount));
}

double GetLinearSlope(Values aly, Values alx) {
    const auto line = LinearRegression(aly, alx);
    return line.bFitted ? line.db : kNaN;
}

Correlation XCorrelationCoefficient(Values alf, Values alg, int it) {
    Require(alf.size() == alg.size(), "alf and alg are different in size in function XCorrelationCoefficient()");
    const auto iPairs = std::ssize(alf) - it;
    if (iPairs <= 0) return {};
    // alg supplies y and alf supplies x. With 10 values and it = 2, alg[2] to alg[9] meet alf[0]
    // to alf[7]. A negative shift is refused by Range.
    const auto line = LinearRegression(Range(alg, it, iPairs), Range(alf, 0, iPairs));
    return {line.bFitted, line.dr, line.db};
}

double Interpolate(double dx, Values alx, Values aly, int iDegree) {
    if (alx.size() != aly.size() || alx.size() <= 1) return kNotComputed;
    return Interpolate(dx, alx, aly, iDegree, Truncate(alx.size()));
}

double Interpolate(double dx, Values pdx, Values pdy, int iDegree, int iSize) {
    // A degree too high for the points is lowered to what they allow. Widening first keeps the + 1
    // from overflowing.
    const auto iPoints = std::min<std::int64_t>(std::int64_t{iDegree} + 1, iSize);
    Require(iPoints > 1, "Interpolation size <= 1 in Interpolate()");
    const auto x = Range(pdx, 0, iSize);
    Require(Direction(x) != 0, "x array error in Interpolate()");
    const auto iStart = WindowStart(dx, x, iPoints);
    // The point count is passed as the degree; LagrangeInterpolate caps it at the window's size
    // and so uses the whole window.
    return LagrangeInterpolate(dx, Range(x, iStart, iPoints), Range(pdy, iStart, iPoints), Truncate(iPoints));
}

double LagrangeInterpolate(double dx, Values ardx, Values ardy, int iDegree) {
    if (Direction(ardx) == 0) {
        PCLUtility::AddLog("x array error in LagrangeInterpolate()");
        return 0;
    }
    Require(iDegree >= 0, "The degree is out of range.");
    const auto iPoints = std::min<std::int64_t>(std::int64_t{iDegree} + 1, std::ssize(ardx));
    const auto iStart = WindowStart(dx, ardx, iPoints);
    return LagrangeInterpolateSub(dx, Range(ardx, iStart, iPoints), Range(ardy, iStart, iPoints), Truncate(iPoints));
}

double LagrangeInterpolateSub(double dx, Values ardx, Values ardy, int nsize) {
    const auto x = Range(ardx, 0, std::max(nsize, 0));
    const auto y = Range(ardy, 0, std::max(nsize, 0));
    double dSum = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        double dWeight = 1;
        for (std::size_t j = 0; j < x.size(); ++j) {
            // The weight is 1 at the point's own x and 0 at the others, so the sum meets each y
            // exactly. The x values must differ, or the divisor is 0.
            if (j != i) dWeight = dWeight * (dx - x[j]) / (x[i] - x[j]);
        }
        dSum += y[i] * dWeight;
    }
    return dSum;
}

std::vector<double> MatrixMult(const Matrix& ardx, Values ardy) {
    std::vector<double> result;
    for (const auto& row : ardx) {
        Require(row.size() == ardy.size(), "Mismatch of dimension in MatrixMult");
        result.push_back(std::inner_product(row.begin(), row.end(), ardy.begin(), 0.0));
    }
    return result;
}

void ArrayNormalize(std::span<double> ard) {
    Require(!ard.empty(), "An empty array has no largest element.");
    // fmax prefers a number to NaN, so the first number replaces this start. Starting from 0 would
    // break all-negative input: -4, -2 becomes 2, 1.
    double dLargest = kNaN;
    for (const double d : ard) dLargest = std::fmax(dLargest, d);
    for (double& d : ard) d /= dLargest;
}

double ArrayMax(Values ard) {
    Require(!ard.empty(), "Empty Array found in function hzArrayMax()");
    // NaN compares false with everything, so the maximum would depend on its position without this
    // check.
    return std::ranges::any_of(ard, [](double d) { return std::isnan(d); }) ? kNaN : std::ranges::max(ard);
}

QString getNumericalString(const QVariant& d, int iDigitCount) {
    try {
        Require(IsOneOf<signed char, uchar, short, ushort, int, uint, long, ulong, qint64, quint64, float, double>(d),
                "The value is not a number.");
        Require(!IsMostNegative<signed char, short, int, long, qint64>(d), "The value has no magnitude.");
        const double dValue = d.toDouble();
        // The logarithm of 0 is minus infinity, which Truncate would refuse.
        if (dValue == 0) return "0";

        // Not log10: for 1000 this quotient lies just below 3, and the digits that are kept depend on that.
        const double dDigits = Truncate(std::log(std::abs(dValue)) / std::log(10.0)) + 1;
        // The value of the last digit kept. For 1234.567 and 3 digits, dDigits is 4 and the unit
        // 10; 123.4567 is cut to 123 and shown as 1230.
        const double dUnit = std::pow(10.0, dDigits - iDigitCount);
        QLocale locale;
        locale.setNumberOptions(QLocale::OmitGroupSeparator);
        return locale.toString(Truncate(dValue / dUnit) * dUnit, 'G', 15);
    } catch (const Error& ex) {
        // Errors from Truncate end here too, for instance for infinity or for 12 digits of
        // 123456789012.
        qDebug().noquote() << "Exception: " + ex.Message() + NL + PCLUtility::RetrieveStackTrace(ex);
        Utility::LogMessageJsonExAsynch("Exception from getNumericalString():", ex);
        return {};
    }
}

}  // namespace HMath
