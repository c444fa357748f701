#include "low/Low.h"
#include "TestSupport.h"
