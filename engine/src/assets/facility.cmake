# Asset packs: zip archives read with libzip; their textures are the UI toolkit's, decoded with
# stb_image (compiled into this facility, with internal linkage).
# libzip through pkg-config: Debian's CMake package for it also names the zip command-line
# tools (zipcmp, zipmerge, ziptool), which libzip-dev does not install, and then fails.
find_package(PkgConfig REQUIRED)
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
target_link_libraries(tavrel_engine_assets PUBLIC PkgConfig::LIBZIP tavrel_engine_ui)
