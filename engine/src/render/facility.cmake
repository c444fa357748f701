# Rendering backends: SDL2 draws the interface meshes (in a window, or with its software
# renderer on a surface for PNG files); images decode and encode through the asset facility.
find_package(SDL2 REQUIRED)
target_link_libraries(tavrel_engine_render PUBLIC tavrel_engine_ui tavrel_engine_assets SDL2::SDL2)
