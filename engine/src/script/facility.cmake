# The script domain facility: its tests load the C# assemblies built in script/ (wired there),
# and run twice: once with the JIT (the plain registration) and once in the runtime's
# interpreter, each case in a process of its own, since the runtime starts once per process.
if(TARGET engine_script_tests)
  gtest_discover_tests(engine_script_tests TEST_PREFIX "interpreter." DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 120 LABELS engine_script_tests ENVIRONMENT "TAVREL_SCRIPT_EXECUTION=interpreter")
  # A layer hoarding memory, with the heap bounded, under both executions.
  foreach(execution jit interpreter)
    add_test(NAME heap_bound.${execution}.RogueHeap COMMAND engine_script_tests --gtest_filter=RogueHeap.*)
    set_tests_properties(heap_bound.${execution}.RogueHeap PROPERTIES TIMEOUT 120 LABELS engine_script_tests
      ENVIRONMENT "TAVREL_SCRIPT_EXECUTION=${execution};TAVREL_SCRIPT_HEAP_LIMIT_MIB=64")
  endforeach()
endif()
