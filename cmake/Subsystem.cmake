# tavrel_subsystem(NAME [DEPENDS other subsystems...]): the folder's sources become the
# static library tavrel_NAME (part of tavrel_core), and its *_test.cpp files one test binary
# NAME_tests that links only that library and what it depends on, so a folder's tests build
# while another folder is half written.
function(tavrel_subsystem name)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  if(tests)
    list(REMOVE_ITEM sources ${tests})
  endif()
  add_library(tavrel_${name} STATIC ${CMAKE_SOURCE_DIR}/cmake/empty.cpp ${sources})
  target_include_directories(tavrel_${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_compile_definitions(tavrel_${name} PUBLIC TAVREL_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  target_link_libraries(tavrel_${name} PUBLIC tavrel_engine OpenSSL::Crypto tomlplusplus::tomlplusplus Threads::Threads)
  foreach(dep ${ARG_DEPENDS})
    target_link_libraries(tavrel_${name} PUBLIC tavrel_${dep})
  endforeach()
  target_link_libraries(tavrel_core INTERFACE tavrel_${name})
  # Folders may use each other both ways; repeat the libraries enough on link lines for that.
  set_property(TARGET tavrel_${name} PROPERTY LINK_INTERFACE_MULTIPLICITY 4)
  if(tests AND TAVREL_BUILD_TESTS)
    tavrel_test_linking(${name}_tests "tavrel_${name}" ${tests})
  endif()
endfunction()
