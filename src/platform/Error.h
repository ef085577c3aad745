#pragma once

#include <exception>
#include <source_location>
#include <stdexcept>

#include <QString>

/// What went wrong, as far as a caller may want to act on it. Decisions go by kind, never by message text.
enum class ErrorKind {
    Other,
    Refused,       ///< Nobody listens at that port.
    Reset,         ///< The peer closed or broke the connection.
    Unreachable,   ///< No route to the host.
    HostNotFound,  ///< The name does not resolve.
    TimedOut,
    Tls,  ///< The handshake failed or the certificate was refused.
    NotFound,
    AlreadyExists,
    Denied,
    DiskFull,
    Busy,
    Cancelled,
    InvalidArgument,
    InvalidData,  ///< A file or an answer is malformed.
    Unsupported,
    EndOfStream,
    IO,  ///< A drive or a device failed.
};

/// The one exception base of the program.
class Error : public std::runtime_error {
public:
    Error(ErrorKind kind, const QString& sMessage, std::exception_ptr cause = nullptr,
          std::source_location where = std::source_location::current());

    /// The failure of a system call, as "`sWhat`: the system's text".
    static Error FromErrno(int iErrno, const QString& sWhat,
                           std::source_location where = std::source_location::current());

    ErrorKind Kind() const { return _kind; }
    QString Message() const { return QString::fromUtf8(what()); }
    const std::exception_ptr& Cause() const { return _cause; }
    const std::source_location& Where() const { return _where; }

private:
    ErrorKind _kind;
    std::exception_ptr _cause;
    std::source_location _where;
};

/// `ErrorKind::Other` for an exception that is not an `Error`.
ErrorKind KindOf(const std::exception& ex);
QString MessageOf(const std::exception& ex);
QString ToString(ErrorKind kind);
