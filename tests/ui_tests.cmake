# The window's tests run the real widgets offscreen with settings in a temporary directory.
# Dravel finds its data file beside its executable, so each test program lives in a directory
# of its own and writes the dravel.dat there; one process runs its cases one after another.
function(dravel_add_window_test name)
    set(dir ${CMAKE_CURRENT_BINARY_DIR}/${name})
    add_executable(${name} ${ARGN} guitestutil.h)
    set_target_properties(${name} PROPERTIES AUTOMOC ON RUNTIME_OUTPUT_DIRECTORY ${dir})
    target_link_libraries(${name} PRIVATE dravel_ui Qt6::Test dravel_qt_defaults dravel_test_support)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;XDG_CONFIG_HOME=${CMAKE_CURRENT_BINARY_DIR}/${name}-config")
endfunction()

dravel_add_window_test(mainform_tests mainform_test.cpp)
target_compile_definitions(mainform_tests PRIVATE
    DRAVEL_RESOURCES_DIR="${PROJECT_SOURCE_DIR}/ui/resources")
dravel_add_window_test(details_search_tests details_search_test.cpp)
