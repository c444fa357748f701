# Rendering backends: SDL2 draws the interface meshes (in a window, or with its software
# renderer on a surface for PNG files); stb decodes images into textures and writes PNGs.
find_package(SDL2 REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)
target_link_libraries(tavrel_engine_render PUBLIC tavrel_engine_ui SDL2::SDL2 PkgConfig::STB)
