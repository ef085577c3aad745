/*
 * Turns type information, return addresses and source locations into readable names for logs, and
 * can stop in an attached debugger. Exception types and stack frames share one demangling helper,
 * which falls back to the raw symbol. No state is kept between calls except two compiled patterns.
 */
#include "platform/Diagnostics.h"

#include "platform/Error.h"

#include <QFile>
#include <QRegularExpression>

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>

#include <array>
#include <csignal>
#include <cstdlib>
#include <memory>

namespace {

// The demangler allocates its result with malloc, hence the deleter. It returns null for a name
// that is not mangled, so "main" stays "main".
QString Demangled(const char* sSymbol) {
    const std::unique_ptr<char, decltype(&std::free)> name(abi::__cxa_demangle(sSymbol, nullptr, nullptr, nullptr),
                                                           std::free);
    return QString::fromUtf8(name ? name.get() : sSymbol);
}

QString FrameName(const void* address) {
    Dl_info info{};
    if (dladdr(address, &info) == 0) {
        return {};
    }
    if (info.dli_sname) {
        return Demangled(info.dli_sname);
    }
    // addr2line turns this into a function and a line.
    const auto offset = static_cast<const char*>(address) - static_cast<const char*>(info.dli_fbase);
    // An address 0xf10 bytes into /usr/lib/libx.so gives "libx.so+0xf10".
    return QString::fromUtf8(info.dli_fname).section('/', -1) + "+0x" + QString::number(offset, 16);
}

}  // namespace

QString Diagnostics::TypeName(const std::exception& ex) {
    const QString sType = Demangled(typeid(ex).name());
    return KindOf(ex) == ErrorKind::Other ? sType : sType + '.' + ToString(KindOf(ex));
}

QString Diagnostics::CurrentExceptionType() {
    const std::type_info* type = abi::__cxa_current_exception_type();
    return type ? Demangled(type->name()) : QString();
}

QStringList Diagnostics::CallStack() {
    // Deeper stacks lose their outermost frames. The first entry is this function itself.
    std::array<void*, 64> addresses{};
    const auto count = static_cast<std::size_t>(backtrace(addresses.data(), static_cast<int>(addresses.size())));
    QStringList frames;
    for (std::size_t i = 0; i < count; ++i) {
        frames << FrameName(addresses[i]);
    }
    return frames;
}

QString Diagnostics::FunctionName(const std::source_location& where) {
    // Takes the first word that stands directly before a parenthesis: "QString Foo::Bar(int)"
    // gives "Bar". The optional tilde keeps a destructor's name whole.
    static const QRegularExpression name(R"((~?\w+)\((?!anonymous))");
    const QString sSignature = QString::fromUtf8(where.function_name());
    const QRegularExpressionMatch match = name.match(sSignature);
    return match.hasMatch() ? match.captured(1) : sSignature;
}

void Diagnostics::BreakIfDebugged() {
    // The kernel writes 0 when nothing traces the process; the pattern wants a first digit from 1
    // to 9, so the capture is then empty.
    static const QRegularExpression tracer(R"(TracerPid:\s*([1-9]\d*))");
    const auto read = [](const QString& sPath) {
        QFile file(sPath);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };
    const QString sTracer = tracer.match(read("/proc/self/status")).captured(1);
    // Under a tracer that is no debugger, such as strace, the signal would end the process.
    const QString sName = sTracer.isEmpty() ? QString() : read("/proc/" + sTracer + "/comm");
    if (sName.startsWith("gdb") || sName.startsWith("lldb")) {
        std::raise(SIGTRAP);
    }
}
