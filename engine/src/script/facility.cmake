# The script domain facility: its tests load the C# assemblies built in script/ (wired there),
# and run twice: once with the JIT (the plain registration) and once in the runtime's
# interpreter, each case in a process of its own, since the runtime starts once per process.
if(TARGET engine_script_tests)
  gtest_discover_tests(engine_script_tests TEST_PREFIX "interpreter." DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 120 LABELS engine_script_tests ENVIRONMENT "TAVREL_SCRIPT_EXECUTION=interpreter")
endif()
