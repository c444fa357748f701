# tavrel_fuzzer([DIR/]NAME LIBS...): the libFuzzer target NAME_fuzzer from NAME_fuzzer.cpp in
# the calling folder (or its DIR), linked with LIBS, whose seed corpus is the folder fuzz/NAME
# beside it. In the fuzz build (TAVREL_SANITIZE=fuzz) it is a libFuzzer program under ASan and
# UBSan; in a test build the same source is linked with a replay driver, and CTest feeds it
# every seed (and every crash kept there), so a fuzzer that no longer builds or a seed that
# crashes again fails the normal suite.
function(tavrel_fuzzer path)
  get_filename_component(name ${path} NAME)
  get_filename_component(dir ${CMAKE_CURRENT_LIST_DIR}/${path} DIRECTORY)
  set(source ${dir}/${name}_fuzzer.cpp)
  set(corpus ${dir}/fuzz/${name})
  if(TAVREL_SANITIZE STREQUAL "fuzz")
    add_executable(${name}_fuzzer ${source})
    target_link_libraries(${name}_fuzzer PRIVATE ${ARGN})
    target_link_options(${name}_fuzzer PRIVATE -fsanitize=fuzzer)
    set_target_properties(${name}_fuzzer PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzzers)
    add_dependencies(fuzzers ${name}_fuzzer)
    # Where ./dev fuzz finds the seeds.
    file(WRITE ${CMAKE_BINARY_DIR}/fuzzers/${name}.seeds "${corpus}\n")
  elseif(TAVREL_BUILD_TESTS)
    add_executable(${name}_fuzz_replay ${source})
    target_link_libraries(${name}_fuzz_replay PRIVATE ${ARGN} tavrel_fuzz_replay)
    add_test(NAME ${name}_fuzz_corpus COMMAND ${name}_fuzz_replay ${corpus})
    set_tests_properties(${name}_fuzz_corpus PROPERTIES LABELS fuzz_corpus TIMEOUT 120)
  endif()
endfunction()

if(TAVREL_SANITIZE STREQUAL "fuzz")
  add_custom_target(fuzzers)
elseif(TAVREL_BUILD_TESTS)
  add_library(tavrel_fuzz_replay STATIC ${CMAKE_SOURCE_DIR}/tests/fuzz/FuzzReplay.cpp)
endif()
