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
#
#   CTest runs the executable in shards (GoogleTest's own sharding), about
#   VITREL_TEST_CASES_PER_SHARD cases to a process, rather than one process per case: starting a
#   sanitizer executable of this size and its exit-time leak scan cost more than most cases.
#   A shard's name says which executable and shard it is ("test_qoro/3of7"). CTest shows a failing
#   shard's output: GoogleTest's list of the failed cases at its end, and, when a sanitizer stops
#   the process, the "[ RUN ]" line of the case that was running just above the report. To run
#   one case: `<executable> --gtest_filter=Suite.Case`.
set(VITREL_TEST_CASES_PER_SHARD 40 CACHE STRING "About how many test cases CTest runs in one process")
function(vitrel_add_tests target)
    cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    add_executable(${target} ${sources})
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} PRIVATE ${ARG_LIBS} vitrel_test_main GTest::gtest GTest::gmock)
    target_compile_definitions(${target} PRIVATE VITREL_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
    target_compile_options(${target} PRIVATE ${VITREL_TEST_COMPILE_FLAGS})

    # The number of shards follows the number of cases written in the sources (parameterised
    # cases count once: close enough to balance the shards).
    set(cases 0)
    foreach(source ${sources})
        file(STRINGS ${source} lines REGEX "^(TEST|TEST_F|TEST_P|TYPED_TEST|TYPED_TEST_P)\\(")
        list(LENGTH lines n)
        math(EXPR cases "${cases} + ${n}")
    endforeach()
    math(EXPR shards "(${cases} + ${VITREL_TEST_CASES_PER_SHARD} - 1) / ${VITREL_TEST_CASES_PER_SHARD}")
    if(shards LESS 1)
        set(shards 1)
    endif()
    math(EXPR last "${shards} - 1")
    foreach(index RANGE ${last})
        math(EXPR number "${index} + 1")
        set(name ${target}/${number}of${shards})
        add_test(NAME ${name} COMMAND ${target}
            WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
        set_tests_properties(${name} PROPERTIES
            ENVIRONMENT "GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${index}")
    endforeach()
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
