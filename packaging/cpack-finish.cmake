# Run by cpack (CPACK_POST_BUILD_SCRIPTS) once it has made the package: packaging/cpack-finish-deb.sh
# sets the .deb's Installed-Size and the modes of its archive's members.
foreach(package IN LISTS CPACK_PACKAGE_FILES)
    if(package MATCHES "\\.deb$")
        execute_process(COMMAND "${CPACK_DRAVEL_SOURCE_DIR}/packaging/cpack-finish-deb.sh" "${package}"
                        COMMAND_ERROR_IS_FATAL ANY)
    endif()
endforeach()
