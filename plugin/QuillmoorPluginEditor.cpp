// The editor, built when the host creates its GUI and gone when it destroys it: 116 controls in a
// fixed order (later ones draw over earlier ones and are hit first), the fonts, and the link to
// the plug-in base. Positions are full-scale units of the 1600 by 1054 editor.

#include "plugin/QuillmoorPlugin.h"

#include "graphics/IControls.h"
#include "platform/linux/IGraphicsLinux.h"
#include "plugin/editor/EditorResources.h"
#include "plugin/editor/FileSelector.h"
#include "plugin/editor/GraphLegend.h"
#include "plugin/editor/ResponseGraph.h"
#include "plugin/editor/ValueKnob.h"
#include "product/ProductInfo.h"

#include <cstdio>
#include <memory>
#include <mutex>

namespace {

constexpr int kEditorWidth = 1600;
constexpr int kEditorHeight = 1054;
constexpr int kGraphHeight = 640;

// Band b's column starts at 54 + 114 × (b - 1).
constexpr int kBandColumnLeft = 54;
constexpr int kBandColumnStep = 114;
constexpr int kBandColumnWidth = 88;
constexpr int kKnobInset = 8;
constexpr int kBandKnobTop[kValuesPerBand] = {686, 790, 894};
constexpr int kBandLabelTop[kValuesPerBand] = {760, 864, 968};
constexpr int kBandLabelHeight = 26;
constexpr double kBandKnobGearing = 6.0;
constexpr double kTargetKnobGearing = 14.0;

// Legend rows and view switches, top to bottom: the parameters in the rows' order.
constexpr int kViewSwitchParams[kNumGraphViews] = {kParamGraphViews + 0, kParamGraphViews + 2,
                                                   kParamGraphViews + 1, kParamGraphViews + 3};

const IText kStatusStyle(32, IColor(0x69FFFFFF), "Arial", 0, kAlignLeft);
const IText kRateStyle(40, IColor(0x69FFFFFF), "Bahnschrift", 0, kAlignRight);
const IText kBandNumberStyle(36, IColor(0xB4FFFFFF), "Bahnschrift", kTextBold, kAlignCentre);
const IText kOutputStyle(28, IColor(0xFF0A1F05), "Consolas", kTextBold, kAlignRight);
// 32 regular rather than 36 bold: "-24.0 dB" and "18.81 k" then stay inside their 88-wide strips.
const IText kValueStyle(32, IColor(0xFFFFFFFF), "Bahnschrift", 0, kAlignCentre);

} // namespace

