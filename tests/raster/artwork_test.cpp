// The generated artwork against what the editor needs of it: an opaque background, frames that
// differ, filter-type switches that light the shape their value makes, shapes that continue from
// a frame into the background without a seam, and the same images from every run.

#include "tests/raster/RasterTestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <set>
#include <string>

namespace {

// The images and their frame counts (their sizes at both scales are checked where the plug-in
// loads them).
const struct ImageSpec {
  const char* name;
  int frames;
} kImages[] = {{"bg", 1},
               {"on_off", 2},
               {"view_switch", 2},
               {"qmoor_knob_60", 60},
               {"pk_ls", 2},
               {"FR_btn", 2},
               {"separator_switch", 2},
               {"target_response", 1},
               {"fileX", 2},
               {"gainHandle", 1},
               {"pk_hs", 2},
               {"bypassEQ", 2},
               {"splashScreen", 1}};

// scale 0 is the "@2x" file, 1 the half-scale one.
std::unique_ptr<RasterMemBitmap> Load(const char* name, int scale) {
  return LoadPNGFile(std::string(QUILLMOOR_ARTWORK_DIR) + "/" + name + (scale == 0 ? "@2x" : "") +
                     ".png");
}

std::vector<uint32_t> Frame(const RasterBitmap& bmp, int frameHeight, int frame) {
  std::vector<uint32_t> pixels;
  for (int y = frame * frameHeight; y < (frame + 1) * frameHeight; ++y)
    for (int x = 0; x < bmp.GetWidth(); ++x)
      pixels.push_back(PixelAt(bmp, x, y));
  return pixels;
}

int Difference(uint32_t p, uint32_t q) {
  int most = 0;
  for (int shift = 0; shift < 32; shift += 8)
    most = std::max(most, std::abs(int(Channel(p, shift)) - int(Channel(q, shift))));
  return most;
}

// The panel's lit ink: bright teal.
bool IsLit(uint32_t p) {
  return (p >> 24) > 200 && Channel(p, 8) > 170 && Channel(p, 0) > 150 &&
         int(Channel(p, 8)) - int(Channel(p, 16)) > 40;
}

enum class Shape { kBell, kLowShelf, kHighShelf, kNone };

// The shape drawn in lit ink in a frame: the mean height of its lit pixels in the left, middle
// and right thirds of their extent tells a bell (middle highest) from a shelf (one end highest).
Shape LitShape(const RasterBitmap& bmp, int frameHeight, int frame) {
  int left = bmp.GetWidth(), right = -1;
  for (int y = 0; y < frameHeight; ++y)
    for (int x = 0; x < bmp.GetWidth(); ++x)
      if (IsLit(PixelAt(bmp, x, frame * frameHeight + y))) {
        left = std::min(left, x);
        right = std::max(right, x);
      }
  if (right - left < 6)
    return Shape::kNone;
  double sum[3] = {}, count[3] = {};
  for (int y = 0; y < frameHeight; ++y)
    for (int x = left; x <= right; ++x)
      if (IsLit(PixelAt(bmp, x, frame * frameHeight + y))) {
        const int third = std::min(2, 3 * (x - left) / (right - left + 1));
        sum[third] += y;
        count[third] += 1;
      }
  double height[3];
  for (int t = 0; t < 3; ++t)
    height[t] = count[t] > 0 ? -sum[t] / count[t] : -1e9;
  if (height[1] > height[0] + 2 && height[1] > height[2] + 2)
    return Shape::kBell;
  if (height[0] > height[2] + 4)
    return Shape::kLowShelf;
  if (height[2] > height[0] + 4)
    return Shape::kHighShelf;
  return Shape::kNone;
}

// Runs a program with arguments, no shell; true when it exits with 0.
bool RunProgram(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (std::string& arg : args)
    argv.push_back(arg.data());
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
         WEXITSTATUS(status) == 0;
}

} // namespace

TEST(Artwork, BackgroundIsOpaqueEverywhere) {
  // It is copied without blending into the draw bitmap, which goes to the screen as it is.
  for (const int scale : {0, 1}) {
    const auto bmp = Load("bg", scale);
    ASSERT_NE(bmp, nullptr);
    for (int y = 0; y < bmp->GetHeight(); ++y)
      for (int x = 0; x < bmp->GetWidth(); ++x)
        ASSERT_EQ(PixelAt(*bmp, x, y) >> 24, 0xFFu)
            << "scale " << scale << " is not opaque at " << x << "," << y;
  }
}

