#include "raster/RasterPNG.h"
#include "tests/editor/EditorInstance.h"

#include <gtest/gtest.h>

namespace {

TEST(EditorRender, Look) {
  EditorInstance e;
  RasterWritePNG(*e.Render(kScaleFull), "/tmp/i8-full.png");
  RasterWritePNG(*e.Render(kScaleHalf), "/tmp/i8-half.png");
}

} // namespace
