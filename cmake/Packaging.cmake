# The program carries its QML, strings and logo inside, so it starts from anywhere.
include(GNUInstallDirs)
install(TARGETS kestrove)
install(FILES assets/kestrove.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES assets/kestrove.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES README.md DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/kestrove)

# Linked libraries are found by dpkg-shlibdeps. What is loaded at run time comes from the list that the build uses.
file(STRINGS scripts/packages.txt loaded REGEX "^(qml6-module-|fonts-[im]|libqt6svg6|qt6-qpa-plugins|xdg-utils)")
list(JOIN loaded ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS fonts-noto-cjk)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_CONTACT "The Kestrove maintainers")
set(CPACK_PACKAGE_DESCRIPTION "Live views, a camera wall, PTZ, talk-back, MP4 recording, discovery and door control\nfor ONVIF, RTSP and MJPEG cameras.")
set(CPACK_STRIP_FILES ON)
include(CPack)
