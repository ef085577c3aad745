#include <sys/mount.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>

#include "Walls.h"
#include "core/Log.h"
#include "core/Text.h"
#include "pages/common/layouts/LayoutArchive.h"
#include "platform/FileSystem.h"
#include "platform/Folders.h"
#include "support/ExpectedReports.h"
#include "support/Failures.h"

namespace {

QString PathOf(const QString& sName) {
    return LayoutFiles::OpenFolder() + '/' + sName;
}

TEST(LayoutFiles, KeepCellsOutsideTheGridAndNoPassword) {
    const auto camera = StreamCamera("gate", NVTType::MJPEG, QUrl("http://me:hunter2@gate/video?pwd=hunter2"));
    camera->sPassword = "hunter2";
    camera->sUriSnapshot = camera->sUriAudioOutput = "http://me:hun/ter2@gate/other";
    const auto mvc = StoreLayout(1, 1, {camera, camera});

    const QByteArray stored = FileSystem::ReadFile(PathOf(mvc->FileName()));
    EXPECT_FALSE(stored.contains("ter2")) << stored.constData();
    EXPECT_TRUE(stored.contains(R"("sName":"Yard","iRowCount":1,"iColumnCount":1,"bIsMuted":true,"dictStreamInfo":{)"));
    EXPECT_TRUE(stored.endsWith(R"("sProfileToken":null,"bMuted":true,"stretch":1}}})"));
    EXPECT_EQ(LastLayout()->Cell(1, 0)->ni->gID, camera->gID);
    EXPECT_EQ(LastLayout()->Cell(1, 0)->ni->sUriSnapshot, "http://gate/other");
}

TEST(LayoutFiles, AMisfitIsLoggedWithItsTextAndWhatIsNotJsonIsSetAside) {
    const QString sPath = PathOf(StoreLayout(1, 1)->FileName());
    for (const char* sMisfit : {R"({"iRowCount":33})", R"({"iColumnCount":-1})", R"({"iRowCount":4294967298})",
                                R"({"sName":[],"sUserName":"gatekeeper","sPassword":"hunter2"})", "[]"}) {
        FileSystem::ReplaceFile(sPath, sMisfit);
        EXPECT_FALSE(LastLayout()) << sMisfit;
        EXPECT_TRUE(QFile::exists(sPath)) << sMisfit;
    }
    EXPECT_TRUE(PCLUtility::GetLog().contains("Filemulti_view" + NL + R"({"iColumnCount":-1})"));
    // A layout may come from an archive with passwords in it.
    EXPECT_TRUE(PCLUtility::GetLog().contains("Filemulti_view" + NL + R"({"sName":[],"sUserName":"gatekeeper")"));
    EXPECT_FALSE(PCLUtility::GetLog().contains("hunter2"));

    // Cut short at the limit, the text would not be JSON; that is no reason to set it aside.
    {
        const ExpectedReports reports({"Multi-view configuration retrieval error: "});
        FileSystem::ReplaceFile(sPath, '[' + QByteArray(LayoutFiles::kLargestFile, ' ') + ']');
        EXPECT_FALSE(LastLayout());
        EXPECT_EQ(reports.Count(), 1);
    }
    EXPECT_TRUE(QFile::exists(sPath));

    FileSystem::ReplaceFile(sPath, R"({"Type":{"Namespace":"a","Name":"b"},"dictStreamInfo":{"0,0":{}}})");
    EXPECT_TRUE(LastLayout()->Cell(0, 0)->bMuted);
    FileSystem::ReplaceFile(sPath, R"({"iRowCount":"x","ni":{"Type":{"Namespace":"a","Name":"b"}}})");
    EXPECT_FALSE(LastLayout());
    EXPECT_TRUE(PCLUtility::GetLog().contains("Filemulti_view" + NL + R"({"iRowCount":"x","ni":{}})"));

    // One bad write must not cost the user the wall.
    FileSystem::ReplaceFile(sPath, "{\"guid\":");
    EXPECT_FALSE(LastLayout());
    EXPECT_FALSE(QFile::exists(sPath));
    EXPECT_EQ(FileSystem::ReadFile(sPath + ".damaged"), "{\"guid\":");
    EXPECT_TRUE(PCLUtility::GetLog().contains("You may need to recreate the multi-view configuration."));
    EXPECT_TRUE(PCLUtility::GetLog().contains("kept as " + sPath + ".damaged"));
    EXPECT_TRUE(LayoutFiles::ListFileNames().isEmpty());
}

TEST(LayoutFiles, AFailedSaveLeavesTheEarlierFileAndTheLastLayout) {
    const QString sFolder = LayoutFiles::OpenFolder();
    ASSERT_EQ(mount("small", qPrintable(sFolder), "tmpfs", 0, "size=64k"), 0);
    const auto unmount = qScopeGuard([&] { umount2(qPrintable(sFolder), MNT_DETACH); });
    const auto mvc = StoreLayout(1, 1, {StreamCamera("gate", NVTType::MJPEG, QUrl("http://gate/video"))});
    const QByteArray before = FileSystem::ReadFile(PathOf(mvc->FileName()));
    const auto last = StoreLayout(1, 1);

    for (int iRow = 1; iRow < 200; ++iRow) mvc->SetCell(iRow, 0, mvc->Cell(0, 0));
    const ExpectedReports reports({"Multi-view configuration saving error: "});
    Await(LayoutFiles::SaveMVCAsync(mvc));
    EXPECT_EQ(reports.Count(), 1);
    EXPECT_EQ(FileSystem::ReadFile(PathOf(mvc->FileName())), before);
    EXPECT_EQ(LastLayout()->guid, last->guid);
    EXPECT_EQ(QDir(sFolder).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

TEST(LayoutArchive, CarriesLayoutsOnceAndNothingFromADamagedFile) {
    const QString sArchive = Folders::Cache() + "/walls.mvc";
    LayoutArchive::Export(sArchive);
    EXPECT_EQ(LayoutArchive::Import(sArchive), 0);

    const QStringList names{StoreLayout(1, 2)->FileName(), StoreLayout(3, 4)->FileName()};
    FileSystem::ReplaceFile(PathOf(names[0] + ".tmp"), "{");
    AppDriver app;
    app.Open(PageId::Settings);
    const auto import = [&] {
        app.Click("btImportMultiview");
        app.PickFile(sArchive);
        return app.TakeMessage();
    };
    QFile::remove(sArchive);
    app.Click("btExportMultiview");
    app.PickFile(sArchive);
    ASSERT_TRUE(WaitFor([&] { return QFile::exists(sArchive); }));
    EXPECT_EQ(QProcess::execute("unzip", {"-tq", sArchive}), 0);
    for (const QString& sName : names) QFile::remove(PathOf(sName));

    const QByteArray whole = FileSystem::ReadFile(sArchive);
    QByteArray damaged = whole;
    damaged[whole.lastIndexOf("PK\x03\x04") + 90] ^= 0x10;
    for (const QByteArray& wrong : {damaged, whole.left(100), QByteArray("text")}) {
        FileSystem::ReplaceFile(sArchive, wrong);
        EXPECT_EQ(import(), "Unable to read the selected file.  The file may be a wrong type or corrupted.");
        EXPECT_TRUE(LayoutFiles::ListFileNames().isEmpty());
    }
    FileSystem::ReplaceFile(sArchive, whole);
    EXPECT_EQ(import(), "Number of imported multi-view configurations: 2");
    EXPECT_EQ(import(), "Number of imported multi-view configurations: 0");
    EXPECT_EQ(LastLayout()->ToString(), "Yard (3x4)");
}

TEST(LayoutArchive, WithstandsHostileEntries) {
    const QString sArchive = Folders::Cache() + "/hostile.mvc";
    const QString sName = "11111111-2222-3333-4444-555555555555";
    const auto pack = [&](const QString& sEntries) {
        const QString sScript = QString(R"(import zipfile
name = "%1"; layout = '{"guid":"%1"}'
with zipfile.ZipFile("%2", "w", zipfile.ZIP_DEFLATED) as archive:
    for entry in [%3]: archive.writestr(*entry))")
                                    .arg(sName, sArchive, sEntries);
        ASSERT_EQ(QProcess::execute("/usr/bin/python3", {"-c", sScript}), 0);
    };

    pack(R"((name, layout + " " * (40 << 20)))");
    EXPECT_EQ(FailureOf([&] { LayoutArchive::Import(sArchive); }), ErrorKind::InvalidData);

    pack(R"(("../x", layout), ("folder/", ""), (name.replace("1", "9"), layout), ("../a\\" + name, layout))");
    EXPECT_EQ(LayoutArchive::Import(sArchive), 1);
    EXPECT_EQ(LayoutFiles::ListFileNames(), QStringList{sName});
    EXPECT_FALSE(QFile::exists(PathOf("../x")) || QFile::exists(PathOf("x")));
}

}  // namespace
