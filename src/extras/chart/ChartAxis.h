#pragma once

#include <optional>
#include <vector>

/// The range and the grid of one axis of a chart.
struct ChartAxis {
    double dStart = 0;  ///< The value at the origin: a multiple of the tick unit, at or below the minimum.
    double dMaximum = 1;
    std::vector<double> ticks;  ///< After the origin, rounded to four decimals.

    /// A tick unit of 0 chooses one that gives about ten ticks. Nothing for an empty range and for a unit that is
    /// negative, finer than the rounding, or too fine to be drawn.
    static std::optional<ChartAxis> Make(double dMinimum, double dMaximum, double dTickUnit);

    double Range() const { return dMaximum - dStart; }
};
