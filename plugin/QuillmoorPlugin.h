// The equaliser: twelve biquad bands and an output gain over stereo audio, 61 parameters, and the
// measured headphone response that the graph draws the curve over.
//
// Every consequence of a parameter change happens in OnParamChange, which mirrors values into the
// members below. The audio loop reads the plain band records under the lock; the graph reads the
// published values (plugin/editor/GraphData.h) without it, so everything it reads is a relaxed
// atomic that the reactions write.
#pragma once

#include "clap/IClapPlugin.h"
#include "dsp/BandCascade.h"
#include "dsp/BandFilter.h"
#include "framework/Containers.h"
#include "plugin/editor/GraphData.h"
#include "response/FrequencyGrid.h"

#include <cstdint>

class ITextControl;
class FileSelector;
struct BandPlan;
class ResponseGraph;
class IBitmapControl;

// Parameter indexes; the index is a parameter's identity in the host, presets, state and editor.
enum QuillmoorParam {
  kParamBandOn = 0,      // 0..11: "f1_btn" .. "f12_btn"
  kParamGraphViews = 12, // 12..15: "EQ_grafico", "FR_grafico", "FRyEQ_grafico", "TARGET_grafico"
  kParamTypeBand1 = 16,
  kParamTypeBand12 = 17,
  kParamBandValues = 18, // 18 + 3k: frequency, gain and Q of band k + 1
  kParamFreqResponse = 54,
  kParamSeparator = 55,
  kParamTargetLevel = 56,
  kParamUnloadResponse = 57,
  kParamOutGain = 58,
  kParamBypass = 59,
  kParamSplashScreen = 60,
  kNumParams = 61
};

constexpr int kValuesPerBand = 3; // frequency, gain, Q
constexpr int kNumPresets = 16;

class QuillmoorPlugin : public IClapPlugin {
public:
  // Main thread, from the factory's create.
  explicit QuillmoorPlugin(const clap_host* host);
  // Main thread, from the host's destroy.
  ~QuillmoorPlugin() override = default;

  // Lock held: activate (main thread), the host's reset and stop processing (audio thread). Clears
  // the band histories and nothing else, so a seek or a re-activation starts clean.
  void Reset() override;
  // Any thread that holds the lock: host events (audio thread), flush, state and preset loads.
  void OnParamChange(int paramIdx) override;
  // Audio thread, lock held.
  void ProcessDoubleReplacing(double** inputs, double** outputs, int nFrames) override;
  bool IsTailSilent() override;
  bool OnBlockEnd(bool silentInput) override;
  // Main thread, lock held (state save and load, presets).
  bool SerializePreset(StateChunk* chunk) override;
  int UnserializePreset(const StateChunk* chunk, int startPos) override;
  bool SerializeState(StateChunk* chunk) override;
  int UnserializeState(const StateChunk* chunk, int startPos) override;
  // Main thread inside activate, lock held.
  void SetSampleRate(double sampleRate) override;
  // Editor thread: switches the draw bitmap and loads the scale's images.
  bool OnEditorRescale(int scale) override;
  // Main thread, no lock held: reads a response file that a reaction asked for.
  void OnHostCallback() override;

  const BandFilter& GetBand(int band) const { return mBands[band]; }

private:
  void AddParams();
  // Main thread, the constructor's last step.
  void BuildEditor();
  // Lock held: what the editor shows of a parameter change (labels, graph, splash).
  void ShowBandValue(int slot, double value);
  void ShowResponseStatus(const char* path, bool exists);
  void RedrawGraph();
  bool BoolValue(int paramIdx) const;
  double DoubleValue(int paramIdx) const;
  void OnBandValueChange(int paramIdx);
  // Lock held: redesigns band k and publishes it to the graph.
  void RedesignBand(int k);
  // Lock held: which bands run, as the cascade takes them.
  void RunningBands(uint8_t* bandOn) const;
  void RequestResponseReload();
  // Main thread, no lock held: a picked file that holds parametric EQ or GraphicEQ lines is
  // applied to the bands (fitted where they cannot take it exactly) and the status label says
  // how; false when the file is none, so that it is read as a response.
  bool ApplyCorrectionFile(const char* path);
  // Lock held: every parameter the plan changes, each as a gesture the host records.
  void ApplyBandPlan(const BandPlan& plan);
  bool SerializeCustomPresetData(StateChunk* chunk);
  int UnserializeCustomPresetData(const StateChunk* chunk, int pos);

  // Editor references: null until the editor exists; every step that needs one is skipped.
  ITextControl* mBandLabels[kNumBands][kValuesPerBand] = {};
  ITextControl* mFileStatusLabel = nullptr;
  ITextControl* mOutLabel = nullptr;
  ITextControl* mSampleRateLabel = nullptr;
  FileSelector* mFileSelector = nullptr;
  ResponseGraph* mGraph = nullptr;
  IBitmapControl* mSplashImage = nullptr;

  // Mirrors, written only by OnParamChange. Those the graph reads are relaxed atomics.
  GraphByte mBandOn[kNumBands];
  GraphByte mGraphViews[kNumGraphViews];
  double mUnloadValue = 0.0;
  double mBandValues[kNumBands * kValuesPerBand] = {};
  uint8_t mSeparator = 0;
  GraphValue mTargetLevel;
  double mOutGainDb = 0.0;
  GraphByte mBypass;
  FastString* mi_pathStr = nullptr;

  // The audio loop's band records, and what the graph reads of them.
  BandFilter mBands[kNumBands];
  // Set by every reaction that changes which bands run or how; the tail is measured again at the
  // end of the block.
  bool mTailChanged = true;
  GraphBand mGraphBands[kNumBands];
  GraphValue mResponse[kGraphPoints];
  // Set under the lock by a reaction that needs the file read again; OnHostCallback reads it. A new
  // instance has not read its response yet (init reads it, without asking the host).
  bool mResponseReloadPending = true;
  // Set with it by "FR_file": the read that follows also updates the status label.
  bool mResponseStatusPending = false;
  // Main thread: the path of the response the graph shows, which a picked correction file leaves
  // in place of its own.
  FastString mShownResponsePath;
};
