#include "app/Graphics.h"

#include <QDir>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickWindow>

namespace {

bool HasHardwareOpenGL() {
    // Asking OpenGL loads the emulator, a hundred megabytes of it, so look for a device first.
    if (QDir("/dev/dri").entryList({"renderD*"}, QDir::System).isEmpty() && !QFile::exists("/dev/nvidiactl"))
        return false;

    QOffscreenSurface surface;
    surface.create();
    QOpenGLContext context;
    if (!context.create() || !context.makeCurrent(&surface)) return false;
    const QByteArray renderer(reinterpret_cast<const char*>(context.functions()->glGetString(GL_RENDERER)));
    return !renderer.contains("llvmpipe") && !renderer.contains("softpipe");
}

}  // namespace

void ChooseSceneGraph() {
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND") && !HasHardwareOpenGL()) {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    }
}
