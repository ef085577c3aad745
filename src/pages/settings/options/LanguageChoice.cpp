/*
 * Offers a fixed table of languages by position and stores the chosen one by its code. Names and
 * Selected walk the same table in the same order, so a position means the same language in both,
 * and reordering the table does not disturb a stored code.
 */
#include "pages/settings/options/LanguageChoice.h"

#include "controls/Shell.h"
#include "core/App.h"
#include "core/Reports.h"
#include "core/Settings.h"

namespace {

struct LanguageViewModel {
    const char* sLanguageCode;
    const char* sLanguageDisplay;
};

constexpr LanguageViewModel kLanguages[] = {
    {"default", "Default"}, {"de", "German"},   {"es", "Spanish"},   {"fr", "French"},
    {"it", "Italian"},      {"ja", "Japanese"}, {"ko", "Korean"},    {"nl", "Dutch"},
    {"pt", "Portuguese"},   {"ru", "Russian"},  {"uk", "Ukrainian"}, {"zh", "Chinese"},
};

}  // namespace

QStringList LanguageChoice::Names() const {
    QStringList names;
    for (const auto& language : kLanguages) names << language.sLanguageDisplay;
    return names;
}

int LanguageChoice::Selected() const {
    const QString sCode = Utility::GetOrSetDefaultSettingValue(Settings::sLanguageCodeKey, kLanguages[0].sLanguageCode);
    // An empty stored code counts as the first entry, while an unknown one falls through the loop
    // to -1.
    if (sCode.isEmpty()) return 0;
    for (int i = 0; i < std::ssize(kLanguages); ++i) {
        if (sCode == kLanguages[i].sLanguageCode) return i;
    }
    return -1;
}

void LanguageChoice::Cb_SelectionChanged(int index) {
    if (index < 0 || index >= std::ssize(kLanguages)) {
        return Utility::LogMessageJsonAsync("Strange! LanguageViewModel value is null in SetLanguageAsync()");
    }
    Guarded("From SetLanguageAsync:", [&] {
        if (index == Selected()) return;
        Utility::SetSettingValue(Settings::sLanguageCodeKey, kLanguages[index].sLanguageCode);
        // The order matters: the code is stored first, the texts are reloaded next, and the screen
        // is relabelled last, from the reloaded texts.
        App::InitializeXRUtils();
        Shell::Relabel();
        emit changed();
    });
}
