# The bash completion of tessaro-cli, under the name of the command, where
# bash-completion loads it on first use: bash-completion's own folder when
# its pkg-config file is there (below the install prefix when it lies below
# bash-completion's), else share/bash-completion/completions.
include(GNUInstallDirs)
set(_tessaro_completions ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
find_package(PkgConfig QUIET)
if(PKG_CONFIG_FOUND)
    pkg_get_variable(_tessaro_bc_dir bash-completion completionsdir)
    pkg_get_variable(_tessaro_bc_prefix bash-completion prefix)
    if(_tessaro_bc_dir)
        set(_tessaro_completions ${_tessaro_bc_dir})
        string(LENGTH "${_tessaro_bc_prefix}/" _tessaro_bc_length)
        string(SUBSTRING "${_tessaro_bc_dir}" 0 ${_tessaro_bc_length} _tessaro_bc_head)
        if(_tessaro_bc_prefix AND _tessaro_bc_head STREQUAL "${_tessaro_bc_prefix}/")
            string(SUBSTRING "${_tessaro_bc_dir}" ${_tessaro_bc_length} -1 _tessaro_completions)
        endif()
    endif()
endif()
set(TESSARO_BASH_COMPLETION_DIR ${_tessaro_completions} CACHE STRING
    "Where the bash completion of tessaro-cli is installed (relative: below the prefix)")
install(FILES ${PROJECT_SOURCE_DIR}/data/tessaro-cli.bash
        DESTINATION ${TESSARO_BASH_COMPLETION_DIR} RENAME tessaro-cli)
