# What `cmake --install` puts where, and the Debian package CPack makes of it.
include(GNUInstallDirs)

# Debian keeps games in games/ (on the PATH of every login); other systems may prefer bin.
set(KORVANEX_INSTALL_BINDIR "games" CACHE STRING "Where the programs go, under the prefix")
# The files only a Debian package carries: its copyright file and its changelog (a native
# package's, so changelog.gz).
option(KORVANEX_DEBIAN_DOCS "Install the Debian package's copyright and changelog files" OFF)

set(korvanex_programs korvanex-headless)
if(KORVANEX_WINDOW)
  list(PREPEND korvanex_programs korvanex)
endif()
install(TARGETS ${korvanex_programs} RUNTIME DESTINATION ${KORVANEX_INSTALL_BINDIR})

install(FILES ${CMAKE_SOURCE_DIR}/data/korvanex.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/data/korvanex.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(DIRECTORY ${CMAKE_BINARY_DIR}/icons/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)

# Manual pages, compressed as man expects them (-n: no time stamp, the same bytes every build).
find_program(GZIP_PROGRAM gzip REQUIRED)
set(korvanex_compressed_pages)
foreach(page korvanex.6 korvanex-headless.6)
  set(compressed ${CMAKE_BINARY_DIR}/man/${page}.gz)
  add_custom_command(OUTPUT ${compressed}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
    COMMAND ${GZIP_PROGRAM} -9n -c ${CMAKE_SOURCE_DIR}/data/man/${page} > ${compressed}
    DEPENDS ${CMAKE_SOURCE_DIR}/data/man/${page}
    COMMENT "Compressing ${page}")
  list(APPEND korvanex_compressed_pages ${compressed})
endforeach()
add_custom_target(manual_pages ALL DEPENDS ${korvanex_compressed_pages})
install(FILES ${korvanex_compressed_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)

set(korvanex_docs ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/NEWS.md)
if(KORVANEX_DEBIAN_DOCS)
  configure_file(${CMAKE_SOURCE_DIR}/data/debian/copyright ${CMAKE_BINARY_DIR}/debian/copyright
    COPYONLY)
  string(TIMESTAMP korvanex_package_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
  configure_file(${CMAKE_SOURCE_DIR}/data/debian/changelog.in ${CMAKE_BINARY_DIR}/debian/changelog
    @ONLY)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/debian/changelog.gz
    COMMAND ${GZIP_PROGRAM} -9n -c ${CMAKE_BINARY_DIR}/debian/changelog
      > ${CMAKE_BINARY_DIR}/debian/changelog.gz
    DEPENDS ${CMAKE_BINARY_DIR}/debian/changelog)
  add_custom_target(debian_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/debian/changelog.gz)
  list(APPEND korvanex_docs ${CMAKE_BINARY_DIR}/debian/copyright
    ${CMAKE_BINARY_DIR}/debian/changelog.gz)
else()
  list(APPEND korvanex_docs ${CMAKE_SOURCE_DIR}/LICENSE)
endif()
install(FILES ${korvanex_docs} DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The Debian package (scripts/package.sh): its dependencies come from dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME korvanex)
set(CPACK_PACKAGE_VENDOR "The Korvanex developers")
set(CPACK_PACKAGE_CONTACT "The Korvanex developers <korvanex@users.noreply.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "arcade space shooter in the style of the early-1990s PC")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Korvanex is a German-language arcade space shooter: one or two players
steer small triangular ships on a 640 x 480, 16-colour playfield, shoot
drifting rocks that split, saucers that fire back, eggs and pulsating
objects, earn a bonus after each cleared level and fight for a table of
twenty high scores. The sound comes from a simulated PC speaker.

The package also holds korvanex-headless, which runs the game on a virtual
platform driven by input scripts, for tests and replays.")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
include(CPack)
