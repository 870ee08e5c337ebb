#pragma once
// Resources built into the shared object (the editor's PNG images and its fonts), found by base
// name and type: "img/bg@2x.png" asked for as "png" is the resource bg@2x of type png. Neither the
// directory nor the name's own extension plays a part, and nothing is read from disk.

#include "img/BuiltInResources.h"

// Null when name is null or reduces to nothing, or when no resource has that base name and type.
// Any thread.
const BuiltInResource* FindBuiltInResource(const char* name, const char* type);
