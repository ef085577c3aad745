/*
 * Checks the arithmetic of the chart's axes alone, then a chart in a real window. The window test
 * converts between values and device points, follows mouse and touch through the setup's callback,
 * and reads pixels to see the lines drawn. The callback stores its position in `pointer`, in the
 * chart's coordinates, and later steps build on where earlier ones left the mouse.
 */
#include <gmock/gmock.h>
#include <QQuickWindow>
#include <QTest>

#include "driver/Driver.h"
#include "extras/chart/XYChart.h"

namespace {

TEST(ChartAxis, StartsOnATickAndRefusesGridsWithoutEnd) {
    EXPECT_THAT(ChartAxis::Make(0, 37, 0)->ticks, testing::ElementsAre(5, 10, 15, 20, 25, 30, 35));
    // The comparison is exact. Adding 0.1 three times, or 3 * 0.1, gives 0.30000000000000004 and
    // would fail.
    EXPECT_EQ(ChartAxis::Make(0, 1, 0.1)->ticks.at(2), 0.3);
    EXPECT_EQ(ChartAxis::Make(-3, 10, 1)->dStart, -4);
    EXPECT_EQ(ChartAxis::Make(2.5, 10, 1)->dStart, 2);

    // A tick of 0.00004 would need 25000 steps. Near 1e18 neighbouring doubles lie 128 apart, so
    // adding 1 changes nothing and a loop over the ticks would not end.
    const std::array<double, 3> unusable[] = {{0, 10, -1}, {0, 1, 0.00004}, {5, 5, 1},      {5, 5, 0},
                                              {9, 1, 1},   {0, qInf(), 1},  {1e18, 2e18, 1}};
    for (const auto [dMinimum, dMaximum, dTick] : unusable)
        EXPECT_FALSE(ChartAxis::Make(dMinimum, dMaximum, dTick)) << dTick;
}

TEST(XYChart, DrawsTheCallersLinesUntilItsSizeChanges) {
    Driver ui({});
    // Drawing a frame settles the layout and gives the container its size; `Create` refuses a
    // parent without one, as `unsized` shows.
    ui.Grab();
    XYChart chart;
    QPointF pointer;
    int iCalls = 0;
    const XYChart::Setup setup{
        "Rainfall", {"Day", 0, 37}, {"Millimetres", -3, 10, 2}, "Kestrove", Qt::white, {}, [&](QPointF position) {
            pointer = position;
            ++iCalls;
        }};
    QQuickItem unsized;
    EXPECT_FALSE(chart.Create(unsized, setup));
    ASSERT_TRUE(chart.Create(*ui.GetShell().Window().PageContainer(), setup));

    // The vertical axis begins at -4, a tick below -3, so its middle is (-4 + 10) / 2 = 3, as 18.5
    // is that of 0 to 37.
    const auto centre = chart.GetDevicePoint(18.5, 3).toPoint();
    EXPECT_NEAR(chart.GetX(centre.x()), 18.5, 0.1);
    EXPECT_NEAR(chart.GetY(centre.y()), 3, 0.1);
    ui.MoveTo(ui.Reach(&chart) + QPoint(1, 1));
    ui.MoveTo(ui.Reach(&chart));
    EXPECT_LE((pointer - centre).manhattanLength(), 3);

    // A drag and a finger are followed as well as a hovering pointer.
    const QPoint onScreen = ui.Reach(&chart) - centre;
    const auto follows = [&](QPointF value, const std::function<void(QPoint)>& move) {
        const auto there = chart.GetDevicePoint(value.x(), value.y()).toPoint();
        move(there + onScreen);
        return (pointer - there).manhattanLength() <= 3;
    };
    EXPECT_TRUE(follows({5, -2}, [&](QPoint to) { ui.Drag(ui.Reach(&chart), to); }));
    static QPointingDevice* const screen = QTest::createTouchDevice();
    EXPECT_TRUE(follows({30, 8}, [&](QPoint to) {
        // Each sequence is a temporary that sends its event when the statement ends, so press,
        // move and release arrive one by one.
        QTest::touchEvent(&ui.Window(), screen).press(0, ui.Reach(&chart));
        QTest::touchEvent(&ui.Window(), screen).move(0, to);
        QTest::touchEvent(&ui.Window(), screen).release(0, to);
    }));

    // A tap, and a press where the pointer rests, give the value under them too.
    EXPECT_TRUE(follows({10, 6}, [&](QPoint to) {
        QTest::touchEvent(&ui.Window(), screen).press(0, to);
        QTest::touchEvent(&ui.Window(), screen).release(0, to);
    }));
    const QPoint rest = chart.GetDevicePoint(5, -2).toPoint() + onScreen;  // where the drag ended
    const int iBefore = iCalls;
    // No move comes first: the press alone must call back, and just once.
    QTest::mousePress(&ui.Window(), Qt::LeftButton, {}, rest);
    EXPECT_EQ(iCalls, iBefore + 1);
    EXPECT_LE((pointer - (rest - onScreen)).manhattanLength(), 3);
    QTest::mouseRelease(&ui.Window(), Qt::LeftButton, {}, rest);

    // Each line passes x = 18.5 at the height `dy`. Some twenty of them side by side form a band
    // wide enough for the one pixel that `ColorAt` reads.
    for (double dy = 2.9; dy < 3.1; dy += 0.01) chart.Line(0, dy - 5, 37, dy + 5, Qt::red);
    EXPECT_GT(ui.ColorAt(&chart).red(), 200);
    ui.Screenshot("chart");
    // A new size drops the lines, so a caller has to draw them again.
    chart.setSize({300, 300});
    EXPECT_LT(ui.ColorAt(&chart).red(), 200);
}

}  // namespace
