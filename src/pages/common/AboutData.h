#pragma once

#include <QString>

/// The navigation parameter of the about page.
struct AboutData {
    QString sAbout;
    QString sReleaseNotes;
    QString sPrivacyPolicyUri;
};
