// The equaliser: twelve biquad bands and an output gain over stereo audio, 61 parameters, and the
// measured headphone response that the graph draws the curve over.
//
// Threads. The audio loop's state (band records, switches, bypass, gain) belongs to the DSP
// state's owner, the audio thread while the instance is active: OnParamChange keeps it and
// touches nothing else. Everything the editor shows is main-thread state, brought up to date by
// RefreshEditor (the editor's tick, the main-thread callback) from the parameters flagged as
// changed; the files a change asks for are read in OnHostCallback. What the state saves beyond the
// parameters lives in the model (QuillmoorModel), never in a control.
#pragma once

#include "clap/IClapPlugin.h"
#include "dsp/BandCascade.h"
#include "dsp/BandFilter.h"
#include "framework/Containers.h"
#include "plugin/QuillmoorModel.h"
#include "plugin/editor/FileSelector.h"
#include "plugin/editor/GraphData.h"
#include "response/FrequencyGrid.h"

#include <atomic>
#include <cstdint>

class ITextControl;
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

class QuillmoorPlugin : public IClapPlugin, private IResponseFilePicks {
public:
  // Main thread, from the factory's create. Builds no editor: the host's GUI does.
  explicit QuillmoorPlugin(const clap_host* host);
  // Main thread, from the host's destroy.
  ~QuillmoorPlugin() override = default;

  // The DSP state's owner: activate (main thread), the host's reset and stop processing (audio
  // thread). Clears the band histories and nothing else, so a seek or a re-activation starts clean.
  void Reset() override;
  // The DSP state's owner: the band records, switches, bypass and gain follow the parameter.
  void OnParamChange(int paramIdx) override;
  // Any thread, no lock: the file triggers and the separator ask for a read on the main thread.
  void NoteMainThreadWork(int paramIdx) override;
  // Audio thread (the three).
  void ProcessDoubleReplacing(double** inputs, double** outputs, int nFrames) override;
  void ProcessFloatReplacing(float** inputs, float** outputs, int nFrames) override;
  bool IsTailSilent() override;
  bool OnBlockEnd(bool silentInput) override;
  // Main thread, lock held (state save and load, presets).
  bool SerializePreset(StateChunk* chunk) override;
  int UnserializePreset(const StateChunk* chunk, int startPos) override;
  bool SerializeState(StateChunk* chunk) override;
  int UnserializeState(const StateChunk* chunk, int startPos) override;
  // Main thread inside activate, which owns the DSP state then.
  void SetSampleRate(double sampleRate) override;
  // Editor thread: switches the draw bitmap and loads the scale's images.
  bool OnEditorRescale(int scale) override;
  // Main thread, no lock held: reads the response file a change asked for.
  void OnHostCallback() override;
  // Main thread: builds the editor (the host's GUI create) and brings it up to date; true.
  bool CreateEditor() override;
  // Main thread: the editor goes with the host's GUI.
  void DestroyEditor() override;
  bool HasEditor() const override { return true; }

  // Main thread: what the editor shows, brought up to date with the changed parameters and the
  // model; nothing without an editor.
  void RefreshEditor() override;
  // Main thread, lock held: the labels, switches and graph data of one changed parameter.
  void OnParamShown(int paramIdx) override;
  // The band as the DSP state holds it, designed; for tests, by its owner.
  const BandFilter& GetBand(int band) {
    DesignPendingBands();
    return mBands[band];
  }
  // Main thread, lock held: the model.
  const QuillmoorModel& GetModel() const { return mModel; }

private:
  // The file work a parameter change asks of the main thread, as bits of mFileWork.
  enum : uint32_t { kReadResponse = 1, kShowStatus = 2, kForgetResponse = 4 };

  void AddParams();
  // Main thread: the editor's controls and the references to the ones the plug-in updates.
  void BuildEditor();
  // Main thread, lock held: what the editor shows of one changed parameter; true when the graph
  // shows it.
  bool ShownByGraph(int paramIdx);
  void ShowBandValue(int slot, double value);
  // Main thread, lock held: the model's status after a read of path.
  void SetResponseStatus(const char* path, bool exists);
  bool BoolValue(int paramIdx) const;
  double DoubleValue(int paramIdx) const;
  // The DSP state's owner: band k's record follows its parameters.
  void RedesignBand(int k);
  // The DSP state's owner, before the audio or the tail reads the bands: the bands whose
  // parameters changed are designed once, however many of their values an event frame moved.
  void DesignPendingBands();
  void NoteTailChanged() {
    mTailChanged = true;
    mTailMovedThisBlock = true;
  }
  // Main thread: the editor's copy of band k follows its parameters and the rate.
  void RedesignShownBand(int k);
  // Any thread: work for the main thread, which the host is asked to call for.
  void RequestFileWork(uint32_t work);
  // Main thread, no lock: forgets, reads or applies the response file as work asks. A read that a
  // change overtook is thrown away and its work asked for again.
  void DoFileWork(uint32_t work);
  // Main thread, no lock held: a picked file that holds parametric EQ or GraphicEQ lines is
  // applied to the bands (fitted where they cannot take it exactly) and the status says how;
  // false when the file is none, so that it is read as a response.
  bool ApplyCorrectionFile(const char* path);
  // Main thread, lock held: every parameter the plan changes, each as a gesture the host records.
  void ApplyBandPlan(const BandPlan& plan);
  // Main thread (the file selector): a pick for the model.
  void OnResponseFilePicked(const char* path, bool unavailable) override;
  bool SerializeCustomPresetData(StateChunk* chunk);
  int UnserializeCustomPresetData(const StateChunk* chunk, int pos);

  // The DSP state: the audio loop's band records and what it reads besides.
  BandFilter mBands[kNumBands];
  uint8_t mBandOn[kNumBands] = {};
  bool mBypass = false;
  double mOutGainDb = 0.0;
  // Set by every reaction that changes which bands run or how (NoteTailChanged); the tail is
  // measured again at the end of a block.
  bool mTailChanged = true;
  bool mTailMovedThisBlock = false;
  // Bit k: band k's parameters changed since its last design.
  uint32_t mBandsToDesign = 0;

  // What the state saves beyond the parameters, and what was made of it. Main thread.
  QuillmoorModel mModel;
  // Set by a change the graph shows. Main thread.
  bool mRedrawGraph = true;
  // Work for the main thread; any thread sets it. A new instance has not read its response yet.
  std::atomic<uint32_t> mFileWork{kReadResponse};

  // The editor's view, main thread: what the graph draws (its bands designed here from the
  // parameters, as the audio thread designs its own), the rate label's text, and the controls
  // the plug-in updates, which exist only while the host's GUI does.
  GraphByte mShownBandOn[kNumBands];
  GraphByte mGraphViews[kNumGraphViews];
  GraphValue mTargetLevel;
  GraphByte mShownBypass;
  BandFilter mShownBands[kNumBands];
  GraphBand mGraphBands[kNumBands];
  char mSampleRateText[32] = "";
  ITextControl* mBandLabels[kNumBands][kValuesPerBand] = {};
  ITextControl* mFileStatusLabel = nullptr;
  ITextControl* mOutLabel = nullptr;
  ITextControl* mSampleRateLabel = nullptr;
  ResponseGraph* mGraph = nullptr;
  IBitmapControl* mSplashImage = nullptr;
};
