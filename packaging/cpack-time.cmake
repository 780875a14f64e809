# Read by cpack (CPACK_PROJECT_CONFIG_FILE) before it makes the package. Without
# SOURCE_DATE_EPOCH in the environment, the package's time stamps are the time of the last commit
# or, outside a Git checkout (an unpacked source tarball), the modification time of the top-level
# CMakeLists.txt, which `git archive` sets to that commit's time.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
    execute_process(COMMAND git -C "${CPACK_DRAVEL_SOURCE_DIR}" log -1 --format=%ct
                    OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE
                    RESULT_VARIABLE failed ERROR_QUIET)
    if(failed OR NOT epoch MATCHES "^[0-9]+$")
        file(TIMESTAMP "${CPACK_DRAVEL_SOURCE_DIR}/CMakeLists.txt" epoch "%s" UTC)
    endif()
    set(ENV{SOURCE_DATE_EPOCH} "${epoch}")
endif()
