# A small tree for the include checker's own test: each line of expected.txt is a breach it
# must find here, and it must find no other.
set(TAVREL_LAYER_FOLDERS low high loopa loopb odd tests)
set(TAVREL_LAYER_low)
set(TAVREL_LAYER_high low)
set(TAVREL_LAYER_loopa loopb)
set(TAVREL_LAYER_loopb loopa)
set(TAVREL_LAYER_odd missing)
set(TAVREL_LAYER_tests high low)
