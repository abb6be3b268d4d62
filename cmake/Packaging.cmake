# A Debian package of the desktop application and the command-line tool:
# `cpack -G DEB` in a build folder. The simulator is a development tool and
# stays out of it.
set(CPACK_PACKAGE_NAME "fenrowtool")
set(CPACK_PACKAGE_VENDOR "Tesmara")
set(CPACK_PACKAGE_CONTACT "Tesmara Fenrowtool maintainers <maintainers@fenrowtool.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Mount, unmount and inspect the memory cards of network cameras")
set(CPACK_PACKAGE_DESCRIPTION
    "Runs one operation over a fleet of up to 64 network cameras: acquire the memory-card\n"
    "information, mount the card or unmount it, and keeps an operation log. Comes as a\n"
    "desktop application (fenrowtool) and a command-line tool (fenrowtool-cli).")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "net")
# The runtime dependencies come from the linked libraries (libcurl, Qt 6,
# libstdc++), as dpkg-shlibdeps finds them; the rest are what the desktop
# application loads at run time rather than links.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# adduser makes the system user of fenrowtool-info.service.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "adduser")
if(FENROW_BUILD_GUI)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "${CPACK_DEBIAN_PACKAGE_DEPENDS}, qt6-qpa-plugins")
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, fonts-noto-cjk")
endif()
# The timer's figures are read by node_exporter's textfile collector.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "prometheus-node-exporter")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA "${PROJECT_SOURCE_DIR}/cmake/debian/postinst;${PROJECT_SOURCE_DIR}/cmake/debian/postrm")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