void QuillmoorPlugin::BuildEditor() {
  // Owned here until attached: construction that runs out of memory must not leak the editor.
  std::unique_ptr<IGraphicsLinux> owner(new IGraphicsLinux(this, kEditorWidth, kEditorHeight, 0));
  IGraphicsLinux* graphics = owner.get();
  graphics->SetBundleID(kProductId);
  graphics->SetDefaultScale(kScaleHalf);
  graphics->SetHandleMouseOver(true);
  graphics->SetShowTooltips(true);
  graphics->SetEnableMouseWheel(true);

  auto attach = [graphics](auto* control) {
    graphics->AttachControl(control);
    return control;
  };
  auto text = [&](IRECT area, const IText& style, const char* initial) {
    return attach(new ITextControl(this, &area, &style, initial));
  };

  graphics->AttachBackground(EditorBitmap(kBackgroundBitmap));
  const IBitmap fileButton = EditorBitmap(kFileButtonBitmap);
  attach(new FileSelector(this, this, 1428, 916, kParamFreqResponse, &fileButton));
  const IBitmap unloadButton = EditorBitmap(kUnloadButtonBitmap);
  attach(new IContactControl(this, 1542, 916, kParamUnloadResponse, &unloadButton));
  mGraph =
      attach(new ResponseGraph(this, 0, 0, kEditorWidth, kGraphHeight, mShownBandOn, mGraphViews,
                               mTargetLevel, mShownBypass, mGraphBands, mModel.response));
  // Wide and tall enough for "FILE NOT FOUND: " and the longest path the state can hold, wrapped
  // left of the legend: a text running past its area would leave stale pixels on a change.
  mFileStatusLabel = text(IRECT(14, 8, 1340, 632), kStatusStyle, "");
  mFileStatusLabel->SetWrapping(true);
  mSampleRateLabel = text(IRECT(1000, 1012, 1276, 1048), kRateStyle, "");
  const IBitmap viewSwitch = EditorBitmap(kViewSwitchBitmap);
  for (int row = 0; row < kNumGraphViews; ++row)
    attach(new ISwitchControl(this, 1552, 24 + 48 * row, kViewSwitchParams[row], &viewSwitch));
  attach(new GraphLegend(this, 1356, 24, 164, 24));

  const IBitmap knob = EditorBitmap(kKnobBitmap);
  const IBitmap bandSwitch = EditorBitmap(kBandSwitchBitmap);
  IKnobMultiControl* bandKnobs[kNumBands][kValuesPerBand];
  for (int k = 0; k < kNumBands; ++k) {
    const int x = kBandColumnLeft + kBandColumnStep * k;
    for (int v = 0; v < kValuesPerBand; ++v) {
      const int param = kParamBandValues + kValuesPerBand * k + v;
      bandKnobs[k][v] =
          attach(new IKnobMultiControl(this, x + kKnobInset, kBandKnobTop[v], param, &knob));
      bandKnobs[k][v]->mGearing = kBandKnobGearing;
    }
    attach(new ISwitchControl(this, x, 646, kParamBandOn + k, &bandSwitch));
    char number[4];
    std::snprintf(number, sizeof number, "%d", k + 1);
    text(IRECT(x, 653, x + kBandColumnWidth, 689), kBandNumberStyle, number);
  }

  const IBitmap lowShelfSwitch = EditorBitmap(kLowShelfSwitchBitmap);
  attach(new ISwitchControl(this, 54, 998, kParamTypeBand1, &lowShelfSwitch));
  const IBitmap highShelfSwitch = EditorBitmap(kHighShelfSwitchBitmap);
  attach(new ISwitchControl(this, 1308, 998, kParamTypeBand12, &highShelfSwitch));
  const IBitmap faderHandle = EditorBitmap(kFaderHandleBitmap);
  IFaderControl* outFader = attach(
      new IFaderControl(this, 1420, 1014, 168, kParamOutGain, &faderHandle, kFaderHorizontal));
  mOutLabel = text(IRECT(1532, 987, 1588, 1008), kOutputStyle, "");
  mOutLabel->SetValuedControl(outFader);
  const IBitmap bypassSwitch = EditorBitmap(kBypassSwitchBitmap);
  attach(new ISwitchControl(this, 0, 646, kParamBypass, &bypassSwitch));
  const IRECT splashSpot(176, 1012, 212, 1048);
  attach(new IInvisibleSwitchControl(this, &splashSpot, kParamSplashScreen));
  const IBitmap splash = EditorBitmap(kSplashBitmap);
  std::unique_ptr<IBitmapControl> splashImage(
      new IBitmapControl(this, 340, 202, kParamSplashScreen, &splash));

  for (int k = 0; k < kNumBands; ++k) {
    const int x = kBandColumnLeft + kBandColumnStep * k;
    for (int v = 0; v < kValuesPerBand; ++v) {
      mBandLabels[k][v] = text(
          IRECT(x, kBandLabelTop[v], x + kBandColumnWidth, kBandLabelTop[v] + kBandLabelHeight),
          kValueStyle, "");
      mBandLabels[k][v]->SetValuedControl(bandKnobs[k][v]);
    }
  }

  const IBitmap separatorSwitch = EditorBitmap(kSeparatorSwitchBitmap);
  attach(new ISwitchControl(this, 1428, 724, kParamSeparator, &separatorSwitch));
  const IBitmap targetPlate = EditorBitmap(kTargetPlateBitmap);
  attach(new ValueKnob(this, 1428, 804, kParamTargetLevel, &targetPlate))->mGearing =
      kTargetKnobGearing;
  // Attached last so that it covers everything and takes every click over it.
  mSplashImage = attach(splashImage.release());

  for (const EditorFont& font : kEditorFonts)
    graphics->LoadFont(font.id, font.name);
  AttachGraphics(owner.release());
}

bool QuillmoorPlugin::CreateEditor() {
  std::lock_guard<std::recursive_mutex> lock(GetMutex());
  if (!GetGraphics()) {
    BuildEditor();
    mRedrawGraph = true;
  }
  RefreshEditor();
  return true;
}

void QuillmoorPlugin::DestroyEditor() {
  std::lock_guard<std::recursive_mutex> lock(GetMutex());
  for (auto& labels : mBandLabels)
    for (ITextControl*& label : labels)
      label = nullptr;
  mFileStatusLabel = mOutLabel = mSampleRateLabel = nullptr;
  mGraph = nullptr;
  mSplashImage = nullptr;
  IClapPlugin::DestroyEditor();
}

bool QuillmoorPlugin::OnEditorRescale(int scale) {
  IGraphics* graphics = IGraphics::FromEditor(GetGraphics());
  if (!graphics)
    return false;
  graphics->Rescale(scale);
  graphics->PreloadBitmaps(EditorResourceTable(scale));
  return true;
}
