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
