// The generated artwork against what the editor needs of it: an opaque background and frames
// that differ.

#include "tests/raster/RasterTestSupport.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// The strips of more than one frame (sizes at both scales are checked where the plug-in loads
// them).
const struct {
  const char* name;
  int frames;
} kStrips[] = {{"on_off", 2}, {"leyenda_btn", 2}, {"qmoor_knob_60", 60},
               {"pk_ls", 2},  {"FR_btn", 2},      {"separator_switch", 2},
               {"fileX", 2},  {"pk_hs", 2},       {"bypassEQ", 2}};

std::vector<uint32_t> Frame(const RasterBitmap& bmp, int frameHeight, int frame) {
  std::vector<uint32_t> pixels;
  for (int y = frame * frameHeight; y < (frame + 1) * frameHeight; ++y)
    for (int x = 0; x < bmp.GetWidth(); ++x)
      pixels.push_back(PixelAt(bmp, x, y));
  return pixels;
}

} // namespace

TEST(Artwork, BackgroundIsOpaqueEverywhere) {
  // It is copied without blending into the draw bitmap, which goes to the screen as it is.
  for (const char* file : {"bg@2x.png", "bg.png"}) {
    const auto bmp = LoadPNGFile(std::string(QUILLMOOR_ARTWORK_DIR) + "/" + file);
    ASSERT_NE(bmp, nullptr) << file;
    for (int y = 0; y < bmp->GetHeight(); ++y)
      for (int x = 0; x < bmp->GetWidth(); ++x)
        ASSERT_EQ(PixelAt(*bmp, x, y) >> 24, 0xFFu)
            << file << " is not opaque at " << x << "," << y;
  }
}

TEST(Artwork, FramesOfEveryStripDiffer) {
  for (const auto& strip : kStrips)
    for (const char* suffix : {"@2x.png", ".png"}) {
      const std::string file = std::string(strip.name) + suffix;
      const auto bmp = LoadPNGFile(std::string(QUILLMOOR_ARTWORK_DIR) + "/" + file);
      ASSERT_NE(bmp, nullptr) << file;
      ASSERT_EQ(bmp->GetHeight() % strip.frames, 0) << file << " does not split into frames";
      std::set<std::vector<uint32_t>> distinct;
      for (int f = 0; f < strip.frames; ++f)
        distinct.insert(Frame(*bmp, bmp->GetHeight() / strip.frames, f));
      EXPECT_EQ(int(distinct.size()), strip.frames) << file << " has frames that look the same";
    }
}
