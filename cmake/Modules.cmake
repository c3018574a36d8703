# vitrel_add_library(<target> [DEPS <targets>...])
#   A static library from every .cpp (and .c) below the calling folder. Includes are rooted at
#   the repository. List the libraries it uses explicitly, so a wrong dependency shows at link time.
function(vitrel_add_library target)
    cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS
        ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
    if(ARG_DEPS)
        target_link_libraries(${target} PUBLIC ${ARG_DEPS})
    endif()
endfunction()

# vitrel_add_tests(<target> [LIBS <targets>...])
#   One GoogleTest executable from every .cpp below the calling folder of tests/, registered
#   with CTest. Tests run with the working directory set to the build folder of the test; the
#   shared entry point (tests/main) sets up headless video and audio and the sanitizer options.
function(vitrel_add_tests target)
    cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    add_executable(${target} ${sources})
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} PRIVATE ${ARG_LIBS} vitrel_test_main GTest::gtest GTest::gmock)
    target_compile_definitions(${target} PRIVATE VITREL_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
    gtest_discover_tests(${target}
        WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
        DISCOVERY_MODE PRE_TEST)
endfunction()

# vitrel_add_bench(<target> [LIBS <targets>...])
#   One Google Benchmark executable from every .cpp in the calling folder of bench/.
function(vitrel_add_bench target)
    cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    add_executable(${target} ${sources})
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} PRIVATE ${ARG_LIBS} benchmark::benchmark benchmark::benchmark_main)
endfunction()
