/*
 * Covers three unrelated helpers: system facts read through a device enumerator, a watchdog that
 * repeats an action on its own thread, and an XML serializer. The enumerator is a stub whose list
 * each case refills, while the watchdog is real and is observed by waiting on a counter.
 */
#include <gmock/gmock.h>

#include "core/Log.h"
#include "extras/ObjectSerializer.h"
#include "extras/system/Watchdog.h"
#include "extras/system/WindowsStoreSystemInfo.h"
#include "onvif/schema/Common.h"
#include "onvif/schema/Media.h"
#include "support/Failures.h"

namespace {

/// Devices given as "provider version"; one without a version makes the enumeration fail.
struct ListedDevices : DeviceEnumerator {
    QStringList drivers;

    Task<std::vector<Properties>> FindDevicesAsync(QString, QStringList keys) const override {
        std::vector<Properties> devices;
        for (const auto& sDriver : drivers) {
            // Thrown inside a coroutine, so the error travels through the task to whoever awaits
            // it.
            if (!sDriver.contains(' ')) throw Error(ErrorKind::Denied, "No access.");
            // Values are matched to the keys by position: the caller has to ask for the version
            // first and the provider second.
            devices.push_back({{keys[0], sDriver.section(' ', 1)}, {keys[1], sDriver.section(' ', 0, 0)}});
        }
        co_return devices;
    }
    Task<Properties> OpenContainerAsync(QString, QStringList) const override {
        co_return Properties{{WindowsStoreSystemInfo::ModelNameKey, "Model"}};
    }
};

TEST(WindowsStoreSystemInfo, TheVersionIsTheCommonestAndNeverAFailuresText) {
    using namespace WindowsStoreSystemInfo;
    // Versions are counted by their first two parts, so the two 6.3.9600 drivers outvote the
    // single 10.0. The provider's name is compared with its case, and a version of just two parts
    // gives nothing.
    const std::pair<QStringList, const char*> cases[] = {
        {{"Microsoft 10.0.1.1", "Microsoft 6.3.9600.1", "Microsoft 6.3.9600.2"}, "6.3"},
        {{"Microsoft 10.0.1.1", "Microsoft 6.3.9600.1"}, "10.0"},
        {{"microsoft 10.0.1.1"}, ""},
        {{"Microsoft 10.0"}, ""},
        {{"broken"}, ""},
    };
    const auto devices = std::make_shared<ListedDevices>();
    for (const auto& [drivers, sExpected] : cases) {
        devices->drivers = drivers;
        EXPECT_EQ(Await(GetWindowsVersionAsync(devices)), sExpected);
    }
    EXPECT_EQ(Await(GetDeviceModelAsync(devices)), "Model");
    EXPECT_EQ(FailureOf(GetDeviceManufacturerAsync(devices)), ErrorKind::NotFound);
    EXPECT_NE(Await(GetDeviceCategoryAsync()), "");
}

TEST(Watchdog, GoesOnAfterFailuresAndRestsWhilePaused) {
    std::atomic<int> iRuns = 0;
    const auto fail = [&] {
        ++iRuns;
        throw Error(ErrorKind::Other, "The action failed.");
    };
    // An optional lets the test destroy the watchdog early. The constructor has already run the
    // action once when it returns, and the action's error does not escape from it.
    std::optional<Watchdog> watchdog(std::in_place, fail, 1, 0);
    EXPECT_EQ(iRuns, 1);
    ASSERT_TRUE(WaitFor([&] { return iRuns >= 3; }));

    watchdog->Pause();
    // Zeroed after the pause, so that the count shows the one run asked for by RunTask, which
    // works even while paused.
    iRuns = 0;
    watchdog->RunTask();
    ASSERT_TRUE(WaitFor([&] { return iRuns == 1; }));
    RunFor(30ms);
    EXPECT_EQ(iRuns, 1);

    watchdog->Resume();
    ASSERT_TRUE(WaitFor([&] { return iRuns > 1; }));
    watchdog.reset();
    // The action refers to iRuns, so the thread has to be finishing before that variable goes out
    // of scope.
    EXPECT_TRUE(WaitFor([] { return PCLUtility::GetLog().contains("Watchdog thread exiting."); }));
}

TEST(ObjectSerializer, WritesIndentedXmlThatReadsBack) {
    using Serializer = ObjectSerializer<onvif::VideoResolution>;
    onvif::VideoResolution resolution;
    resolution.Width = 640;
    const auto sXml = Serializer::ToXml(resolution);
    EXPECT_TRUE(sXml.startsWith("<VideoResolution>\r\n  <Width")) << sXml.toStdString();
    EXPECT_EQ(Serializer::FromXml(sXml).Width, 640);
    EXPECT_THROW(Serializer::FromXml(""), Error);
    EXPECT_THROW(Serializer::FromXml("<Other/>"), Error);
}

}  // namespace
