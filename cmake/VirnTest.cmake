# add_unit_test(NAME name SOURCES a.cpp ... LIBS lib ... [OWN_MAIN])
# OWN_MAIN: the test brings its own main() (widget tests that make a QApplication).
# One test program per unit; GoogleTest discovers the cases for ctest. Tests that open windows
# run on Qt's offscreen platform; the shared fixtures are found through VIRN_SHARED_DIR.
include(GoogleTest)
get_filename_component(_virn_shared "${PROJECT_SOURCE_DIR}/../shared" ABSOLUTE)
set(VIRN_SHARED_DIR "${_virn_shared}" CACHE PATH "Folder holding the shared test data")

function(add_unit_test)
    cmake_parse_arguments(UT "OWN_MAIN" "NAME" "SOURCES;LIBS" ${ARGN})
    add_executable(${UT_NAME} ${UT_SOURCES})
    target_link_libraries(${UT_NAME} PRIVATE ${UT_LIBS} virn_testsupport GTest::gtest GTest::gmock)
    if(NOT UT_OWN_MAIN)
        target_link_libraries(${UT_NAME} PRIVATE GTest::gtest_main)
    endif()
    target_compile_definitions(${UT_NAME} PRIVATE VIRN_SHARED_DIR="${VIRN_SHARED_DIR}")
    gtest_discover_tests(${UT_NAME}
        DISCOVERY_TIMEOUT 60
        PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300)
endfunction()
