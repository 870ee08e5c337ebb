// A full redraw of an editor-sized scene of stock controls laid out as the editor's: the
// background, twelve bands of three 60-frame knobs, a switch, a number and three value labels,
// and the switches, fader and labels around them (114 controls). Targets on one core: 8 ms at
// full scale, 3 ms at half scale.

#include "graphics/IControls.h"
#include "platform/linux/IGraphicsLinux.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

// Builds one scene of controls by hand, then times marking it all dirty and painting it again. The
// scene's constructor attaches controls with bitmap ids from the second row of this table, then
// sets the scale, preloads that scale's row and rescales the controls, in that order. The
// benchmark builds the scene once before its loop, so the preload stays out of the timing. The
// scale argument doubles as the row index, so it has to be 0 or 1. A zero id with a null name ends
// each row, and a new image needs an entry in both.
const IBitmapResource kTables[2][14] = {{{100, "img/bg@2x.png"},
                                         {110, "img/on_off@2x.png"},
                                         {120, "img/view_switch@2x.png"},
                                         {130, "img/qmoor_knob_60@2x.png"},
                                         {140, "img/pk_ls@2x.png"},
                                         {150, "img/FR_btn@2x.png"},
                                         {160, "img/separator_switch@2x.png"},
                                         {180, "img/target_response@2x.png"},
                                         {190, "img/fileX@2x.png"},
                                         {200, "img/gainHandle@2x.png"},
                                         {210, "img/pk_hs@2x.png"},
                                         {220, "img/bypassEQ@2x.png"},
                                         {230, "img/splashScreen@2x.png"},
                                         {0, nullptr}},
                                        {{101, "img/bg.png"},
                                         {111, "img/on_off.png"},
                                         {121, "img/view_switch.png"},
                                         {131, "img/qmoor_knob_60.png"},
                                         {141, "img/pk_ls.png"},
                                         {151, "img/FR_btn.png"},
                                         {161, "img/separator_switch.png"},
                                         {181, "img/target_response.png"},
                                         {191, "img/fileX.png"},
                                         {201, "img/gainHandle.png"},
                                         {211, "img/pk_hs.png"},
                                         {221, "img/bypassEQ.png"},
                                         {231, "img/splashScreen.png"},
                                         {0, nullptr}}};

// The core without a plug-in: the scale is switched by hand as the editor's hook would.
struct EditorScene {
  // The positions and sizes below are literals on this 1600 by 1054 grid and stay the same
  // whichever scale is drawn.
  IGraphicsLinux graphics{nullptr, 1600, 1054, 0};

