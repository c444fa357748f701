#pragma once
#include "low/Low.h"
#include "engine/E.h"
