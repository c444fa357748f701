# Rendering backends: SDL2 draws the interface meshes (in a window, or with its software
# renderer on a surface for PNG files); images decode and encode through the asset facility.
# SDL2 is loaded when a backend first needs it (SdlApi.h), so the library compiles against its
# headers only and programs do not load it at start; the tests, which call SDL themselves,
# link it.
find_package(SDL2 REQUIRED)
target_link_libraries(tavrel_engine_render PUBLIC tavrel_engine_ui tavrel_engine_assets ${CMAKE_DL_LIBS})
get_target_property(sdl2_include_dirs SDL2::SDL2 INTERFACE_INCLUDE_DIRECTORIES)
target_include_directories(tavrel_engine_render PUBLIC ${sdl2_include_dirs})
if(TARGET engine_render_tests)
  target_link_libraries(engine_render_tests PRIVATE SDL2::SDL2)
endif()
