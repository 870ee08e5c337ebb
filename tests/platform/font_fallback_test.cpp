// Font search on a machine where fontconfig knows no fonts at all: only what the process
// registered can serve. A binary of its own, since fontconfig reads its configuration once.

#include "platform/linux/FontRegistry.h"
#include "platform/linux/Resources.h"
#include "platform/linux/SystemFont.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

std::unique_ptr<SystemFont> Font(const char* face, bool bold) {
  SystemFontRequest request;
  request.face = face;
  request.height = 24;
  request.weight = bold ? 700 : 400;
  return std::unique_ptr<SystemFont>(CreateSystemFont(request));
}

// A configuration that names no font directory.
std::string WriteEmptyFontconfigFile() {
  // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
  // pointer to a literal.
  char dir[] = "/tmp/quillmoor-fontconfig-XXXXXX";
  if (!mkdtemp(dir))
    return "";
  const std::string path = std::string(dir) + "/fonts.conf";
  FILE* file = std::fopen(path.c_str(), "w");
  if (!file)
    return "";
  std::fputs("<?xml version=\"1.0\"?>\n<fontconfig>\n</fontconfig>\n", file);
  std::fclose(file);
  return path;
}

TEST(FontFallback, FirstRegisteredFontServesWhenNothingIsFound) {
  const std::string config = WriteEmptyFontconfigFile();
  ASSERT_FALSE(config.empty()) << "cannot write a fontconfig file";
  // This must come before the first font request, because a configuration that is already loaded
  // would not see the variable.
  ASSERT_EQ(setenv("FONTCONFIG_FILE", config.c_str(), 1), 0);

  // Runs before the registrations below; afterwards the same request is served by the fallback.
  EXPECT_EQ(Font("Arial", false), nullptr) << "with no font anywhere there is nothing to draw with";

  // The order matters: bahnschrift goes in first, so its family, OSP-DIN, is the one expected as
  // fallback. The null alias leaves the fonts with their own names.
  for (const char* file : {"img/bahnschrift.ttf", "img/consolab.ttf"}) {
    const BuiltInResource* resource = FindBuiltInResource(file, "ttf");
    ASSERT_NE(resource, nullptr) << file;
    ASSERT_TRUE(RegisterFontData(resource->data, resource->size, nullptr)) << file;
  }
  for (const char* face : {"Arial", "", static_cast<const char*>(nullptr)}) {
    auto font = Font(face, true);
    ASSERT_NE(font, nullptr) << "no fallback for " << (face ? face : "(null)");
    EXPECT_STREQ(font->GetFamilyName(), "OSP-DIN")
        << "the first registered font must serve for " << (face ? face : "(null)");
  }
  // This font was registered second, so finding it shows that a name match wins over the
  // first-registered fallback.
  auto registered = Font("DejaVu Sans Mono", false);
  ASSERT_NE(registered, nullptr);
  EXPECT_STREQ(registered->GetFamilyName(), "DejaVu Sans Mono")
      << "a registered family must be found by its own name";

  // The file goes first, since rmdir removes nothing but an empty directory.
  std::remove(config.c_str());
  rmdir(config.substr(0, config.rfind('/')).c_str());
}

} // namespace
