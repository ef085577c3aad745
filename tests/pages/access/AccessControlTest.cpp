/*
 * Drives the access control page against a simulated door controller and checks both ends: what
 * the app shows, and what the device was asked and now holds. A test opens the page from the
 * camera's tile, acts through clicks or through the device's state, and waits for the rows to
 * follow. The time scale decides what refreshes a row: a small one brings polls quickly, a large
 * one leaves just the read after a command. Refusals and stalls are set on the device before the
 * step that should meet them.
 */
#include <gtest/gtest.h>

#include "core/Settings.h"
#include "driver/AppDriver.h"
#include "driver/CameraRecords.h"
#include "support/ExpectedReports.h"
#include "support/SetUpCamera.h"

namespace {

class AccessControlPage : public testing::Test {
protected:
    // The setting and the camera list are written before the app exists, which is why app is an
    // optional that is filled last.
    AccessControlPage() {
        Utility::SetSettingValue(Settings::WiFiTileUpdateInterval, 0);
        ListCameras({SetUpCamera(device, "Gate")});
        app.emplace();
    }

    void Open(const QString& sLastRow = "door2") {
        app->Click("tile0");
        app->Find(sLastRow);
    }
    // Waits instead of reading once, because a row changes only after a poll or a read has been
    // answered.
    [[nodiscard]] bool Shows(const QString& sRow, const QString& sState) {
        return WaitFor([&] { return app->Text(sRow + "/tbState") == sState; });
    }
    // Names the enabled buttons in the fixed order of the list below, so an expected text has to
    // keep that order, as in "UnLock LockDown LockOpen". With no button enabled the result is
    // empty.
    std::string Offered(const QString& sDoor) {
        QStringList offered;
        for (const QString sCommand :
             {"Lock", "UnLock", "LockDown", "ReleaseLockDown", "LockOpen", "ReleaseLockOpen"}) {
            if (app->Find(sDoor + "/bt" + sCommand)->isEnabled()) offered << sCommand;
        }
        return offered.join(' ').toStdString();
    }
    /// What the device was told to do, as "operation token".
    std::string TakeCommands() {
        QStringList commands;
        for (const auto& request : device.Requests()) {
            // Reads are left out because polls add them at any time; what remains, such as
            // "LockDoor Door2", comes from a command.
            if (!request.sOperation.startsWith("Get")) commands << request.sOperation + " " + request.Argument("Token");
        }
        // Forgetting the requests makes the next call report only what was sent after this one.
        device.ClearRequests();
        return commands.join(", ").toStdString();
    }

