# Read by CTest after the app's cases are discovered. The kill tests time a whole run and kill
# others within that time: two at once skew each other's clock, so they take turns.
set_tests_properties(UpdateKill.KilledAtRandomMomentsItResumesAndNeverListsAWrongFile
                     UpdateKill.KilledAnywhereInAStartTheNextStartStillStartsTheGameLayer PROPERTIES RESOURCE_LOCK update_kill)
