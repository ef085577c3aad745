// How the list of discovered cameras shows what a camera says of itself.

#include <QQuickItem>

#include "Adding.h"

namespace {

/// The text items of a row that show the text.
std::vector<QQuickItem*> TextsOf(QQuickItem* row, const QString& sStart) {
    std::vector<QQuickItem*> found;
    for (auto* item : row->findChildren<QQuickItem*>()) {
        if (item->property("lineCount").isValid() && item->property("text").toString().startsWith(sStart)) {
            found.push_back(item);
        }
    }
    return found;
}

TEST(DiscoveredList, ShowsALongNameElidedOnOneLine) {
    const std::string sName = "Gate " + std::string(2000, 'g');
    Peer responder("discovery_responder",
                   {{"cameras",
                     {{{"name", sName}, {"xaddrs", "http://10.77.0.10/onvif/device_service"}},
                      {{"name", "Yard"}, {"xaddrs", "http://10.77.0.11/onvif/device_service"}}}}});
    AppDriver app;
    app.Open(PageId::DiscoveredDevices);
    ASSERT_TRUE(WaitFor([&] { return app.FindAll("btDevice").size() == 2; }));

    for (const QSize size : {QSize(1920, 1080), QSize(640, 480)}) {
        app.Resize(size.width(), size.height());
        RunFor(100ms);
        app.Screenshot(QString("discovered-long-name-%1").arg(size.width()));
        QQuickItem* longRow = app.FindAll("btDevice")[0];
        QQuickItem* shortRow = app.FindAll("btDevice")[1];
        const auto titles = TextsOf(longRow, "Name: Gate ggg");
        ASSERT_EQ(titles.size(), 1u);
        EXPECT_EQ(titles[0]->property("lineCount").toInt(), 1);
        EXPECT_TRUE(titles[0]->property("truncated").toBool());
        EXPECT_LE(titles[0]->x() + titles[0]->width(), longRow->width());
        EXPECT_EQ(longRow->height(), shortRow->height()) << size.width();
    }
}

}  // namespace