TEST(Artwork, FramesOfEveryStripDiffer) {
  for (const ImageSpec& image : kImages) {
    if (image.frames == 1)
      continue;
    for (const int scale : {0, 1}) {
      const auto bmp = Load(image.name, scale);
      ASSERT_NE(bmp, nullptr) << image.name;
      std::set<std::vector<uint32_t>> distinct;
      for (int f = 0; f < image.frames; ++f)
        distinct.insert(Frame(*bmp, bmp->GetHeight() / image.frames, f));
      EXPECT_EQ(int(distinct.size()), image.frames)
          << image.name << " at scale " << scale << " has frames that look the same";
    }
  }
}

TEST(Artwork, TypeSwitchesLightTheShapeTheirValueMakes) {
  // "TipoF1" 0 is a peaking band and 1 a low shelf; "TipoF12" 0 is a high shelf and 1 a
  // peaking band.
  const struct {
    const char* name;
    Shape frame0, frame1;
  } kSwitches[] = {{"pk_ls", Shape::kBell, Shape::kLowShelf},
                   {"pk_hs", Shape::kHighShelf, Shape::kBell}};
  for (const auto& sw : kSwitches)
    for (const int scale : {0, 1}) {
      const auto bmp = Load(sw.name, scale);
      ASSERT_NE(bmp, nullptr) << sw.name;
      const int frameHeight = bmp->GetHeight() / 2;
      EXPECT_EQ(LitShape(*bmp, frameHeight, 0), sw.frame0)
          << sw.name << " frame 0, scale " << scale;
      EXPECT_EQ(LitShape(*bmp, frameHeight, 1), sw.frame1)
          << sw.name << " frame 1, scale " << scale;
    }
}

TEST(Artwork, SwitchedOffBandsShowNoLight) {
  for (const int scale : {0, 1}) {
    const auto bmp = Load("on_off", scale);
    ASSERT_NE(bmp, nullptr);
    const int frameHeight = bmp->GetHeight() / 2;
    int lit[2] = {0, 0};
    for (int f = 0; f < 2; ++f)
      for (const uint32_t p : Frame(*bmp, frameHeight, f))
        lit[f] += IsLit(p);
    EXPECT_EQ(lit[0], 0) << "scale " << scale;
    EXPECT_GT(lit[1], 0) << "scale " << scale;
  }
}

TEST(Artwork, FramesMeetTheBackgroundWithoutASeam) {
  // The band keys and the target plate reach below their frames, the background drawing the
  // rest: where a frame covers the background in its last row, it shows what the background has
  // there. An unlit band key shows it everywhere it covers.
  const struct {
    const char* name;
    int frames, x, y; // the control's place at full scale
    bool wholeFirstFrame;
  } kPlaces[] = {{"on_off", 2, 54, 646, true},
                 {"on_off", 2, 54 + 114 * 11, 646, true},
                 {"target_response", 1, 1428, 804, false}};
  for (const int scale : {0, 1}) {
    const auto bg = Load("bg", scale);
    ASSERT_NE(bg, nullptr);
    for (const auto& place : kPlaces) {
      const auto bmp = Load(place.name, scale);
      ASSERT_NE(bmp, nullptr) << place.name;
      const int frameHeight = bmp->GetHeight() / place.frames;
      const int x0 = place.x >> scale, y0 = place.y >> scale;
      for (int f = 0; f < place.frames; ++f)
        for (int y = 0; y < frameHeight; ++y) {
          if (y != frameHeight - 1 && !(f == 0 && place.wholeFirstFrame))
            continue;
          for (int x = 0; x < bmp->GetWidth(); ++x) {
            const uint32_t pixel = PixelAt(*bmp, x, f * frameHeight + y);
            if (pixel >> 24 != 0xFF)
              continue;
            ASSERT_LE(Difference(pixel, PixelAt(*bg, x0 + x, y0 + y)), 3)
                << place.name << " frame " << f << " at scale " << scale << ", pixel " << x << ","
                << y;
          }
        }
    }
  }
}

TEST(Artwork, GeneratorDrawsTheSameImagesAgain) {
  const std::string folder = TestOutputPath("artwork-again");
  mkdir(folder.c_str(), 0755);
  ASSERT_TRUE(RunProgram(
      {QUILLMOOR_ARTWORK_GENERATOR, folder, QUILLMOOR_TEXT_FONT, QUILLMOOR_DISPLAY_FONT}));
  for (const ImageSpec& image : kImages)
    for (const char* suffix : {"@2x.png", ".png"}) {
      const std::string file = std::string("/") + image.name + suffix;
      EXPECT_EQ(ReadFileBytes(folder + file), ReadFileBytes(QUILLMOOR_ARTWORK_DIR + file))
          << file << " differs from the build's";
    }
}
