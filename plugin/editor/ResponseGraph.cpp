/*
 * Paints the graph in layers: level lines, target, frequency lines with the curves, handles and
 * last the bypass sign. Draw first copies the bands into a snapshot that curves and handles share,
 * so a handle sits on the settings its curve was computed from. Response, target level, view
 * switches and bypass are read directly where they are needed. Curves and handles use the same
 * step and frequency table, which keeps their points lined up.
 */
#include "plugin/editor/ResponseGraph.h"

#include "dsp/BandMagnitude.h"
#include "graphics/IGraphics.h"
#include "plugin/editor/GraphGeometry.h"
#include "plugin/editor/GraphStyle.h"
#include "raster/RasterFont.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace {

constexpr IColor kBlack(0xFF000000);
constexpr IColor kWhite(0xFFFFFFFF);
constexpr IColor kHandleRim(0xFF646464);
constexpr IColor kHandleFace(0xFF1F1F1F);
constexpr int kGridTextSize = 26;
constexpr int kHandleRimRadius = kGraphHandleRadius;
constexpr int kHandleFaceRadius = 12;
constexpr int kBypassShadowOffset = 12;
constexpr int kBypassBarWidth = 90;
constexpr int kBypassBarHeight = 30;
constexpr int kBypassHatchThickness = 16;
constexpr int kMaxHatchLines = 64;

struct GridEntry {
  double frequency;
  const char* label;
};

// The frequency grid's labelled lines: f(i) of the points 0, 40, 104, 182, 298, 391, 485, 611,
// 706 and 800, to six digits. A line is drawn where a point's f(i) matches to a tenth of a hertz;
// only the next entry is compared, so the last is never reached.
constexpr GridEntry kGrid[] = {
    {19.9526, "20"}, {49.9671, "50"}, {100.245, "100"}, {199.558, "200"}, {498.756, "500"},
    {1000.41, "1K"}, {1993.25, "2K"}, {4989.23, "5K"},  {9985.78, "10K"}, {19952.6, "20K"}};

// f(i) for i = 0 .. kGraphPoints + 1, the point past the end bounding the last handle interval.
const double* GridFrequencies() {
  static const struct Table {
    double f[kGraphPoints + 2];
    Table() {
      for (int i = 0; i < kGraphPoints + 2; ++i)
        f[i] = GraphFrequency(i, kGraphPoints);
    }
  } table;
  return table.f;
}

} // namespace

ResponseGraph::ResponseGraph(IAudioPlugin* plug, int left, int top, int width, int height,
                             const GraphByte (&bandOn)[kNumBands],
                             const GraphByte (&graphViews)[kNumGraphViews],
                             const GraphValue& targetLevel, const GraphByte& bypass,
                             const GraphBand (&bands)[kNumBands],
                             const GraphValue (&response)[kGraphPoints])
    : IControl(plug, -1, IRECT(left, top, left + width, top + height)), mBandOn(bandOn),
      mGraphViews(graphViews), mTargetLevel(targetLevel), mBypass(bypass), mBands(bands),
      mResponse(response), mWidth(width), mHeight(height), mLeft(left), mTop(top),
      mGridText(kGridTextSize, IColor(0x7FFFFFFF), kGraphFace, 0, kAlignLeft),
      mHandleTextOn(kGridTextSize, kWhite, kGraphFace, kTextBold, kAlignCentre),
      mHandleTextOff(kGridTextSize, IColor(0x7FFFFFFF), kGraphFace, kTextBold, kAlignCentre) {
  // The sign's text size follows from its plate: at height 400 the box is 160 high and dy is 48,
  // so the plate is 64 high and the text size 54.
  const GraphBypassBox sign = GraphBypassPlace(width, height);
  const int plateHeight = (sign.box.B - sign.dy) - (sign.box.T + sign.dy);
  mBypassText = IText(plateHeight - 10, kBlack, kGraphFace, kTextBold, kAlignCentre);
}

void ResponseGraph::Draw(IGraphics* graphics) {
  // One snapshot per drawing: every point of a curve comes from the same band values.
  BandSnapshot snapshot;
  for (int b = 0; b < kNumBands; ++b) {
    snapshot.bands[b] = mBands[b].Load();
    snapshot.on[b] = mBandOn[b].Get() == 1;
  }
  DrawLevelLines(graphics);
  if (mGraphViews[kGraphViewTarget].Get() == 1) {
    graphics->DrawDashedHLine(&kGraphColourTarget, 0, mWidth, mHeight / 2, true, 1.0f);
  }
  DrawCurves(graphics, snapshot);
  DrawHandles(graphics, snapshot);
  if (mBypass.Get() == 1)
    DrawBypassSign(graphics);
}

