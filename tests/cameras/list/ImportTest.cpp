/*
 * Checks what an export writes and what an import makes of the file formats .config3, .config4 and
 * .config5. File bodies are made by ExportCameras or by enciphering JSON texts, go through Import,
 * and are judged by the returned text, the shared list in memory and the saved data file. An
 * import counts as done only when the list could also be saved, which the last test provokes by
 * blocking the lock file.
 */
#include "cameras/list/Import.h"

#include <gtest/gtest.h>
#include <QDir>

#include "ListFiles.h"
#include "cameras/ONVIFDevice.h"
#include "core/Ciphers.h"
#include "core/Log.h"

namespace {

IPCameraUtility::ImportResult Import(const QByteArray& file, const QString& sFileName) {
    return Await(IPCameraUtility::AddDeviceFromEncryptedDeviceDictionary(file, sFileName));
}

// Gives the body of the .config3 and .config4 formats. A .config5 body has its bytes inverted
// instead, as EncryptInvertByte does for the cases further down.
QByteArray Enciphered(const QString& sText) {
    return Utility::EncryptSymetric(sText, "quilmerta");
}

TEST(Import, ReadsBackAnExportAndSkipsKnownCameras) {
    const auto known = MakeCamera("known");
    TheList()->Set(known);
    const auto camera = MakeCamera("Tür");
    camera->gID = QUuid("11111111-2222-3333-4444-555555555555");
    camera->mvtTye = NVTType::ONVIF;
    camera->listCustomCommands = {{"On", "http://on"}};
    camera->onvifDevice = std::make_shared<ONVIFDevice>();
    // The exported text carries this token as sONVIFStreamingProfileToken and nothing else of
    // onvifDevice. That is why the imported camera has the token, but no onvifDevice, and is
    // marked as pending.
    camera->onvifDevice->profileSingleView.emplace().token = "main";

    QByteArray text = IPCameraUtility::ExportCameras({camera});
    // Inversion is its own reverse: '[' is 91, is stored as 255 - 91 = 164, and 255 - 164 gives 91
    // again. It works on bytes, so both UTF-8 bytes of "ü" come back as well.
    for (char& byte : text) byte = static_cast<char>(255 - byte);
    EXPECT_EQ(text,
              R"([{"gID":"11111111-2222-3333-4444-555555555555","sName":"Tür","sMake":"Acme","sModel":"X1",)"
              R"("sAddress":"10.0.0.1","sUserName":"admin","sPassword":"pw-of-Tür","nvtTye":"ONVIF",)"
              R"("iONVIF_RTSP_OverwritePort":-1,"transportProtocol":"HTTP","sUriSnapshot":null,"sUriAudioOutput":null,)"
              R"("bForcedDigitalPTZ":false,"bForcedDigitalZoom":false,"sONVIFStreamingProfileToken":"main",)"
              R"("listCustomCommands":[{"sName":"On","sCommand":"http://on"}],"bIsMuted":true,)"
              R"("bIsMutedSingleView":false,"IsPTCapable":false,"IsZoomCapable":false,"iPanTiltSensitivity":5,)"
              R"("iZoomSensitivity":5,"bHideControlOverlay":false,"bSoftwareCodec":false,)"
              R"("bUseSoftwareH265Codec":true}])");

    // One camera is in the list already and the other is in the file twice, yet the text names
    // just "Tür", once.
    const auto result = Import(IPCameraUtility::ExportCameras({known, camera, camera}), "a.config5");
    EXPECT_TRUE(result.bSucceeded);
    EXPECT_EQ(result.sText, "Tür\r\n");
    // Compares pointers: the camera in the list must stay the same object and not be replaced by
    // an imported copy.
    EXPECT_EQ(TheList()->Find(known->gID), known);

    // Reads the file on disk and not the list in memory, which shows that the import saved what it
    // added.
    const auto imported = CamerasIn(DataFile()).Find(camera->gID);
    ASSERT_TRUE(imported);
    EXPECT_TRUE(imported->bONVIFInfoPending);
    EXPECT_FALSE(imported->onvifDevice);
    EXPECT_EQ(imported->sPassword, "pw-of-Tür");
    EXPECT_EQ(imported->sONVIFStreamingProfileToken, "main");
    EXPECT_EQ(imported->listCustomCommands, camera->listCustomCommands);
}

TEST(Import, ReadsTheEncipheredFormats) {
    // In this format the type is a number, here 3 for RTSP, while the transport is a name. Null
    // custom commands are accepted, and the overwrite port, which is absent, must come out as -1.
    const QString sPortable = R"([{"gID":"00000000-0000-0000-0000-000000000001","sName":"p","nvtTye":3,
                                   "transportProtocol":"RTSP","listCustomCommands":null}])";
    EXPECT_EQ(Import(Enciphered(sPortable), "a.config4").sText, "p\r\n");
    // Here the cameras are members of an object and the member's name is the camera's id. The
    // entry brings its own onvifDevice, so nothing is left pending.
    const QString sWhole = R"({"00000000-0000-0000-0000-000000000002":{"sName":"w","mvtTye":1,"stretch":2,
                                                                       "onvifDevice":{"sModel":"X1"}}})";
    // The last ending decides the format: the body is enciphered, so treating the name as .config5
    // would not give readable JSON.
    EXPECT_EQ(Import(Enciphered(sWhole), "a.config5.config3").sText, "w\r\n");

    const auto cameras = TheList()->Values();
    ASSERT_EQ(cameras.size(), 2u);
    EXPECT_EQ(cameras[0]->mvtTye, NVTType::RTSP);
    EXPECT_EQ(cameras[0]->transportProtocol, onvif::TransportProtocol::RTSP);
    EXPECT_EQ(cameras[0]->iONVIF_RTSP_OverwritePort, -1);
    EXPECT_FALSE(cameras[0]->bONVIFInfoPending);
    EXPECT_EQ(cameras[1]->sID(), "00000000-0000-0000-0000-000000000002");
    EXPECT_EQ(cameras[1]->onvifDevice->sModel, "X1");
    EXPECT_FALSE(cameras[1]->bONVIFInfoPending);
}

