// Every way out of the lower layer that the checker must report.
#include "../high/High.h"
#include "High.h"
#include "high/High.h"
#include "low/Low.h"
#include "other/Other.h"