void ResponseGraph::Rescale(IGraphics*) {
  for (IText* text : {&mGridText, &mHandleTextOn, &mHandleTextOff, &mBypassText})
    text->mCached = nullptr;
}

void ResponseGraph::DrawLevelLines(IGraphics* graphics) {
  for (const GraphLevelLine& line : kGraphLevelLines) {
    const int y = GraphLevelLineY(line.dB, mHeight);
    graphics->DrawThickLine(&kBlack, 0, y, mWidth, y, 0, true, 0.3f);
    IRECT rect(mLeft, y, mLeft + 30, y + 30);
    graphics->DrawIText(&mGridText, line.label, &rect, kRasterTextNoClip);
  }
}

void ResponseGraph::DrawCurves(IGraphics* graphics, const BandSnapshot& snapshot) {
  const double* grid = GridFrequencies();
  // Integer division comes before the conversion, so step is a whole number and any remainder of
  // the width stays unused at the right; a width below kGraphPoints would put every point at x 0.
  // DrawHandles must use the same step.
  const double step = double(mWidth / kGraphPoints);
  const double target = mTargetLevel.Get();
  const BandFilter(&bands)[kNumBands] = snapshot.bands;
  const bool showFR = mGraphViews[kGraphViewFR].Get() == 1;
  const bool showSum = mGraphViews[kGraphViewFRyEQ].Get() == 1;
  const bool showEQ = mGraphViews[kGraphViewEQ].Get() == 1;
  int k = 0;
  int prevX = 0, prevEQ = 0, prevFR = 0, prevSum = 0;
  for (int i = 0; i < kGraphPoints; ++i) {
    const double f = grid[i];
    // Both sides are cut to tenths of a hertz: 1000.41 becomes 10004. k is tested first so that
    // kGrid is not read past its end.
    if (k < int(std::size(kGrid)) && int(10.0 * f) == int(10.0 * kGrid[k].frequency)) {
      const int x = int(i * step);
      graphics->DrawThickLine(&kBlack, x, 0, x, mHeight, 0, true, 0.3f);
      const IRECT box(x, mHeight - 23, x + 45, mHeight);
      graphics->FillIRect(&kBlack, &box, 0.4f);
      IRECT label(x + 4, mHeight - 25, x + 20, mHeight);
      graphics->DrawIText(&mGridText, kGrid[k].label, &label, kRasterTextNoClip);
      ++k;
    }
    // A response on target lies at 0 dB, mid-height. With target 80, response 83 and height 400, y
    // is trunc(200 - 39.9) = 160.
    const double fr = mResponse[i].Get() - target;
    // Every band shares one rate in this plug-in, so the sine is taken once per point.
    double eq = 0.0, rate = 0.0, phi = 0.0;
    // Bands in series multiply their magnitudes, so their dB values add: +3 and -1 give +2. With
    // no band on, eq stays 0 and its curve is flat.
    for (int b = 0; b < kNumBands; ++b) {
      if (!snapshot.on[b])
        continue;
      // rate starts at 0 so that the first enabled band with a nonzero rate computes phi; a band
      // with another rate computes it anew.
      if (bands[b].sampleRate != rate) {
        rate = bands[b].sampleRate;
        phi = BandPhi(rate, f);
      }
      eq += BandMagnitudeDbAtPhi(bands[b], phi);
    }
    const int x = int(i * step);
    const int yEQ = GraphCurveY(eq, mHeight);
    const int yFR = GraphCurveY(fr, mHeight);
    const int ySum = GraphCurveY(fr + eq, mHeight);
    if (i > 0) {
      // Only the segment's new end is tested, and only against the bottom edge: a NaN level
      // becomes a y far below and is skipped, while a point above the graph has a negative y and
      // still draws.
      if (showFR && yFR <= mHeight)
        graphics->DrawFadingLine(&kGraphColourFR, prevX, prevFR, x, yFR, 2, true, 1.0f);
      if (showSum && ySum <= mHeight)
        graphics->DrawFadingLine(&kGraphColourFRyEQ, prevX, prevSum, x, ySum, 2, true, 1.0f);
      if (showEQ && yEQ <= mHeight)
        graphics->DrawFadingLine(&kGraphColourEQ, prevX, prevEQ, x, yEQ, 2, true, 1.0f);
    }
    // Updated for hidden curves and skipped segments too, so the next segment starts at the point
    // just before it.
    prevX = x;
    prevEQ = yEQ;
    prevFR = yFR;
    prevSum = ySum;
  }
}

