# The About box's tests, offscreen.
add_executable(about_tests ${CMAKE_CURRENT_LIST_DIR}/about_test.cpp)
set_target_properties(about_tests PROPERTIES AUTOMOC ON)
target_link_libraries(about_tests PRIVATE dravel_ui Qt6::Test dravel_qt_defaults)
dravel_add_qt_test(about_tests)
# Two screens, so that the box's placement on a second monitor is seen.
if(WIN32)
    dravel_offscreen_under_wine(about_tests
        "offscreen:configfile=${CMAKE_CURRENT_LIST_DIR}/two-screens.json")
else()
    set_tests_properties(about_tests PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen:configfile=${CMAKE_CURRENT_LIST_DIR}/two-screens.json")
endif()
