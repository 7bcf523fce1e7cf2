# Helpers every folder uses to declare its targets.
#
#   qv_add_library(name SOURCES ... [DEPS ...] [QT])
#   qv_add_test(name SOURCES ... [DEPS ...] [LABEL unit|integration|ui|slow] [TSAN] [QT] [ARGS ...])
#   qv_add_program(name SOURCES ... [DEPS ...] [QT])
#   qv_add_benchmark(name SOURCES ... [DEPS ...])
#   qv_add_fuzzer(name SOURCES ... [DEPS ...] [SEEDS dir] [SECONDS n])
#   qv_add_subdirectories()   adds every child folder holding a CMakeLists.txt
#
# Include paths are rooted at the source tree: #include "core/bus/MessageProcessor.h".
# Only targets declared with QT link Qt; a library without QT that includes Qt fails to build.

include(${CMAKE_CURRENT_LIST_DIR}/Layers.cmake)

add_library(qv_options INTERFACE)
target_include_directories(qv_options INTERFACE ${PROJECT_SOURCE_DIR})
target_compile_options(qv_options INTERFACE -Wall -Wextra -Wno-unused-parameter)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 14)
  # GCC before 14 also warns when a designated initializer leaves out members that have
  # default member initializers, which is how the rule tables are written. Clang (the
  # sanitizer trees, with -Werror) still reports a positional initializer that misses one.
  target_compile_options(qv_options INTERFACE -Wno-missing-field-initializers)
endif()
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  # GCC 12's optimiser reports overlapping copies inside std::string when a literal is joined
  # to a string ("k" + std::to_string(i)); the copies cannot overlap. AddressSanitizer checks
  # real overlaps in the sanitizer trees.
  target_compile_options(qv_options INTERFACE -Wno-restrict)
endif()
if(QV_WERROR)
  target_compile_options(qv_options INTERFACE -Werror)
endif()
target_link_libraries(qv_options INTERFACE Threads::Threads)

