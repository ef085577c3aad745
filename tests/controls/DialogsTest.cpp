#include <gmock/gmock.h>

#include "core/Log.h"
#include "driver/Driver.h"
#include "support/Paths.h"

namespace {

TEST(Dialogs, MessagesFromAnyThreadComeInTurnAndShowNoPassword) {
    Driver ui({});
    Utility::ShowMessageAsync("");
    Utility::ShowMessageAsync("one");
    Utility::ShowMessageAsync("two");
    std::jthread([] { Utility::ShowMessageAsync("rtsp://user:marker@host/"); }).join();

    EXPECT_EQ(ui.TakeMessage(), "one");
    EXPECT_EQ(ui.TakeMessage(), "two");
    EXPECT_EQ(ui.TakeMessage(), "rtsp://***@host/");
}

TEST(Dialogs, AMessageHidesItselfAndOneThatWaitsTooLongIsDropped) {
    Driver ui({});
    Utility::ShowMessageAsync("brief", 0.05f, false);
    Utility::ShowMessageAsync("lasting");
    ASSERT_TRUE(ui.WaitForText("lasting"));

    SetTimeScale(0.001);
    Utility::ShowMessageAsync("dropped");
    EXPECT_TRUE(WaitFor([] { return PCLUtility::GetLog().contains("needs to be shown: dropped"); }));
    EXPECT_EQ(ui.TakeMessage(), "lasting");
    EXPECT_TRUE(WaitFor([] { return !Utility::IsPopupOpen(); }));
}

TEST(Dialogs, AQuestionIsTrueOnlyForItsFirstButton) {
    Driver ui({});
    const auto ask = [&](const std::function<void()>& answer) {
        auto question = Utility::ShowConfirmationDialogAsync("Delete", "Really delete this camera?", "Yes", "No");
        ui.Find("questionDialog");
        ui.Screenshot("question");
        answer();
        return Await(std::move(question));
    };
    EXPECT_TRUE(ask([&] { ui.Answer(true); }));
    EXPECT_FALSE(ask([&] { ui.Key(Qt::Key_Return); }));
    EXPECT_FALSE(ask([&] { ui.Key(Qt::Key_Escape); }));
}

TEST(Dialogs, ThePickersOwnButtonsGiveTheSuggestedFileOrNothing) {
    Driver ui({});
    const PickerRequest request{.kind = PickerRequest::Kind::SaveFile,
                                .startLocation = PickerRequest::Location::Pictures,
                                .sTypeName = "Commands",
                                .extensions = {".cmd"},
                                .sSuggestedName = "Yard.cmd"};
    auto saved = Utility::PickAsync(request);
    auto* save = ui.FindByText("Save");
    ui.Screenshot("picker");
    ui.Click(save);
    EXPECT_EQ(Await(std::move(saved)), QDir::home().filePath("Pictures/Yard.cmd"));

    auto cancelled = Utility::PickAsync({.kind = PickerRequest::Kind::Folder});
    ui.Click(ui.FindByText("Cancel"));
    EXPECT_EQ(Await(std::move(cancelled)), "");
}

}  // namespace
