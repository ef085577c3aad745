/*
 * Checks what the desktop integration hands to other programs: a toast to a notification service
 * on a private bus, and an email to a script that stands in for xdg-email and writes down its
 * arguments.
 */
#include "platform/Desktop.h"

#include <gtest/gtest.h>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>

#include "platform/FileSystem.h"
#include "support/Failures.h"
#include "support/Paths.h"

namespace {

class NotificationService final : public QDBusVirtualObject {
public:
    QDBusMessage call;

private:
    QString introspect(const QString&) const override { return {}; }
    // Keeps the latest call for the test and answers with a notification id, as the caller waits
    // for a reply.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& bus) override {
        call = message;
        return bus.send(message.createReply(1U));
    }
};

TEST(Desktop, AToastTravelsOverTheBusWithItsMarkupEscaped) {
    const QString sAddress = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
    QProcess daemon;
    // The daemon listens where the environment says the session bus is, so the code under test
    // finds it by itself.
    daemon.start("dbus-daemon", {"--session", "--print-address", "--address=" + sAddress});
    const auto stop = qScopeGuard([&] {
        daemon.kill();
        daemon.waitForFinished();
    });
    // The daemon prints its address once it listens, so output means that it is ready.
    ASSERT_TRUE(daemon.waitForReadyRead(kPatience.count()));
    NotificationService service;
    auto bus = QDBusConnection::connectToBus(sAddress, "service");
    ASSERT_TRUE(bus.registerVirtualObject("/org/freedesktop/Notifications", &service));
    ASSERT_TRUE(bus.registerService("org.freedesktop.Notifications"));

    EXPECT_TRUE(Await(Desktop::Current()->ShowToastAsync({"Title", {"<a href='x'>Door</a>", "A & B"}})));

    EXPECT_EQ(service.call.member(), "Notify");
    // Asserted because the lines below index the arguments: 3 is the summary, 4 the body.
    ASSERT_EQ(service.call.signature(), "susssasa{sv}i");
    EXPECT_EQ(service.call.arguments()[3].toString(), "Title");
    EXPECT_EQ(service.call.arguments()[4].toString(), "&lt;a href='x'&gt;Door&lt;/a&gt;\nA &amp; B");
}

TEST(Desktop, AnEmailIsHandedOverAsArguments) {
    const QString sProgram = TempPath("xdg-email");
    const auto install = [&](const QByteArray& script) {
        FileSystem::ReplaceFile(sProgram, "#!/bin/sh\n" + script);
        QFile::setPermissions(sProgram, QFile::ReadOwner | QFile::ExeOwner);
    };
    // Only this folder is searched, so no installed xdg-email can answer, and the scripts must do
    // with what the shell has built in.
    qputenv("PATH", QFileInfo(sProgram).path().toUtf8());
    const EmailMessage message{"help@example.org", "$(reboot) & 'more'", "--attach", {"/a b"}};
    EXPECT_EQ(FailureOf(Desktop::Current()->ComposeEmailAsync(message)), ErrorKind::NotFound);

    // xdg-email's code for a required tool that is missing; it counts like a missing xdg-email.
    install("exit 3");
    EXPECT_EQ(FailureOf(Desktop::Current()->ComposeEmailAsync(message)), ErrorKind::NotFound);

    install(R"(printf '%s|' "$@" > "$0.arguments")");
    Await(Desktop::Current()->ComposeEmailAsync(message));
    // The subject arrives unexpanded, as no shell has read it, and the body stays a value though
    // it looks like an option.
    EXPECT_EQ(FileSystem::ReadFile(sProgram + ".arguments"),
              "--utf8|--subject|$(reboot) & 'more'|--body|--attach|--attach|/a b|help@example.org|");
}

}  // namespace
