# Included from tests/CMakeLists.txt: the end-to-end tests, the real program in a real window
# under Xvfb with a window manager and the accessibility bus. Each tests/e2e/test_*.py is a ctest
# entry e2e_<name> of its own, in a session of its own, so that ctest -j runs them side by side;
# tests/e2e/harness/ is what they share.
# The tests need the Python that Debian's python3-pyatspi installs into, so the system's
# python3 comes first, before any other python3 on the PATH.
find_program(DRAVEL_E2E_PYTHON NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)
if(NOT DRAVEL_E2E_PYTHON)
    find_program(DRAVEL_E2E_PYTHON NAMES python3 REQUIRED)
endif()

file(GLOB dravel_e2e_files CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/e2e/test_*.py)
# test_desktop.py runs once under each window manager, each in a session of its own.
list(FILTER dravel_e2e_files EXCLUDE REGEX "/test_desktop\\.py$")
foreach(kind IN ITEMS xvfb mutter kwin xfwm4 mutter-wayland)
    add_test(NAME e2e_desktop_${kind} COMMAND ${DRAVEL_E2E_PYTHON}
        ${CMAKE_CURRENT_SOURCE_DIR}/e2e/test_desktop.py --dravel $<TARGET_FILE:dravel>
        --session ${kind})
    set_tests_properties(e2e_desktop_${kind} PROPERTIES LABELS "e2e;desktops" TIMEOUT 300
        ENVIRONMENT PYTHONDONTWRITEBYTECODE=1)
endforeach()
foreach(file IN LISTS dravel_e2e_files)
    get_filename_component(name ${file} NAME_WE)
    string(REGEX REPLACE "^test_" "e2e_" name ${name})
    add_test(NAME ${name} COMMAND ${DRAVEL_E2E_PYTHON} ${file} --dravel $<TARGET_FILE:dravel>)
    # No bytecode caches in the source tree.
    set_tests_properties(${name} PROPERTIES LABELS e2e TIMEOUT 120
        ENVIRONMENT PYTHONDONTWRITEBYTECODE=1)
endforeach()
