# The patterns every folder's CMakeLists.txt builds with: a library, a program, a window
# program with its two libraries, the test programs of a folder, a benchmark program with its
# helper libraries, and a fuzz target. Each pattern is one function, so every target
# of the project gets the same warnings, include folder, test registration and install rules.

include(GNUInstallDirs)

# Warnings for every target of our own; errors as well when VARNEL_WERROR is on.
function(varnel_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic
                           $<$<BOOL:${VARNEL_WERROR}>:-Werror>)
endfunction()

# varnel_library(<target> ALIAS <namespace::name> SOURCES <glob patterns...>
#                [PUBLIC <targets...>] [PRIVATE <targets...>] [AUTOMOC])
# A static library of the current folder's files that match the patterns (relative to the
# folder; a main.cpp is left to the program), with include/ as its public include folder.
# AUTOMOC is for widget libraries: their patterns name the headers that declare Q_OBJECT.
function(varnel_library target)
    cmake_parse_arguments(ARG "AUTOMOC" "ALIAS" "SOURCES;PUBLIC;PRIVATE" ${ARGN})
    list(TRANSFORM ARG_SOURCES PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
    file(GLOB sources CONFIGURE_DEPENDS ${ARG_SOURCES})
    list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
    add_library(${target} STATIC ${sources})
    add_library(${ARG_ALIAS} ALIAS ${target})
    target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include)
    target_compile_features(${target} PUBLIC cxx_std_20)
    target_link_libraries(${target} PUBLIC ${ARG_PUBLIC} PRIVATE ${ARG_PRIVATE})
    if(ARG_AUTOMOC)
        set_target_properties(${target} PROPERTIES AUTOMOC ON)
    endif()
    varnel_warnings(${target})
endfunction()

