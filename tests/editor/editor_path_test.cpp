// The response-file path the selector holds, as hosts keep it: through the real "clap.state",
// byte for byte, and shown again when a project reopens.
#include "graphics/IControls.h"
#include "tests/editor/EditorInstance.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr int kStatusLabel = 4;
const std::string kMeasurement = QUILLMOOR_TEST_DATA "/autoeq/Sennheiser HD 650.csv";

// A path of exactly length bytes that names no file, in the mixed case of real folders.
std::string MissingPathOf(size_t length) {
  std::string path = "/home/Listener";
  // Grows until cutting can give the exact size, leaving 4 bytes for ".csv". For 1024, 36
  // additions of 28 to the first 14 make 1022, which is cut to 1020. length must be at least 4, or
  // the subtraction below wraps round.
  while (path.size() + 4 < length)
    path += "/Headphone Measurements 2026";
  path.resize(length - 4);
  return path + ".csv";
}

bool SamePixels(const RasterBitmap& a, const RasterBitmap& b) {
  // Checked first, because the loops index both bitmaps by a's size.
  if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight())
    return false;
  // Each bitmap uses its own row span, and padding beyond the width is not compared.
  for (int y = 0; y < a.GetHeight(); ++y)
    for (int x = 0; x < a.GetWidth(); ++x)
      if (a.GetBits()[y * a.GetRowSpan() + x] != b.GetBits()[y * b.GetRowSpan() + x])
        return false;
  return true;
}

TEST(EditorPath, StateRoundTripKeepsItByteForByte) {
  // The last path is the longest a state can carry.
  const std::string paths[] = {"/a.csv", "", "/tmp/My \"HD 650\" 'open'/Messung für Kopfhörer.csv",
                               MissingPathOf(1024)};
  for (const std::string& path : paths) {
    EditorInstance e;
    const std::vector<uint8_t> state = WithPath(e.SaveState(), path);
    ASSERT_TRUE(e.LoadState(state)) << path;
    EXPECT_EQ(e.Path(), path);
    // Compares the whole state, so a change to anything besides the path fails too.
    EXPECT_EQ(e.SaveState(), state) << "saved again differently: " << path;
  }
}

TEST(EditorPath, ProjectSavedWithAFileReopensShowingIt) {
  EditorInstance saving;
  ASSERT_TRUE(saving.LoadState(WithPath(saving.SaveState(), kMeasurement)));
  EXPECT_EQ(saving.LabelText(kStatusLabel), "") << "the file exists";
  const std::vector<uint8_t> project = saving.SaveState();

  EditorInstance reopened;
  ASSERT_TRUE(reopened.LoadState(project));
  EXPECT_EQ(reopened.Path(), kMeasurement);
  EXPECT_EQ(reopened.LabelText(kStatusLabel), "");
  // Equal pictures alone would also pass if neither editor drew the response, so both must differ
  // from one without a file.
  EditorInstance fresh;
  for (int scale : {kScaleFull, kScaleHalf}) {
    EXPECT_TRUE(SamePixels(*reopened.Render(scale), *saving.Render(scale))) << "scale " << scale;
    EXPECT_FALSE(SamePixels(*reopened.Render(scale), *fresh.Render(scale)))
        << "the reopened project does not show its response, scale " << scale;
  }
}

TEST(EditorPath, LongestPathIsReportedWhole) {
  EditorInstance e;
  const std::string path = MissingPathOf(1024);
  ASSERT_TRUE(e.LoadState(WithPath(e.SaveState(), path)));
  // 16 bytes of message and 1024 of path make 1040 to be wrapped.
  const std::string text = "FILE NOT FOUND: " + path;
  EXPECT_EQ(e.LabelText(kStatusLabel), text);
  // Drawn as the label draws it, the wrapped text stays inside the label's area.
  ITextControl* label = e.At<ITextControl>(kStatusLabel);
  for (int scale : {kScaleFull, kScaleHalf}) {
    e.Render(scale);
    IText style(32, IColor(0x69FFFFFF), "Arial", 0, kAlignLeft);
    // A copy, since DrawIText is handed a pointer to it.
    IRECT area = label->GetRECT();
    // Clipping is off so that the returned height can exceed the area.
    const int height =
        e.graphics->DrawIText(&style, text.c_str(), &area, kRasterTextNoClip | kRasterTextWrap);
    // Empty text measures one line, so the message must take more than two.
    EXPECT_GT(height, 2 * e.graphics->DrawIText(&style, "", &area, 0)) << "not wrapped";
    // The area is 624 high, from 8 to 632.
    EXPECT_LE(height, area.H()) << "scale " << scale << ": the text runs out of its area";
  }
}

} // namespace