TEST(Import, AFailureIsToldApartAndAddsNothing) {
    const QString sGood = R"({"gID":"00000000-0000-0000-0000-000000000001","sPassword":"pw-of-good"})";
    // In the cases with "x" and with null, a good camera precedes the bad entry. The list must
    // still be empty afterwards, so cameras may be added only once the whole file has been read.
    // The last case nests 100000 arrays, which must end in an error and not exhaust the stack.
    const std::pair<QString, QByteArray> cases[] = {
        {"a.config4", Utility::EncryptSymetric("[" + sGood + "]", "another key")},
        {"a.config3", "not whole blocks"},
        {"a.config3", Enciphered(R"({"00000000-0000-0000-0000-000000000001":)" + sGood + R"(,"x":{}})")},
        {"a.config5", Utility::EncryptInvertByte("[" + sGood + ",null]")},
        {"a.config5", Utility::EncryptInvertByte("[" + sGood)},
        {"a.config5", Utility::EncryptInvertByte(QString(100000, '['))},
    };
    for (const auto& [sFileName, file] : cases) {
        const auto result = Import(file, sFileName);
        EXPECT_FALSE(result.bSucceeded);
        EXPECT_TRUE(result.sText.startsWith("Importing device list from file " + sFileName + " failed with error: "));
    }
    EXPECT_FALSE(Import("text", "a.txt").bSucceeded);
    // An empty file is no failure: it succeeds and names no cameras.
    const auto nothing = Import({}, "a.config5");
    EXPECT_TRUE(nothing.bSucceeded && nothing.sText.isEmpty());
    EXPECT_TRUE(TheList()->empty());
    EXPECT_FALSE(PCLUtility::GetLog().contains("pw-of"));
}

TEST(Import, FailsWhenTheListCannotBeSavedAndCanBeRepeated) {
    AddCameras(*TheList(), "own");
    const QByteArray file = IPCameraUtility::ExportCameras({MakeCamera("new")});
    const QString sLock = CameraListFile::PathOf("DictDevice.lock");
    // A folder in the place of the lock file keeps the list from being saved.
    FileSystem::CreateFolder(sLock);
    EXPECT_FALSE(Import(file, "a.config5").bSucceeded);
    EXPECT_EQ(NamesOf(*TheList()), "own");

    QDir().rmdir(sLock);
    // Had the failed import left "new" in the list, this one would skip it as known and return an
    // empty text.
    EXPECT_EQ(Import(file, "a.config5").sText, "new\r\n");
    EXPECT_EQ(NamesOf(CamerasIn(DataFile())), "own new");
}

}  // namespace
