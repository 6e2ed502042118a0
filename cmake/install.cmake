# What `make install` and the Debian package put where, and how the package
# is made. Paths are relative to the installation prefix (PREFIX for make
# install, /usr in the package).
include(GNUInstallDirs)
# Folders made by the install get the usual 0755, whatever the umask.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(GIFDESK_MAINTAINER "the gifdesk authors <gifdesk@example.org>"
    CACHE STRING "Maintainer named in the Debian package")

# The manual pages and the changelog, compressed as installed documentation
# is; the manual pages carry the project's version.
set(doc_out ${CMAKE_BINARY_DIR}/doc)
set(compressed)
foreach(page gifdesk.1 gifdesk-render.1)
  configure_file(${CMAKE_SOURCE_DIR}/docs/man/${page} ${doc_out}/${page} @ONLY)
  list(APPEND compressed ${page})
endforeach()
configure_file(${CMAKE_SOURCE_DIR}/docs/changelog ${doc_out}/changelog COPYONLY)
list(APPEND compressed changelog)
foreach(file ${compressed})
  add_custom_command(OUTPUT ${doc_out}/${file}.gz
    COMMAND gzip -9n -c ${file} > ${file}.gz
    DEPENDS ${doc_out}/${file}
    WORKING_DIRECTORY ${doc_out}
    COMMENT "Compressing ${file}")
  list(APPEND compressed_out ${doc_out}/${file}.gz)
endforeach()
add_custom_target(gifdesk_docs ALL DEPENDS ${compressed_out})

# Everything the install rules take from the build, for `make install`.
add_custom_target(installables DEPENDS gifdesk gifdesk-render gifdesk_docs)

# One completion script serves both programs; bash looks it up by the
# command's name.
file(CREATE_LINK gifdesk ${CMAKE_BINARY_DIR}/gifdesk-render.bash-completion SYMBOLIC)

install(TARGETS gifdesk gifdesk-render RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${doc_out}/gifdesk.1.gz ${doc_out}/gifdesk-render.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES data/gifdesk.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES data/gifdesk.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES data/completion.bash DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
        RENAME gifdesk)
install(FILES ${CMAKE_BINARY_DIR}/gifdesk-render.bash-completion
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME gifdesk-render)
install(FILES README.md ${doc_out}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME copyright)
install(DIRECTORY samples/ DESTINATION ${CMAKE_INSTALL_DATADIR}/gifdesk/samples)

# The Debian package: `make package`. Its dependencies come from the shared
# libraries the programs link (dpkg-shlibdeps).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME gifdesk)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_CONTACT "${GIFDESK_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "keyboard-driven GIF viewer and picture-file manager")
set(CPACK_PACKAGE_DESCRIPTION
    "gifdesk browses a folder in an 80x25 text screen, tags, copies, moves and\n"
    "deletes picture files, and shows GIF87a and GIF89a pictures in CGA, EGA,\n"
    "VGA and SVGA modes, one at a time, one after another or as a slide show.\n"
    "It is a DOS program running on an emulated PC built into it, shown in the\n"
    "terminal (pictures through kitty graphics, sixels or Unicode symbols) or\n"
    "in a desktop window.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
