/*
 * Drives the door and access point operations against a simulated door controller, checking the
 * requests it receives, the state it reports afterwards and what comes back on failure. Each test
 * gets a fresh device from the fixture and sends its operations through Call, which adds the login
 * and waits for the result.
 */
#include "cameras/access/AccessControl.h"

#include "support/ExpectedReports.h"
#include "support/SetUpCamera.h"

using namespace IPSecurity;

namespace {

class AccessControl : public testing::Test {
protected:
    // Appends the device record, user, password and current UTC time that the operations take
    // last. It reads od at each call, so a test can replace it in between.
    template <typename Operation, typename... Arguments>
    auto Call(Operation operation, Arguments... arguments) {
        return Await(operation(arguments..., od, SimulatedDevice::kUser, SimulatedDevice::kPassword,
                               QDateTime::currentDateTimeUtc()));
    }

    // Must stay declared before od: members are initialised in this order, and od is made from the
    // running device.
    SimulatedDevice device{nlohmann::json{{"variant", "door-controller"}}};
    std::shared_ptr<ONVIFDevice> od = SetUpCamera(device)->onvifDevice;
};

// The steps share one door, so each starts from the mode the last one left, and their order
// matters. From Locked, LockDownDoor first sends a release that is refused and must go on
// regardless. An UnlockDoor sent while the door is LockedDown leaves the mode as it is; only the
// release ends it.
TEST_F(AccessControl, DoorCommandsEndTheOppositeOverrideFirst) {
    struct Step {
        AccessCommand* command;
        QStringList requests;
        onvif::DoorMode mode;
    };
    using enum onvif::DoorMode;
    const Step steps[]{
        {UnlockDoorAsync, {"UnlockDoor"}, Unlocked},
        {LockDoorAsync, {"LockDoor"}, Locked},
        {LockDownDoorAsync, {"LockOpenReleaseDoor", "LockDownDoor"}, LockedDown},  // the release is refused
        {UnlockDoorAsync, {"UnlockDoor"}, LockedDown},
        {LockOpenDoorAsync, {"LockDownReleaseDoor", "LockOpenDoor"}, LockedOpen},
        {LockOpenReleaseDoorAsync, {"LockOpenReleaseDoor"}, Unlocked},
        {LockDownReleaseDoorAsync, {"LockDownReleaseDoor"}, Unlocked},
    };
    for (const auto& step : steps) {
        // Drops the previous step's state query as well, so Operations lists this command's
        // requests alone.
        device.ClearRequests();
        Call(step.command, "Door2");
        EXPECT_EQ(device.Operations(), step.requests);
        EXPECT_EQ(Call(GetDoorStateAsync, "Door2")->DoorMode, step.mode);
        EXPECT_THAT(device.Complaints(), testing::IsEmpty());
    }
}

TEST_F(AccessControl, ListsTheFirstHundredAndSwitchesAccessPoints) {
    nlohmann::ordered_json doors;
    // 120 doors, more than the hundred that the list is expected to stop at.
    for (int i = 0; i < 120; ++i) doors[std::to_string(i)]["info"] = {{"@token", i}, {"Name", "Door"}};
    device.SetState("doors", doors);
    EXPECT_EQ(Call(GetDoorInfoListAsync).value().size(), 100u);
    EXPECT_EQ(Call(GetAccessPointInfoListAsync).value().size(), 2u);
    EXPECT_EQ(Call(GetAccessPointInfoAsync, std::vector<QString>{"Reader2"}).value().at(0).Entity, "Door2");

    Call(DisableAccessPointAsync, "Reader1");
    EXPECT_FALSE(Call(GetAccessPointStateAsync, "Reader1")->Enabled);
    Call(EnableAccessPointAsync, "Reader1");
    EXPECT_TRUE(Call(GetAccessPointStateAsync, "Reader1")->Enabled);
    EXPECT_THAT(device.Complaints(), testing::IsEmpty());
}

TEST_F(AccessControl, FailedReadsGiveNothing) {
    // The device refuses every operation from here on, and the reads must give empty results
    // instead of throwing.
    device.Refuse({"*"});
    EXPECT_FALSE(Call(GetDoorInfoListAsync));
    EXPECT_FALSE(Call(GetDoorStateAsync, "Door1"));
    EXPECT_FALSE(Call(GetAccessPointStateAsync, "Reader1"));

    // Made before the failing calls, so that it is there when they report. The list of access
    // points reports under the name TestAccessControlAsync.
    const ExpectedReports reports({"Exception from TestAccessControlAsync():", "Exception from LockDoorAsync():"});
    // Without a device record the operations fail inside themselves; the exception is reported and
    // does not reach the caller.
    od = nullptr;
    EXPECT_FALSE(Call(GetAccessPointInfoListAsync));
    Call(LockDoorAsync, "Door1");
    EXPECT_EQ(reports.Count(), 2);
}

}  // namespace
