// Font search on a machine where fontconfig knows no fonts at all: only what the process
// registered can serve. A binary of its own, since fontconfig reads its configuration once.

#include "platform/linux/FontRegistry.h"
#include "platform/linux/Resources.h"
#include "platform/linux/SystemFont.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

std::unique_ptr<SystemFont> Font(const char* face, bool bold) {
  SystemFontRequest request;
  request.face = face;
  request.height = 24;
  request.weight = bold ? 700 : 400;
  return std::unique_ptr<SystemFont>(CreateSystemFont(request));
}

TEST(FontFallback, FirstRegisteredFontServesWhenNothingIsFound) {
  ASSERT_EQ(setenv("FONTCONFIG_FILE", QUILLMOOR_TEST_DATA "/platform/no-fonts.conf", 1), 0);

  EXPECT_EQ(Font("Arial", false), nullptr) << "with no font anywhere there is nothing to draw with";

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
  auto registered = Font("DejaVu Sans Mono", false);
  ASSERT_NE(registered, nullptr);
  EXPECT_STREQ(registered->GetFamilyName(), "DejaVu Sans Mono")
      << "a registered family must be found by its own name";
}

} // namespace
