#include "low/Low.h"
#include "Low.h"
#include "TestSupport.h"
#include "nowhere/Gone.h"
