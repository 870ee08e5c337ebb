// The generated artwork against what the editor needs of it: every image at both scales, with
// the editor's frame sizes and counts, an opaque background and frames that differ.

#include "raster/RasterPNG.h"
#include "tests/raster/RasterTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <string>

namespace {

struct Expected {
  const char* name;
  int width, frameHeight, frames; // full scale
};

const Expected kImages[] = {
    {"bg", 1600, 1054, 1},
    {"on_off", 88, 36, 2},
    {"leyenda_btn", 24, 24, 2},
    {"qmoor_knob_60", 72, 72, 60},
    {"pk_ls", 88, 40, 2},
    {"FR_btn", 114, 40, 2},
    {"separator_switch", 154, 32, 2},
    {"target_response", 154, 32, 1},
    {"fileX", 40, 40, 2},
    {"gainHandle", 40, 36, 1},
    {"pk_hs", 88, 40, 2},
    {"bypassEQ", 42, 36, 2},
    {"splashScreen", 920, 650, 1},
};

std::unique_ptr<RasterMemBitmap> LoadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
  return std::unique_ptr<RasterMemBitmap>(RasterLoadPNG(bytes.data(), bytes.size()));
}

std::vector<uint32_t> Frame(const RasterBitmap& bmp, int frameHeight, int frame) {
  std::vector<uint32_t> pixels;
  for (int y = frame * frameHeight; y < (frame + 1) * frameHeight; ++y)
    for (int x = 0; x < bmp.GetWidth(); ++x)
      pixels.push_back(PixelAt(bmp, x, y));
  return pixels;
}

} // namespace

TEST(Artwork, EveryImageHasTheEditorsSizesAtBothScales) {
  for (const Expected& e : kImages)
    for (const int scale : {0, 1}) {
      const std::string file = std::string(e.name) + (scale == 0 ? "@2x.png" : ".png");
      const auto bmp = LoadFile(std::string(QUILLMOOR_ARTWORK_DIR) + "/" + file);
      ASSERT_NE(bmp, nullptr) << file << " is missing or does not decode";
      EXPECT_EQ(bmp->GetWidth(), e.width >> scale) << file;
      EXPECT_EQ(bmp->GetHeight(), (e.frameHeight >> scale) * e.frames) << file;
    }
}

TEST(Artwork, BackgroundIsOpaqueEverywhere) {
  // It is copied without blending into the draw bitmap, which goes to the screen as it is.
  for (const char* file : {"bg@2x.png", "bg.png"}) {
    const auto bmp = LoadFile(std::string(QUILLMOOR_ARTWORK_DIR) + "/" + file);
    ASSERT_NE(bmp, nullptr) << file;
    for (int y = 0; y < bmp->GetHeight(); ++y)
      for (int x = 0; x < bmp->GetWidth(); ++x)
        ASSERT_EQ(PixelAt(*bmp, x, y) >> 24, 0xFFu)
            << file << " is not opaque at " << x << "," << y;
  }
}

TEST(Artwork, FramesOfEveryStripDiffer) {
  for (const Expected& e : kImages) {
    if (e.frames < 2)
      continue;
    const auto bmp = LoadFile(std::string(QUILLMOOR_ARTWORK_DIR) + "/" + e.name + "@2x.png");
    ASSERT_NE(bmp, nullptr) << e.name;
    std::set<std::vector<uint32_t>> distinct;
    for (int f = 0; f < e.frames; ++f)
      distinct.insert(Frame(*bmp, e.frameHeight, f));
    EXPECT_EQ(int(distinct.size()), e.frames) << e.name << " has frames that look the same";
  }
}