void ResponseGraph::DrawHandles(IGraphics* graphics, const BandSnapshot& snapshot) {
  const BandFilter(&bands)[kNumBands] = snapshot.bands;
  const double* grid = GridFrequencies();
  const double step = double(mWidth / kGraphPoints);
  // Handles draw in the order of their points, bands of one point in band order, as a scan of
  // the points would find them; later handles cover earlier ones.
  struct Handle {
    int point, band;
  } handles[kNumBands];
  int count = 0;
  // Bands that are off keep a handle, drawn at half opacity. A frequency outside the grid or
  // exactly on a point gives -1 and no handle. Each band adds at most one, so the array cannot
  // overflow.
  for (int b = 0; b < kNumBands; ++b) {
    const int j = GraphHandlePoint(bands[b].frequency, grid, kGraphPoints);
    if (j >= 0)
      handles[count++] = {j, b};
  }
  // Stability keeps band order among equal points: bands 0, 1 and 2 at points 120, 40 and 120 draw
  // in the order 1, 0, 2.
  std::stable_sort(handles, handles + count,
                   [](const Handle& a, const Handle& b) { return a.point < b.point; });
  for (int n = 0; n < count; ++n) {
    const int b = handles[n].band;
    const GraphHandleCentre c =
        GraphHandlePlace(handles[n].point, step, bands[b].gain, mWidth, mHeight, mTop);
    const bool on = snapshot.on[b];
    const float alpha = on ? 1.0f : 0.5f;
    graphics->FillCircle(&kHandleRim, c.cx, c.cy, kHandleRimRadius, alpha, true);
    graphics->FillCircle(&kHandleFace, c.cx, c.cy, kHandleFaceRadius, alpha, true);
    char number[12];
    snprintf(number, sizeof number, "%d", b + 1);
    const int x = int(c.cx), y = int(c.cy);
    // The box is far smaller than the 26-unit digits: it positions them rather than bounding them,
    // which is why the text is drawn unclipped.
    IRECT rect(x - 5, y - 10, x + 10, y - 3);
    graphics->DrawIText(on ? &mHandleTextOn : &mHandleTextOff, number, &rect, kRasterTextNoClip);
  }
}

void ResponseGraph::DrawBypassSign(IGraphics* graphics) {
  // The shadow goes first so that the white sign covers it, leaving black showing 12 units to the
  // right and below. The black text comes last because it needs the white plate under it.
  DrawBypassPattern(graphics, kBlack, kBypassShadowOffset);
  DrawBypassPattern(graphics, kWhite, 0);
  const GraphBypassBox sign = GraphBypassPlace(mWidth, mHeight);
  const IRECT& box = sign.box;
  IRECT plate(box.L + sign.dx, box.T + sign.dy + 14, box.R - sign.dx, box.B - sign.dy);
  graphics->DrawIText(&mBypassText, "BYPASSED", &plate, kRasterTextNoClip);
}

void ResponseGraph::DrawBypassPattern(IGraphics* graphics, const IColor& colour, int offset) {
  const GraphBypassBox sign = GraphBypassPlace(mWidth, mHeight);
  const IRECT box(sign.box.L + offset, sign.box.T + offset, sign.box.R + offset,
                  sign.box.B + offset);
  const IRECT bars[] = {IRECT(box.L, box.T, box.L + kBypassBarWidth, box.B),
                        IRECT(box.R - kBypassBarWidth, box.T, box.R, box.B),
                        IRECT(box.L, box.T, box.R, box.T + kBypassBarHeight),
                        IRECT(box.L, box.B - kBypassBarHeight, box.R, box.B)};
  for (const IRECT& bar : bars)
    graphics->FillIRect(&colour, &bar, 1.0f);
  GraphHatchLine lines[kMaxHatchLines];
  // GraphHatchLines counts the lines that exist, even beyond the array, so the count is cut to
  // those written. The hatching moves with the box: an offset of 12 raises c by 24, 12 in x and 12
  // in y.
  const int count = std::min(GraphHatchLines(box, lines, kMaxHatchLines), kMaxHatchLines);
  for (int n = 0; n < count; ++n)
    graphics->DrawThickLine(&colour, lines[n].x1, lines[n].y1, lines[n].x2, lines[n].y2,
                            kBypassHatchThickness, false, 1.0f);
  // Filled after the hatching to give the text a plain ground; the insets depend only on the box's
  // size, so they hold for any offset.
  const IRECT plate(box.L + sign.dx, box.T + sign.dy, box.R - sign.dx, box.B - sign.dy);
  graphics->FillIRect(&colour, &plate, 1.0f);
}
