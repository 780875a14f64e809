# Run by cpack (CPACK_POST_BUILD_SCRIPTS) once it has made the package. cpack writes each member
# of the .deb's ar archive (debian-binary, control.tar.gz, data.tar.gz) with the mode its
# temporary file got from the umask; here every member's mode becomes rw-r--r--, so the package's
# bytes do not depend on the builder's umask. An ar archive is "!<arch>\n" and then each member:
# a 60-byte header (the mode, in octal, at byte 40, the size at byte 48) and the data, padded to
# an even length.
foreach(package IN LISTS CPACK_PACKAGE_FILES)
    if(NOT package MATCHES "\\.deb$")
        continue()
    endif()
    file(SIZE "${package}" size)
    set(header 8)
    while(header LESS size)
        math(EXPR at "${header} + 48")
        file(READ "${package}" member_size OFFSET ${at} LIMIT 10)
        string(STRIP "${member_size}" member_size)
        if(NOT member_size MATCHES "^[0-9]+$")
            message(FATAL_ERROR "${package}: no ar member header at byte ${header}")
        endif()
        math(EXPR at "${header} + 40")
        execute_process(
            COMMAND sh -c "printf '100644  ' | dd of=\"$1\" bs=1 seek=\"$2\" conv=notrunc status=none"
                    sh "${package}" ${at}
            COMMAND_ERROR_IS_FATAL ANY)
        math(EXPR header "${header} + 60 + ${member_size} + ${member_size} % 2")
    endwhile()
endforeach()
