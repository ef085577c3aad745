#include <gtest/gtest.h>
#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>

#include "cameras/CredentialRefusals.h"
#include "cameras/NVTInfo.h"
#include "core/Settings.h"
#include "core/Strings.h"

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

TEST(CredentialRefusals, ACameraStandsRefusedByTheServiceOfItsAddress) {
    const auto refused = Camera("http://10.0.0.5:8081/video", "wrong");
    const auto working = Camera("http://10.0.0.5:8082/video", "wrong");
    for (const auto& camera : {refused, working}) EXPECT_TRUE(CredentialRefusals::Of(*camera).isNull());
    LogInRefusals::Attempt::Begin(CredentialRefusals::LogInOf(*working)).Accepted();
    CredentialRefusals::Note(*refused, "Unable to authenticate the user for RTSP.");
    EXPECT_EQ(CredentialRefusals::Of(*refused), "Unable to authenticate the user for RTSP.");
    EXPECT_TRUE(CredentialRefusals::Of(*working).isNull()) << "its service has taken the credentials";
    // A camera of the same host and credentials that has not been accepted is held back, with the general text.
    const auto other = Camera("10.0.0.5:8083", "wrong");
    EXPECT_EQ(CredentialRefusals::Of(*other), XRUtils::GetString("the_camera_refused_the_user_name_or_password_"));
    EXPECT_FALSE(Utility::GetOrSetDefaultSettingValue(Settings::sRefusedLogInsKey).contains("wrong"));

    // Editing one gives its new credentials four tries; the others keep their refusal.
    refused->sPassword = "right";
    CredentialRefusals::Forget(*refused);
    EXPECT_TRUE(CredentialRefusals::Of(*refused).isNull());
    EXPECT_FALSE(CredentialRefusals::Of(*other).isNull());
    EXPECT_FALSE(Stored().contains(refused->sID()));
}

TEST(CredentialRefusals, ACameraWhoseAddressTookTheCredentialsStandsRefusedByThePathThatGaveUp) {
    // Its SOAP service takes them; its stream comes from a recorder on another host, which holds them back.
    const auto camera = Camera("10.0.0.5:8000", "secret");
    const QUrl stream("rtsp://10.0.0.6/channel1");
    const auto streamLogIn = LogInRefusals::LogInOf(stream, camera->sUserName, camera->sPassword);
    LogInRefusals::Attempt::Begin(CredentialRefusals::LogInOf(*camera)).Accepted();
    LogInRefusals::Spend(LogInRefusals::LogInOf(QUrl("rtsp://10.0.0.6:8554"), camera->sUserName, camera->sPassword));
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
    EXPECT_EQ(LogInRefusals::RefusedOf(CredentialRefusals::LogInOf(*partly).account), 3);
    // Nothing that could be tried against a list of passwords is left.
    const QJsonObject stored = Stored();
    EXPECT_FALSE(stored.contains(changed->sID()));
    for (const auto& camera : {kept, partly}) {
        const QJsonObject entry = stored[camera->sID()].toObject();
        EXPECT_FALSE(entry.contains("refused")) << camera->sAddress.toStdString();
        EXPECT_EQ(entry["account"].toString().toLatin1(), CredentialRefusals::LogInOf(*camera).account);
    }
}

}  // namespace
