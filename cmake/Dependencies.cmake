find_package(Qt6 6.4 REQUIRED COMPONENTS Core DBus Gui Multimedia Network Qml Quick QuickControls2 Test)
find_package(QCoro6 REQUIRED COMPONENTS Core)
find_package(nlohmann_json REQUIRED)
find_package(pugixml REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(GIF REQUIRED)

find_package(PkgConfig REQUIRED)
pkg_check_modules(FFmpeg REQUIRED IMPORTED_TARGET libavcodec libavformat libavutil libswresample libswscale)
pkg_check_modules(Zip REQUIRED IMPORTED_TARGET libzip)
pkg_check_modules(Evdev REQUIRED IMPORTED_TARGET libevdev)
pkg_check_modules(GLib REQUIRED IMPORTED_TARGET glib-2.0)
pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11)
pkg_check_modules(EGL REQUIRED IMPORTED_TARGET egl)
pkg_check_modules(Xcb REQUIRED IMPORTED_TARGET xcb)

# Debian's libyuv comes without a pkg-config file.
find_path(LIBYUV_INCLUDE_DIR libyuv.h REQUIRED)
find_library(LIBYUV_LIBRARY yuv REQUIRED)
add_library(Yuv::Yuv UNKNOWN IMPORTED)
set_target_properties(Yuv::Yuv PROPERTIES IMPORTED_LOCATION ${LIBYUV_LIBRARY} INTERFACE_INCLUDE_DIRECTORIES
                                                                              ${LIBYUV_INCLUDE_DIR})

# The system's interpreter, because the test peers need Debian's GObject bindings.
set(KESTROVE_PYTHON /usr/bin/python3 CACHE FILEPATH "Python for the code generator and the test peers")

# QCoro 0.8 moves out of an lvalue that a coroutine returns: `co_return camera->sAddress;` would empty the camera's
# address. Where the installed header does that, the build uses a copy that forwards the value instead.
find_file(KESTROVE_QCORO_TASK qcoro/qcorotask.h PATH_SUFFIXES qcoro6 REQUIRED)
file(READ ${KESTROVE_QCORO_TASK} installed)
string(REPLACE "mValue = std::move(value);" "mValue = std::forward<U>(value);" mended "${installed}")
if(NOT mended STREQUAL installed)
    string(REGEX REPLACE "#include \"([a-z_]+\\.h)\"" "#include <qcoro/\\1>" mended "${mended}")
    file(CONFIGURE OUTPUT mended/qcoro/qcorotask.h CONTENT "@mended@" @ONLY)
    include_directories(BEFORE SYSTEM ${PROJECT_BINARY_DIR}/mended)
    string(APPEND QCoro6_VERSION "+forwarding")  # tells the precompiled headers apart
endif()
