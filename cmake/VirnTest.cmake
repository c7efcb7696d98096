# add_unit_test(NAME name SOURCES a.cpp ... LIBS lib ... [OWN_MAIN])
# OWN_MAIN: the test brings its own main() (widget tests that make a QApplication).
# One test program per unit; GoogleTest discovers the cases for ctest. Tests that open windows
# run on Qt's offscreen platform; the Access fixtures are found through VIRN_FIXTURE_DIR.
include(GoogleTest)
set(VIRN_FIXTURE_DIR "${PROJECT_SOURCE_DIR}/tests/fixtures")

function(add_unit_test)
    cmake_parse_arguments(UT "OWN_MAIN" "NAME" "SOURCES;LIBS" ${ARGN})
    add_executable(${UT_NAME} ${UT_SOURCES})
    target_link_libraries(${UT_NAME} PRIVATE ${UT_LIBS} virn_testsupport GTest::gtest GTest::gmock)
    if(NOT UT_OWN_MAIN)
        target_link_libraries(${UT_NAME} PRIVATE GTest::gtest_main)
    endif()
    target_compile_definitions(${UT_NAME} PRIVATE VIRN_FIXTURE_DIR="${VIRN_FIXTURE_DIR}")
    gtest_discover_tests(${UT_NAME}
        DISCOVERY_TIMEOUT 60
        PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300)
endfunction()
