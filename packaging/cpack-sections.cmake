# Run by cpack (CPACK_PRE_BUILD_SCRIPTS) once it has staged the stripped files: each program
# loses its .comment and .note sections (the compilers' version strings, nothing a program
# uses), as dh_strip removes them from the Debian package's programs.
file(GLOB_RECURSE staged LIST_DIRECTORIES false "${CPACK_TEMPORARY_DIRECTORY}/*")
foreach(file IN LISTS staged)
    if(IS_SYMLINK "${file}")
        continue()
    endif()
    file(READ "${file}" magic LIMIT 4 HEX)
    if(magic STREQUAL "7f454c46")
        execute_process(COMMAND "${CPACK_DRAVEL_OBJCOPY}" --remove-section=.comment
                                --remove-section=.note "${file}"
                        COMMAND_ERROR_IS_FATAL ANY)
    endif()
endforeach()
