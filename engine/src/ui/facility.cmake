# The UI toolkit: glyphs come from FreeType; the packaged CJK font is found at run time.
find_package(PkgConfig REQUIRED)
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
target_link_libraries(tavrel_engine_ui PUBLIC PkgConfig::FREETYPE)
