# Included from tests/CMakeLists.txt: the end-to-end test, the real program in a real window
# under Xvfb with a window manager and the accessibility bus, driven by tests/e2e/e2e.py.
# The driver needs the Python that Debian's python3-pyatspi installs into, so the system's
# python3 comes first, before any other python3 on the PATH.
find_program(DRAVEL_E2E_PYTHON NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)
if(NOT DRAVEL_E2E_PYTHON)
    find_program(DRAVEL_E2E_PYTHON NAMES python3 REQUIRED)
endif()

add_test(NAME e2e
    COMMAND ${DRAVEL_E2E_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/e2e/e2e.py --dravel $<TARGET_FILE:dravel>)
set_tests_properties(e2e PROPERTIES LABELS e2e TIMEOUT 240)
