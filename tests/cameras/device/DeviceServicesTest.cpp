#include "cameras/device/DeviceTime.h"
#include "cameras/device/Maintenance.h"
#include "cameras/device/Recordings.h"
#include "cameras/setup/MediaProfiles.h"
#include "core/Log.h"
#include "support/ExpectedReports.h"
#include "support/SetUpCamera.h"

using namespace IPCameraUtility;

namespace {

QDateTime Now() {
    return QDateTime::currentDateTimeUtc();
}

QString ClockAnswer(const QString& sContent) {
    return "<Envelope><Body><GetSystemDateAndTimeResponse><SystemDateAndTime><DateTimeType>NTP</DateTimeType>" +
           sContent + "</SystemDateAndTime></GetSystemDateAndTimeResponse></Body></Envelope>";
}

TEST(DeviceTime, IsAskedOnceAndKeepsRunning) {
    SimulatedDevice device({{"clock_offset", 3600}});
    const ONVIFDeviceTime time(device.Address());
    const auto dtFirst = Await(time.GetONVIFDeviceTime());
    EXPECT_NEAR(Now().secsTo(dtFirst), 3600, 60);
    RunFor(20ms);
    EXPECT_GT(Await(time.GetONVIFDeviceTime()), dtFirst);
    EXPECT_EQ(device.Requests().size(), 1u);
}

TEST(DeviceTime, FallsBackToLocalTimeAndThenToOurOwn) {
    const ExpectedReports reports({"Exception in getting the system date: "});
    const QString sTime = "<Time><Hour>4</Hour><Minute>5</Minute><Second>6</Second></Time>";
    const QString sDate = "<Date><Year>2001</Year><Month>%1</Month><Day>3</Day></Date>";
    SimulatedDevice device;
    const auto read = [&](const QString& sContent) {
        device.Answer({"GetSystemDateAndTime", 1}, ClockAnswer(sContent));
        return Await(IPSecurity::GetSystemUTCDateTimeOrCurrentDateTimeAsync(device.Address()));
    };

    EXPECT_EQ(read("<LocalDateTime>" + sTime + sDate.arg(2) + "</LocalDateTime>"),
              QDateTime({2001, 2, 3}, {4, 5, 6}, Qt::UTC));
    for (const QString& sContent : QStringList{"", "<UTCDateTime>" + sTime + sDate.arg(0) + "</UTCDateTime>",
                                               "<UTCDateTime>" + sTime + "</UTCDateTime>"}) {
        const auto dtRead = read(sContent);
        ASSERT_TRUE(dtRead.isValid());
        EXPECT_NEAR(Now().secsTo(dtRead), 0, 60);
    }
    EXPECT_EQ(reports.Count(), 1);
}

TEST(Maintenance, TellsSuccessFromFailure) {
    const QString sRebootFailed = "Rebooting the ONVIF device appears to have failed.";
    SimulatedDevice device({{"clock_offset", -3600}});
    const auto camera = SetUpCamera(device);
    EXPECT_EQ(Await(RebootAsync(camera)), "Rebooting in 5 seconds");
    EXPECT_EQ(Await(GetSystemLogAsync(camera, onvif::SystemLogType::Access)), "admin logged in");
    EXPECT_TRUE(Await(SetSystemFactoryDefaultAsync(camera, onvif::FactoryDefaultType::Soft)));
    EXPECT_EQ(device.State("factory_default"), "Soft");
    EXPECT_THAT(device.Complaints(), testing::IsEmpty());

    camera->sPassword = "wrong";
    EXPECT_EQ(Await(RebootAsync(camera)), sRebootFailed);
    EXPECT_TRUE(
        Await(GetSystemLogAsync(camera, onvif::SystemLogType::System)).startsWith("Unable to retrieve the log."));
    EXPECT_FALSE(Await(SetSystemFactoryDefaultAsync(camera, onvif::FactoryDefaultType::Hard)));

    camera->onvifDevice = nullptr;
    EXPECT_EQ(Await(RebootAsync(camera)), sRebootFailed);
    EXPECT_TRUE(Await(GetSystemLogAsync(camera, onvif::SystemLogType::System))
                    .startsWith("Retrieving log failed with error: "));
    EXPECT_FALSE(Await(SetSystemFactoryDefaultAsync(camera, onvif::FactoryDefaultType::Hard)));
}

TEST(MediaProfiles, AreReadAndSynchronised) {
    SimulatedDevice device;
    const auto camera = SetUpCamera(device);
    EXPECT_EQ(Await(IPSecurity::GetMediaProfilesAsync(camera, Now())).size(), 3u);
    EXPECT_TRUE(Await(IPSecurity::SetSynchronizationPointAsync(camera, "main", Now())));
    EXPECT_FALSE(Await(IPSecurity::SetSynchronizationPointAsync(camera, "unknown", Now())));
    EXPECT_TRUE(Await(IPSecurity::GetMediaProfilesAsync(std::make_shared<NVTInfo>(), Now())).empty());
}

TEST(Recordings, AreListedAndSearched) {
    using namespace ONVIFRecordingClientUtility;
    SimulatedDevice device;
    const auto od = SetUpCamera(device)->onvifDevice;
    const auto call = [&](auto operation) {
        return Await(operation(od, SimulatedDevice::kUser, SimulatedDevice::kPassword, Now()));
    };

    EXPECT_EQ(call(GetRecordingsAsync).value().at(1).RecordingToken, "Recording2");
    EXPECT_EQ(call(GetRecordingJobAsync).value().at(0).JobToken, "Job1");
    call(ONVIFSearchClientUtility::FindRecordings);
    const auto search = device.Requests("FindRecordings").at(0);
    EXPECT_EQ(search.Argument("MaxMatches"), "2147483647");
    EXPECT_EQ(search.Argument("KeepAliveTime"), "PT1M");

    const ExpectedReports reports({"Exception from GetRecordingJobAsync():", "Exception from FindRecordings():"});
    device.Refuse({"*"});
    EXPECT_FALSE(call(GetRecordingsAsync));
    EXPECT_FALSE(call(GetRecordingJobAsync));
    call(ONVIFSearchClientUtility::FindRecordings);
    EXPECT_EQ(reports.Count(), 2);
    EXPECT_TRUE(PCLUtility::GetLog().contains("An error occurred. Please report this. Error: "));
}

}  // namespace
