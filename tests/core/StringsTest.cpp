/*
 * Checks how texts are loaded from resource folders and looked up by name. The first two tests
 * write small `strings.xml` files through `Component`, load them with `Initialize` and read the
 * results back. The loaded texts and the default locale belong to the whole process, so the
 * fixture's destructor restores both for the next test.
 */
#include "core/Strings.h"

#include <QDir>
#include <QLocale>

#include "core/App.h"
#include "core/TestHelpers.h"
#include "platform/FileSystem.h"

using namespace XRUtils;

namespace {

/// Puts back the language and the texts that the program started with.
class Strings : public testing::Test {
protected:
    ~Strings() override {
        QLocale::setDefault(QLocale::system());
        Initialize(kLibraryStrings);
        Initialize(kAppStrings, false);
    }
};

QString Component(const QString& sName, const std::map<QString, QByteArray>& entriesByFolder) {
    for (const auto& [sFolder, entries] : entriesByFolder) {
        const QString sPath = TempPath(sName + "/res/" + sFolder);
        QDir().mkpath(sPath);
        FileSystem::ReplaceFile(sPath + "/strings.xml", "<resources>" + entries + "</resources>");
    }
    return TempPath(sName);
}

TEST_F(Strings, TheChosenLanguageComesBeforeTheSystemsAndEnglishLast) {
    const QString sLibrary =
        Component("library", {{"values", "<string name='a'>English</string><string name='b'>only</string>"},
                              {"values-pt", "<string name='a'>Português</string>"},
                              {"values-fr", "<string name='a'>Français</string>"}});
    QLocale::setDefault(QLocale("pt_BR"));
    // An empty code and "default" follow the locale, where pt_BR settles for `values-pt`. "ja" has
    // no folder and goes straight to English, not to the locale's Portuguese.
    const std::pair<QString, QString> cases[] = {
        {"", "Português"}, {"default", "Português"}, {"FR", "Français"}, {"ja", "English"}};
    for (const auto& [sCode, sText] : cases) {
        Initialize(sLibrary, true, sCode);
        EXPECT_EQ(GetString("a"), sText);
        EXPECT_EQ(GetString("b"), "only");
    }
    EXPECT_THAT(sLanguageCodeUsed(), Holds(sLibrary + ":res.values-pt.strings.xml"));
}

TEST_F(Strings, FilesAreReadByTheirRules) {
    // Quotes around a whole text are dropped but keep its trailing space, while quotes inside a
    // text stay. The nameless entry ends the reading, so `after` has no text and gives its own
    // name.
    Initialize(Component("library", {{"values", R"(<string name="label">"Encoding: "</string><!-- note -->
        <string name="label">again</string><item name="mixed">say "<![CDATA[>]]>" isn\'t</item>
        <string>nameless</string><string name="after">never</string>)"}}));
    // With `false` these texts join the library's, whose `label` wins over the one here.
    Initialize(Component("app", {{"values", "<string name='label'>app</string><string name='own'>own text</string>"}}),
               false);

    EXPECT_EQ(GetString("label"), "Encoding: ");
    EXPECT_EQ(GetString("mixed"), "say \">\" isn't");
    EXPECT_EQ(GetString("after"), "after");
    EXPECT_EQ(XRStringConverter::Convert("label", "own"), "own text");
    EXPECT_EQ(XRStringConverter::Convert({}, {}), "");
}

TEST_F(Strings, TheBuiltInTextsCanBeReadDuringAReload) {
    // Leaving the scope stops and joins this thread, before the fixture's destructor loads texts
    // again.
    const std::jthread reader([](const std::stop_token& stop) {
        while (!stop.stop_requested()) ASSERT_EQ(GetString("length"), "Length");
    });
    for (int i = 0; i < 30; ++i) App::InitializeXRUtils();
    EXPECT_EQ(GetString("feedback"), "Feedback");
}

}  // namespace
