# The manual pages tessaro(1) and tessaro-cli(1), made by help2man from the
# programs' own --help and --version, so that a page never describes options
# its program does not have; data/man/PROGRAM.h2m adds what the usage has no
# room for (the commands, the exit status, the environment, the files).
# Installed gzipped (-9n: no name or time stamp, as Debian wants them) into
# share/man/man1.
#
# The usage is German whatever the build machine's locale (C.UTF-8, which
# both programs read as German), and the window program writes it without
# a display.
include(GNUInstallDirs)
if(NOT TESSARO_MANPAGES)
    return()
endif()
find_program(TESSARO_HELP2MAN help2man)
if(NOT TESSARO_HELP2MAN)
    message(FATAL_ERROR "The manual pages are made with help2man, which is missing: install it "
                        "(Debian package help2man, see scripts/install-deps.sh) or configure "
                        "with -DTESSARO_MANPAGES=OFF")
endif()
find_program(TESSARO_GZIP gzip REQUIRED)

set(_tessaro_man_programs tessaro-cli)
if(TESSARO_GUI)
    list(APPEND _tessaro_man_programs tessaro)
endif()
set(_tessaro_man_folder ${PROJECT_BINARY_DIR}/man)
set(_tessaro_man_pages)
foreach(_program IN LISTS _tessaro_man_programs)
    set(_include ${PROJECT_SOURCE_DIR}/data/man/${_program}.h2m)
    set(_page ${_tessaro_man_folder}/${_program}.1)
    add_custom_command(OUTPUT ${_page} ${_page}.gz
        COMMAND ${CMAKE_COMMAND} -E make_directory ${_tessaro_man_folder}
        COMMAND ${CMAKE_COMMAND} -E env --unset=LANGUAGE LC_ALL=C.UTF-8 QT_QPA_PLATFORM=offscreen
                ${TESSARO_HELP2MAN} --locale=C.UTF-8 --no-info --section=1
                --include=${_include} --output=${_page} $<TARGET_FILE:${_program}>
        COMMAND ${TESSARO_GZIP} -9nc ${_page} > ${_page}.gz
        DEPENDS ${_program} ${_include}
        COMMENT "Writing the manual page ${_program}(1)" VERBATIM)
    list(APPEND _tessaro_man_pages ${_page} ${_page}.gz)
    install(FILES ${_page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
add_custom_target(tessaro_manpages ALL DEPENDS ${_tessaro_man_pages})
