// The editor as the plug-in builds it: its controls in their order and places, and its images and
// fonts carried inside the built Quillmoor.clap itself.
#include "graphics/IControls.h"
#include "plugin/editor/EditorResources.h"
#include "plugin/editor/FileSelector.h"
#include "plugin/editor/GraphLegend.h"
#include "plugin/editor/ResponseGraph.h"
#include "plugin/editor/ValueKnob.h"
#include "tests/editor/EditorInstance.h"
#include "tests/raster/RasterTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <typeinfo>

namespace {

// What sits at an index: its class, its parameter and its rectangle.
struct Expected {
  // The position in the editor's list of controls. Other tests address controls by these numbers,
  // so a new order has to be carried over to them.
  int index;
  // A reference is enough, since the objects typeid yields live until the program ends.
  const std::type_info& type;
  // The id of the bound parameter, or -1 for a control that has none.
  int param;
  IRECT rect;
};

TEST(EditorLayout, ControlsInTheirOrderAndPlaces) {
  EditorInstance e;
  // The two tables below cover each index once: 20 fixed controls and 12 bands of 8 give 116. It
  // is an ASSERT because the checks that follow fetch controls by index.
  ASSERT_EQ(e.graphics->GetNControls(), 116);
  const Expected fixed[] = {
      {0, typeid(IBackgroundControl), -1, IRECT(0, 0, 1600, 1054)},
      {1, typeid(FileSelector), 54, IRECT(1428, 916, 1542, 956)},
      {2, typeid(IContactControl), 57, IRECT(1542, 916, 1582, 956)},
      {3, typeid(ResponseGraph), -1, IRECT(0, 0, 1600, 640)},
      {4, typeid(ITextControl), -1, IRECT(14, 8, 1340, 632)},
      {5, typeid(ITextControl), -1, IRECT(1000, 1012, 1276, 1048)},
      {6, typeid(ISwitchControl), 12, IRECT(1552, 24, 1576, 48)},
      {7, typeid(ISwitchControl), 14, IRECT(1552, 72, 1576, 96)},
      {8, typeid(ISwitchControl), 13, IRECT(1552, 120, 1576, 144)},
      {9, typeid(ISwitchControl), 15, IRECT(1552, 168, 1576, 192)},
      {10, typeid(GraphLegend), -1, IRECT(1356, 24, 1520, 48)},
      {71, typeid(ISwitchControl), 16, IRECT(54, 998, 142, 1038)},
      {72, typeid(ISwitchControl), 17, IRECT(1308, 998, 1396, 1038)},
      {73, typeid(IFaderControl), 58, IRECT(1420, 1014, 1588, 1050)},
      {74, typeid(ITextControl), -1, IRECT(1532, 987, 1588, 1008)},
      {75, typeid(ISwitchControl), 59, IRECT(0, 646, 42, 682)},
      {76, typeid(IInvisibleSwitchControl), 60, IRECT()},
      {113, typeid(ISwitchControl), 55, IRECT(1428, 724, 1582, 756)},
      {114, typeid(ValueKnob), 56, IRECT(1428, 804, 1582, 836)},
      {115, typeid(IBitmapControl), 60, IRECT(340, 202, 1260, 852)},
  };
  for (const Expected& x : fixed) {
    IControl* control = e.graphics->GetControl(x.index);
    // On a dereferenced pointer typeid gives the object's actual class, so a class derived from
    // the expected one fails as well.
    EXPECT_EQ(typeid(*control), x.type) << "control " << x.index;
    EXPECT_EQ(control->GetParamIdx(), x.param) << "control " << x.index;
    EXPECT_EQ(control->GetRECT(), x.rect) << "control " << x.index;
  }
  // The invisible switch has an empty rectangle of its own, so its place on the plate is checked
  // through its target rectangle.
  EXPECT_EQ(*e.At<IInvisibleSwitchControl>(76)->GetTargetRECT(), IRECT(176, 1012, 212, 1048));
  // The plate is 32 units high, so a gearing of 14 makes its full range a drag of 448 units.
  EXPECT_EQ(e.At<ValueKnob>(114)->mGearing, 14.0);

  for (int b = 0; b < 12; ++b) {
    SCOPED_TRACE("band " + std::to_string(b + 1));
    // Columns are 114 apart and the first five controls of each band are consecutive. Band 12,
    // with b = 11, starts at x 1308 and index 66, and its three knobs take parameters 51 to 53,
    // just before the selector's 54. The value labels come in a later run, from index 77.
    const int x = 54 + 114 * b, first = 11 + 5 * b;
    const Expected group[] = {
        {first, typeid(IKnobMultiControl), 18 + 3 * b, IRECT(x + 8, 686, x + 80, 758)},
        {first + 1, typeid(IKnobMultiControl), 19 + 3 * b, IRECT(x + 8, 790, x + 80, 862)},
        {first + 2, typeid(IKnobMultiControl), 20 + 3 * b, IRECT(x + 8, 894, x + 80, 966)},
        {first + 3, typeid(ISwitchControl), b, IRECT(x, 646, x + 88, 682)},
        {first + 4, typeid(ITextControl), -1, IRECT(x, 653, x + 88, 689)},
        {77 + 3 * b, typeid(ITextControl), -1, IRECT(x, 760, x + 88, 786)},
        {78 + 3 * b, typeid(ITextControl), -1, IRECT(x, 864, x + 88, 890)},
        {79 + 3 * b, typeid(ITextControl), -1, IRECT(x, 968, x + 88, 994)},
    };
    for (const Expected& g : group) {
      IControl* control = e.graphics->GetControl(g.index);
      EXPECT_EQ(typeid(*control), g.type) << "control " << g.index;
      EXPECT_EQ(control->GetParamIdx(), g.param) << "control " << g.index;
      EXPECT_EQ(control->GetRECT(), g.rect) << "control " << g.index;
    }
    // The knobs are 72 units high, so gearing 6 spreads the full range over a drag of 432.
    for (int k = 0; k < 3; ++k)
      EXPECT_EQ(e.At<IKnobMultiControl>(first + k)->mGearing, 6.0);
    EXPECT_EQ(e.LabelText(first + 4), std::to_string(b + 1));
  }
}

TEST(EditorLayout, ImagesComeFromTheTableOfTheScaleInForce) {
  EditorInstance e;
  for (int scale : {kScaleFull, kScaleHalf}) {
    // Rendering at the scale comes first, since the size checks below read the bitmap it was drawn
    // into.
    e.Render(scale);
    const RasterBitmap* bitmap = e.graphics->GetDrawBitmap();
    // The scale is used as a shift count: a shift by 1 turns 1600 by 1054 into 800 by 527.
    EXPECT_EQ(bitmap->GetWidth(), 1600 >> scale);
    EXPECT_EQ(bitmap->GetHeight(), 1054 >> scale);
    const IBitmapResource* table = EditorResourceTable(scale);
    int entries = 0;
    // An entry whose id is zero ends the table, so a table without one would be read past its end.
    for (const IBitmapResource* entry = table; entry->id; ++entry, ++entries) {
      // The parity of an id tells its scale, so an image listed in the wrong table fails here even
      // if its name looks right.
      EXPECT_EQ(entry->id % 2, scale) << entry->name;
      EXPECT_EQ(std::string(entry->name).find("@2x") != std::string::npos, scale == kScaleFull)
          << entry->name;
    }
    EXPECT_EQ(entries, 13);
  }
}

// The built module, not this test's own copy, must hold every image and font byte for byte.
TEST(EditorLayout, PluginFileCarriesEveryImageAndFont) {
  const std::vector<uint8_t> module = ReadFileBytes(QUILLMOOR_CLAP_PATH);
  ASSERT_FALSE(module.empty()) << QUILLMOOR_CLAP_PATH;
  std::vector<std::string> files;
  for (int scale : {kScaleFull, kScaleHalf})
    for (const IBitmapResource* entry = EditorResourceTable(scale); entry->id; ++entry)
      files.push_back(entry->name);
  for (const EditorFont& font : kEditorFonts)
    files.push_back(font.name);
  // Two tables of 13 images and 3 fonts. The count keeps the loop below from passing over a list
  // that came out short or empty.
  ASSERT_EQ(files.size(), 29u);
  for (const std::string& name : files) {
    const std::vector<uint8_t> bytes = ReadFileBytes(std::string(QUILLMOOR_BUILD_DIR) + "/" + name);
    // The search would find an empty pattern at the very start of any module, so a file that is
    // missing or nearly empty has to be stopped here.
    ASSERT_GT(bytes.size(), 64u) << name << " was not built";
    // The bytes must lie in the module in one unbroken run, so an image stored compressed or in
    // pieces would not be found.
    const auto found = std::search(module.begin(), module.end(),
                                   std::boyer_moore_searcher<std::vector<uint8_t>::const_iterator>(
                                       bytes.begin(), bytes.end()));
    EXPECT_NE(found, module.end()) << name << " is not inside " << QUILLMOOR_CLAP_PATH;
  }
}

} // namespace
