/*
 * Works out where an axis starts and where its grid lines fall, and gives nothing when the range
 * or the tick unit cannot yield a usable grid.
 */
#include "extras/chart/ChartAxis.h"

#include <cmath>

namespace {

constexpr double kFinestTickUnit = 0.00005;
constexpr std::size_t kMostTicks = 100'000;

double AutomaticTickUnit(double dRange) {
    // From 0 to 40 the tenth is 4 and the power 1, so the unit is 5 and gives 8 ticks.
    const double dTenth = dRange / 10;
    const double dPower = std::pow(10.0, std::floor(std::log(dTenth) / std::log(10.0)));
    if (1.5 * dPower > dTenth) return dPower;
    if (3.5 * dPower > dTenth) return 2 * dPower;
    if (7.5 * dPower > dTenth) return 5 * dPower;
    return 10 * dPower;
}

}  // namespace

std::optional<ChartAxis> ChartAxis::Make(double dMinimum, double dMaximum, double dTickUnit) {
    if (dTickUnit == 0) dTickUnit = AutomaticTickUnit(dMaximum - dMinimum);
    if (!(dTickUnit >= kFinestTickUnit) || dMaximum < dMinimum) return std::nullopt;

    // Truncation goes towards zero, so a negative minimum needs one more unit: with a unit of 2,
    // -3 starts at -4, and -4 at -6.
    ChartAxis axis{std::trunc(dMinimum / dTickUnit) * dTickUnit - (dMinimum < 0 ? dTickUnit : 0), dMaximum};
    if (!(axis.Range() > 0) || !std::isfinite(axis.Range())) return std::nullopt;

    for (double d = axis.dStart + dTickUnit; d <= dMaximum; d += dTickUnit) {
        if (axis.ticks.size() == kMostTicks) return std::nullopt;  // also ends a step that the rounding undoes
        d = std::nearbyint(d * 10000) / 10000;
        axis.ticks.push_back(d);
    }
    return axis;
}
