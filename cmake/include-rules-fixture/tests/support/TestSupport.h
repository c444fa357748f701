#pragma once
#include "engine/E.h"
#include "low/Low.h"
