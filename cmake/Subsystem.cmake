# tavrel_subsystem(NAME): adds the folder's sources to the host library and its
# name_test.cpp files to one test binary NAME_tests. A folder needs no list of its own.
function(tavrel_subsystem name)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  if(tests)
    list(REMOVE_ITEM sources ${tests})
  endif()
  target_sources(tavrel_core PRIVATE ${sources})
  if(tests)
    tavrel_test(${name}_tests ${tests})
  endif()
endfunction()
