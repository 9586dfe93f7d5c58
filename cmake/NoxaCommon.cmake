# Shared build helpers: compiler launcher, sanitizers, dependencies, the program
# folder layout and the test and benchmark helpers every component uses.

find_program(NOXA_CCACHE ccache)
if(NOXA_CCACHE)
    set(CMAKE_C_COMPILER_LAUNCHER "${NOXA_CCACHE}")
    set(CMAKE_CXX_COMPILER_LAUNCHER "${NOXA_CCACHE}")
endif()

# Line tables are enough for sanitizer reports; full debug information made
# every test program a quarter of a gigabyte.
if(NOXA_SANITIZE OR NOXA_FUZZ)
    add_compile_options(-g1)
endif()
# The test tree (clang): AddressSanitizer and UndefinedBehaviorSanitizer, and
# with NOXA_FUZZ everything instrumented for libFuzzer's coverage as well, so
# that one build serves the tests and the fuzz targets; only the fuzz targets
# link libFuzzer's driver.
if(NOXA_SANITIZE OR NOXA_FUZZ)
    set(noxa_sanitizers address,undefined)
    if(NOXA_FUZZ)
        set(noxa_sanitizers fuzzer-no-link,address,undefined)
    endif()
    add_compile_options(-fsanitize=${noxa_sanitizers} -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
    # What a sanitized program does differently (frees all at exit, keeps its allocator).
    add_compile_definitions(NOXA_SANITIZED)
    # lld links the large sanitized test programs in a third of the time.
    find_program(NOXA_LLD ld.lld)
    if(NOXA_LLD AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        add_link_options(-fuse-ld=lld)
    endif()
endif()

add_compile_options(-Wall -Wextra)
# Aggregates are initialised with their trailing members left out on purpose
# (value-initialised), in the code and in many test tables.
add_compile_options(-Wno-missing-field-initializers)
option(NOXA_WERROR "Treat compiler warnings as errors" OFF)
if(NOXA_WERROR)
    add_compile_options(-Werror)
endif()

find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
pkg_check_modules(LIBXML2 REQUIRED IMPORTED_TARGET libxml-2.0)
pkg_check_modules(PCRE2 REQUIRED IMPORTED_TARGET libpcre2-8)
pkg_check_modules(MODBUS REQUIRED IMPORTED_TARGET libmodbus)
find_package(Qt5 5.15 REQUIRED COMPONENTS Core Gui Widgets Xml Network SerialPort Test)
find_package(QuaZip-Qt5 REQUIRED)

if(NOXA_TESTS)
    enable_testing()
    find_package(GTest REQUIRED)
endif()
if(NOXA_BENCHMARKS)
    find_package(benchmark QUIET)
endif()

# Where each program lands inside the program folder (A is the IDE's folder).
set(NOXA_DIST_XML2BIN   "${NOXA_DIST}/xml2bin")
set(NOXA_DIST_POUCONV   "${NOXA_DIST}/xml2bin/pouconv")
set(NOXA_DIST_MATIEC    "${NOXA_DIST}/xml2bin/matiec")
set(NOXA_DIST_SIM       "${NOXA_DIST}/simulation")
set(NOXA_DIST_TARGETPC  "${NOXA_DIST}/xml2bin/targetPC")
set(NOXA_DIST_TARGET    "${NOXA_DIST}/xml2bin/target")

# Simulator model folders below A/simulation; each gets its own Kordasim.dll.
# The controller catalogue names these folders in its simulationFolder fields.
set(NOXA_SIM_MODEL_FOLDERS noxa1 noxa2 noxa3)

# noxa_place_program(target dir): the program's file goes to dir in the program folder.
function(noxa_place_program target dir)
    set_target_properties(${target} PROPERTIES
        RUNTIME_OUTPUT_DIRECTORY "${dir}"
        LIBRARY_OUTPUT_DIRECTORY "${dir}")
endfunction()

# Every test runs with leak detection: a leak fails it. The suppressions name
# only one-time allocations inside outside libraries that we cannot free.
set(NOXA_SANITIZER_ENV
    "ASAN_OPTIONS=detect_leaks=1:abort_on_error=1"
    "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/cmake/lsan.supp:print_suppressions=0"
    "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")

# noxa_add_gtest(name SOURCES ... LIBS ... [QT] [CHAIN] [SHUFFLE] [ENV ...] [TIMEOUT s] [COST s] [WRAP command...])
# One test executable per component, run by CTest. QT runs it offscreen; WRAP
# runs it through a command (a display of its own) instead. SHUFFLE runs its
# tests in a random order, the seed printed at the start (--gtest_random_seed=N
# repeats it), so that a test that depends on the one before fails.
# Labels: "chain" for tests that run the programs and tool chains (CHAIN),
# "gui" for the other QT ones, "fast" for the rest. COST is the test's time in
# seconds on a loaded machine: CTest starts the longest first, so that a
# parallel run does not end waiting for one long test started last.
function(noxa_add_gtest name)
    cmake_parse_arguments(T "QT;CHAIN;SHUFFLE" "TIMEOUT;COST" "SOURCES;LIBS;ENV;WRAP" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock Threads::Threads)
    if(NOXA_SANITIZE OR NOXA_FUZZ)
        # The test code itself does little work: unoptimised and without the
        # fuzzer's coverage it builds in a third of the time, still under the
        # sanitizers; the code under test keeps its optimisation.
        target_compile_options(${name} PRIVATE -O0 -fno-sanitize=fuzzer-no-link)
    endif()
    set_property(TARGET ${name} PROPERTY NOXA_TEST ON)
    target_compile_definitions(${name} PRIVATE
        NOXA_DIST_DIR="${NOXA_DIST}"
        NOXA_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
        NOXA_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/data")
    set(args)
    if(T_SHUFFLE)
        set(args --gtest_shuffle)
    endif()
    add_test(NAME ${name} COMMAND ${T_WRAP} $<TARGET_FILE:${name}> ${args})
    set(env ${T_ENV})
    if(T_QT AND NOT T_WRAP)
        list(APPEND env QT_QPA_PLATFORM=offscreen)
    endif()
    # A home of its own: test programs run side by side and must not share saved settings.
    set(home "${CMAKE_CURRENT_BINARY_DIR}/${name}.home")
    file(MAKE_DIRECTORY "${home}")
    list(APPEND env "HOME=${home}")
    list(APPEND env ${NOXA_SANITIZER_ENV})
    set(timeout 600)
    if(T_TIMEOUT)
        set(timeout ${T_TIMEOUT})
    endif()
    if(T_CHAIN)
        set(label chain)
    elseif(T_QT)
        set(label gui)
    else()
        set(label fast)
    endif()
    set(cost 1)
    if(T_COST)
        set(cost ${T_COST})
    endif()
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}" TIMEOUT ${timeout} LABELS ${label} COST ${cost})
    add_dependencies(${name} noxa_dist)
endfunction()

# noxa_add_benchmark(name SOURCES ... LIBS ...): built when Google Benchmark is
# there, never run by CTest; scripts/bench.sh builds them all (noxa_benchmarks)
# in an optimised tree and runs them.
function(noxa_add_benchmark name)
    cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
    if(NOT benchmark_FOUND)
        return()
    endif()
    add_executable(${name} ${B_SOURCES})
    target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark Threads::Threads)
    target_compile_definitions(${name} PRIVATE
        NOXA_DIST_DIR="${NOXA_DIST}" NOXA_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
    add_dependencies(noxa_benchmarks ${name})
    set_property(GLOBAL APPEND PROPERTY NOXA_BENCHMARK_TARGETS "${name}|$<TARGET_FILE:${name}>")
endfunction()

# noxa_add_fuzz(name SOURCES ... LIBS ... CORPUS dir... [QT] [MAX_LEN bytes]): a
# fuzz target. The fuzzing tree links it with libFuzzer and lists it for
# scripts/fuzz.sh; the test tree replays its corpus (seeds and every input once
# found to crash) as a normal test. MAX_LEN gives a target whose faults need long
# inputs a larger bound than the default 8192 bytes.
function(noxa_add_fuzz name)
    cmake_parse_arguments(F "QT" "MAX_LEN" "SOURCES;LIBS;CORPUS" ${ARGN})
    set(qt)
    if(F_QT)
        set(qt QT)
    endif()
    noxa_add_fuzz_program(${name} SOURCES ${F_SOURCES} LIBS ${F_LIBS} ${qt})
    noxa_add_fuzz_reader(${name} "" CORPUS ${F_CORPUS} MAX_LEN ${F_MAX_LEN})
endfunction()

# noxa_add_fuzz_program(name SOURCES ... LIBS ... [QT]): one fuzz program for
# several readers (noxa_add_fuzz_reader), where each would link the same large
# libraries; the environment variable NOXA_FUZZ_READER names the reader a run feeds.
# A fuzzing tree links it with libFuzzer; a test tree without fuzzing builds it
# as name_replay with a main that feeds it each corpus input once.
function(noxa_add_fuzz_program name)
    cmake_parse_arguments(F "QT" "" "SOURCES;LIBS" ${ARGN})
    if(NOXA_FUZZ)
        set(program ${name})
        add_executable(${program} ${F_SOURCES})
        target_link_options(${program} PRIVATE -fsanitize=fuzzer)
        add_dependencies(noxa_fuzz_targets ${program})
    elseif(NOXA_TESTS)
        set(program ${name}_replay)
        add_executable(${program} ${F_SOURCES})
        target_link_libraries(${program} PRIVATE noxa_fuzz_replay_main)
    else()
        return()
    endif()
    target_link_libraries(${program} PRIVATE ${F_LIBS} Threads::Threads)
    target_compile_definitions(${program} PRIVATE
        NOXA_DIST_DIR="${NOXA_DIST}" NOXA_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
    set_property(TARGET ${program} PROPERTY NOXA_FUZZ_QT ${F_QT})
endfunction()

# noxa_add_fuzz_reader(program reader CORPUS dir... [MAX_LEN bytes]): one reader
# of a fuzz program and its seed corpus; an empty reader is the program's only one.
# The test tree replays the corpus (seeds and every input once found to crash)
# as the test name_replay: in a fuzzing tree libFuzzer runs each input once.
function(noxa_add_fuzz_reader program reader)
    cmake_parse_arguments(F "" "MAX_LEN" "CORPUS" ${ARGN})
    if(NOT F_MAX_LEN)
        set(F_MAX_LEN 8192)
    endif()
    set(name ${program})
    if(reader)
        set(name ${program}_${reader})
    endif()
    if(NOXA_FUZZ)
        list(JOIN F_CORPUS "," corpus)
        set_property(GLOBAL APPEND PROPERTY NOXA_FUZZ_TARGETS "${name}|$<TARGET_FILE:${program}>|${corpus}|${reader}|${F_MAX_LEN}")
    endif()
    if(NOT NOXA_TESTS)
        return()
    endif()
    set(test ${name}_replay)
    if(NOXA_FUZZ)
        # Crash reports, if any, stay in the test's own folder.
        set(work "${CMAKE_CURRENT_BINARY_DIR}/${test}.work")
        file(MAKE_DIRECTORY "${work}")
        add_test(NAME ${test} COMMAND ${program} -runs=0 -max_len=1048576 ${F_CORPUS} WORKING_DIRECTORY "${work}")
        set(replay ${program})
    else()
        set(replay ${program}_replay)
        add_test(NAME ${test} COMMAND ${replay} ${F_CORPUS})
    endif()
    set(env ${NOXA_SANITIZER_ENV})
    get_property(qt TARGET ${replay} PROPERTY NOXA_FUZZ_QT)
    if(qt)
        list(APPEND env QT_QPA_PLATFORM=offscreen)
    endif()
    if(reader)
        list(APPEND env NOXA_FUZZ_READER=${reader})
    endif()
    set_tests_properties(${test} PROPERTIES ENVIRONMENT "${env}" TIMEOUT 600 LABELS fuzz-replay)
endfunction()
