# What `cmake --install` puts where (the Debian package in debian/ installs through it).
include(GNUInstallDirs)

# Debian keeps games in games/ (on the PATH of every login); other systems may prefer bin.
set(KORVANEX_INSTALL_BINDIR "games" CACHE STRING "Where the programs go, under the prefix")
# A Debian package (debian/) brings its own copyright file and changelog in place of LICENSE.
option(KORVANEX_DEBIAN_DOCS "Leave the licence file to the Debian packaging's copyright file" OFF)

set(korvanex_programs korvanex-headless)
if(KORVANEX_WINDOW)
  list(PREPEND korvanex_programs korvanex)
endif()
install(TARGETS ${korvanex_programs} RUNTIME DESTINATION ${KORVANEX_INSTALL_BINDIR})

install(FILES ${CMAKE_SOURCE_DIR}/data/org.korvanex.korvanex.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/data/org.korvanex.korvanex.metainfo.xml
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
if(NOT KORVANEX_DEBIAN_DOCS)
  list(APPEND korvanex_docs ${CMAKE_SOURCE_DIR}/LICENSE)
endif()
install(FILES ${korvanex_docs} DESTINATION ${CMAKE_INSTALL_DOCDIR})
