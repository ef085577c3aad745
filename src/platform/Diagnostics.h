#pragma once

#include <QString>
#include <QStringList>

#include <exception>
#include <source_location>

/// Names for logs and reports.
namespace Diagnostics {

/// The full name of the exception's type, with an `Error`'s kind: "Error.TimedOut".
QString TypeName(const std::exception& ex);
/// The name of the type of the exception being handled, whatever it is; empty outside a handler.
QString CurrentExceptionType();
/// The functions on the calling thread's stack, innermost first; an empty text where nothing is known of a frame.
QStringList CallStack();
/// The function's name alone, without scope and parameters.
QString FunctionName(const std::source_location& where);
/// Stops in the debugger when one is attached.
void BreakIfDebugged();

}  // namespace Diagnostics
