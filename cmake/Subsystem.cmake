include(${CMAKE_CURRENT_LIST_DIR}/Layers.cmake)

# tavrel_layer_includes(TARGET FOLDER): puts FOLDER on TARGET's public include path as
# "FOLDER/...", and nothing else of the tree: a folder made for it in the build tree holds a
# link to that one source folder. Libraries that link TARGET see it too, so a library's include
# path holds exactly the folders of its row in the layer table.
function(tavrel_layer_includes target folder)
  set(dir ${CMAKE_BINARY_DIR}/layer-includes/${folder})
  if(NOT EXISTS ${dir}/${folder})
    file(MAKE_DIRECTORY ${dir})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${folder} ${dir}/${folder} SYMBOLIC)
  endif()
  target_include_directories(${target} PUBLIC ${dir})
endfunction()

# tavrel_subsystem(NAME [RUNTIME_TESTS file_test.cpp...]): the folder's sources become the
# static library tavrel_NAME (part of tavrel_core), linked with the folders its row of the layer
# table names, and its *_test.cpp files one test binary NAME_tests that links only that library
# and what it depends on, so a folder's tests build while another folder is half written. The
# RUNTIME_TESTS, which run the embedded script runtime, form a binary of their own,
# NAME_runtime_tests, which the thread-sanitizer run leaves out (the runtime cannot run there).
function(tavrel_subsystem name)
  cmake_parse_arguments(ARG "" "" "RUNTIME_TESTS" ${ARGN})
  if(NOT name IN_LIST TAVREL_LAYER_FOLDERS)
    message(FATAL_ERROR "tavrel_subsystem: the folder ${name} has no row in cmake/Layers.cmake")
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  file(GLOB fuzzers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_fuzzer.cpp)
  if(tests OR fuzzers)
    list(REMOVE_ITEM sources ${tests} ${fuzzers})
  endif()
  add_library(tavrel_${name} STATIC ${CMAKE_SOURCE_DIR}/cmake/empty.cpp ${sources})
  tavrel_layer_includes(tavrel_${name} ${name})
  target_compile_definitions(tavrel_${name} PUBLIC TAVREL_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  target_link_libraries(tavrel_${name} PUBLIC tavrel_engine tavrel_toml Threads::Threads)
  # Folders of the row that have no library yet (they are still to come) are skipped.
  foreach(dep ${TAVREL_LAYER_${name}})
    if(EXISTS ${CMAKE_SOURCE_DIR}/${dep}/CMakeLists.txt)
      target_link_libraries(tavrel_${name} PUBLIC tavrel_${dep})
    endif()
  endforeach()
  target_link_libraries(tavrel_core INTERFACE tavrel_${name})
  set(runtime_tests)
  foreach(test ${ARG_RUNTIME_TESTS})
    list(APPEND runtime_tests ${CMAKE_CURRENT_SOURCE_DIR}/${test})
  endforeach()
  if(runtime_tests)
    list(REMOVE_ITEM tests ${runtime_tests})
  endif()
  if(tests AND TAVREL_BUILD_TESTS)
    tavrel_test_linking(${name}_tests "tavrel_${name}" ${tests})
  endif()
  if(runtime_tests AND TAVREL_BUILD_TESTS)
    tavrel_test_linking(${name}_runtime_tests "tavrel_${name}" ${runtime_tests})
    target_compile_definitions(${name}_runtime_tests PRIVATE TAVREL_RUNTIME_TESTS=1)
  endif()
endfunction()

# The include-rule test: every #include of the tree against the layer table, and the checker
# itself against a small tree that breaks the rules in each way it knows.
if(TAVREL_BUILD_TESTS)
  add_test(NAME include_rules
    COMMAND ${CMAKE_COMMAND} -DROOT=${CMAKE_SOURCE_DIR} -P ${CMAKE_CURRENT_LIST_DIR}/CheckIncludes.cmake)
  set_tests_properties(include_rules PROPERTIES LABELS include_rules)
  add_test(NAME include_rules_catch_breaches
    COMMAND ${CMAKE_COMMAND} -DROOT=${CMAKE_CURRENT_LIST_DIR}/include-rules-fixture -DEXPECTED=${CMAKE_CURRENT_LIST_DIR}/include-rules-fixture/expected.txt
            -P ${CMAKE_CURRENT_LIST_DIR}/CheckIncludes.cmake)
  set_tests_properties(include_rules_catch_breaches PROPERTIES LABELS include_rules)
endif()
