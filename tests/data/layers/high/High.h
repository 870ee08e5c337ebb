#pragma once
// The higher layer of the checker's fixture: it links the lower one.

#include "low/Low.h"
