#include "core/Settings.h"

#include <QTimeZone>

#include "core/Files.h"
#include "core/Json.h"
#include "core/Log.h"
#include "core/Reviews.h"
#include "core/TestHelpers.h"
#include "core/TileUpdateLog.h"
#include "platform/SettingsStore.h"

using namespace Utility;
using testing::ElementsAre;

namespace {

Json Stored() {
    return ParseJson(FileSystem::ReadFile(SettingsStore::Path()));
}

template <typename T>
void ExpectStoredAs(const T& value, const char* sJson) {
    SetSettingValue("key", value);
    EXPECT_EQ(ToJsonText(Stored().at("key")), sJson);
    EXPECT_TRUE(GetSettingValue<T>("key") == value) << sJson;
}

TEST(Settings, EachTypeHasItsStoredForm) {
    ExpectStoredAs(true, "true");
    ExpectStoredAs(-7, "-7");
    ExpectStoredAs(QString("é"), R"("é")");
    ExpectStoredAs(TileSize::Bigger, R"("Bigger")");
    ExpectStoredAs(DecoderType::OpenSource, R"("OpenSource")");
    ExpectStoredAs(ActionState::Later, R"("Later")");
    ExpectStoredAs(QDateTime({2026, 12, 19}, {7, 51, 6}), R"("12/19/2026 07:51:06")");
    ExpectStoredAs(4'000'000'000U, R"({"type":"UInt32","value":"4000000000"})");
    ExpectStoredAs(qint64{9'007'199'254'740'993}, R"({"type":"Int64","value":"9007199254740993"})");
    ExpectStoredAs(QUuid(), R"({"type":"Guid","value":"00000000-0000-0000-0000-000000000000"})");
    ExpectStoredAs(DateTimeOffset{QDateTime({2026, 1, 2}, {3, 4, 5, 6}, QTimeZone(7200))},
                   R"({"type":"DateTimeOffset","value":"2026-01-02T03:04:05.006+02:00"})");
}

TEST(Settings, TheFirstReadStoresTheDefaultUnlessThereIsNone) {
    EXPECT_EQ(GetOrSetDefaultSettingValue(Settings::sTileSizeKey), TileSize::Normal);
    EXPECT_EQ(GetOrSetDefaultSettingValue(Settings::sStartDeviceGUIKey), "");
    EXPECT_TRUE(GetOrSetDefaultSettingValue(Settings::sAnnouncementKey).isNull());
    EXPECT_EQ(GetSettingValue<int>("absent"), 0);
    EXPECT_EQ(ToJsonText(Stored()), R"({"StartDeviceUID":"","TileSize":"Normal"})");
}

TEST(Settings, AValueOfAnotherTypeGivesWayToTheDefault) {
    ExpectedReports reports;
    FileSystem::ReplaceFile(
        SettingsStore::Path(),
        R"({"SHOW_TILE_CAPTION": "yes", "Passphrase": 1, "TileSize": "bigger", "DecoderType": "2", "later": [1]})");
    EXPECT_TRUE(GetOrSetDefaultSettingValue(Settings::SHOW_TILE_CAPTION));
    const QString sPassphrase = GetOrSetDefaultSettingValue(Settings::Passphrase);
    EXPECT_EQ(GetOrSetDefaultSettingValue(Settings::sTileSizeKey), TileSize::Normal);
    EXPECT_EQ(GetOrSetDefaultSettingValue(Settings::sDecoderTypeKey), DecoderType::OpenSource);

    EXPECT_EQ(ToJsonText(Stored()), R"({"DecoderType":"2","TileSize":"Normal","later":[1]})");
    EXPECT_THAT(reports.All(), ElementsAre(Holds("sKey: SHOW_TILE_CAPTION"), Holds("sKey: Passphrase"),
                                           Holds("Exception in getting the value of setting TileSize")));
    EXPECT_FALSE(PCLUtility::GetLog().contains(sPassphrase));
}

TEST(Settings, AStoredNumberThatItsReadersCannotUseGivesWayToTheDefault) {
    // As an older version may have left them.
    FileSystem::ReplaceFile(SettingsStore::Path(),
                            R"({"WiFiTileUpdateInterval": -5, "CellularTileUpdateInterval": 0})");
    EXPECT_EQ(PeekSettingValue(Settings::WiFiTileUpdateInterval), 2);
    EXPECT_EQ(GetOrSetDefaultSettingValue(Settings::WiFiTileUpdateInterval), 2);
    EXPECT_EQ(GetOrSetDefaultSettingValue(Settings::CellularTileUpdateInterval), 0);
    EXPECT_EQ(ToJsonText(Stored()), R"({"CellularTileUpdateInterval":0,"WiFiTileUpdateInterval":2})");
    EXPECT_TRUE(PCLUtility::GetLog().contains("The stored value -5 of setting WiFiTileUpdateInterval cannot be used"));
}

TEST(Settings, ADamagedFileIsSetAside) {
    for (const char* sDamaged : {"{\"RowCount\": 5", "[]"}) {
        FileSystem::ReplaceFile(SettingsStore::Path(), sDamaged);
        EXPECT_EQ(GetOrSetDefaultSettingValue(Settings::RowCount), 2);
    }
    EXPECT_EQ(FileSystem::ReadFile(SettingsStore::Path() + ".damaged"), "{\"RowCount\": 5");
    EXPECT_EQ(FileSystem::ReadFile(SettingsStore::Path() + ".damaged2"), "[]");
    EXPECT_THAT(PCLUtility::GetLog(), Holds("The settings file is damaged"));
}

TEST(Settings, AFailedWriteIsLoggedWithoutItsValue) {
    qputenv("XDG_CONFIG_HOME", "/dev/null/config");
    SetSettingValue(Settings::Passphrase, "hush-hush");
    EXPECT_EQ(GetOrSetDefaultSettingValue(Settings::RowCount), 2);
    Await(CleanSettingsContainingAsync("x"));
    EXPECT_THAT(PCLUtility::GetLog(), Holds("Exception in SetSettingValue(). Key: Passphrase, Type: QString"));
    EXPECT_FALSE(PCLUtility::GetLog().contains("hush-hush"));
}

TEST(Settings, AWriteThatFailsForAnotherReasonIsReportedWithItsValueCutAndSecretsMasked) {
    const ExpectedReports reports({"Exception in SetSettingValue()"});
    qputenv("XDG_CONFIG_HOME", "/tmp/" + QByteArray(300, 'c'));  // a name that no file system takes
    SetSettingValue(Settings::RowCount, 7);
    SetSettingValue(Settings::Passphrase, "hush-hush");
    SetSettingValue("long", QString(2000, 'x'));
    const QString sReport = "Exception in SetSettingValue(). " + NL + "Key: ";
    EXPECT_THAT(reports.All(),
                ElementsAre(Holds(sReport + "RowCount, Value: 7"), Holds(sReport + "Passphrase, Value: ***"),
                            Holds(sReport + "long, Value: " + QString(1024, 'x'))));
    EXPECT_FALSE(reports.All().value(2).contains(QString(1025, 'x')));
    EXPECT_FALSE(PCLUtility::GetLog().contains("hush-hush"));
}

TEST(Settings, ACamerasKeysGoWithIt) {
    const QUuid camera = QUuid::createUuid();
    const QString sCamera = camera.toString(QUuid::WithoutBraces);
    SetSettingValue(Settings::StreamingURLKey(sCamera, "main", "TCP"), QString("rtsp://cam"));
    SetSettingValue(Settings::DefaultLayoutCellKey(4, 0), camera);
    Await(CleanSettingsContainingAsync(sCamera));
    Await(CleanSettingsContainingAsync(""));
    EXPECT_EQ(Stored().size(), 1U);
    EXPECT_EQ(GetSettingValue<QUuid>("4-0"), camera);
}

TEST(TileUpdateLog, KeepsItsNewestEntries) {
    for (const QChar letter : QString("xyz")) AddTileUpdateLog(QString(1990, letter));
    EXPECT_EQ(GetTileUpdateLog().size(), 4000);
    EXPECT_FALSE(GetTileUpdateLog().contains('x'));
    EXPECT_TRUE(GetTileUpdateLog().endsWith(":\r\n" + QString(1990, 'z') + NL));
    ClearTileUpdateLog();
    EXPECT_EQ(GetTileUpdateLog(), "");
}

TEST(Reviews, EveryExperienceCountsAndSomeAreReported) {
    ExpectedReports reports;
    std::vector<std::jthread> views;
    for (int i = 0; i < 100; ++i) views.emplace_back(IncreasePositiveExperience);
    views.clear();
    Await(PendingWork::AllDoneAsync());
    EXPECT_EQ(GetPositiveExperienceCount(), 100);
    EXPECT_THAT(reports.All().replaceInStrings("Positive experience: ", ""), ElementsAre("10", "20", "40", "60", "90"));
}

TEST(Reviews, ARequestNeedsExperienceAndTwoQuietDays) {
    const auto isDue = [](int iCount, int iSecondsAgo) {
        SetSettingValue(Settings::POSITIVE_EXPERIENCE_COUNT_KEY, iCount);
        SetSettingValue(Settings::LAST_REQUEST_TIME_KEY, QDateTime::currentSecsSinceEpoch() - iSecondsAgo);
        return isTimeToRequestReview();
    };
    EXPECT_FALSE(isDue(24, 172'801));
    EXPECT_FALSE(isDue(25, 172'700));
    EXPECT_TRUE(isDue(99, 172'801));
    setNextReviewPoint();
    EXPECT_FALSE(isTimeToRequestReview());
    SetInitialReviewThreshold(1);
    EXPECT_FALSE(isDue(29, 172'801));
    EXPECT_TRUE(isDue(30, 172'801));

    setIsReviewedAsync(true);
    EXPECT_TRUE(WaitFor(IsReviewed));
    resetReviewParameters();
    EXPECT_FALSE(IsReviewed());
    EXPECT_TRUE(isDue(25, 172'801));
}

}  // namespace
