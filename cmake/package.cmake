# Install rules and the Debian package (cpack -G DEB, or the `package` target):
# the program, its print fonts, a desktop entry and its icon. Everything else the program needs
# at run time is compiled in.
include(GNUInstallDirs)

set(hc_demo_build FALSE)
if(HC_DEMO_MODE STREQUAL "true")
  set(hc_demo_build TRUE)
endif()

if(hc_library_type STREQUAL "SHARED")
  # The package installs the program alone; it holds its libraries only when they are static.
  install(CODE "message(FATAL_ERROR \"Install or package a build without HC_SHARED_LIBS\")")
endif()
install(TARGETS hechuan-doctor RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
if(hc_print_fonts)
  install(FILES ${hc_print_fonts} DESTINATION "${CMAKE_INSTALL_DATADIR}/hechuan-doctor/fonts")
endif()

set(HC_DESKTOP_NAME "禾川云方 医生工作站")
if(hc_demo_build)
  string(APPEND HC_DESKTOP_NAME "（演示版）")
endif()
configure_file("${PROJECT_SOURCE_DIR}/packaging/hechuan-doctor.desktop.in"
  "${PROJECT_BINARY_DIR}/packaging/hechuan-doctor.desktop" @ONLY)
install(FILES "${PROJECT_BINARY_DIR}/packaging/hechuan-doctor.desktop"
  DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
install(FILES "${PROJECT_SOURCE_DIR}/resources/logo.svg"
  DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps" RENAME hechuan-doctor.svg)

# The copyright file names the licence of the print fonts, which are derived from Noto Sans CJK.
file(READ "${PROJECT_SOURCE_DIR}/packaging/copyright" hc_copyright)
if(hc_print_fonts AND EXISTS /usr/share/doc/fonts-noto-cjk/copyright)
  file(READ /usr/share/doc/fonts-noto-cjk/copyright hc_font_copyright)
  string(APPEND hc_copyright "\nThe print fonts, as Debian's fonts-noto-cjk states its copyright:\n\n"
    "${hc_font_copyright}")
endif()
file(WRITE "${PROJECT_BINARY_DIR}/packaging/copyright" "${hc_copyright}")
install(FILES "${PROJECT_BINARY_DIR}/packaging/copyright"
  DESTINATION "${CMAKE_INSTALL_DATADIR}/doc/hechuan-doctor")

# A demo build says so in its version: 8.1.23~demo sorts below 8.1.23, so a release replaces it.
set(hc_package_version "${HC_APP_VERSION}")
if(hc_demo_build)
  string(APPEND hc_package_version "~demo")
endif()

set(HC_PACKAGE_MAINTAINER "禾川云方 <it@hechuan-yunfang.example>" CACHE STRING
  "Maintainer field of the Debian package")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME hechuan-doctor)
set(CPACK_PACKAGE_VERSION "${hc_package_version}")
set(CPACK_PACKAGE_CONTACT "${HC_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "禾川云方 医生工作站 (doctor's workstation)")
set(CPACK_PACKAGE_DESCRIPTION "The doctor's desktop workstation of the 禾川云方 online \
traditional-Chinese-medicine service: patients, herbal prescriptions, orders and payments.")
if(hc_demo_build)
  string(APPEND CPACK_PACKAGE_DESCRIPTION " This is a demo build: every service call is answered \
inside the program, nothing reaches the service.")
endif()
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded at run time, so dpkg-shlibdeps cannot see them: the interface font and the authorities
# that HTTPS is checked against, and Qt's own Chinese texts for its dialogs. WebP pictures need
# Qt's extra image formats.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-noto-cjk, ca-certificates, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-image-formats-plugins")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
  GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# A package that talks to the service must know the real one: cpack stops before a non-demo
# package whose service host is still a placeholder or the development service.
set(CPACK_HC_REFUSAL "")
if(NOT hc_demo_build)
  if(HC_API_HOST STREQUAL "" AND HC_APP_ENVIRONMENT STREQUAL "development")
    set(CPACK_HC_REFUSAL "HC_APP_ENVIRONMENT=development points the package at 127.0.0.1:8080")
  elseif(HC_API_HOST STREQUAL "" AND HC_PRODUCTION_API_HOST MATCHES "\\.example/*$")
    set(CPACK_HC_REFUSAL "HC_PRODUCTION_API_HOST is still the placeholder ${HC_PRODUCTION_API_HOST}")
  elseif(HC_API_HOST MATCHES "\\.example/*$")
    set(CPACK_HC_REFUSAL "HC_API_HOST is a placeholder: ${HC_API_HOST}")
  elseif(HC_INSTALLER_SIGNING_KEYS STREQUAL "")
    set(CPACK_HC_REFUSAL "HC_INSTALLER_SIGNING_KEYS pins no key: the package could never update itself")
  endif()
  if(HC_ALLOWED_DOMAINS MATCHES "\\.example(;|$)")
    set(CPACK_HC_REFUSAL "HC_ALLOWED_DOMAINS is still a placeholder: ${HC_ALLOWED_DOMAINS}")
  endif()
endif()
set(CPACK_PRE_BUILD_SCRIPTS "${CMAKE_CURRENT_LIST_DIR}/package_check.cmake")
include(CPack)
