# Helpers that put every deliverable at its place in the staged installation tree:
#   <root>/sys/exec     programs
#   <root>/sys/ocx      component libraries (named without a "lib" prefix)
#   <root>/file/browser user-interface data (scripts, schema, mtd_templates)
#   <root>/lib/locale/LC_MESSAGES translations
include(GNUInstallDirs)

set(QV_EXEC_DIR sys/exec)
set(QV_OCX_DIR sys/ocx)
set(QV_VERSION_BLOCK_TEMPLATE ${CMAKE_CURRENT_LIST_DIR}/version_block.c.in)

# The library search path of a staged file, the same in the staged and the
# installed tree: only its own entry relative to the file's folder. A build
# path from the link directories, or the empty entry CMake appends to
# them (the current folder), would let a library planted in the folder a
# user works in, or left in the build folder, load in place of ours.
#   set_target_properties(<target> PROPERTIES ${QV_STAGED_RUNPATH} "<entry>")
set(QV_STAGED_RUNPATH BUILD_WITH_INSTALL_RPATH ON INSTALL_RPATH_USE_LINK_PATH OFF INSTALL_RPATH)

# Adds the version block (cmake/version_block.c.in) to a module we build: the
# file version given (the project's by default), the product's version and
# name, and further string values.
#   qv_add_version_block(<target> [<file version>] [STRINGS <name>=<value>...])
# A value may hold line feeds; a ProductName given there replaces the project's.
function(qv_add_version_block target)
  cmake_parse_arguments(V "" "" "STRINGS" ${ARGN})
  set(file_version ${PROJECT_VERSION})
  if(V_UNPARSED_ARGUMENTS AND NOT "${V_UNPARSED_ARGUMENTS}" STREQUAL "")
    list(GET V_UNPARSED_ARGUMENTS 0 file_version)
  endif()
  string(REPLACE "." ", " QV_BLOCK_FILE_VERSION "${file_version}")
  string(REPLACE "." ", " QV_BLOCK_PRODUCT_VERSION "${PROJECT_VERSION}")
  set(QV_BLOCK_PRODUCT_NAME "${PROJECT_NAME}")
  set(QV_BLOCK_STRINGS "")
  foreach(entry IN LISTS V_STRINGS)
    string(FIND "${entry}" "=" equals)
    string(SUBSTRING "${entry}" 0 ${equals} name)
    math(EXPR from "${equals} + 1")
    string(SUBSTRING "${entry}" ${from} -1 value)
    if(name STREQUAL "ProductName")
      set(QV_BLOCK_PRODUCT_NAME "${value}")
      continue()
    endif()
    # As a C string literal.
    string(REPLACE "\\" "\\\\" value "${value}")
    string(REPLACE "\"" "\\\"" value "${value}")
    string(REPLACE "\n" "\\n" value "${value}")
    string(APPEND QV_BLOCK_STRINGS "\n    \"${name}=${value}\\0\"")
  endforeach()
  set(out ${CMAKE_BINARY_DIR}/generated/version_block/${target}.c)
  configure_file(${QV_VERSION_BLOCK_TEMPLATE} ${out} @ONLY)
  target_sources(${target} PRIVATE ${out})
endfunction()

# A shared library that other libraries and programs link (no lib prefix rule).
function(qv_add_support_library name)
  add_library(${name} SHARED ${ARGN})
  qv_add_version_block(${name})
  set_target_properties(${name} PROPERTIES
    LIBRARY_OUTPUT_DIRECTORY ${QV_STAGE_DIR}/${QV_OCX_DIR}
    ${QV_STAGED_RUNPATH} "$ORIGIN")
  install(TARGETS ${name} LIBRARY DESTINATION ${QV_OCX_DIR})
endfunction()

