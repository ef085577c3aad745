/*
 * Declares a page that owns its text panel by value, so the pointer QML gets lives exactly as long
 * as the page.
 */
#pragma once

#include "controls/Page.h"
#include "controls/panels/UCTextForEmail.h"

/// The page that shows the shared debugging log.
class DebuggingLog : public Page {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the frame")
    Q_PROPERTY(UCTextForEmail* ucTextForEmail READ TextForEmail CONSTANT)

public:
    DebuggingLog();

private:
    UCTextForEmail* TextForEmail() { return &_ucTextForEmail; }

    UCTextForEmail _ucTextForEmail;
};
