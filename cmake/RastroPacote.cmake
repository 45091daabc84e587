# The Debian packages, made by CPack from the install rules
# (cmake/RastroInstall.cmake) of this build folder:
#
#   cpack --config build/CPackConfig.cmake -B <folder>     (or: cmake --build build --target package)
#
#   rastro_<version>_<arch>.deb        the station: rastro-host, the module, rastro-db, rastro-label-preview
#   rastro-demo_<version>_<arch>.deb   the headless run and the local peers of the demo
#
# Runtime dependencies come from dpkg-shlibdeps (the libraries the programs
# and the module link), plus the Qt plugins loaded at run time: the SQLite
# and PostgreSQL drivers (the xcb and offscreen platforms come with
# libqt6gui6, the TLS back-end with libqt6network6). The files are stripped:
# nothing installed refers to the build or source folders.

set(CPACK_PACKAGE_NAME rastro)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "rastro")
set(CPACK_PACKAGE_CONTACT "rastro <rastro@localhost>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_SOURCE_GENERATOR "")
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/pacote)

set(CPACK_COMPONENTS_ALL rastro demo)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)

set(CPACK_DEBIAN_RASTRO_PACKAGE_NAME rastro)
set(CPACK_DEBIAN_RASTRO_PACKAGE_DEPENDS "libqt6sql6-sqlite, libqt6sql6-psql")
set(CPACK_DEBIAN_RASTRO_PACKAGE_RECOMMENDS "fonts-dejavu-core")
set(CPACK_DEBIAN_RASTRO_PACKAGE_SUGGESTS "cups")
string(CONCAT CPACK_COMPONENT_RASTRO_DESCRIPTION
  "traceability control-point station of a cattle slaughter line\n"
  "The station window (Ponto de Controle da Rastreabilidade #1) and the module the\n"
  "enterprise system loads (/usr/lib/rastro), with rastro-db to create the database\n"
  "(SQLite or PostgreSQL) and rastro-label-preview for the carcass labels.")

set(CPACK_DEBIAN_DEMO_PACKAGE_NAME rastro-demo)
set(CPACK_DEBIAN_DEMO_PACKAGE_DEPENDS "rastro (= ${PROJECT_VERSION})")
set(CPACK_DEBIAN_DEMO_PACKAGE_RECOMMENDS "fonts-dejavu-core")
string(CONCAT CPACK_COMPONENT_DEMO_DESCRIPTION
  "demonstration peers of the rastro station\n"
  "The station run without a display (rastro-headless), fed by a simulated serial\n"
  "reader (rastro-reader-line), with a local raw-port label printer\n"
  "(rastro-label-printer) and a local ECOTRACE service (rastro-ecotrace-service).")

include(CPack)
