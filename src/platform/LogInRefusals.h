#pragma once

#include <functional>

#include <QByteArray>
#include <QString>

#include "platform/Async.h"

/// Log-ins that cameras have refused, counted by account: a device's host with one user name and password. Every path
/// that logs in to a camera (RTSP, HTTP and SOAP alike) shares the count of its account, and once `kMax` are refused
/// none sends those credentials again until the count is forgotten. A log-in that a camera accepts clears the count.
/// Only a hash of the credentials is kept. Any thread.
namespace LogInRefusals {

inline constexpr int kMax = 4;

/// The account of `sHost` (a host name or address, or a camera's address) with these credentials; empty without a
/// user name.
QByteArray AccountOf(const QString& sHost, const QString& sUserName, const QString& sPassword);

/// A log-in on its way. It counts against its account until it has ended, so that paths that try at once never go
/// past `kMax` together; dropping it ends it as if it had never been sent.
class Attempt {
public:
    Attempt() = default;
    Attempt(Attempt&& other) noexcept;
    Attempt& operator=(Attempt&& other) noexcept;
    ~Attempt();

    /// An attempt for the account; a null one when the account has been refused `kMax` times, or, after a refusal,
    /// when the attempts under way would bring it there. An empty account gives a valid attempt that counts nothing.
    static Attempt Begin(const QByteArray& account);
    /// An attempt for the account once the refused log-ins and those under way leave room for it, also before a
    /// first refusal: until then it waits for one under way to end. A null one when the account has been refused
    /// `kMax` times, or when `cancel` ends the wait.
    static Task<Attempt> BeginAsync(QByteArray account, CancelToken cancel = {});

    bool IsValid() const { return _bValid; }
    /// The camera has refused the credentials.
    void Refused();
    /// The camera has taken them.
    void Accepted();

private:
    static Attempt TryBegin(const QByteArray& account, bool bBounded);
    void End(int iRefusals);

    QByteArray _account;
    bool _bValid = false;
};

/// Whether the account has been refused `kMax` times.
bool IsSpent(const QByteArray& account);
/// How many log-ins of the account have been refused since the last that was taken.
int RefusedOf(const QByteArray& account);
/// Takes so many refusals, such as those stored by an earlier run, where the account has fewer.
void AddUpTo(const QByteArray& account, int iRefused);
/// Marks the account as refused `kMax` times.
void Spend(const QByteArray& account);
/// `heard` runs, on the thread of the log-in, after each refusal that is counted and each count that a log-in clears.
void OnCounted(std::function<void()> heard);
/// The account may be tried `kMax` times again.
void Forget(const QByteArray& account);
void ForgetAll();

}  // namespace LogInRefusals
