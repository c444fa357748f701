# Asset packs: zip archives read with libzip; their pictures are the UI toolkit's textures,
# decoded with libpng and libjpeg-turbo (which also write the PNG screenshots).
# libzip through pkg-config: Debian's CMake package for it also names the zip command-line
# tools (zipcmp, zipmerge, ziptool), which libzip-dev does not install, and then fails.
find_package(PkgConfig REQUIRED)
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
# The three are loaded when first used (AssetPack.cpp, ImageDecode.cpp): their headers only.
# The tests make odd archives and pictures with them directly.
target_include_directories(tavrel_engine_assets PRIVATE ${LIBZIP_INCLUDE_DIRS} ${PNG_INCLUDE_DIRS} ${JPEG_INCLUDE_DIRS})
target_link_libraries(tavrel_engine_assets PUBLIC tavrel_engine_ui PRIVATE ${CMAKE_DL_LIBS})
if(TARGET engine_assets_tests)
  target_link_libraries(engine_assets_tests PRIVATE PkgConfig::LIBZIP PNG::PNG JPEG::JPEG)
endif()
tavrel_fuzzer(image_decode tavrel_engine_assets)
tavrel_fuzzer(asset_pack tavrel_engine_assets)
