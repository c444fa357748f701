# The folders of the host and who may include whom: one row a folder, naming the folders below
# it that it may use. Dependencies run one way, so no two folders need each other. The
# subsystem libraries link the folders of their row (tavrel_subsystem), their include paths hold
# only those folders, and the include-rule test checks every #include of the tree against this
# table (cmake/CheckIncludes.cmake), so an upward include or a circle fails the suite.
#
# engine/ is below every folder and may include only itself. Test files (a name with "test" in
# it) may include the shared fixtures in tests/support/ as well, which use only the engine;
# the end-to-end tests elsewhere in tests/ may use every folder.
set(TAVREL_LAYER_FOLDERS content settings scheduling device util update services host ui app tools bench script tests)

set(TAVREL_LAYER_content)
set(TAVREL_LAYER_settings content)
set(TAVREL_LAYER_scheduling)
set(TAVREL_LAYER_device settings content scheduling)
set(TAVREL_LAYER_util settings content scheduling device)
set(TAVREL_LAYER_update util settings content scheduling device ui)
set(TAVREL_LAYER_services update util settings content scheduling device ui)
set(TAVREL_LAYER_host services update util settings content scheduling device ui)
set(TAVREL_LAYER_ui)
set(TAVREL_LAYER_app host services update util settings content scheduling device ui)
set(TAVREL_LAYER_tools settings content)
set(TAVREL_LAYER_bench app host services update util settings content scheduling device ui tests)
set(TAVREL_LAYER_script host services update util settings content scheduling device ui)
set(TAVREL_LAYER_tests app host services update util settings content scheduling device ui)
