# What `cmake --install` puts where, and the Debian package CPack makes of
# it (`cpack -G DEB` in the build tree).
include(GNUInstallDirs)

set(QUILVERN_FONT_LICENSE_FILE "/usr/share/doc/fonts-liberation2/copyright"
    CACHE FILEPATH "Licence text of the font embedded in the wizard, installed beside the project's")
set(QUILVERN_PACKAGE_MAINTAINER "The Quilvern developers <quilvern@users.noreply.github.com>"
    CACHE STRING "Maintainer field of the Debian package")

set(doc_dir ${CMAKE_INSTALL_DATADIR}/doc/quilvern)

install(TARGETS quilvern quilvern-padcheck RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The window module, where the wizard looks for it relative to itself
# (a private folder: no other program links it).
install(TARGETS quilvern-window LIBRARY DESTINATION ${QUILVERN_WINDOW_MODULE_DIR})

# Debian wants manual pages and change logs compressed, reproducibly (-n).
find_program(GZIP_PROGRAM gzip REQUIRED)
set(compressed "")
foreach(source man/quilvern.1 man/quilvern-padcheck.1 packaging/changelog)
  get_filename_component(name ${source} NAME)
  set(output ${CMAKE_BINARY_DIR}/packaging/${name}.gz)
  add_custom_command(OUTPUT ${output}
                     COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
                     COMMAND ${GZIP_PROGRAM} -9 -n -c ${PROJECT_SOURCE_DIR}/${source} > ${output}
                     DEPENDS ${PROJECT_SOURCE_DIR}/${source} VERBATIM)
  list(APPEND compressed ${output})
endforeach()
add_custom_target(quilvern_compressed_docs ALL DEPENDS ${compressed})

install(FILES ${CMAKE_BINARY_DIR}/packaging/quilvern.1.gz ${CMAKE_BINARY_DIR}/packaging/quilvern-padcheck.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_BINARY_DIR}/packaging/changelog.gz DESTINATION ${doc_dir})
# The author's guide stays uncompressed: the manual page names it by this
# path, and it is read as it is.
install(FILES ${PROJECT_SOURCE_DIR}/docs/authors.md DESTINATION ${doc_dir})

# The desktop file names the window for docks and Wayland compositors (the
# window sets the same name); NoDisplay keeps it out of menus, since the
# wizard is started by the program it updates. The icon is the emblem.
install(FILES ${PROJECT_SOURCE_DIR}/packaging/quilvern.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/resources/quilvern.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# The project's licence, the font's, and the Debian copyright file naming
# both.
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${doc_dir})
if(EXISTS "${QUILVERN_FONT_LICENSE_FILE}")
  install(FILES "${QUILVERN_FONT_LICENSE_FILE}" DESTINATION ${doc_dir} RENAME LICENSE.font)
else()
  message(WARNING "QUILVERN_FONT_LICENSE_FILE ${QUILVERN_FONT_LICENSE_FILE} does not exist: "
                  "the font's licence is not installed")
endif()
file(READ ${PROJECT_SOURCE_DIR}/LICENSE QUILVERN_LICENSE_TEXT)
string(REGEX REPLACE "\n\n" "\n.\n" QUILVERN_LICENSE_TEXT "${QUILVERN_LICENSE_TEXT}")
string(REGEX REPLACE "\n([^\n])" "\n \\1" QUILVERN_LICENSE_TEXT "${QUILVERN_LICENSE_TEXT}")
configure_file(${PROJECT_SOURCE_DIR}/packaging/copyright.in ${CMAKE_BINARY_DIR}/packaging/copyright @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/packaging/copyright DESTINATION ${doc_dir})

set(CPACK_PACKAGE_NAME quilvern)
set(CPACK_PACKAGE_VENDOR "The Quilvern developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${QUILVERN_PACKAGE_MAINTAINER}")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "update wizard that software authors ship beside a program")
# CPack writes the summary as the synopsis and indents these lines; an
# empty line becomes the paragraph break.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Quilvern reads the author's published PAD file (Portable Application
Description), compares the version there with the installed one and, when
a newer one exists, downloads the update with a progress bar, lets the user
pick a folder, copies the file there and shows installation instructions.
A silent mode reports through its exit code, for checks from a program or a
timer.

quilvern-padcheck shows an author what the wizard will read from a PAD
file and warns about what would silently break an update.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${QUILVERN_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What the libraries do not say: Qt's platform plugins (X11 here), libcurl
# (loaded by name when the first transfer needs it), and the Wayland plugin,
# without which a Wayland session without XWayland cannot open the window.
# Qt's translations speak the user's language in the folder dialog and the
# error box; the fonts give the scripts the built-in font lacks at the
# window's size: Chinese and Japanese (Noto Sans CJK), Arabic (DejaVu Sans,
# whose lines fit the fixed layout), and others a PAD file may name a
# program in (Noto).
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, libcurl4 (>= ${CURL_VERSION_STRING})")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland, qt6-translations-l10n, fonts-noto-cjk, fonts-dejavu-core, fonts-noto-core")
include(CPack)
