#pragma once

#include <limits>
#include <map>
#include <span>
#include <vector>

#include <QString>
#include <QVariant>

/// A fitted line and the statistics of its points.
struct LinearRegressionParameters {
    double da;
    double db;
    double dAve;
    double dStdev;
    int iN;
};

/// Statistics, interpolation and small linear algebra. Every step is done in double precision and in a fixed order,
/// and a division by zero gives its IEEE result. Misuse throws an `Error`; nothing outside a sequence is ever read.
namespace HMath {

using Values = std::span<const double>;
using Matrix = std::vector<std::vector<double>>;  ///< By rows.

/// Stands for a result that was not computed.
inline constexpr double kNotComputed = -std::numeric_limits<double>::infinity();

/// The line y = `da` + `db` x. Without a line, only `iN` is set.
struct Regression {
    bool bFitted = false;
    double da = kNotComputed;
    double db = kNotComputed;
    double dr = kNotComputed;  ///< The correlation coefficient; NaN when y does not vary.
    int iN = 0;
    double dyAve = kNotComputed;
    double dxAve = kNotComputed;
    double dystdev = kNotComputed;  ///< Of the population.
    double dxstdev = kNotComputed;
};

struct Correlation {
    bool bFitted = false;
    double dCoefficient = kNotComputed;
    double dSlope = kNotComputed;
};

/// The mean; `kNotComputed` of nothing.
double AVG(Values al);
/// The standard deviation of the population; 0 of fewer than two values.
double STDEV(Values al);
/// "avg" and "stdev", the standard deviation of the sample; 0 where there are too few values.
std::map<QString, double> aveStdev(Values listData);

Regression LinearRegression(Values aly, Values alx);
/// Over the points from `iStart` to `iEnd`, both included.
Regression LinearRegression(Values day, Values dax, int iStart, int iEnd);
/// NaN when there is no line.
double GetLinearSlope(Values aly, Values alx);
/// Pairs each value of `alf` with the value of `alg` that comes `it` places later.
Correlation XCorrelationCoefficient(Values alf, Values alg, int it);

/// As `LagrangeInterpolate`, but `kNotComputed` for lists that differ in length or hold fewer than two points.
double Interpolate(double dx, Values alx, Values aly, int iDegree);
/// Over the first `iSize` points. Throws where `LagrangeInterpolate` only logs.
double Interpolate(double dx, Values pdx, Values pdy, int iDegree, int iSize);
/// The value at `dx` of the polynomial through the `iDegree` + 1 points around it. The x values rise or fall.
double LagrangeInterpolate(double dx, Values ardx, Values ardy, int iDegree);
/// The value at `dx` of the polynomial through the first `nsize` points.
double LagrangeInterpolateSub(double dx, Values ardx, Values ardy, int nsize);

std::vector<double> MatrixMult(const Matrix& ardx, Values ardy);
/// Divides by the largest element that is a number.
void ArrayNormalize(std::span<double> ard);
/// NaN when an element is.
double ArrayMax(Values ard);

/// An integer or floating-point number cut off, not rounded, after `iDigitCount` digits, in the user's number format.
/// Empty, with an error report, for any other value and when the digits do not fit an int.
QString getNumericalString(const QVariant& d, int iDigitCount);

}  // namespace HMath
