/*
 * Draws one row per entry of kRows: a line sample across the row's left half, then the name from
 * about two thirds on. The colours are the graph's own constants, so a sample matches its curve.
 * Positions come from the stored left, top and row size, not from the control's rectangle.
 */
#include "plugin/editor/GraphLegend.h"

#include "graphics/IGraphics.h"
#include "plugin/editor/GraphStyle.h"
#include "raster/RasterFont.h"

#include <iterator>

namespace {

struct LegendRow {
  const char* text;
  const IColor* colour;
  bool dashed;
};

constexpr LegendRow kRows[] = {{"EQ", &kGraphColourEQ, false},
                               {"FR+EQ", &kGraphColourFRyEQ, false},
                               {"FR", &kGraphColourFR, false},
                               {"TARGET", &kGraphColourTarget, true}};

constexpr int kLegendTextSize = 24;

} // namespace

GraphLegend::GraphLegend(IAudioPlugin* plug, int left, int top, int rowWidth, int rowHeight)
    : IControl(plug, -1, IRECT(left, top, left + rowWidth, top + rowHeight)), mRowWidth(rowWidth),
      mRowHeight(rowHeight), mLeft(left), mTop(top),
      mText(kLegendTextSize, IColor(0xFFFFFFFF), kGraphFace, 0, kAlignLeft) {}

void GraphLegend::Rescale(IGraphics*) {
  mText.mCached = nullptr;
}

void GraphLegend::Draw(IGraphics* graphics) {
  const int x = mLeft;
  for (int r = 0; r < int(std::size(kRows)); ++r) {
    // One empty row height separates the rows: with a height of 20 they start 0, 40, 80 and 120
    // below mTop.
    const int top = mTop + 2 * r * mRowHeight;
    const int y = top + mRowHeight / 2;
    if (kRows[r].dashed)
      graphics->DrawDashedHLine(kRows[r].colour, x, x + mRowWidth / 2, y, true, 1.0f);
    else
      graphics->DrawThickLine(kRows[r].colour, x, y, x + mRowWidth / 2, y, 1, true, 1.0f);
    // The division comes first: in a row 100 wide the text starts at 66, clear of the sample's end
    // at 50.
    IRECT rect(x + 2 * (mRowWidth / 3), top, x + mRowWidth, top + mRowHeight);
    graphics->DrawIText(&mText, kRows[r].text, &rect, kRasterTextNoClip);
  }
}
