// Includes the checker must let through: its own layer and the one it links.
#include "high/High.h"
#include "low/Low.h"
