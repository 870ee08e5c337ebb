/*
 * Compares a rendering pixel by pixel with a stored PNG, or overwrites that PNG when the update
 * variable is set. A missing or differently sized reference ends the comparison early. Otherwise
 * the share of clearly different pixels decides, and the two diagnostic images are written before
 * the failure is reported.
 */
#include "tests/graphics/GoldenImage.h"

#include "raster/RasterPNG.h"
#include "tests/raster/RasterTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

std::string GoldenPath(const char* name) {
  return std::string(QUILLMOOR_TEST_DATA) + "/graphics/" + name;
}

constexpr int kChannelTolerance = 24;
constexpr double kDifferentShare = 0.002;

} // namespace

void ExpectMatchesGolden(const RasterBitmap& rendered, const char* name) {
  const std::string golden = GoldenPath(name);
  if (std::getenv("QUILLMOOR_UPDATE_GOLDEN")) {
    ASSERT_TRUE(RasterWritePNG(rendered, golden.c_str())) << "cannot write " << golden;
    return;
  }
  const auto expected = LoadPNGFile(golden);
  ASSERT_TRUE(expected) << golden << " is missing; QUILLMOOR_UPDATE_GOLDEN=1 makes it";
  ASSERT_EQ(expected->GetWidth(), rendered.GetWidth()) << name;
  ASSERT_EQ(expected->GetHeight(), rendered.GetHeight()) << name;

  RasterMemBitmap difference(rendered.GetWidth(), rendered.GetHeight());
  int different = 0;
  for (int y = 0; y < rendered.GetHeight(); ++y) {
    for (int x = 0; x < rendered.GetWidth(); ++x) {
      // Rows are stepped by each bitmap's own row span, which need not equal the width or match
      // the other bitmap's.
      const uint32_t a = rendered.GetBits()[y * rendered.GetRowSpan() + x];
      const uint32_t b = expected->GetBits()[y * expected->GetRowSpan() + x];
      int worst = 0;
      for (int shift = 0; shift < 32; shift += 8)
        worst = std::max(worst, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
      const bool off = worst > kChannelTolerance;
      different += off;
      // The reference's second-lowest byte, cut to a third (at most 85), gives a dim backdrop on
      // which the red pixels stand out.
      const uint32_t grey = ((b >> 8) & 0xFF) / 3;
      difference.GetBits()[y * difference.GetRowSpan() + x] =
          off ? 0xFFFF0000 : 0xFF000000 | grey << 16 | grey << 8 | grey;
    }
  }
  const double share = double(different) / (rendered.GetWidth() * rendered.GetHeight());
  // In a 100 x 100 image, 20 different pixels still pass and 21 fail.
  if (share > kDifferentShare) {
    RasterWritePNG(rendered, TestOutputPath(std::string("rendered-") + name).c_str());
    RasterWritePNG(difference, TestOutputPath(std::string("difference-") + name).c_str());
  }
  EXPECT_LE(share, kDifferentShare)
      << name << ": " << different << " pixels differ; see " << QUILLMOOR_TEST_OUTPUT;
}
