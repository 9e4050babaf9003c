# One static library per layer, made of every source file in its folder.
# New classes are picked up without editing the build files.
function(velmora_layer name folder)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       "${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp")
  if(NOT sources)
    # A layer that has no classes yet still links.
    set(placeholder "${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp")
    file(WRITE "${placeholder}" "")
    set(sources "${placeholder}")
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC "${CMAKE_SOURCE_DIR}")
  velmora_batch_sources(${name})
endfunction()

# Compiles a target's sources in batches. Parsing the shared headers (the
# JSON value above all) is most of the cost of a source file; doing it once
# per batch keeps the two builds of the suite inside the CI budget. File-local
# names in a batch share one translation unit, so they must differ between
# the files of a folder.
function(velmora_batch_sources target)
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  # A private struct of a class holding a file-local type is fine in a source
  # file; GCC only warns because the batch includes that file.
  target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
endfunction()

# Test code is thin: the work it drives is compiled optimised in the layers,
# while the test files themselves, heavy with the test framework's templates,
# compile in about two thirds of the time when left unoptimised.
function(velmora_test_code target)
  target_compile_options(${target} PRIVATE -O0)
endfunction()

# Clang stamps a precompiled header with the time it was made, and the
# compiler cache then never finds the files built on it again.
function(velmora_cacheable_pch target)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    target_compile_options(${target} PRIVATE "SHELL:-Xclang -fno-pch-timestamp")
  endif()
endfunction()

# The test framework and the JSON value, precompiled once for every test
# program. A precompiled header is over a hundred megabytes, and two
# compilations of the same one differ byte for byte: with one per program,
# the compiler cache held a dozen, and when it dropped one, every test file
# built on it was compiled again. Made once, before the first test suite.
function(velmora_shared_test_header)
  set(source "${CMAKE_BINARY_DIR}/velmora_test_header.cpp")
  file(WRITE "${source}" "")
  add_library(velmora_test_header OBJECT "${source}")
  target_link_libraries(velmora_test_header PRIVATE velmora_test_support GTest::gtest GTest::gmock)
  target_precompile_headers(velmora_test_header PRIVATE
    <gtest/gtest.h> <nlohmann/json.hpp> <string> <vector> <memory>)
  velmora_cacheable_pch(velmora_test_header)
  velmora_test_code(velmora_test_header)
endfunction()

# One test executable per layer, made of every test file in its folder.
function(velmora_test_suite name folder)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       "${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp")
  if(NOT sources)
    set(placeholder "${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp")
    file(WRITE "${placeholder}" "")
    set(sources "${placeholder}")
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE velmora_test_support ${ARGN} GTest::gtest GTest::gmock)
  target_precompile_headers(${name} REUSE_FROM velmora_test_header)
  velmora_cacheable_pch(${name})
  # Test files share most of their headers; compiling them in batches keeps
  # the two builds of the suite inside the CI budget.
  set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  velmora_test_code(${name})
  if(VELMORA_SHUFFLED_SUITES)
    velmora_shuffled_suite_tests(${name})
  else()
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                         PROPERTIES LABELS "${${name}_LABELS}")
  endif()
endfunction()

# The test program NAME run whole, its tests in a shuffled order that the
# environment's GTEST_RANDOM_SEED repeats, in ${NAME}_SHARDS pieces (one
# unless the caller says) that run side by side, labelled "suite" and
# ${NAME}_LABELS.
function(velmora_shuffled_suite_tests name)
  set(shards 1)
  if(DEFINED ${name}_SHARDS)
    set(shards ${${name}_SHARDS})
  endif()
  math(EXPR last "${shards} - 1")
  foreach(index RANGE ${last})
    set(test ${name})
    if(shards GREATER 1)
      set(test ${name}.${index})
    endif()
    add_test(NAME ${test} COMMAND ${name} --gtest_shuffle --gtest_brief=1)
    set_tests_properties(${test} PROPERTIES LABELS "suite;${${name}_LABELS}" TIMEOUT 1800
      ENVIRONMENT "GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${index}")
  endforeach()
endfunction()
