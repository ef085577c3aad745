#include <gtest/gtest.h>
#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>

#include "cameras/CameraList.h"
#include "cameras/CredentialRefusals.h"
#include "cameras/DeviceDictionary.h"
#include "cameras/NVTInfo.h"
#include "cameras/ONVIFDevice.h"
#include "cameras/list/StoredSecrets.h"
#include "core/SettingKeys.h"
#include "core/Settings.h"
#include "core/Strings.h"
#include "platform/FileSystem.h"
#include "platform/Folders.h"
#include "support/Paths.h"
#include "support/Refusals.h"
#include "support/Wait.h"

namespace {

std::shared_ptr<NVTInfo> Camera(const QString& sAddress, const QString& sPassword) {
    auto camera = std::make_shared<NVTInfo>("Gate", "", "", sAddress, "admin", sPassword);
    camera->gID = QUuid::createUuid();
    return camera;
}

QJsonObject Stored() {
    return QJsonDocument::fromJson(Utility::GetOrSetDefaultSettingValue(Settings::sRefusedLogInsKey).toUtf8()).object();
}

/// What an earlier version stored of a camera: an unkeyed hash of its host and credentials, the count and the text.
QJsonObject EarlierEntry(const QString& sHost, const QString& sPassword, int iRefused) {
    const QByteArray account =
        QCryptographicHash::hash((sHost + "\nadmin\n" + sPassword).toUtf8(), QCryptographicHash::Sha256).toHex();
    return {{"account", QString::fromLatin1(account)}, {"refused", iRefused}, {"text", "Unable to authenticate."}};
}

/// The camera's credentials refused `iTimes` at the service of `address`, as its paths tell the count.
void Refuse(const NVTInfo& camera, const QUrl& address, int iTimes = 1) {
    for (int i = 0; i < iTimes; ++i) {
        auto attempt =
            LogInRefusals::Attempt::Begin(LogInRefusals::LogInOf(address, camera.sUserName, camera.sPassword));
        ASSERT_TRUE(attempt.IsValid()) << address.toString().toStdString();
        attempt.Refused();
    }
}

TEST(CredentialRefusals, ACameraStandsRefusedWhereItsOwnServiceWasRefusedAndANoteCountsNothing) {
    const auto refused = Camera("http://10.0.0.5:8081/video", "wrong");
    const auto neighbour = Camera("http://10.0.0.5:8082/video", "wrong");
    for (const auto& camera : {refused, neighbour}) EXPECT_TRUE(CredentialRefusals::Of(*camera).isNull());
    // A path that gave up tells the user why; it has counted its refusals where it asked.
    CredentialRefusals::Note(*refused, "Unable to authenticate the user.");
    EXPECT_TRUE(CredentialRefusals::Of(*refused).isNull()) << "a note alone holds nothing back";
    EXPECT_EQ(LogInRefusals::TurnOf(CredentialRefusals::LogInOf(*refused)), LogInRefusals::Turn::Go);
    // One that sent a refused password once and gave up holds the camera back until the user asks, counting nothing.
    CredentialRefusals::Note(*neighbour, "Unable to authenticate the user.", {}, true);
    EXPECT_EQ(CredentialRefusals::Of(*neighbour), "Unable to authenticate the user.");
    EXPECT_EQ(LogInRefusals::TurnOf(CredentialRefusals::LogInOf(*neighbour)), LogInRefusals::Turn::Go);
    CredentialRefusals::Forget(*neighbour);
    Refuse(*refused, QUrl(refused->sAddress), LogInRefusals::kMax);
    EXPECT_EQ(CredentialRefusals::Of(*refused), "Unable to authenticate the user.");
    // The camera behind the same host at another port has its own try, and stands refused once it is refused.
    EXPECT_TRUE(CredentialRefusals::Of(*neighbour).isNull());
    Refuse(*neighbour, QUrl(neighbour->sAddress));
    EXPECT_EQ(CredentialRefusals::Of(*neighbour), XRUtils::GetString("the_camera_refused_the_user_name_or_password_"));
    EXPECT_FALSE(Utility::GetOrSetDefaultSettingValue(Settings::sRefusedLogInsKey).contains("wrong"));

    // Editing one gives its new credentials their tries; the other keeps its refusal.
    refused->sPassword = "right";
    CredentialRefusals::Forget(*refused);
    EXPECT_TRUE(CredentialRefusals::Of(*refused).isNull());
    EXPECT_FALSE(CredentialRefusals::Of(*neighbour).isNull());
    EXPECT_FALSE(Stored().contains(refused->sID()));
}

TEST(CredentialRefusals, ACameraWhoseAddressTookTheCredentialsStandsRefusedByThePathThatGaveUp) {
    // Its SOAP service takes them; its stream comes from a recorder on another host, which refuses them.
    const auto camera = Camera("10.0.0.5:8000", "secret");
    const QUrl stream("rtsp://10.0.0.6:8554/channel1");
    const auto streamLogIn = LogInRefusals::LogInOf(stream, camera->sUserName, camera->sPassword);
    LogInRefusals::Attempt::Begin(CredentialRefusals::LogInOf(*camera)).Accepted();
    Refuse(*camera, stream, LogInRefusals::kMax);
    ASSERT_TRUE(LogInRefusals::IsHeldBack(streamLogIn));

    const QString sText = "Unable to authenticate the user for RTSP.";
    CredentialRefusals::Note(*camera, sText, streamLogIn.sService);
    EXPECT_EQ(CredentialRefusals::Of(*camera), sText);
    EXPECT_TRUE(LogInRefusals::IsAccepted(CredentialRefusals::LogInOf(*camera))) << "its address still took them";
    const auto changed = Camera(camera->sAddress, "changed");
    changed->gID = camera->gID;
    EXPECT_TRUE(CredentialRefusals::Of(*changed).isNull());

    // A Refresh gives the credentials their tries back on the stream's host too.
    CredentialRefusals::Forget(*camera);
    EXPECT_TRUE(CredentialRefusals::Of(*camera).isNull());
    EXPECT_FALSE(LogInRefusals::IsHeldBack(streamLogIn));
}

TEST(CredentialRefusals, TriesComeBackAtTheCamerasOwnServicesOnly) {
    // Behind one address: an RTSP camera whose snapshots come from another port, its talk-back from a third, and an
    // MJPEG camera at a fourth with the same credentials.
    const auto rtsp = Camera("rtsp://10.0.0.5:8554/live", "secret");
    rtsp->mvtTye = NVTType::RTSP;
    rtsp->sUriSnapshot = "http://10.0.0.5:8081/snapshot.jpg";
    rtsp->sUriAudioOutput = "http://10.0.0.5:8082/audio";
    const auto mjpeg = Camera("http://10.0.0.5:8080/video.mjpg", "secret");
    mjpeg->mvtTye = NVTType::MJPEG;
    // An ONVIF camera of the same host, whose stream was found at a port of its own and is overridden by another.
    const auto onvif = Camera("10.0.0.5:8000", "secret");
    onvif->mvtTye = NVTType::ONVIF;
    onvif->onvifDevice = std::make_shared<ONVIFDevice>();
    onvif->onvifDevice->sAddress = onvif->sAddress;
    onvif->sONVIFStreamingProfileToken = "main";
    Utility::SetSettingValue(Settings::StreamingURLKey(onvif->sID(), "main", "UDP"),
                             StoredSecrets::ProtectAddress("rtsp://10.0.0.5:10554/main"));
    onvif->iONVIF_RTSP_OverwritePort = 11554;

    const auto refusedAt = [](const NVTInfo& camera, const QString& sAddress) {
        return LogInRefusals::IsHeldBack(LogInRefusals::LogInOf(QUrl(sAddress), camera.sUserName, camera.sPassword));
    };
    const struct {
        const NVTInfo& camera;
        const char* sAddress;
    } services[] = {
        {*rtsp, "rtsp://10.0.0.5:8554"},  {*rtsp, "http://10.0.0.5:8081"},
        {*rtsp, "http://10.0.0.5:8082"},  {*rtsp, "http://10.0.0.5:8554"},  // the HTTP server of its tunnel
        {*onvif, "http://10.0.0.5:8000"}, {*onvif, "rtsp://10.0.0.5:11554"},
    };
    const auto refuseAll = [&] {
        Refuse(*mjpeg, QUrl(mjpeg->sAddress), LogInRefusals::kMax);
        for (const auto& service : services) Refuse(service.camera, QUrl(service.sAddress));
        for (const auto& service : services) ASSERT_TRUE(refusedAt(service.camera, service.sAddress));
    };
    refuseAll();
    CredentialRefusals::Forget(*rtsp);
    CredentialRefusals::Forget(*onvif);
    for (const auto& service : services) EXPECT_FALSE(refusedAt(service.camera, service.sAddress)) << service.sAddress;
    EXPECT_TRUE(refusedAt(*mjpeg, mjpeg->sAddress)) << "the neighbour keeps its count";
    EXPECT_EQ(RefusalsOf(CredentialRefusals::LogInOf(*mjpeg).account), LogInRefusals::kMax);
    // The services that a view saw the camera's paths take come back too.
    Refuse(*onvif, QUrl("rtsp://10.0.0.5:12554"));
    CredentialRefusals::Forget(*onvif, {QUrl("rtsp://10.0.0.5:12554/other")});
    EXPECT_FALSE(refusedAt(*onvif, "rtsp://10.0.0.5:12554"));
    EXPECT_TRUE(refusedAt(*mjpeg, mjpeg->sAddress));
}

TEST(CredentialRefusals, TheCountKeepsTheAccountsOfTheCameraListAndLetsOthersGoInTime) {
    const auto listed = Camera("http://10.0.0.5:8081/video", "secret");
    const auto gone = Camera("http://10.0.0.7:8081/video", "old");
    const auto list = std::make_shared<DeviceDictionary>();
    list->Set(listed);
    Await(IPCameraUtility::SaveDictDeviceAsync(list));
    Refuse(*listed, QUrl(listed->sAddress));
    Refuse(*gone, QUrl(gone->sAddress));
    LogInRefusals::Flush();
    // As if no verdict had changed them for two days.
    const QString sFile = Folders::Config() + "/log-in-refusals.json";
    QJsonObject stored = QJsonDocument::fromJson(FileSystem::ReadFile(sFile)).object();
    QJsonObject accounts = stored["accounts"].toObject();
    for (auto it = accounts.begin(); it != accounts.end(); ++it) {
        QJsonObject entry = it->toObject();
        entry["changed"] = QDateTime::currentSecsSinceEpoch() - 2 * 24 * 3600;
        *it = entry;
    }
    stored["accounts"] = accounts;
    FileSystem::ReplaceFile(sFile, QJsonDocument(stored).toJson());

    Refuse(*listed, QUrl("rtsp://10.0.0.9/other"));  // any verdict writes the file
    LogInRefusals::Flush();
    accounts = QJsonDocument::fromJson(FileSystem::ReadFile(sFile)).object()["accounts"].toObject();
    EXPECT_TRUE(accounts.contains(QString::fromLatin1(CredentialRefusals::LogInOf(*listed).account)));
    EXPECT_FALSE(accounts.contains(QString::fromLatin1(CredentialRefusals::LogInOf(*gone).account)));
}

TEST(CredentialRefusals, WhatAnEarlierVersionStoredIsTakenOverForTheSameCredentialsAndElseDropped) {
    const auto kept = Camera("10.0.0.7", "wrong");
    const auto changed = Camera("rtsp://10.0.0.8/live", "new");
    const auto partly = Camera("10.0.0.9:8080", "wrong");
    Utility::SetSettingValue(
        Settings::sRefusedLogInsKey,
        QString::fromUtf8(QJsonDocument(QJsonObject{{kept->sID(), EarlierEntry("10.0.0.7", "wrong", 4)},
                                                    {changed->sID(), EarlierEntry("10.0.0.8", "old", 4)},
                                                    {partly->sID(), EarlierEntry("10.0.0.9", "wrong", 3)}})
                              .toJson()));
    EXPECT_EQ(CredentialRefusals::Of(*kept), "Unable to authenticate.");
    EXPECT_TRUE(CredentialRefusals::Of(*changed).isNull());
    EXPECT_TRUE(CredentialRefusals::Of(*partly).isNull());
    EXPECT_EQ(RefusalsOf(CredentialRefusals::LogInOf(*partly).account), 3);
    // Nothing that could be tried against a list of passwords is left.
    const QJsonObject stored = Stored();
    EXPECT_FALSE(stored.contains(changed->sID()));
    for (const auto& camera : {kept, partly}) {
        const QJsonObject entry = stored[camera->sID()].toObject();
        EXPECT_FALSE(entry.contains("refused")) << camera->sAddress.toStdString();
        EXPECT_EQ(entry["account"].toString().toLatin1(), CredentialRefusals::LogInOf(*camera).account);
    }
}

TEST(CredentialRefusals, TheLockOfTheNotesIsNeverOpenedThroughALink) {
    const QString sLock = Folders::Config() + "/credential-refusals.lock";
    const QString sDangling = TempPath("not to be made");
    FileSystem::RemoveFile(sLock);
    ASSERT_TRUE(QFile::link(sDangling, sLock));
    const auto camera = Camera("http://10.0.0.5:8081/video", "wrong");
    Refuse(*camera, QUrl(camera->sAddress), LogInRefusals::kMax);
    CredentialRefusals::Note(*camera, "Unable to authenticate the user.");
    EXPECT_EQ(CredentialRefusals::Of(*camera), "Unable to authenticate the user.");
    EXPECT_FALSE(FileSystem::Exists(sDangling));
    EXPECT_TRUE(QFileInfo(sLock).isFile() && !QFileInfo(sLock).isSymLink());
    EXPECT_TRUE(QFileInfo(sLock + ".damaged").isSymLink());
}

}  // namespace
