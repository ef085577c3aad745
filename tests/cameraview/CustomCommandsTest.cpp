#include "cameraview/commands/CustomCommands.h"

#include <gtest/gtest.h>

#include "ViewDriver.h"
#include "controls/AppWindow.h"
#include "core/Files.h"
#include "core/Log.h"
#include "support/MjpegServer.h"
#include "support/Paths.h"
#include "support/WebServer.h"

namespace {

TEST(CustomCommands, AreSavedRunCopiedExportedImportedAndDeleted) {
    MjpegServer server;
    WebServer pages;
    pages.Route("/siren", {{"body", "Siren is on"}});
    const QString sSiren = pages.Url("/siren").toString();
    const auto camera = CameraAt(server.Url());
    ViewDriver ui;
    ui.Resize(640, 480);
    ui.Show(camera);
    ASSERT_TRUE(ui.WaitForPicture());

    ui.ClickControl("btCustomCommands");
    ui.Click("btNewCustomCommand");
    EXPECT_EQ(ui.Text("tbNewCustomCommand"), "http://127.0.0.1");
    ui.Type("tbNewCustomCommand", "file:///http");
    ui.Click("btSaveNewCustomCommand");
    EXPECT_EQ(ui.TakeMessage(), "Please enter a valid HTTP URL as the command.");
    ui.Screenshot("command-editor");
    ui.Type("tbNewCustomCommand", sSiren);
    ui.Click("btSaveNewCustomCommand");
    ui.Click("btCustomCommandSelected");
    ASSERT_TRUE(ui.WaitForText("Siren is on"));
    ui.Screenshot("command-list");

    const QString sFile = TempPath("yard.cmd");
    ui.Click("abbExport");
    ui.PickFile(sFile);
    ASSERT_TRUE(WaitFor([&] { return QFile::exists(sFile); }));
    EXPECT_EQ(Await(Utility::ReadAllTextAsync(sFile)), R"([{"sName":"New Command","sCommand":")" + sSiren + "\"}]");
    ui.Click("btCopy");
    ui.Click("btSaveNewCustomCommand");
    ui.Click("abbImport");
    ui.PickFile(sFile);
    ASSERT_TRUE(WaitFor([&] { return ui.FindAll("btCopy").size() == 3; }));

    Await(Utility::WriteAlltextAsync(sFile, R"([{"sName":"A"}, 7])"));
    ui.Click("abbImport");
    ui.PickFile(sFile);
    EXPECT_TRUE(ui.TakeMessage().startsWith("An error occurred in importing from a file."));

    ui.Click(ui.Find("btDeleteCustomCommand", 2));
    ui.Answer(true);
    ASSERT_TRUE(WaitFor([&] { return ui.FindAll("btCopy").size() == 2; }));
    EXPECT_EQ(camera->listCustomCommands,
              (std::vector<CustomCommand>{{"New Command", sSiren}, {"New Command copy", sSiren}}));
}

TEST(CustomCommands, TheListOpensAsItDidTheFirstTimeAndEscapeClosesItAfterAFilePicker) {
    MjpegServer server;
    const auto camera = CameraAt(server.Url());
    camera->listCustomCommands = {{"Siren", "http://127.0.0.1:9/siren"}};
    ViewDriver ui;
    ui.Show(camera);
    ASSERT_TRUE(ui.WaitForPicture());
    const auto rect = [&](const QString& sName) {
        auto* item = ui.Find(sName);
        return item->mapRectToScene(item->boundingRect());
    };
    for (const QSize size : {QSize(1920, 1080), QSize(640, 480)}) {
        ui.Resize(size.width(), size.height());
        ui.ClickControl("btCustomCommands");
        ui.Click("btCustomCommandSelected");
        ASSERT_TRUE(ui.WaitForText("Command execution error:"));
        ui.Click("btCancelCustomCommand");

        ui.ClickControl("btCustomCommands");
        ui.Grab();
        EXPECT_LE(rect("tbCustomCommandsTitle").bottom(), rect("btNewCustomCommand").top()) << size.width();
        ui.Screenshot(QString("commands-reopened-%1").arg(size.width()));
        ui.Click("abbImport");
        ui.PickFile("");
        ui.Key(Qt::Key_Escape);
        EXPECT_TRUE(WaitFor([&] { return !ui.IsShown("gridCustomCommands"); })) << size.width();
    }

    // Over a full-screen window, Escape closes a sheet and nothing else.
    const AppWindow& window = ui.GetShell().Window();
    ui.GetShell().Window().SetFullScreen(true);
    ui.ClickControl("btCustomCommands");
    ui.Key(Qt::Key_Escape);
    EXPECT_TRUE(WaitFor([&] { return !ui.IsShown("gridCustomCommands"); }));
    EXPECT_TRUE(window.IsFullScreen());
    ui.ClickControl("btCustomCommands");
    ui.Click("btNewCustomCommand");
    ui.Key(Qt::Key_Escape);
    EXPECT_TRUE(WaitFor([&] { return !ui.IsShown("gridNewCustomCommand") && ui.IsShown("gridCustomCommands"); }));
    EXPECT_TRUE(window.IsFullScreen());
    ui.Key(Qt::Key_Escape);
    EXPECT_TRUE(WaitFor([&] { return !ui.IsShown("gridCustomCommands"); }));
    EXPECT_TRUE(window.IsFullScreen());
    ui.Key(Qt::Key_Escape);
    EXPECT_FALSE(window.IsFullScreen());
}

TEST(CustomCommands, OnlyTheCameraGetsItsCredentialsAndNoFileIsRead) {
    WebServer own;
    WebServer other(nlohmann::json{{"host", "127.0.0.2"}});
    for (WebServer* server : {&own, &other}) {
        server->Route("/do", {{"body", "Done"}, {"auth", {"basic"}}, {"password", "secret"}});
    }
    own.Route("/away", {{"status", 302}, {"headers", {{"Location", other.Url("/do").toString().toStdString()}}}});
    const auto camera = CameraAt(own.Url("/video"));
    camera->sUserName = "admin";
    camera->sPassword = "secret";
    const auto state = std::make_shared<ViewState>();
    state->SetStreamInfo(std::make_shared<StreamInfo>(StreamInfo{camera}));
    const auto commands = std::make_shared<CustomCommands>(state);
    const auto run = [&](const QUrl& url) {
        Await(commands->RunCustomCommandAsync(url.toString()));
        return commands->property("sCustomCommandResponse").toString();
    };

    PCLUtility::StartLogging();
    EXPECT_EQ(run(own.Url("/do?x=hunter2")), "Done");
    EXPECT_FALSE(PCLUtility::GetLog().contains("hunter2"));
    for (const QUrl& url : {other.Url("/do"), own.Url("/away"), QUrl("file:///etc/passwd#http")}) {
        EXPECT_TRUE(run(url).startsWith("Command execution error:")) << url.toString().toStdString();
    }
    ASSERT_EQ(other.Requests().size(), 2u);
    for (const WebRequest& request : other.Requests()) EXPECT_TRUE(request.Header("Authorization").isNull());
}

}  // namespace
