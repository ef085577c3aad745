#include "app/Graphics.h"

#include <array>
#include <cstring>
#include <optional>
#include <string_view>

#include <QDir>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickWindow>

#include <EGL/egl.h>  // last: its macros would change what precedes them
#include <EGL/eglext.h>

namespace {

bool IsEmulated(const char* sRenderer) {
    return !sRenderer || std::strstr(sRenderer, "llvmpipe") || std::strstr(sRenderer, "softpipe");
}

bool HasExtension(const char* sExtensions, std::string_view sName) {
    for (std::string_view sRest = sExtensions ? sExtensions : ""; !sRest.empty();) {
        const auto iEnd = sRest.find(' ');
        if (sRest.substr(0, iEnd) == sName) return true;
        sRest = iEnd == std::string_view::npos ? std::string_view() : sRest.substr(iEnd + 1);
    }
    return false;
}

template <typename Function>
Function Resolve(const char* sName) {
    return reinterpret_cast<Function>(eglGetProcAddress(sName));
}

/// Whether OpenGL on that device draws with its hardware, as a context without a surface tells; nothing where the
/// device cannot make one.
std::optional<bool> DrawsInHardware(EGLDisplay display) {
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr)) return std::nullopt;
    std::optional<bool> bHardware;
    const auto getString = Resolve<const unsigned char* (*)(unsigned int)>("glGetString");
    constexpr std::array<EGLint, 3> kContext{EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    const char* const sExtensions = eglQueryString(display, EGL_EXTENSIONS);
    if (getString && HasExtension(sExtensions, "EGL_KHR_surfaceless_context") &&
        HasExtension(sExtensions, "EGL_KHR_no_config_context") && eglBindAPI(EGL_OPENGL_ES_API)) {
        if (const EGLContext context = eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, kContext.data());
            context != EGL_NO_CONTEXT) {
            if (eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
                bHardware = !IsEmulated(reinterpret_cast<const char*>(getString(0x1F01)));  // GL_RENDERER
                eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
            }
            eglDestroyContext(display, context);
        }
    }
    eglTerminate(display);
    eglReleaseThread();
    return bHardware;
}

/// Asks the graphics devices themselves, not the display's server: a server that goes while OpenGL asks it something
/// leaves its client library reading answers that never came, where no handler of ours is called. Nothing where a
/// device that may draws in hardware cannot be asked so.
std::optional<bool> HasHardwareOpenGLOnADevice() {
    if (!HasExtension(eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS), "EGL_EXT_platform_device")) return std::nullopt;
    const auto queryDevices = Resolve<PFNEGLQUERYDEVICESEXTPROC>("eglQueryDevicesEXT");
    const auto queryDeviceString = Resolve<PFNEGLQUERYDEVICESTRINGEXTPROC>("eglQueryDeviceStringEXT");
    const auto platformDisplay = Resolve<PFNEGLGETPLATFORMDISPLAYEXTPROC>("eglGetPlatformDisplayEXT");
    std::array<EGLDeviceEXT, 16> devices{};
    EGLint iDevices = 0;
    if (!queryDevices || !queryDeviceString || !platformDisplay ||
        !queryDevices(static_cast<EGLint>(devices.size()), devices.data(), &iDevices)) {
        return std::nullopt;
    }
    std::optional<bool> bHardware = false;
    for (EGLint iDevice = 0; iDevice < iDevices; ++iDevice) {
        if (HasExtension(queryDeviceString(devices[iDevice], EGL_EXTENSIONS), "EGL_MESA_device_software")) continue;
        const auto bDevice = DrawsInHardware(platformDisplay(EGL_PLATFORM_DEVICE_EXT, devices[iDevice], nullptr));
        if (bDevice == true) return true;
        if (!bDevice) bHardware = std::nullopt;
    }
    return bHardware;
}

bool HasHardwareOpenGL() {
    // Asking OpenGL loads the emulator, a hundred megabytes of it, so look for a device first.
    if (QDir("/dev/dri").entryList({"renderD*"}, QDir::System).isEmpty() && !QFile::exists("/dev/nvidiactl"))
        return false;
    if (const auto bOnADevice = HasHardwareOpenGLOnADevice()) return *bOnADevice;

    QOffscreenSurface surface;
    surface.create();
    QOpenGLContext context;
    if (!context.create() || !context.makeCurrent(&surface)) return false;
    return !IsEmulated(reinterpret_cast<const char*>(context.functions()->glGetString(GL_RENDERER)));
}

}  // namespace

void ChooseSceneGraph() {
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND") && !HasHardwareOpenGL()) {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    }
}