if(QV_SANITIZE STREQUAL "address-undefined")
  target_compile_options(qv_options INTERFACE -fsanitize=address,undefined
                         -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_link_options(qv_options INTERFACE -fsanitize=address,undefined)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    # Coverage hooks in the libraries and programs, so a fuzz target is guided through the
    # code it calls and not only through its own file. Not in the test programs: nothing
    # fuzzes them, and the hooks make their files a quarter slower to compile.
    set(QV_FUZZ_COVERAGE -fsanitize=fuzzer-no-link)
  endif()
elseif(QV_SANITIZE STREQUAL "thread")
  target_compile_options(qv_options INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
  target_link_options(qv_options INTERFACE -fsanitize=thread)
endif()

# The sanitizer trees compile and link some 250 test programs that each carry the whole
# program. Their reports need file and line only: line tables cut the compile by a sixth and
# the trees' size, and lld links several times faster than ld.bfd. (Configure with
# -DQV_FULL_DEBUG_INFO=ON to step through a test with its variables in gdb.)
option(QV_FULL_DEBUG_INFO "Full debug information in the sanitizer trees" OFF)
if(QV_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  if(NOT QV_FULL_DEBUG_INFO)
    target_compile_options(qv_options INTERFACE -gline-tables-only)
  endif()
  find_program(QV_LLD ld.lld)
  if(QV_LLD)
    target_link_options(qv_options INTERFACE -fuse-ld=lld)
  endif()
endif()

# Precompiled headers: the standard library, Qt and GoogleTest are parsed once per tree instead
# of once per file. Four donors, since a target takes only what it links: a library without
# Qt must still fail to build when it includes Qt, and only tests see GoogleTest.
# The test programs are off in the Release preset (the demo and the benchmarks need none);
# scripts/test turns them on there to compile them once without precompiled headers.
option(QV_BUILD_TESTS "Build the test programs and fuzz targets" ON)

# Only with clang (the sanitizer trees): GCC 12 inlines the standard library from a
# precompiled header differently and then reports false bounds warnings inside std::string,
# which the Release tree's warnings check would take for ours. The precompiled headers also
# hide an include a file forgot: the GCC Release tree, which has none, is where scripts/test
# builds every file, the test programs too, to find such a file.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  option(QV_PCH "Precompile the standard, Qt and GoogleTest headers" ON)
else()
  option(QV_PCH "Precompile the standard, Qt and GoogleTest headers" OFF)
endif()
set(QV_PCH_STD <algorithm> <array> <atomic> <chrono> <cmath> <cstddef> <cstdint> <cstdio>
    <cstdlib> <cstring> <filesystem> <functional> <limits> <map> <memory> <mutex> <optional>
    <set> <span> <string> <string_view> <thread> <utility> <vector>)
set(QV_PCH_QT <QtWidgets/QtWidgets>)
set(QV_PCH_GTEST <gtest/gtest.h> <gmock/gmock.h>)

# Called once the packages are found: declares the targets whose precompiled headers the
# others reuse. Each is built with the flags every target gets (qv_options), so it matches.
function(qv_add_header_donors)
  if(NOT QV_PCH)
    return()
  endif()
  # Qt compiles whatever links it position-independent (-fPIC), a test that links the
  # program's libraries too: every target is, so one precompiled header suits them all.
  target_compile_options(qv_options INTERFACE -fPIC)
  set(empty ${PROJECT_BINARY_DIR}/pch/empty.cpp)
  file(WRITE ${empty} "// Only the precompiled header is made from this target.\n")
  add_library(qv_pch_lib STATIC ${empty})
  target_link_libraries(qv_pch_lib PRIVATE qv_options)
  target_compile_options(qv_pch_lib PRIVATE ${QV_FUZZ_COVERAGE})
  target_precompile_headers(qv_pch_lib PRIVATE ${QV_PCH_STD})
  add_library(qv_pch_lib_qt STATIC ${empty})
  target_link_libraries(qv_pch_lib_qt PRIVATE qv_options Qt6::Widgets Qt6::Gui Qt6::Core)
  target_compile_options(qv_pch_lib_qt PRIVATE ${QV_FUZZ_COVERAGE})
  target_precompile_headers(qv_pch_lib_qt PRIVATE ${QV_PCH_STD} ${QV_PCH_QT})
  add_library(qv_pch_test STATIC ${empty})
  target_link_libraries(qv_pch_test PRIVATE qv_options GTest::gtest GTest::gmock)
  target_precompile_headers(qv_pch_test PRIVATE ${QV_PCH_STD} ${QV_PCH_GTEST})
  add_library(qv_pch_test_qt STATIC ${empty})
  # Qt's test library only for its headers: it defines a macro naming each target's own
  # folder, which would differ between the donor and every test.
  target_link_libraries(qv_pch_test_qt PRIVATE qv_options GTest::gtest GTest::gmock
                        Qt6::Widgets Qt6::Gui Qt6::Core)
  target_include_directories(qv_pch_test_qt SYSTEM PRIVATE
                             $<TARGET_PROPERTY:Qt6::Test,INTERFACE_INCLUDE_DIRECTORIES>)
  target_precompile_headers(qv_pch_test_qt PRIVATE ${QV_PCH_STD} ${QV_PCH_QT} ${QV_PCH_GTEST}
                            <QtTest/QtTest>)
endfunction()

function(_qv_reuse_headers target donor)
  if(QV_PCH)
    target_precompile_headers(${target} REUSE_FROM ${donor})
  endif()
endfunction()

set(QV_TEST_TIMEOUT_unit 60)
set(QV_TEST_TIMEOUT_integration 180)
set(QV_TEST_TIMEOUT_ui 120)
set(QV_TEST_TIMEOUT_slow 600)
# CTest starts the tests of highest cost first. On a fresh tree (no timings of an earlier run)
# the label is the best guess: the long tests start at once and the short ones fill the gaps,
# instead of a long test starting last and running alone on a free core.
set(QV_TEST_COST_unit 1)
set(QV_TEST_COST_ui 5)
set(QV_TEST_COST_integration 10)
set(QV_TEST_COST_slow 50)
set(QV_SANITIZER_FAILURE
    "ERROR: AddressSanitizer;ERROR: LeakSanitizer;runtime error:;WARNING: ThreadSanitizer;ThreadSanitizer: reported")

if(NOT TARGET qv_tsan_tests)
  add_custom_target(qv_tsan_tests)
endif()

function(qv_add_subdirectories)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
       ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child}
       AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

function(_qv_link target visibility)
  cmake_parse_arguments(L "QT" "" "DEPS" ${ARGN})
  target_link_libraries(${target} ${visibility} qv_options ${L_DEPS})
  if(L_QT)
    target_link_libraries(${target} ${visibility} Qt6::Widgets Qt6::Gui Qt6::Core)
  endif()
endfunction()

function(qv_add_library name)
  cmake_parse_arguments(A "QT" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  qv_register_layered_target(${name})
  set(qt "")
  set(donor qv_pch_lib)
  if(A_QT)
    set(qt QT)
    set(donor qv_pch_lib_qt)
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
  endif()
  _qv_link(${name} PUBLIC DEPS ${A_DEPS} ${qt})
  target_compile_options(${name} PRIVATE ${QV_FUZZ_COVERAGE})
  _qv_reuse_headers(${name} ${donor})
endfunction()

function(qv_add_program name)
  cmake_parse_arguments(A "QT" "" "SOURCES;DEPS" ${ARGN})
  if(QV_TSAN_ONLY)
    return()
  endif()
  add_executable(${name} ${A_SOURCES})
  qv_register_layered_target(${name})
  set(qt "")
  set(donor qv_pch_lib)
  if(A_QT)
    set(qt QT)
    set(donor qv_pch_lib_qt)
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
  endif()
  _qv_link(${name} PRIVATE DEPS ${A_DEPS} ${qt})
  target_compile_options(${name} PRIVATE ${QV_FUZZ_COVERAGE})
  _qv_reuse_headers(${name} ${donor})
  # Companion programs are found next to the executable that starts them.
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
endfunction()

# The Release tree compiles the test programs and fuzz targets to check them (each file with only
# what it includes, GCC's warnings), not to run them: unoptimised, they compile in a little more
# than half the time. The program's own libraries keep the tree's optimisation.
function(_qv_compile_check_only target)
  if(NOT QV_SANITIZE AND CMAKE_BUILD_TYPE STREQUAL "Release")
    target_compile_options(${target} PRIVATE -O0)
  endif()
endfunction()

# QV_TEST_CHECK_ONLY: the test programs and fuzz targets are only checked, not built: each source
# is parsed and checked by the compiler (-fsyntax-only: every include it leans on, every
# front-end warning) and no object is written or program linked; the sanitizer trees build and
# run them. That halves what the check costs on a two-core machine, where the whole CI run must
# fit. The tests named in QV_TEST_PROGRAMS_BUILT are built and linked as usual (they are run in
# this tree). A checked target is an object library, so the tests that name it still configure.
option(QV_TEST_CHECK_ONLY "Check the test sources with the compiler, build no test program" OFF)
set(QV_TEST_PROGRAMS_BUILT "" CACHE STRING "Test programs built whole when QV_TEST_CHECK_ONLY is on")

function(_qv_checked_only name out)
  set(${out} FALSE PARENT_SCOPE)
  if(QV_TEST_CHECK_ONLY AND NOT name IN_LIST QV_TEST_PROGRAMS_BUILT)
    set(${out} TRUE PARENT_SCOPE)
  endif()
endfunction()

function(_qv_add_checked_program name checked)
  if(checked)
    add_library(${name} OBJECT ${ARGN})
    target_compile_options(${name} PRIVATE -fsyntax-only)
  else()
    add_executable(${name} ${ARGN})
  endif()
endfunction()

function(qv_add_test name)
  cmake_parse_arguments(A "QT;TSAN" "LABEL" "SOURCES;DEPS;ARGS" ${ARGN})
  if((QV_TSAN_ONLY AND NOT A_TSAN) OR NOT QV_BUILD_TESTS)
    return()
  endif()
  if(NOT A_LABEL)
    set(A_LABEL unit)
  endif()
  if(NOT DEFINED QV_TEST_TIMEOUT_${A_LABEL})
    message(FATAL_ERROR "qv_add_test(${name}): unknown label ${A_LABEL}")
  endif()
  _qv_checked_only(${name} checked)
  _qv_add_checked_program(${name} ${checked} ${A_SOURCES})
  set(qt "")
  if(A_QT)
    set(qt QT)
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
    target_link_libraries(${name} PRIVATE ui_testmain Qt6::Test)
    _qv_reuse_headers(${name} qv_pch_test_qt)
  else()
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
    _qv_reuse_headers(${name} qv_pch_test)
  endif()
  _qv_link(${name} PRIVATE DEPS ${A_DEPS} test_support GTest::gtest GTest::gmock ${qt})
  _qv_compile_check_only(${name})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/tests)
  add_test(NAME ${name} COMMAND ${name} ${A_ARGS})
  _qv_test_properties(${name} ${A_LABEL})
  if(A_TSAN)
    add_dependencies(qv_tsan_tests ${name})
  endif()
endfunction()

# A test program run again on an X screen of its own (tests/support/UnderWindowManager.cpp):
# Xvfb at the demo's size (or SCREEN) with openbox framing the windows, or with no window
# manager (NO_WINDOW_MANAGER); ARGS go to the program.
function(qv_add_screen_test name)
  cmake_parse_arguments(A "NO_WINDOW_MANAGER" "PROGRAM;LABEL;SCREEN" "ARGS" ${ARGN})
  if(QV_TSAN_ONLY OR NOT QV_BUILD_TESTS OR NOT TARGET ${A_PROGRAM})
    return()
  endif()
  set(runner "")
  if(A_NO_WINDOW_MANAGER)
    list(APPEND runner --no-window-manager)
  endif()
  if(A_SCREEN)
    list(APPEND runner --screen ${A_SCREEN})
  endif()
  set(program $<TARGET_FILE:${A_PROGRAM}>)
  get_target_property(kind ${A_PROGRAM} TYPE)
  if(NOT kind STREQUAL "EXECUTABLE")
    set(program ${A_PROGRAM})  # only checked in this tree (QV_TEST_CHECK_ONLY): never run here
  endif()
  add_test(NAME ${name} COMMAND under-window-manager ${runner} -- ${program} ${A_ARGS})
  _qv_test_properties(${name} ${A_LABEL})
endfunction()

function(_qv_test_properties name label)
  # The presence scope names the build tree too: two checkouts testing at once on one machine
  # (a second clone, a colleague's tree) must not see each other's windows either.
  string(MD5 tree "${PROJECT_BINARY_DIR}")
  string(SUBSTRING "${tree}" 0 8 tree)
  set_tests_properties(${name} PROPERTIES
    LABELS "${label}"
    COST ${QV_TEST_COST_${label}}
    TIMEOUT ${QV_TEST_TIMEOUT_${label}}
    FAIL_REGULAR_EXPRESSION "${QV_SANITIZER_FAILURE}"
    ENVIRONMENT "QV_PRESENCE_SCOPE=${tree}-${name};QV_NEVER_SET_CLOCK=1;QT_QPA_PLATFORM=offscreen;QV_TEST_OUTPUT_DIR=${PROJECT_BINARY_DIR}/test-output;ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:detect_stack_use_after_return=1;LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/support/lsan.supp;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1;TSAN_OPTIONS=halt_on_error=0:second_deadlock_stack=1:suppressions=${PROJECT_SOURCE_DIR}/tests/support/tsan.supp")
endfunction()

function(qv_add_benchmark name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  if(NOT QV_BUILD_BENCH OR QV_TSAN_ONLY OR NOT benchmark_FOUND)
    return()
  endif()
  add_executable(${name} ${A_SOURCES})
  _qv_link(${name} PRIVATE DEPS ${A_DEPS} benchmark::benchmark)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bench)
endfunction()

# A fuzz target is a function LLVMFuzzerTestOneInput. Built with clang it is a libFuzzer
# program run for a short fixed budget; with another compiler a small driver replays the
# seeds and a fixed number of deterministic mutations of them, so the target still runs.
function(qv_add_fuzzer name)
  cmake_parse_arguments(A "" "SEEDS;SECONDS" "SOURCES;DEPS" ${ARGN})
  if(QV_TSAN_ONLY OR NOT QV_BUILD_TESTS)
    return()
  endif()
  if(NOT A_SECONDS)
    set(A_SECONDS 10)
  endif()
  _qv_checked_only(${name} checked)
  _qv_add_checked_program(${name} ${checked} ${A_SOURCES})
  _qv_link(${name} PRIVATE DEPS ${A_DEPS})
  _qv_compile_check_only(${name})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/fuzz)
  set(seeddir "")
  if(A_SEEDS)
    set(seeddir ${A_SEEDS})
  endif()
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    set(corpus ${PROJECT_BINARY_DIR}/fuzz/${name}-corpus)
    file(MAKE_DIRECTORY ${corpus})
    add_test(NAME ${name}
             COMMAND $<TARGET_FILE:${name}> -max_total_time=${A_SECONDS} -seed=1 -rss_limit_mb=2048
                     -print_final_stats=0 ${corpus} ${seeddir})
  else()
    target_link_libraries(${name} PRIVATE fuzz_driver)
    add_test(NAME ${name} COMMAND ${name} ${seeddir})
  endif()
  set_tests_properties(${name} PROPERTIES LABELS "fuzz" COST 10 TIMEOUT 300 ENVIRONMENT "QV_NEVER_SET_CLOCK=1"
    FAIL_REGULAR_EXPRESSION "${QV_SANITIZER_FAILURE};ERROR: libFuzzer")
endfunction()
