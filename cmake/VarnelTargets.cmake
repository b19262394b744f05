# Shared helpers for the project's targets.

# Warnings for every target of our own.
function(varnel_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
endfunction()

# add_unit_test(<name> SOURCES <files...> LIBS <targets...> [DATA_DIR <dir>])
# One GoogleTest executable, its tests registered with CTest one by one.
# DATA_DIR is passed to the sources as the string macro TEST_DATA_DIR.
function(add_unit_test name)
    cmake_parse_arguments(ARG "" "DATA_DIR" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} varnel::testing GTest::gtest
                          GTest::gtest_main)
    varnel_warnings(${name})
    if(ARG_DATA_DIR)
        target_compile_definitions(${name} PRIVATE TEST_DATA_DIR="${ARG_DATA_DIR}")
    endif()
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
                         PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
