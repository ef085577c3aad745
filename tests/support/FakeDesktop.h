/*
 * Stands in for the desktop: the constructor installs the object itself through Replace, the
 * destructor takes it out, and in between the operations store their arguments in public members.
 * Lists keep the calls in order, while the clipboard members hold just the last value.
 */
#pragma once

#include <optional>
#include <vector>

#include "platform/Desktop.h"
#include "platform/Error.h"

/// Takes the desktop's place while it lives, and records what it is handed.
class FakeDesktop final : public Desktop {
public:
    struct Share {
        QString sTitle;
        QString sDescription;
        QUrl link;
    };

    FakeDesktop() {
        // The deleter does nothing, because the test owns this object.
        Replace({this, [](Desktop*) {}});
    }
    ~FakeDesktop() override { Replace(nullptr); }

    std::vector<Toast> toasts;
    std::vector<QUrl> launched;
    std::vector<EmailMessage> emails;
    std::vector<Share> shares;
    QString sClipboardText;
    QString sClipboardFile;

    /// What `Launch` answers.
    bool bCanLaunch = true;
    /// Thrown by every operation while it is set.
    std::optional<Error> failure;

private:
    template <typename T>
    void Record(T& place, T value) {
        if (failure) throw *failure;
        place = std::move(value);
    }
    // Given a list and one element, the overload above would deduce two different types for T, so
    // this one is chosen and appends.
    template <typename T>
    void Record(std::vector<T>& list, T value) {
        if (failure) throw *failure;
        list.push_back(std::move(value));
    }

    Task<bool> ShowToastAsync(Toast toast) override {
        Record(toasts, toast);
        co_return true;
    }
    bool Launch(const QUrl& uri) override {
        // Recorded even when the answer is false, so a test can check a refused attempt.
        Record(launched, uri);
        return bCanLaunch;
    }
    Task<> ComposeEmailAsync(EmailMessage message) override { co_return Record(emails, message); }
    Task<> ShareAsync(QString sTitle, QString sDescription, QUrl link) override {
        co_return Record(shares, Share{sTitle, sDescription, link});
    }
    void SetClipboardText(const QString& sText) override { Record(sClipboardText, sText); }
    void SetClipboardFile(const QString& sPath) override { Record(sClipboardFile, sPath); }
};
