#pragma once
// The table of resources built into the shared object (the editor's PNG images and its fonts),
// generated at build time by EmbedResources.cmake.

#include <cstddef>

struct BuiltInResource {
  const char* baseName; // file name without directory and extension, e.g. "bg@2x", "AGENCYB"
  const char* type;     // the file's extension in lower case: "png", "ttf"
  const unsigned char* data;
  size_t size;
};

extern const BuiltInResource kBuiltInResources[];
extern const size_t kBuiltInResourceCount;
