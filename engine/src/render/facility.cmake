# Rendering backends: SDL2 draws the interface meshes (in a window, or with its software
# renderer on a surface for PNG files); images decode through the asset facility, and stb
# writes PNGs.
find_package(SDL2 REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)
target_link_libraries(tavrel_engine_render PUBLIC tavrel_engine_ui tavrel_engine_assets SDL2::SDL2 PkgConfig::STB)
