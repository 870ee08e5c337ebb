// IGraphicsLinux's platform services: built-in resources by base name and type, the editor's
// bitmaps at both scales, font registration under both names, and the paths.

#include "platform/linux/IGraphicsLinux.h"
#include "platform/linux/Resources.h"
#include "platform/linux/SystemFont.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <memory>
#include <pwd.h>
#include <string>
#include <unistd.h>

namespace {

// Checks what the Linux graphics class gives the editor without a window: built-in resources,
// decoded bitmaps, registered fonts, paths, and refusals. The fixture makes a new graphics object
// for each test, with no plug-in behind it. Fonts reach further than that object: they are
// registered through it but looked up by FamilyFor through the free function CreateSystemFont, so
// the checks on unregistered names must come before any registration. The user data test changes
// the process environment and puts it back at the end.
class GraphicsLinux : public ::testing::Test {
protected:
  IGraphicsLinux mGraphics{nullptr, 1600, 1054, 0};
};

// Reports which family the font lookup settles on for a face, which may be a substitute. The text
// returned for a null font matches no family compared here.
std::string FamilyFor(const char* face) {
  SystemFontRequest request;
  request.face = face;
  request.height = 20;
  std::unique_ptr<SystemFont> font(CreateSystemFont(request));
  return font ? font->GetFamilyName() : "(no font)";
}

TEST(BuiltInResources, FoundByBaseNameAndType) {
  const struct {
    const char* name;
    const char* type;
    const char* baseName; // null: must not be found
  } cases[] = {
      {"img/bg@2x.png", "png", "bg@2x"},
      {"bg.png", "png", "bg"},
      {"img/target_response@2x.png", "png", "target_response@2x"},
      {"/some/other/dir/knob/qmoor_knob_60.png", "png", "qmoor_knob_60"},
      {"img/bg@2x.jpeg", "png", "bg@2x"}, // the name's own extension plays no part
      {"img/bg@2x", "png", "bg@2x"},
      {"img/AGENCYB.TTF", "ttf", "AGENCYB"},
      {"img/consolab.ttf", "ttf", "consolab"},
      {"img/bahnschrift.otf", "ttf", "bahnschrift"},
      {"img/bg@2x.png", "ttf", nullptr},
      {"img/consolab.ttf", "png", nullptr},
      {"img/bg@3x.png", "png", nullptr},
      {"img/", "png", nullptr},
      {"img/.png", "png", nullptr},
      {"", "png", nullptr},
      {"img/bg@2x.png", "", nullptr},
      {"../../../etc/passwd", "png", nullptr},
  };
  for (const auto& c : cases) {
    const BuiltInResource* resource = FindBuiltInResource(c.name, c.type);
    if (!c.baseName) {
      EXPECT_EQ(resource, nullptr) << c.name << " of type " << c.type << " must not be found";
      continue;
    }
    ASSERT_NE(resource, nullptr) << c.name << " of type " << c.type << " is not found";
    EXPECT_STREQ(resource->baseName, c.baseName) << c.name;
    EXPECT_GT(resource->size, 0u) << c.name;
  }
  EXPECT_EQ(FindBuiltInResource(nullptr, "png"), nullptr);
  EXPECT_EQ(FindBuiltInResource("img/bg.png", nullptr), nullptr);
  // The 13 pictures listed in the next test, at two scales each, make the 26 images; adding a
  // resource means changing this number and its message.
  EXPECT_EQ(kBuiltInResourceCount, 29u) << "26 images and 3 fonts are built in";
}

// Every image of the editor's two resource tables, with its full-scale frame size and frames.
TEST_F(GraphicsLinux, EveryBitmapDecodesAtItsFrameSize) {
  const struct {
    const char* name;
    int width, frameHeight, frames;
  } images[] = {
      {"bg", 1600, 1054, 1},
      {"on_off", 88, 36, 2},
      {"view_switch", 24, 24, 2},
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
  for (const auto& image : images)
    for (int scale : {kScaleFull, kScaleHalf}) {
      const std::string name =
          std::string("img/") + image.name + (scale == kScaleFull ? "@2x" : "") + ".png";
      std::unique_ptr<RasterBitmap> bitmap(mGraphics.PlatformLoadBitmap(0, name.c_str()));
      ASSERT_NE(bitmap, nullptr) << name << " is missing or does not decode";
      EXPECT_EQ(bitmap->GetWidth(), image.width >> scale) << name;
      // Frames are stacked downwards and the scale is a shift, 0 for full and 1 for half: the knob
      // strip has 72 * 60 = 4320 rows at full scale and 36 * 60 = 2160 at half.
      EXPECT_EQ(bitmap->GetHeight(), (image.frameHeight >> scale) * image.frames) << name;
    }
}

TEST_F(GraphicsLinux, MissingBitmapsAndFontsAnswerNothing) {
  for (const char* name : {"img/missing.png", "img/consolab.ttf", "", "img/"})
    EXPECT_EQ(mGraphics.PlatformLoadBitmap(0, name), nullptr) << name;
  EXPECT_EQ(mGraphics.PlatformLoadBitmap(0, nullptr), nullptr);
  for (const char* name : {"img/arial.ttf", "img/bg@2x.png", ""})
    EXPECT_FALSE(mGraphics.PlatformLoadFont(0, name)) << name;
}

TEST_F(GraphicsLinux, RegisteredFontsAnswerToBothNames) {
  // Before registration the editor's face names are unknown to the machine.
  for (const char* face : {"Bahnschrift", "Consolas", "Agency FB"})
    EXPECT_NE(FamilyFor(face), "Bebas Neue") << face;
  EXPECT_NE(FamilyFor("Bahnschrift"), "OSP-DIN");

  for (const char* name : {"img/AGENCYB.TTF", "img/consolab.ttf", "img/bahnschrift.ttf"}) {
    EXPECT_TRUE(mGraphics.PlatformLoadFont(240, name)) << name;
    EXPECT_TRUE(mGraphics.PlatformLoadFont(240, name)) << name << " registered a second time";
  }
  const struct {
    const char* face;
    const char* family;
  } names[] = {{"Bahnschrift", "OSP-DIN"},       {"OSP-DIN", "OSP-DIN"},
               {"Consolas", "DejaVu Sans Mono"}, {"Agency FB", "Bebas Neue"},
               {"Bebas Neue", "Bebas Neue"},     {"Arial", "Liberation Sans"}};
  // OSP-DIN and Bebas Neue are asked for under the editor's face name and under their own. Arial
  // is not registered here, so Liberation Sans has to come from the machine's fonts.
  for (const auto& n : names)
    EXPECT_EQ(FamilyFor(n.face), n.family) << "face asked for: " << n.face;
}

TEST_F(GraphicsLinux, ExecutableAndBundleFolderAreThisProgram) {
  char expected[PATH_MAX];
  ASSERT_NE(realpath("/proc/self/exe", expected), nullptr);
  FastString path;
  ASSERT_TRUE(mGraphics.GetExecutablePath(&path));
  EXPECT_STREQ(path.Get(), expected) << "the code is linked into this test program";

  std::string folder(expected);
  // Keeps the last slash: "/a/b/test" becomes "/a/b/", the form GetBundleFolderPath must return.
  folder.erase(folder.rfind('/') + 1);
  ASSERT_TRUE(mGraphics.GetBundleFolderPath(&path));
  EXPECT_EQ(path.Get(), folder);
}

TEST_F(GraphicsLinux, UserDataPathFollowsXdg) {
  const char* saved = std::getenv("XDG_DATA_HOME");
  // A copy is kept because setenv and unsetenv below may invalidate the text getenv returned.
  const std::string restore = saved ? saved : "";
  const passwd* user = getpwuid(getuid());
  ASSERT_NE(user, nullptr);
  // The expected fallback is built from the user database, not from HOME.
  const std::string home = std::string(user->pw_dir) + "/.local/share";

  const struct {
    const char* xdg; // null: unset
    std::string expected;
  } cases[] = {
      {"/srv/data", "/srv/data"}, {"/srv/data//", "/srv/data"}, {nullptr, home}, {"", home},
      {"relative/share", home}, // relative values are invalid under the XDG rules
  };
  for (const auto& c : cases) {
    if (c.xdg)
      setenv("XDG_DATA_HOME", c.xdg, 1);
    else
      unsetenv("XDG_DATA_HOME");
    // Filled beforehand so that a call that leaves the path alone is caught.
    FastString path("stale");
    // EXPECT lets the loop run on to the restoring code; an ASSERT would return early and leave
    // the variable changed for later tests.
    EXPECT_TRUE(mGraphics.GetUserDataPath(&path)) << (c.xdg ? c.xdg : "(unset)");
    EXPECT_EQ(path.Get(), c.expected) << "XDG_DATA_HOME " << (c.xdg ? c.xdg : "(unset)");
  }
  if (saved)
    setenv("XDG_DATA_HOME", restore.c_str(), 1);
  else
    unsetenv("XDG_DATA_HOME");
}

TEST_F(GraphicsLinux, WithoutAWindowNothingOpens) {
  EXPECT_FALSE(mGraphics.WindowIsOpen());
  EXPECT_EQ(mGraphics.OpenWindow(nullptr), nullptr);
  EXPECT_EQ(mGraphics.GetWindow(), nullptr);
}

TEST_F(GraphicsLinux, FilePromptOffersOnlyToOpen) {
  // Counts callbacks, as a refusal is to be told by the return value alone.
  struct Client : IFilePromptClient {
    // Editor thread.
    void OnFilePromptDone(const char*, bool) override { ++calls; }
    int calls = 0;
  } client;
  EXPECT_FALSE(mGraphics.PromptForFile(&client, 1, "", "csv txt")) << "a save prompt was offered";
  EXPECT_FALSE(mGraphics.PromptForFile(&client, 2, "", "csv txt"));
  EXPECT_EQ(client.calls, 0) << "a prompt that was refused told its client";
}

} // namespace
