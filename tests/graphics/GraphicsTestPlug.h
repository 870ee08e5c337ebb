#pragma once
// A small plug-in for the editor tests: a few parameters of each kind, the Linux graphics core
// with a parameter-change timer that only records, and a log of what the core asks of the
// plug-in base. Host events come out of the real "clap.params" flush.

#include "clap/IClapPlugin.h"
#include "graphics/IControls.h"
#include "platform/linux/IGraphicsLinux.h"
#include "tests/support/TestHost.h"

#include <string>
#include <vector>

enum TestParam {
  kParamPower,   // bool, off
  kParamGain,    // double -12..12 dB, 0
  kParamFreq,    // exp 20..20000 Hz, 1000
  kParamMix,     // double 0..100 %, 50
  kParamMode,    // double 0..2, 0: a three-state switch
  kParamTrigger, // bool: a contact
  kParamLevel,   // double -60..0 dB, -20: a fader
  kParamInvert,  // bool, "Normal"/"Inverted", display negated not used
  kNumTestParams
};

// The core with the view's parameter-change timer, text entry and screen recorded instead of run;
// with windowed set, each is recorded and then run by the real X11 view as well.
class TestGraphics : public IGraphicsLinux {
public:
  using IGraphicsLinux::IGraphicsLinux;

  // Editor thread, plug-in lock held.
  void SetParamChangeTimer(int ticks) override {
    timerTicks = ticks;
    if (windowed)
      IGraphicsLinux::SetParamChangeTimer(ticks);
  }
  // Editor thread, plug-in lock held.
  void CancelParamChangeTimer() override {
    timerTicks = 0;
    if (windowed)
      IGraphicsLinux::CancelParamChangeTimer();
  }
  // Editor thread: records where text entry would open.
  bool PromptUserInput(IControl* control, IParam* param, const IRECT* rect, int flags, IText* text,
                       IColor& background, int delay, int x, int y) override {
    promptControl = control;
    promptParam = param;
    promptRect = rect ? *rect : *control->GetTargetRECT();
    return !windowed || IGraphicsLinux::PromptUserInput(control, param, rect, flags, text,
                                                        background, delay, x, y);
  }
  // Editor thread, at the end of Draw.
  void DrawScreen(const IRECT* rect) override {
    screenRect = *rect;
    if (windowed)
      IGraphicsLinux::DrawScreen(rect);
  }

  bool windowed = false;
  int timerTicks = 0;
  IControl* promptControl = nullptr;
  IParam* promptParam = nullptr;
  IRECT promptRect;
  IRECT screenRect;
};

class GraphicsTestPlug : public IClapPlugin {
public:
  // One record per call from the editor side: 'b' gesture begin, 'e' gesture end, 'c' a change
  // reaching OnParamChange with the parameter's normalised value.
  struct Call {
    char kind;
    int param;
    double value;
    bool operator==(const Call& o) const {
      return kind == o.kind && param == o.param && value == o.value;
    }
  };

  explicit GraphicsTestPlug(const clap_host* host);
  // Deletes a core that was never attached; an attached one is the base's.
  ~GraphicsTestPlug() override;

  // Makes the core (editor-sized by default); AttachMadeGraphics hands it to the base once the
  // test has attached its controls.
  TestGraphics* MakeGraphics(int width = 1600, int height = 1054);
  void AttachMadeGraphics() { AttachGraphics(mMade); }
  // The scene keeps its core across the host's GUI sessions: the tests hold it.
  void DestroyEditor() override {}
  TestGraphics* Graphics() const { return mMade; }

  // Editor thread.
  void BeginParamGesture(int paramIdx, bool lock) override;
  // Editor thread.
  void EndParamGesture(int paramIdx, bool lock) override;
  // Any thread applying a parameter change, plug-in lock held.
  void OnParamChange(int paramIdx) override;
  // Editor thread: as an editor's hook, switches the draw bitmap and loads that scale's table.
  bool OnEditorRescale(int scale) override;

  // The events the host receives from a flush, as text: "begin 3", "value 3 0.25", "end 3".
  std::vector<std::string> FlushToHost();

  std::vector<Call> calls;
  const IBitmapResource* resourceTables[2] = {nullptr, nullptr};
  int rescales = 0;

private:
  TestGraphics* mMade = nullptr;
};

// A host and the test plug-in with its core, ready for controls.
struct EditorFixture {
  TestHost host;
  GraphicsTestPlug plug{host.Get()};
  TestGraphics* graphics = plug.MakeGraphics();
};