    // Declared before app, so the app is destroyed first and the device outlives its client.
    SimulatedDevice device{{{"variant", "door-controller"}, {"clock_offset", 3600}}};
    std::optional<AppDriver> app;
};

TEST_F(AccessControlPage, OffersTheCommandsOfTheModeThatThePollFinds) {
    Open();
    EXPECT_EQ(app->Text("tbPageTitle"), "Gate(X100)");
    EXPECT_EQ(Offered("door0"), "UnLock LockDown LockOpen");
    app->Screenshot("access");
    app->Resize(640, 480);
    app->Reach(app->Find("door0/btLockOpen"));
    app->Screenshot("access-small");

    SetTimeScale(0.1);
    for (const auto& [sMode, sOffered] : {std::pair{"Unlocked", "Lock LockDown LockOpen"},
                                          {"DoubleLocked", "UnLock LockDown LockOpen"},
                                          {"LockedDown", "ReleaseLockDown"},
                                          {"LockedOpen", "ReleaseLockOpen"},
                                          {"Blocked", ""}}) {
        // The mode changes on the device without any click, so only a poll can bring it to the
        // row.
        device.SetState("doors/Door1/state/DoorMode", sMode);
        ASSERT_TRUE(Shows("door0", sMode));
        EXPECT_EQ(Offered("door0"), sOffered);
    }
    device.SetState("access_points/Reader2/enabled", false);
    EXPECT_TRUE(Shows("accessPoint1", "Disabled"));
    // One clock request serves the whole test, although the device's clock is offset and many
    // polls follow.
    EXPECT_EQ(device.Requests("GetSystemDateAndTime").size(), 1u);
    EXPECT_EQ(device.Complaints(), QStringList());
    EXPECT_EQ(TakeCommands(), "");
}

TEST_F(AccessControlPage, EveryButtonSendsItsCommandAndReadsTheStateBack) {
    SetTimeScale(100);  // no poll: only the read after a command can change a row
    Open();
    // The steps build on each other: each door step starts in the mode that the one before left.
    // Door2 is LockedOpen or Unlocked after an earlier step, and going to a held mode first
    // releases the opposite one, so locking down sends LockOpenReleaseDoor and then LockDownDoor.
    // A null sCommands leaves the requests of that step unchecked.
    const struct {
        const char *sButton, *sRow, *sState, *sCommands;
    } steps[] = {
        {"door1/btUnLock", "door1", "Unlocked", "UnlockDoor Door2"},
        {"door1/btLock", "door1", "Locked", "LockDoor Door2"},
        {"door1/btLockOpen", "door1", "LockedOpen", "LockDownReleaseDoor Door2, LockOpenDoor Door2"},
        {"door1/btReleaseLockOpen", "door1", "Unlocked", "LockOpenReleaseDoor Door2"},
        {"door1/btLockDown", "door1", "LockedDown", "LockOpenReleaseDoor Door2, LockDownDoor Door2"},
        {"door1/btReleaseLockDown", "door1", "Locked", "LockDownReleaseDoor Door2"},
        {"btLockOpenAllDoors", "door2", "LockedOpen", nullptr},
        {"btReleaseLockOpenAllDoors", "door2", "Unlocked", nullptr},
        {"btLockDownAllDoors", "door2", "LockedDown", nullptr},
        {"btReleaseLockDownAllDoors", "door2", "Locked",
         "LockDownReleaseDoor Door1, LockDownReleaseDoor Door2, LockDownReleaseDoor Door3"},
        {"accessPoint0/btAccessPointDisable", "accessPoint0", "Disabled", "DisableAccessPoint Reader1"},
        {"accessPoint0/btAccessPointEnable", "accessPoint0", "Enabled", "EnableAccessPoint Reader1"},
        {"btDisableAllAccessPoints", "accessPoint1", "Disabled",
         "DisableAccessPoint Reader1, DisableAccessPoint Reader2"},
        {"btEnableAllAccessPoints", "accessPoint1", "Enabled", "EnableAccessPoint Reader1, EnableAccessPoint Reader2"},
    };
    for (const auto& step : steps) {
        app->Click(step.sButton);
        // The new state has to be on the row before the requests are taken, or a command still
        // under way would be counted in the next step.
        ASSERT_TRUE(Shows(step.sRow, step.sState)) << step.sButton;
        // Called even where nothing is compared, since it also clears the requests for the next
        // step.
        const auto sCommands = TakeCommands();
        if (step.sCommands) EXPECT_EQ(sCommands, step.sCommands);
        EXPECT_FALSE(app->IsShown("stackPanelLoading"));
    }
}

TEST_F(AccessControlPage, AnUnreadableAccessPointHidesNoDoorAndKeepsItsState) {
    // The refusal names Reader1, so Reader2 is still read and its row shows a state.
    device.Refuse({"GetAccessPointState", -1, "Reader1"});
    Open();
    EXPECT_EQ(app->Text("accessPoint0/tbState"), "");
    EXPECT_EQ(app->Text("accessPoint1/tbState"), "Enabled");

    const ExpectedReports readBack({"UpdateAccessPointState"});
    // From here the state read is refused for both readers while DisableAccessPoint is not. The
    // command gets through, the read after it fails, and the row keeps the last state it knew.
    device.Refuse({"GetAccessPointState"});
    app->Click("accessPoint1/btAccessPointDisable");
    EXPECT_TRUE(app->TakeMessage().startsWith("An error occurred in updating the access point state."));
    EXPECT_EQ(app->Text("accessPoint1/tbState"), "Enabled");
}

TEST_F(AccessControlPage, AMissingListLeavesTheOther) {
    device.Refuse({"GetAccessPointInfoList"});
    // Finding the default last row, door2, is itself the check that the doors are listed without
    // the access points.
    Open();
    EXPECT_EQ(app->TakeMessage(), "Retrieving access points failed.");
}

TEST_F(AccessControlPage, LeavingEndsThePollsButNotACommand) {
    SetTimeScale(0.1);
    Open();
    // There are three doors, so a fourth state request shows that polling has begun a second
    // round.
    ASSERT_TRUE(device.WaitForRequest("GetDoorState", 4));
    // Holds up the command for all doors at its first request, so that the page is left while
    // doors are still waiting their turn.
    device.Stall({"LockOpenReleaseDoor", 1});
    app->Click("btLockDownAllDoors");
    ASSERT_TRUE(device.WaitForRequest("LockOpenReleaseDoor"));
    EXPECT_EQ(app->Text("tbBusyMessage"), "Locking down door Front door...");

    // A weak pointer, because a shared one held by the test would keep the page from expiring.
    const std::weak_ptr page = app->CurrentPage<Page>();
    app->Click("btBack");
    ASSERT_TRUE(app->WaitForPage(PageId::MainPage));
    device.Behave();
    EXPECT_TRUE(WaitFor([&] { return page.expired(); }));  // whatever polls holds the page
    // These states are read without another wait, so the command must have reached the last door
    // by the time the page is gone.
    for (const std::string sDoor : {"Door1", "Door2", "Door3"}) {
        EXPECT_EQ(device.State("doors/" + sDoor + "/state/DoorMode"), "LockedDown");
    }
}

}  // namespace
