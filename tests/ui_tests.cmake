# On Windows (under wine, in the test run's own wine prefix) a window test runs on the offscreen
# platform, which a static Qt links only when asked to, with the fonts from the Linux side. Wine
# passes no QT_* variable on; it hands WINEQT_X on as QT_X. The window's settings are the
# registry's one key, so the window tests take turns. (A path in the platform's options has no
# drive letter, the options being separated by colons: the test runs on wine's drive of "/".)
function(dravel_add_qt_test name)
    if(WIN32)
        add_test(NAME ${name} COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/wine-qtest.sh ${DRAVEL_WINE}
                                      $<TARGET_FILE:${name}>)
    else()
        add_test(NAME ${name} COMMAND ${name})
    endif()
endfunction()

function(dravel_offscreen_under_wine name platform)
    qt_import_plugins(${name} INCLUDE Qt6::QOffscreenIntegrationPlugin)
    set_tests_properties(${name} PROPERTIES RESOURCE_LOCK dravel_registry
        ENVIRONMENT "WINEQT_QPA_PLATFORM=${platform};WINEQT_QPA_FONTDIR=Z:/usr/share/fonts/truetype/dejavu")
endfunction()

# The window's tests run the real widgets offscreen with settings in a temporary directory.
# Dravel finds its data file beside its executable, so each test program lives in a directory
# of its own and writes the dravel.dat there; one process runs its cases one after another.
function(dravel_add_window_test name)
    set(dir ${CMAKE_CURRENT_BINARY_DIR}/${name})
    add_executable(${name} ${ARGN} guitestutil.h)
    set_target_properties(${name} PROPERTIES AUTOMOC ON RUNTIME_OUTPUT_DIRECTORY ${dir})
    target_link_libraries(${name} PRIVATE dravel_ui Qt6::Test dravel_qt_defaults dravel_test_support)
    dravel_add_qt_test(${name})
    if(WIN32)
        dravel_offscreen_under_wine(${name} offscreen)
    else()
        set_tests_properties(${name} PROPERTIES
            ENVIRONMENT "QT_QPA_PLATFORM=offscreen;XDG_CONFIG_HOME=${CMAKE_CURRENT_BINARY_DIR}/${name}-config")
    endif()
endfunction()

dravel_add_window_test(mainform_tests mainform_test.cpp)
target_compile_definitions(mainform_tests PRIVATE
    DRAVEL_RESOURCES_DIR="${PROJECT_SOURCE_DIR}/ui/resources")
dravel_add_window_test(details_search_tests details_search_test.cpp)
