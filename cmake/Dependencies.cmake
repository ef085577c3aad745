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

# The system's interpreter, because the test peers need Debian's GObject bindings.
set(KESTROVE_PYTHON /usr/bin/python3 CACHE FILEPATH "Python for the code generator and the test peers")
