/*
 * Opens a page of sample controls and checks that the second OK button removes only its own
 * message, and that `rectSize` measures 400 x 225, which is 16:9.
 */
#include <gtest/gtest.h>

#include "driver/Driver.h"

namespace {

TEST(ExtraControls, OKRemovesItsOwnBoxAndAFormatKeepsItsShape) {
    Driver ui({{PageId::MainPage, PageType::Of<Page>("Tests/ExtrasScreen.qml")}});
    ui.Open(PageId::MainPage);
    ui.Screenshot("extra-controls");
    ui.Click(ui.Find("btOK", 1));
    EXPECT_EQ(ui.FindAll("tbMessage").size(), 1);
    EXPECT_EQ(ui.Text("tbMessage"), "first");

    EXPECT_EQ(ui.Find("rectSize")->size().toSize(), QSize(400, 225));
    EXPECT_EQ(ui.ColorAt(ui.Find("rectSize")), QColor("gray"));
}

}  // namespace
