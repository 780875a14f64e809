# The main window's tests run the real widgets offscreen, with the data file beside their own
# executable (Dravel finds it there) in a directory of their own, and settings in a temporary
# directory. One process runs them one after another, as they share that data file.
set(mainform_dir ${CMAKE_CURRENT_BINARY_DIR}/mainform)
add_executable(mainform_tests mainform_test.cpp guitestutil.h testutil.h)
set_target_properties(mainform_tests PROPERTIES AUTOMOC ON RUNTIME_OUTPUT_DIRECTORY ${mainform_dir})
target_compile_definitions(mainform_tests PRIVATE QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII)
target_link_libraries(mainform_tests PRIVATE dravel_ui Qt6::Test)
add_test(NAME mainform_tests COMMAND mainform_tests)
set_tests_properties(mainform_tests PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;XDG_CONFIG_HOME=${CMAKE_CURRENT_BINARY_DIR}/mainform-config")
