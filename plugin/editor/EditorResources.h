#pragma once
// The editor's bitmap resources, one table per drawing scale, and its three font files.
// Identifiers come in pairs: the even base names the full-scale "@2x" image, base + 1 the
// half-scale one.

#include "graphics/IGraphics.h"

enum EditorBitmapId {
  kBackgroundBitmap = 100,
  kBandSwitchBitmap = 110,
  kViewSwitchBitmap = 120,
  kKnobBitmap = 130,
  kLowShelfSwitchBitmap = 140,
  kFileButtonBitmap = 150,
  kSeparatorSwitchBitmap = 160,
  kTargetPlateBitmap = 180,
  kUnloadButtonBitmap = 190,
  kFaderHandleBitmap = 200,
  kHighShelfSwitchBitmap = 210,
  kBypassSwitchBitmap = 220,
  kSplashBitmap = 230,
};

constexpr int kNumEditorBitmaps = 13;

// The table for kScaleFull or kScaleHalf, ended by an entry with id 0. Built once per process on
// first use; any thread.
const IBitmapResource* EditorResourceTable(int scale);

// The unresolved bitmap a control is constructed with: full-scale frame size, frame count and the
// half-scale identifier, resolved by the graphics core for the scale in force.
IBitmap EditorBitmap(EditorBitmapId baseId);

struct EditorFont {
  int id;
  const char* name;
};

// In the order they are registered.
extern const EditorFont kEditorFonts[3];
