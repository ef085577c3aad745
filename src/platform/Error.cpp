/*
 * Translates system error numbers into the program's error kinds, and reads kind and text back
 * from exceptions. A failed call's number becomes an exception with the system's own wording, and
 * a handler that catches std::exception can still recover the kind.
 */
#include "platform/Error.h"

#include <cerrno>
#include <system_error>

namespace {

ErrorKind KindOfErrno(int iErrno) {
    switch (iErrno) {
        case ECONNREFUSED: return ErrorKind::Refused;
        case ECONNRESET:
        case ECONNABORTED:
        case EPIPE: return ErrorKind::Reset;
        case EHOSTUNREACH:
        case ENETUNREACH:
        case ENETDOWN: return ErrorKind::Unreachable;
        case ETIMEDOUT: return ErrorKind::TimedOut;
        case ENOENT:
        case ENOTDIR: return ErrorKind::NotFound;
        case EEXIST: return ErrorKind::AlreadyExists;
        case EACCES:
        case EPERM:
        case EROFS: return ErrorKind::Denied;
        // An exceeded quota or file size limit counts as a full drive too.
        case ENOSPC:
        case EFBIG:
        case EDQUOT: return ErrorKind::DiskFull;
        // On Linux EAGAIN equals EWOULDBLOCK, so a file lock held elsewhere also ends up as Busy.
        case EBUSY:
        case ETXTBSY:
        case EAGAIN:
        case EADDRINUSE: return ErrorKind::Busy;
        case EINVAL:
        case ENAMETOOLONG: return ErrorKind::InvalidArgument;
        case EIO:
        case EISDIR:
        case ENODEV:
        case ESTALE: return ErrorKind::IO;
        default: return ErrorKind::Other;
    }
}

}  // namespace

// The text is stored as UTF-8, which Message() and MessageOf() rely on when they decode it.
Error::Error(ErrorKind kind, const QString& sMessage, std::exception_ptr cause, std::source_location where)
    : std::runtime_error(sMessage.toStdString()), _kind(kind), _cause(std::move(cause)), _where(where) {}

// The location is passed on explicitly, or this function would be recorded in place of its caller.
// ENOENT with "Cannot open a.txt" gives "Cannot open a.txt: No such file or directory" and the
// kind NotFound.
Error Error::FromErrno(int iErrno, const QString& sWhat, std::source_location where) {
    const auto sReason = QString::fromStdString(std::generic_category().message(iErrno));
    return {KindOfErrno(iErrno), sWhat + ": " + sReason, nullptr, where};
}

ErrorKind KindOf(const std::exception& ex) {
    // Matches classes derived from Error as well.
    const auto* error = dynamic_cast<const Error*>(&ex);
    return error ? error->Kind() : ErrorKind::Other;
}

QString MessageOf(const std::exception& ex) {
    return QString::fromUtf8(ex.what());
}

QString ToString(ErrorKind kind) {
    // With no default label, compilers can warn about an enumerator that is not handled.
    switch (kind) {
        case ErrorKind::Other: break;
        case ErrorKind::Refused: return "Refused";
        case ErrorKind::Reset: return "Reset";
        case ErrorKind::Unreachable: return "Unreachable";
        case ErrorKind::HostNotFound: return "HostNotFound";
        case ErrorKind::TimedOut: return "TimedOut";
        case ErrorKind::Tls: return "Tls";
        case ErrorKind::NotFound: return "NotFound";
        case ErrorKind::AlreadyExists: return "AlreadyExists";
        case ErrorKind::Denied: return "Denied";
        case ErrorKind::DiskFull: return "DiskFull";
        case ErrorKind::Busy: return "Busy";
        case ErrorKind::Cancelled: return "Cancelled";
        case ErrorKind::InvalidArgument: return "InvalidArgument";
        case ErrorKind::InvalidData: return "InvalidData";
        case ErrorKind::Unsupported: return "Unsupported";
        case ErrorKind::EndOfStream: return "EndOfStream";
        case ErrorKind::IO: return "IO";
    }
    return "Other";
}
