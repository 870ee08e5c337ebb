#pragma once
// The lower layer of the checker's fixture.

#include <cstddef>
