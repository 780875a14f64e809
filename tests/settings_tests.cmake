# Included from tests/CMakeLists.txt.
add_executable(settings_tests settings_test.cpp)
target_link_libraries(settings_tests PRIVATE dravel_settings Qt6::Core dravel_qt_defaults
                                             dravel_test_support GTest::gtest_main)
# Each test points QSettings at a temporary directory of its own; the environment only makes
# sure nothing can reach the real configuration directory.
file(MAKE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/settings-config)
gtest_discover_tests(settings_tests
    TEST_PREFIX "Settings."
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "XDG_CONFIG_HOME=${CMAKE_CURRENT_BINARY_DIR}/settings-config;QT_QPA_PLATFORM=offscreen")

# Prints where the settings go once the program has started; run with chosen environments.
add_executable(settings_location_probe settings_location_probe.cpp)
target_link_libraries(settings_location_probe PRIVATE dravel_ui)
set_target_properties(settings_location_probe PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
target_compile_definitions(settings_tests PRIVATE LOCATION_PROBE="$<TARGET_FILE:settings_location_probe>")
add_dependencies(settings_tests settings_location_probe)

# Saves the placement over and over, for the tests of windows closing at once and of kills.
add_executable(settings_save_probe settings_save_probe.cpp)
target_link_libraries(settings_save_probe PRIVATE dravel_settings Qt6::Core dravel_qt_defaults)
set_target_properties(settings_save_probe PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
target_compile_definitions(settings_tests PRIVATE SAVE_PROBE="$<TARGET_FILE:settings_save_probe>")
add_dependencies(settings_tests settings_save_probe)