  explicit EditorScene(int scale) {
    const IText value(36, IColor(0xFFFFFFFF), "Bahnschrift", kTextBold, kAlignCentre);
    const IText number(36, IColor(0xB4FFFFFF), "Bahnschrift", kTextBold, kAlignCentre);
    const IText status(32, IColor(0x69FFFFFF), "Arial", 0, kAlignLeft);
    const IText rate(40, IColor(0x69FFFFFF), "Bahnschrift", 0, kAlignRight);
    const IText output(28, IColor(0xFF0A1F05), "Consolas", kTextBold, kAlignRight);

    graphics.AttachBackground(IBitmap(101, 1600, 1054));
    Bitmap(new ISwitchControl(nullptr, 1428, 916, -1, Frames(151, 114, 40, 2)), 1.0);
    Bitmap(new IContactControl(nullptr, 1542, 916, -1, Frames(191, 40, 40, 2)), 0.0);
    Text(IRECT(14, 8, 420, 30), status, "FILE NOT FOUND: /home/user/headphones.csv");
    Text(IRECT(1000, 1012, 1276, 1048), rate, "48000 Hz");
    for (int row = 0; row < 4; ++row)
      Bitmap(new ISwitchControl(nullptr, 1552, 24 + 48 * row, -1, Frames(121, 24, 24, 2)), 1.0);
    for (int i = 0; i < 12; ++i) {
      // Columns are 114 apart and 88 wide, which leaves a gap of 26; the last one, i = 11, starts
      // at 1308.
      const int x = 54 + 114 * i;
      for (int k = 0; k < 3; ++k) {
        // A 72-wide knob set in by 8 sits centred in the 88-wide column.
        auto* knob =
            new IKnobMultiControl(nullptr, x + 8, 686 + 104 * k, -1, Frames(131, 72, 72, 60));
        knob->mGearing = 6.0;
        // Spreads the 36 knobs evenly from 0 to 35/36, so no two hold the same value.
        Bitmap(knob, (i * 3 + k) / 36.0);
      }
      Bitmap(new ISwitchControl(nullptr, x, 653, -1, Frames(111, 88, 36, 2)), i % 2);
      // Room for two digits and the terminator; the highest band number is 12.
      char band[4];
      std::snprintf(band, sizeof band, "%d", i + 1);
      // The number takes exactly the switch's rectangle, 88 by 36 from y = 653, so the two have to
      // move together.
      Text(IRECT(x, 653, x + 88, 689), number, band);
    }
    Bitmap(new ISwitchControl(nullptr, 54, 998, -1, Frames(141, 88, 40, 2)), 0.0);
    Bitmap(new ISwitchControl(nullptr, 1308, 998, -1, Frames(211, 88, 40, 2)), 1.0);
    Bitmap(
        new IFaderControl(nullptr, 1420, 1014, 168, -1, Frames(201, 40, 36, 1), kFaderHorizontal),
        0.6);
    Text(IRECT(1532, 987, 1588, 1008), output, "-3.5");
    Bitmap(new ISwitchControl(nullptr, 0, 646, -1, Frames(221, 42, 36, 2)), 0.0);
    const IRECT splashSpot(176, 1012, 212, 1048);
    graphics.AttachControl(new IInvisibleSwitchControl(nullptr, &splashSpot, -1));
    // Each label starts 2 below its knob: the knobs start at 686, 790 and 894 and are 72 high, so
    // they end at 758, 862 and 966. Moving a knob row means moving its labels too.
    for (int i = 0; i < 12; ++i) {
      const int x = 54 + 114 * i;
      Text(IRECT(x, 760, x + 88, 786), value, "1000.0");
      Text(IRECT(x, 864, x + 88, 890), value, "-6.0");
      Text(IRECT(x, 968, x + 88, 994), value, "0.71");
    }
    Bitmap(new ISwitchControl(nullptr, 1428, 724, -1, Frames(161, 154, 32, 2)), 0.0);
    Bitmap(new IBitmapControl(nullptr, 1428, 804, -1, Frames(181, 154, 32, 1)), 0.0);
    // Centred on the background: (1600 - 920) / 2 = 340 and (1054 - 650) / 2 = 202. The pointer is
    // kept because the control is hidden after it is attached.
    auto* splash = new IBitmapControl(nullptr, 340, 202, -1, Frames(231, 920, 650, 1));
    Bitmap(splash, 0.0);
    splash->Hide(true);

    graphics.LoadFont(240, "img/AGENCYB.TTF");
    graphics.LoadFont(250, "img/consolab.ttf");
    graphics.LoadFont(260, "img/bahnschrift.ttf");
    graphics.Rescale(scale);
    graphics.PreloadBitmaps(kTables[scale]);
    // The controls were built with second-row ids whatever the scale, so each is told of the scale
    // once it is set and its bitmaps are preloaded.
    for (int i = 0; i < graphics.GetNControls(); ++i)
      graphics.GetControl(i)->Rescale(&graphics);
  }

  // Returns the address of one static bitmap that the next call overwrites. Use the result within
  // a single constructor call, as above; two calls in one expression would both point at the later
  // bitmap.
  static const IBitmap* Frames(int id, int w, int h, int n) {
    static IBitmap bitmap;
    bitmap = IBitmap(id, w, h, n);
    return &bitmap;
  }
  // Sets the value before attaching, so the control never sits in the scene without its starting
  // value.
  void Bitmap(IControl* control, double value) {
    control->SetValueFromPlug(value);
    graphics.AttachControl(control);
  }
  void Text(IRECT area, const IText& style, const char* text) {
    graphics.AttachControl(new ITextControl(nullptr, &area, &style, text));
  }
};

void FullRedraw(benchmark::State& state) {
  EditorScene scene(int(state.range(0)));
  IGraphics& g = scene.graphics;
  for (auto _ : state) {
    // Repeated in each iteration so that every pass times all the controls, not just those still
    // dirty from the last one.
    g.SetAllControlsDirty();
    IRECT area;
    // Called for the rectangle it fills in, which Draw then takes; its return value is not needed.
    g.IsDirty(&area);
    g.Draw(&area);
    benchmark::DoNotOptimize(g.GetDrawBitmap()->GetBits());
  }
  state.counters["controls"] = g.GetNControls();
}
BENCHMARK(FullRedraw)->Arg(kScaleFull)->Arg(kScaleHalf)->Unit(benchmark::kMillisecond);

} // namespace
