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

# add_unit_tests(PREFIX <prefix> FOLDER <dir> LIBS <targets...> [DATA_DIR <dir>])
# One GoogleTest program per <dir>/*_test.cpp, named <prefix>_<file>, so a test can be
# built and run on its own.
function(add_unit_tests)
    cmake_parse_arguments(ARG "" "PREFIX;FOLDER;DATA_DIR" "LIBS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${ARG_FOLDER}/*_test.cpp)
    foreach(source ${sources})
        get_filename_component(name ${source} NAME_WE)
        add_unit_test(${ARG_PREFIX}_${name} SOURCES ${source} LIBS ${ARG_LIBS}
                      DATA_DIR ${ARG_DATA_DIR})
    endforeach()
endfunction()

# add_window_test(<name> SOURCE <file> LIBS <targets...> [DATA_DIR <dir>])
# A Qt Test program driving windows with real clicks, without a display. SCREENSHOT_DIR
# names <build>/screenshots, where screenshot tests leave their pictures.
function(add_window_test name)
    cmake_parse_arguments(ARG "" "SOURCE;DATA_DIR" "LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCE})
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} varnel::testing Qt6::Test)
    target_compile_definitions(${name} PRIVATE SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots")
    if(ARG_DATA_DIR)
        target_compile_definitions(${name} PRIVATE TEST_DATA_DIR="${ARG_DATA_DIR}")
    endif()
    varnel_warnings(${name})
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
