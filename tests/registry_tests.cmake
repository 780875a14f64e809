# Included from tests/CMakeLists.txt on Windows: the registry store against the registry itself
# (under wine, the test run's own prefix), in keys of its own, never Dravel's.
add_executable(registry_tests registrystore_test.cpp)
target_link_libraries(registry_tests PRIVATE dravel_settings dravel_test_support GTest::gtest_main)
gtest_discover_tests(registry_tests
    TEST_PREFIX "Settings."
    DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT ${dravel_discovery_timeout})
