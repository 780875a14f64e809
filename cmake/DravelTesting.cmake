# The test suite's one registration function, dravel_add_test, and the GoogleTest it builds on.
# Included by the top-level CMakeLists.txt before the modules, each of which registers its own
# tests from its tests/ folder.
if(CMAKE_CROSSCOMPILING)
    # No GoogleTest is packaged for the target system: build it from Debian's sources, with the
    # compiler's own warnings rather than Dravel's.
    set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
    set_target_properties(gtest gtest_main PROPERTIES COMPILE_OPTIONS "")
    # A test program's first start under an emulator can take seconds.
    set(dravel_discovery_timeout 60)
else()
    find_package(GTest)
    if(NOT GTest_FOUND)
        message(FATAL_ERROR "The test suite needs GoogleTest: scripts/install-deps.sh test "
                            "installs it, or -DBUILD_TESTING=OFF builds without the suite.")
    endif()
    set(dravel_discovery_timeout 5)
endif()
include(GoogleTest)

# dravel_add_test(<file>_test.cpp [QT [SETTINGS]] [LIBRARIES <target>...] [ENVIRONMENT <name=value>...]
#                 [PLATFORM <Qt platform>] [DEFINITIONS <definition>...] [DEPENDS <target>...])
# registers the tests of one unit: one program, named after its file, from that file and the
# test support (tests/support/). Without QT it is a GoogleTest program, each case a ctest entry
# <program>.<Suite>.<Case>. With QT it is a Qt Test program of the real widgets, one ctest entry,
# on the offscreen platform (or PLATFORM), in a directory of its own where it writes the data file
# beside itself, with the user's configuration directory pointed inside the build.
#
# On Windows (under wine, in the test run's own wine prefix) a Qt test runs on the offscreen
# platform, which a static Qt links only when asked to, with the fonts from the Linux side. Wine
# passes no QT_* variable on; it hands WINEQT_X on as QT_X. The window's settings are the
# registry's one key, so the Qt tests that use them (SETTINGS) take turns. (A path in the
# platform's options has no drive letter, the options being separated by colons: the test runs
# on wine's drive of "/".)
function(dravel_add_test source)
    cmake_parse_arguments(PARSE_ARGV 1 arg "QT;SETTINGS" "PLATFORM"
        "LIBRARIES;ENVIRONMENT;DEFINITIONS;DEPENDS")
    get_filename_component(name ${source} NAME_WE)
    add_executable(${name} ${source})
    target_link_libraries(${name} PRIVATE ${arg_LIBRARIES} dravel_test_support)
    target_compile_definitions(${name} PRIVATE ${arg_DEFINITIONS})
    if(arg_DEPENDS)
        add_dependencies(${name} ${arg_DEPENDS})
    endif()
    if(arg_QT)
        set(dir ${CMAKE_CURRENT_BINARY_DIR}/${name})
        set_target_properties(${name} PROPERTIES AUTOMOC ON RUNTIME_OUTPUT_DIRECTORY ${dir})
        target_link_libraries(${name} PRIVATE Qt6::Test dravel_qt_defaults)
        if(NOT arg_PLATFORM)
            set(arg_PLATFORM offscreen)
        endif()
        if(WIN32)
            add_test(NAME ${name} COMMAND ${PROJECT_SOURCE_DIR}/tests/wine-qtest.sh ${DRAVEL_WINE}
                                          $<TARGET_FILE:${name}>)
            qt_import_plugins(${name} INCLUDE Qt6::QOffscreenIntegrationPlugin)
            set_tests_properties(${name} PROPERTIES ENVIRONMENT
                "WINEQT_QPA_PLATFORM=${arg_PLATFORM};WINEQT_QPA_FONTDIR=Z:/usr/share/fonts/truetype/dejavu")
            if(arg_SETTINGS)
                set_tests_properties(${name} PROPERTIES RESOURCE_LOCK dravel_registry)
            endif()
        else()
            add_test(NAME ${name} COMMAND ${name})
            set_tests_properties(${name} PROPERTIES ENVIRONMENT
                "QT_QPA_PLATFORM=${arg_PLATFORM};XDG_CONFIG_HOME=${dir}-config;${arg_ENVIRONMENT}")
        endif()
    else()
        target_link_libraries(${name} PRIVATE GTest::gtest_main)
        set(properties)
        if(arg_ENVIRONMENT)
            set(properties PROPERTIES ENVIRONMENT "${arg_ENVIRONMENT}")
        endif()
        gtest_discover_tests(${name} TEST_PREFIX "${name}." DISCOVERY_MODE PRE_TEST
            DISCOVERY_TIMEOUT ${dravel_discovery_timeout} ${properties})
    endif()
endfunction()
