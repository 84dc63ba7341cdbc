# What `cmake --install` puts beside the programs, and the Debian package
# that `cpack -G DEB` builds from the same install (scripts/package.sh
# checks it with lintian and runs the tool from it).
include(GNUInstallDirs)

set(_tessaro_docdir ${CMAKE_INSTALL_DATADIR}/doc/tessaro)
install(FILES ${PROJECT_SOURCE_DIR}/data/tessaro.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo RENAME ch.varnhold.tessaro.metainfo.xml)
# The tender files' icons, under the names their media types give them.
foreach(_tessaro_type application-x-sia451 application-x-sia451-packed)
    install(FILES ${PROJECT_SOURCE_DIR}/data/tessaro.svg
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/mimetypes
            RENAME ${_tessaro_type}.svg)
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${_tessaro_docdir})
# Debian keeps the licence as the copyright file, and a changelog compressed
# without a time stamp.
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright DESTINATION ${_tessaro_docdir})
find_program(TESSARO_GZIP gzip)
if(TESSARO_GZIP)
    set(_tessaro_changelog ${PROJECT_BINARY_DIR}/changelog.gz)
    add_custom_command(OUTPUT ${_tessaro_changelog}
        COMMAND ${TESSARO_GZIP} -9nc ${PROJECT_SOURCE_DIR}/packaging/changelog > ${_tessaro_changelog}
        DEPENDS ${PROJECT_SOURCE_DIR}/packaging/changelog VERBATIM)
    add_custom_target(tessaro_changelog ALL DEPENDS ${_tessaro_changelog})
    install(FILES ${_tessaro_changelog} DESTINATION ${_tessaro_docdir})
endif()

set(CPACK_PACKAGE_NAME tessaro)
set(CPACK_PACKAGE_VENDOR "Varnhold Informatik AG")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Varnhold Informatik AG <tessaro@varnhold.ch>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "price SIA 451 tenders")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the programs link, as dpkg-shlibdeps finds them; the tools
# the program runs.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "xdg-utils, libqt6svg6, qt6-translations-l10n")
# The synopsis is the summary above; CPack indents each line of this.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Tessaro prices a tender in the Swiss SIA 451 exchange format: it shows the
whole bill of quantities in one grid, takes the unit prices the contractor
types, shows the amounts and the totals per chapter, writes the prices back
into the tender files, prints the bill and the totals, and hands the priced
tender to the mail program. It speaks German, French and Italian.
.
The package holds the program, tessaro-cli for the same work from the
command line, the desktop entry and the media types of tender files.")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