# A component library: loaded by path, named without the "lib" prefix, so that
# a component can find the installation root from its own file name.
#   qv_add_component(<name> [VERSION <a.b.c.d>] [NO_INSTALL] sources...)
# VERSION: the library's own file version, when it differs from the project's.
# NO_INSTALL: staged for tests but never installed.
function(qv_add_component name)
  cmake_parse_arguments(C "NO_INSTALL" "VERSION" "" ${ARGN})
  add_library(${name} SHARED ${C_UNPARSED_ARGUMENTS})
  qv_add_version_block(${name} ${C_VERSION})
  set_target_properties(${name} PROPERTIES
    PREFIX ""
    LIBRARY_OUTPUT_DIRECTORY ${QV_STAGE_DIR}/${QV_OCX_DIR}
    ${QV_STAGED_RUNPATH} "$ORIGIN"
    # A component exports only its class entries; the engine classes it
    # compiles in must not bind to another component's copies.
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  if(NOT C_NO_INSTALL)
    install(TARGETS ${name} LIBRARY DESTINATION ${QV_OCX_DIR})
  endif()
endfunction()

# A program.
#   qv_add_program(<name> [VERSION_STRINGS <name>=<value>...] sources...)
# VERSION_STRINGS: further values of its version block (qv_add_version_block).
function(qv_add_program name)
  cmake_parse_arguments(P "" "" "VERSION_STRINGS" ${ARGN})
  add_executable(${name} ${P_UNPARSED_ARGUMENTS})
  qv_add_version_block(${name} STRINGS ${P_VERSION_STRINGS})
  set_target_properties(${name} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${QV_STAGE_DIR}/${QV_EXEC_DIR}
    ${QV_STAGED_RUNPATH} "$ORIGIN/../ocx")
  install(TARGETS ${name} RUNTIME DESTINATION ${QV_EXEC_DIR})
endfunction()

# Copies data files into the staged tree at build time and installs them.
#   qv_stage_files(<target> <destination-dir> files...)
function(qv_stage_files target dest)
  set(outputs)
  foreach(src IN LISTS ARGN)
    get_filename_component(fname ${src} NAME)
    get_filename_component(abs ${src} ABSOLUTE)
    set(out ${QV_STAGE_DIR}/${dest}/${fname})
    add_custom_command(OUTPUT ${out}
      COMMAND ${CMAKE_COMMAND} -E copy_if_different ${abs} ${out}
      DEPENDS ${abs} VERBATIM)
    list(APPEND outputs ${out})
    install(FILES ${abs} DESTINATION ${dest})
  endforeach()
  add_custom_target(${target} ALL DEPENDS ${outputs})
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/QuorvelTestTimes.cmake)

# CI compiles the test programs with GoogleTest's and the standard library's
# headers precompiled once (about a quarter of each test source's compile
# time, README "How long CI takes"). Off by default: ccache does not keep a
# source compiled with a precompiled header, and a developer's builds gain
# more from the shared cache.
option(QV_TEST_PCH "Precompile the headers every test program includes" OFF)

# The precompiled headers' own target: it is compiled as the test programs
# are (a position-independent executable's code, without
# UndefinedBehaviorSanitizer), or GCC takes the header for another's. The
# test programs' own definitions differ by program and are left out of it.
function(qv_add_test_headers)
  set(source ${CMAKE_BINARY_DIR}/generated/qvTestHeaders.cpp)
  file(WRITE ${source} "")
  add_library(qvTestHeaders OBJECT ${source})
  target_link_libraries(qvTestHeaders PRIVATE GTest::gtest GTest::gmock)
  target_precompile_headers(qvTestHeaders PRIVATE <gtest/gtest.h> <gmock/gmock.h> <filesystem> <functional> <map> <memory>
    <string> <vector>)
  get_target_property(options qvTestHeaders COMPILE_OPTIONS)
  if(options)
    list(REMOVE_ITEM options ${QV_UBSAN_COMPILE_OPTIONS})
  else()
    set(options)
  endif()
  # -pthread defines _REENTRANT: the GTK programs get it from pkg-config,
  # so every test program and the header are compiled with it.
  set_target_properties(qvTestHeaders PROPERTIES POSITION_INDEPENDENT_CODE OFF COMPILE_OPTIONS
    "${options};-fPIE;-pthread")
endfunction()

