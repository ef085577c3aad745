#include <gtest/gtest.h>

#include "core/Settings.h"
#include "driver/AppProcess.h"
#include "driver/CameraRecords.h"
#include "pages/common/layouts/LayoutFiles.h"
#include "platform/logins/LogInRefusals.h"
#include "support/MjpegServer.h"
#include "support/Wait.h"

namespace {

TEST(WrongPassword, TwoProcessesOfOneProfileThatAskAtOnceCostFourInAll) {
    // One MJPEG camera with a password that it does not take, on a 2 x 2 wall that each process shows at its start.
    MjpegServer server({{"authentication", "digest"}, {"delay", 0.3}});
    const auto camera = StreamCamera("Gate", NVTType::MJPEG, server.Url());
    camera->sUserName = MjpegServer::kUser;
    camera->sPassword = "wrong";
    ListCameras({camera});
    const auto wall = std::make_shared<MultiViewConfiguration>();
    wall->sName = "Yard";
    wall->iRowCount = wall->iColumnCount = 2;
    for (int iCell = 0; iCell < 4; ++iCell) {
        wall->SetCell(iCell / 2, iCell % 2, std::make_shared<StreamInfo>(StreamInfo{.ni = camera}));
    }
    Await(LayoutFiles::SaveMVCAsync(wall));
    Utility::SetSettingValue(Settings::sStartWithMultiViewKey, true);
    Utility::SetSettingValue(Settings::sInitialFullScreenKey, false);

    AppProcess first;
    AppProcess second({"--new-window"});
    ASSERT_TRUE(WaitFor([&] { return server.Refusals() >= LogInRefusals::kMax; }));
    RunFor(12s);  // the views' watchdogs set up anew, at eight seconds without a picture
    EXPECT_EQ(server.Refusals(), LogInRefusals::kMax);
}

}  // namespace
