# The About box's tests. The box is built here straight from its sources, so these tests build
# and run on their own, whatever state the rest of dravel_ui is in.
add_executable(about_tests
    ${CMAKE_CURRENT_LIST_DIR}/about_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../ui/about.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../ui/about.h
    ${CMAKE_CURRENT_LIST_DIR}/../ui/errorreport.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../ui/errorreport.h
    ${CMAKE_CURRENT_LIST_DIR}/../ui/identity.h)
# The error report runs its box through the modal helper.
if(EXISTS ${CMAKE_CURRENT_LIST_DIR}/../ui/modal.cpp)
    target_sources(about_tests PRIVATE
        ${CMAKE_CURRENT_LIST_DIR}/../ui/modal.cpp ${CMAKE_CURRENT_LIST_DIR}/../ui/modal.h)
endif()
set_target_properties(about_tests PROPERTIES AUTOMOC ON)
target_include_directories(about_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/..)
target_compile_definitions(about_tests PRIVATE QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII)
target_link_libraries(about_tests PRIVATE dravel_refdata Qt6::Widgets Qt6::Test)
add_test(NAME about_tests COMMAND about_tests)
set_tests_properties(about_tests PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
