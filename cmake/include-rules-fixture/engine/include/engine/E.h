#pragma once
#include "engine/E.h"
#include "high/High.h"