# A GoogleTest executable beside the code it tests, and its CTest entry.
#   qv_add_test(<name> [GUI] [ENTRIES | SHARDS <n>] [TIMEOUT <s>] [COST <n>]
#     [WHOLE <variable>] SOURCES ... LIBS ...)
# GUI: the program runs through the GUI test harness (compat/testing/gui):
# its own Xvfb, an isolated environment, GTK initialised, a guard time.
# ENTRIES: no entry for the whole program; qv_add_test_entry gives it
# several, each running a part of its cases.
# SHARDS: <n> entries, <name>_1 to <name>_<n>, each running every n-th
# test (GoogleTest's sharding), for a program of many long tests.
# TIMEOUT, COST: as for qv_add_test_entry, for each entry.
# WHOLE: the program runs a fixed sample of a large table unless <variable>
# is 1; the entry <name>_whole runs the whole table, in the full run only.
function(qv_add_test name)
  if(NOT QV_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "GUI;ENTRIES" "SHARDS;TIMEOUT;COST;WHOLE" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  qv_add_version_block(${name})
  # The test code itself goes without UndefinedBehaviorSanitizer: on the
  # template-heavy gtest/gmock code it doubles the compile time, and the
  # libraries under test keep it.
  get_target_property(options ${name} COMPILE_OPTIONS)
  if(options)
    list(REMOVE_ITEM options ${QV_UBSAN_COMPILE_OPTIONS})
    set_target_properties(${name} PROPERTIES COMPILE_OPTIONS "${options}")
  endif()
  if(QV_TEST_PCH)
    target_compile_options(${name} PRIVATE -pthread)
    target_precompile_headers(${name} REUSE_FROM qvTestHeaders)
    # The version block is C: the headers are C++'s.
    set_source_files_properties(${CMAKE_BINARY_DIR}/generated/version_block/${name}.c PROPERTIES
      SKIP_PRECOMPILE_HEADERS ON)
  endif()
  if(T_GUI)
    target_link_libraries(${name} PRIVATE ${T_LIBS} qvGuiTestHarness GTest::gtest GTest::gmock Threads::Threads)
  else()
    target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock Threads::Threads)
  endif()
  set_target_properties(${name} PROPERTIES
    BUILD_RPATH "${QV_STAGE_DIR}/${QV_OCX_DIR}"
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_compile_definitions(${name} PRIVATE
    QV_STAGE_DIR="${QV_STAGE_DIR}"
    QV_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    QV_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/testdata")
  # One CTest entry per program: a process per case costs more in start-up
  # (sanitizers, component libraries) than the cases themselves.
  set(entryOptions)
  foreach(option IN ITEMS TIMEOUT COST)
    if(T_${option})
      list(APPEND entryOptions ${option} ${T_${option}})
    endif()
  endforeach()
  if(T_SHARDS)
    math(EXPR last "${T_SHARDS} - 1")
    foreach(shard RANGE ${last})
      math(EXPR number "${shard} + 1")
      qv_add_test_entry(${name} ${name}_${number} ${entryOptions}
        ENVIRONMENT GTEST_TOTAL_SHARDS=${T_SHARDS} GTEST_SHARD_INDEX=${shard})
    endforeach()
  elseif(NOT T_ENTRIES)
    qv_add_test_entry(${name} ${name} ${entryOptions})
  endif()
  if(T_WHOLE)
    qv_add_test_entry(${name} ${name}_whole FULL ENVIRONMENT ${T_WHOLE}=1)
  endif()
endfunction()

# A CTest entry of a test program of qv_add_test.
#   qv_add_test_entry(<program> <entry> [FULL] [TIMEOUT <s>] [COST <n>]
#     [ENVIRONMENT <var>=<value>...] [ARGS <argument>...])
# FULL: a part of the whole large tables, which only `ctest -C Full -L full`
# runs (README); a plain ctest runs their fixed sample.
# TIMEOUT: in seconds; when not given, the entry's in
# cmake/QuorvelTestTimes.cmake.
# COST: about the entry's seconds in the sanitizer build; CTest starts the
# costliest first, so that the longest entries do not run last, alone.
function(qv_add_test_entry program entry)
  cmake_parse_arguments(E "FULL" "TIMEOUT;COST" "ENVIRONMENT;ARGS" ${ARGN})
  if(QV_SANITIZE AND NOT E_TIMEOUT)
    qv_entry_value(QV_SANITIZER_TIMEOUTS ${entry} E_TIMEOUT)
  endif()
  if(NOT E_TIMEOUT AND E_FULL)
    set(E_TIMEOUT ${QV_WHOLE_TABLE_TIMEOUT})
  elseif(NOT E_TIMEOUT)
    set(E_TIMEOUT ${QV_TEST_TIMEOUT})
  endif()
  if(NOT E_COST)
    qv_entry_value(QV_ENTRY_COSTS ${entry} E_COST)
  endif()
  set(configurations)
  if(E_FULL)
    set(configurations CONFIGURATIONS Full)
  endif()
  add_test(NAME ${entry} COMMAND ${program} --gtest_brief=1 ${E_ARGS} ${configurations})
  # Each entry has a settings store of its own: entries of one program run
  # at the same time.
  set(environment "QUORVEL_CONFIG_HOME=${CMAKE_BINARY_DIR}/test-config/${entry}" ${E_ENVIRONMENT})
  set_tests_properties(${entry} PROPERTIES TIMEOUT ${E_TIMEOUT} ENVIRONMENT "${environment}")
  if(E_FULL)
    set_tests_properties(${entry} PROPERTIES LABELS full)
  endif()
  if(E_COST)
    set_tests_properties(${entry} PROPERTIES COST ${E_COST})
  endif()
endfunction()

# A Google Benchmark program beside the code it measures, built when the
# library is installed and run by hand from build/tests, never by CTest.
#   qv_add_benchmark(<name> SOURCES ... LIBS ...)
function(qv_add_benchmark name)
  find_package(benchmark QUIET)
  if(NOT QV_BUILD_TESTS OR NOT benchmark_FOUND)
    return()
  endif()
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  # The engine checks its transformer against the program's version.
  qv_add_version_block(${name})
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark)
  target_compile_definitions(${name} PRIVATE QV_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/testdata")
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
endfunction()

# A fuzz target: a file defining LLVMFuzzerTestOneInput beside the reader it
# feeds, and a seed corpus in the repository. With QV_FUZZ (clang) it links
# libFuzzer for long runs; otherwise our own driver, which replays the corpus
# and then mutates it, seeded, for a few seconds. CTest runs it briefly either
# way; new inputs go to a folder in the build tree, never into the corpus.
#   qv_add_fuzz_target(<name> SOURCES ... LIBS ... CORPUS <dir>)
function(qv_add_fuzz_target name)
  if(NOT QV_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(F "" "CORPUS" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${F_SOURCES})
  qv_add_version_block(${name})
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  if(QV_FUZZ)
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  else()
    # The driver is compiled once for every target.
    if(NOT TARGET qvFuzzDriver)
      add_library(qvFuzzDriver OBJECT ${PROJECT_SOURCE_DIR}/compat/testing/fuzz_driver.cpp)
    endif()
    target_link_libraries(${name} PRIVATE qvFuzzDriver)
  endif()
  set_target_properties(${name} PROPERTIES
    BUILD_RPATH "${QV_STAGE_DIR}/${QV_OCX_DIR}"
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_compile_definitions(${name} PRIVATE
    QV_STAGE_DIR="${QV_STAGE_DIR}"
    QV_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  get_filename_component(corpus ${F_CORPUS} ABSOLUTE)
  set(found ${CMAKE_BINARY_DIR}/fuzz/${name})
  file(MAKE_DIRECTORY ${found})
  add_test(NAME ${name} COMMAND ${name} -max_total_time=10 -timeout=20 -seed=1 ${found} ${corpus})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QUORVEL_CONFIG_HOME=${CMAKE_BINARY_DIR}/test-config/${name}"
    TIMEOUT 120)
endfunction()

# A program that renders the kinematics preview links the off-screen renderer
# first, kept even where the program names none of its symbols, so that the
# OpenGL calls of the program and of every library it loads resolve to it.
function(qv_link_osmesa_first target)
  pkg_check_modules(QV_OSMESA REQUIRED osmesa)
  get_target_property(libs ${target} LINK_LIBRARIES)
  if(NOT libs)
    set(libs)
  endif()
  # One item, so that the link line keeps it first and whole.
  list(JOIN QV_OSMESA_LDFLAGS "," osmesa)
  set_property(TARGET ${target} PROPERTY LINK_LIBRARIES
    "-Wl,--push-state,--no-as-needed,${osmesa},--pop-state" ${libs})
endfunction()
