#include <gmock/gmock.h>

#include "core/Log.h"
#include "driver/Driver.h"
#include "platform/FileSystem.h"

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

TEST(Dialogs, EachOpensWithItsLastButtonFocusedForTheKeyboard) {
    Driver ui({});
    for (const auto* message : {"first", "second, with the same button"}) {
        Utility::ShowMessageAsync(message);
        auto* ok = ui.Find("messageDialog/btDialog0");
        EXPECT_TRUE(WaitFor([&] { return ok->property("visualFocus").toBool(); })) << message;
        ui.Key(Qt::Key_Return);
        EXPECT_TRUE(WaitFor([] { return !Utility::IsPopupOpen(); })) << message;
    }

    auto question = Utility::ShowConfirmationDialogAsync("Delete", "Really delete this camera?", "Yes", "No");
    auto* no = ui.Find("questionDialog/btDialog1");
    EXPECT_TRUE(WaitFor([&] { return no->property("visualFocus").toBool(); }));
    ui.Key(Qt::Key_Return);
    EXPECT_FALSE(Await(std::move(question)));
}

TEST(Dialogs, AQuestionIsTrueOnlyForItsFirstButton) {
    Driver ui({});
    const auto ask = [&](const std::function<void()>& answer) {
        auto question = Utility::ShowConfirmationDialogAsync("Delete", "Really delete this camera?", "Yes", "No");
        ui.Find("questionDialog");
        EXPECT_TRUE(Utility::IsPopupOpen());  // a viewing page keeps the pointer for it
        ui.Screenshot("question");
        answer();
        return Await(std::move(question));
    };
    EXPECT_TRUE(ask([&] { ui.Answer(true); }));
    EXPECT_FALSE(ask([&] { ui.Key(Qt::Key_Return); }));
    EXPECT_FALSE(ask([&] { ui.Key(Qt::Key_Escape); }));
}

TEST(Dialogs, ThePickerAddsTheExtensionAndAsksBeforeReplacing) {
    Driver ui({});
    const auto sFolder = QDir::home().filePath("Pictures/Older");
    QDir().mkpath(sFolder);
    for (const auto* name : {"/Gate.cmd", "/Other.txt"}) FileSystem::CreateFile(sFolder + name);
    PickerRequest request{PickerRequest::Kind::SaveFile,
                          PickerRequest::Location::Pictures,
                          "Commands",
                          {".cmd"},
                          "Yard.cmd",
                          {},
                          "remembered"};

    auto saved = Utility::PickAsync(request);
    ui.Click(ui.FindByText("Older"));
    ASSERT_TRUE(ui.WaitForText("Gate.cmd"));
    EXPECT_FALSE(ui.ScreenText().contains("Other.txt"));
    ui.Screenshot("picker");
    ui.Type("tbFileName", "Gate");
    for (const bool bReplace : {false, true}) {
        ui.Click("btCommitPick");
        ui.Answer(bReplace);
        ASSERT_TRUE(WaitFor([&] { return ui.IsShown("filePicker") != bReplace; }));
    }
    EXPECT_EQ(Await(std::move(saved)), sFolder + "/Gate.cmd");

    request.kind = PickerRequest::Kind::OpenFile;
    request.sSuggestedName.clear();
    auto opened = Utility::PickAsync(request);  // where the last one was left
    EXPECT_FALSE(ui.Find("btCommitPick")->isEnabled());
    ui.Type("tbFolder", "Gate.cmd");
    ui.Key(Qt::Key_Return);
    ui.Click("btCommitPick");
    EXPECT_EQ(Await(std::move(opened)), sFolder + "/Gate.cmd");

    auto cancelled = Utility::PickAsync({.kind = PickerRequest::Kind::Folder});
    EXPECT_TRUE(WaitFor([&] { return ui.Find("btCommitPick")->property("visualFocus").toBool(); }));
    ui.Key(Qt::Key_Escape);
    EXPECT_EQ(Await(std::move(cancelled)), "");
}

}  // namespace