# varnel_program(<name> SOURCES <files...> LIBS <targets...>)
# One of the delivered programs; `cmake --install` puts it into the programs folder.
function(varnel_program name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS})
    varnel_warnings(${name})
    install(TARGETS ${name} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endfunction()

# varnel_window(<name> [CORE_PUBLIC <targets...>] [CORE_PRIVATE <targets...>]
#               GUI_PUBLIC <targets...>)
# A window program as every window folder lays it out: <name>::core, the window's state and
# logic from src/*.cpp without any widget (the tests link it without a display);
# <name>::gui, the widgets of src/gui/*.cpp (with the Q_OBJECT headers of
# include/<name>/gui/) that draw that state and forward clicks to it; and the program <name>
# from src/main.cpp.
function(varnel_window name)
    cmake_parse_arguments(ARG "" "" "CORE_PUBLIC;CORE_PRIVATE;GUI_PUBLIC" ${ARGN})
    varnel_library(${name}_core ALIAS ${name}::core SOURCES src/*.cpp
                   PUBLIC ${ARG_CORE_PUBLIC} PRIVATE ${ARG_CORE_PRIVATE})
    varnel_library(${name}_gui ALIAS ${name}::gui AUTOMOC
                   SOURCES src/gui/*.cpp include/${name}/gui/*.hpp
                   PUBLIC ${name}_core ${ARG_GUI_PUBLIC})
    varnel_program(${name} SOURCES src/main.cpp LIBS ${name}::gui)
endfunction()

# varnel_benchmark(<name> SOURCES <files...> LIBS <targets...> [TOOL])
# A benchmark program, not installed: a Google Benchmark program, or with TOOL a plain program
# for whole-process measurements (hyperfine, /usr/bin/time).
function(varnel_benchmark name)
    cmake_parse_arguments(ARG "TOOL" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS})
    if(NOT ARG_TOOL)
        find_package(benchmark REQUIRED)
        target_link_libraries(${name} PRIVATE benchmark::benchmark)
    endif()
    varnel_warnings(${name})
endfunction()

# varnel_bench_library(<target> SOURCES <files...> [LIBS <targets...>])
# Code that several benchmark programs share (a generated input file, a floor to measure
# against): a static library of the current folder's files with that folder as its include
# folder, so that a benchmark of another folder links it instead of compiling its files.
function(varnel_bench_library target)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_library(${target} STATIC ${ARG_SOURCES})
    target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${target} PRIVATE ${ARG_LIBS})
    varnel_warnings(${target})
endfunction()

# varnel_fuzz_target(<name> SOURCES <files...> LIBS <targets...>)
# A libFuzzer program (clang only) that feeds arbitrary bytes to a reader of user files.
function(varnel_fuzz_target name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS})
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    varnel_warnings(${name})
endfunction()

# What every test program shares: its place in the build's tests/ folder (apart from the
# programs, which look for files beside themselves), the test helpers, the warnings,
# TEST_DATA_DIR naming the folder's tests/data, the caller's extra definitions, and the
# targets it needs built first (the programs that a test starts).
function(varnel_test_common name)
    cmake_parse_arguments(ARG "" "" "DEFINITIONS;DEPENDS" ${ARGN})
    set_target_properties(${name} PROPERTIES
                          RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/tests)
    target_link_libraries(${name} PRIVATE varnel::testing)
    target_compile_definitions(${name} PRIVATE
                               TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/tests/data"
                               ${ARG_DEFINITIONS})
    if(ARG_DEPENDS)
        add_dependencies(${name} ${ARG_DEPENDS})
    endif()
    varnel_warnings(${name})
endfunction()

# varnel_tests(PREFIX <prefix> LIBS <targets...> [WINDOW_LIBS <targets...>]
#              [DEFINITIONS <name=value...>] [DEPENDS <targets...>])
# The test programs of the current folder, found by their file names so that none is left
# out: each tests/*_test.cpp is a GoogleTest program linking LIBS, each tests/gui/*_test.cpp
# a Qt Test program linking WINDOW_LIBS that drives windows with real clicks without a
# display.
# Programs are named <prefix>_<file>, so one can be built and run on its own; they are built
# into the build folder's tests/. A test file
# anywhere else under tests/ stops the configuration.
function(varnel_tests)
    if(NOT BUILD_TESTING)
        return()
    endif()
    cmake_parse_arguments(ARG "" "PREFIX" "LIBS;WINDOW_LIBS;DEFINITIONS;DEPENDS" ${ARGN})
    set(folder ${CMAKE_CURRENT_SOURCE_DIR}/tests)
    file(GLOB unit_sources CONFIGURE_DEPENDS ${folder}/*_test.cpp)
    file(GLOB window_sources CONFIGURE_DEPENDS ${folder}/gui/*_test.cpp)
    file(GLOB_RECURSE stray_sources CONFIGURE_DEPENDS ${folder}/*_test.cpp)
    list(REMOVE_ITEM stray_sources ${unit_sources} ${window_sources})
    if(stray_sources)
        message(FATAL_ERROR "Test files outside tests/ and tests/gui/: ${stray_sources}")
    endif()
    if(window_sources AND NOT ARG_WINDOW_LIBS)
        message(FATAL_ERROR "Window tests in ${folder}/gui need WINDOW_LIBS")
    endif()

    foreach(source ${unit_sources})
        get_filename_component(file_name ${source} NAME_WE)
        set(name ${ARG_PREFIX}_${file_name})
        add_executable(${name} ${source})
        target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main)
        varnel_test_common(${name} DEFINITIONS ${ARG_DEFINITIONS} DEPENDS ${ARG_DEPENDS})
        gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
                             PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
    endforeach()

    foreach(source ${window_sources})
        get_filename_component(file_name ${source} NAME_WE)
        set(name ${ARG_PREFIX}_${file_name})
        add_executable(${name} ${source})
        set_target_properties(${name} PROPERTIES AUTOMOC ON)
        target_link_libraries(${name} PRIVATE ${ARG_WINDOW_LIBS} Qt6::Test)
        varnel_test_common(${name} DEFINITIONS ${ARG_DEFINITIONS} DEPENDS ${ARG_DEPENDS})
        add_test(NAME ${name} COMMAND ${name})
        set_tests_properties(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
    endforeach()
endfunction()
