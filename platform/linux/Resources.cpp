/*
 * Finds a built-in resource by reducing the requested name to its base name and searching the
 * table in order for an exact match of name and type.
 */
#include "platform/linux/Resources.h"

#include <cstring>
#include <string_view>

namespace {

// The last path component without its extension; a leading dot names a file, not an extension.
std::string_view BaseName(std::string_view name) {
  while (!name.empty() && name.back() == '/')
    name.remove_suffix(1);
  const size_t slash = name.rfind('/');
  if (slash != std::string_view::npos)
    name.remove_prefix(slash + 1);
  // Only the last extension goes: "bg.v2.png" becomes "bg.v2", and ".png" stays whole.
  const size_t dot = name.rfind('.');
  if (dot != std::string_view::npos && dot > 0)
    name = name.substr(0, dot);
  return name;
}

} // namespace

const BuiltInResource* FindBuiltInResource(const char* name, const char* type) {
  if (!name || !type)
    return nullptr;
  const std::string_view base = BaseName(name);
  if (base.empty())
    return nullptr;
  for (size_t i = 0; i < kBuiltInResourceCount; ++i) {
    const BuiltInResource& resource = kBuiltInResources[i];
    if (base == resource.baseName && std::strcmp(type, resource.type) == 0)
      return &resource;
  }
  return nullptr;
}
