/*
 * Describes the editor's images once and derives from that list both the per-scale resource tables
 * and the bitmaps that controls start from. A table entry's identifier is the list's base plus the
 * scale, so tables and bitmaps agree on it. EditorBitmap pairs the half-scale identifier with
 * full-scale sizes.
 */
#include "plugin/editor/EditorResources.h"

#include <string>

namespace {

struct BitmapFacts {
  EditorBitmapId id;
  const char* stem; // "img/<stem>@2x.png" at full scale, "img/<stem>.png" at half
  int width, frameHeight, frames;
};

const BitmapFacts kBitmaps[kNumEditorBitmaps] = {
    {kBackgroundBitmap, "bg", 1600, 1054, 1},
    {kBandSwitchBitmap, "on_off", 88, 36, 2},
    {kViewSwitchBitmap, "view_switch", 24, 24, 2},
    {kKnobBitmap, "qmoor_knob_60", 72, 72, 60},
    {kLowShelfSwitchBitmap, "pk_ls", 88, 40, 2},
    {kFileButtonBitmap, "FR_btn", 114, 40, 2},
    {kSeparatorSwitchBitmap, "separator_switch", 154, 32, 2},
    {kTargetPlateBitmap, "target_response", 154, 32, 1},
    {kUnloadButtonBitmap, "fileX", 40, 40, 2},
    {kFaderHandleBitmap, "gainHandle", 40, 36, 1},
    {kHighShelfSwitchBitmap, "pk_hs", 88, 40, 2},
    {kBypassSwitchBitmap, "bypassEQ", 42, 36, 2},
    {kSplashBitmap, "splashScreen", 920, 650, 1},
};

struct ResourceTable {
  std::string names[kNumEditorBitmaps];
  IBitmapResource entries[kNumEditorBitmaps + 1];

  explicit ResourceTable(int scale) {
    for (int i = 0; i < kNumEditorBitmaps; ++i) {
      names[i] =
          std::string("img/") + kBitmaps[i].stem + (scale == kScaleFull ? "@2x.png" : ".png");
      entries[i] = {kBitmaps[i].id + scale, names[i].c_str()};
    }
    entries[kNumEditorBitmaps] = {0, nullptr};
  }
};

} // namespace

const EditorFont kEditorFonts[3] = {
    {240, "img/AGENCYB.TTF"}, {250, "img/consolab.ttf"}, {260, "img/bahnschrift.ttf"}};

const IBitmapResource* EditorResourceTable(int scale) {
  QM_ASSERT(scale == kScaleFull || scale == kScaleHalf,
            "scale == kScaleFull || scale == kScaleHalf");
  static const ResourceTable full(kScaleFull);
  static const ResourceTable half(kScaleHalf);
  return scale == kScaleFull ? full.entries : half.entries;
}

IBitmap EditorBitmap(EditorBitmapId baseId) {
  for (const BitmapFacts& facts : kBitmaps)
    if (facts.id == baseId)
      return IBitmap(facts.id + kScaleHalf, facts.width, facts.frameHeight, facts.frames);
  AssertionFailed(__func__, "editorBitmapUnknown");
}
