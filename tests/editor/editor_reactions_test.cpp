// What the editor shows of parameter changes that reach the plug-in as a host sends them: value
// labels, the output and rate labels, the file-status label, the splash and the graph's redraws.
#include "graphics/IControls.h"
#include "tests/editor/EditorInstance.h"
#include "tests/support/ParamIds.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace ParamId;

constexpr int kStatusLabel = 4, kRateLabel = 5, kGraph = 3, kOutLabel = 74, kSplash = 115;

// The value label of band (1..12) and value (0 frequency, 1 gain, 2 Q).
int BandLabel(int band, int value) {
  return 77 + 3 * (band - 1) + value;
}

double Normalized(EditorInstance& e, clap_id idx, double plain) {
  return e.plug.GetParam(idx)->ToNormalized(plain);
}

TEST(EditorReactions, ValueLabelsShowThePlainValues) {
  EditorInstance e;
  EXPECT_EQ(e.LabelText(BandLabel(1, 0)), "20") << "init wrote the labels";
  EXPECT_EQ(e.LabelText(BandLabel(12, 0)), "18.81 k");
  EXPECT_EQ(e.LabelText(BandLabel(4, 1)), "0.0 dB");
  EXPECT_EQ(e.LabelText(BandLabel(7, 2)), "0.71");
  EXPECT_EQ(e.LabelText(kOutLabel), "0.0");

  const struct {
    clap_id param;
    int label;
    double plain;
    const char* text;
  } cases[] = {
      {BandFreq(3), BandLabel(3, 0), 999.4, "999"},
      {BandFreq(3), BandLabel(3, 0), 1000.0, "1.00 k"},
      {BandFreq(3), BandLabel(3, 0), 20000.0, "20.00 k"},
      {BandGain(5), BandLabel(5, 1), -6.0, "-6.0 dB"},
      {BandGain(5), BandLabel(5, 1), -24.0, "-24.0 dB"},
      {BandGain(5), BandLabel(5, 1), 13.3, "+13.3 dB"}, // signed as the host's text
      {BandGain(5), BandLabel(5, 1), -0.04, "0.0 dB"},  // a rounded zero has no sign
      {BandQ(12), BandLabel(12, 2), 2.5, "2.50"},
      {kOut, kOutLabel, 12.0, "+12.0"},
      {kOut, kOutLabel, -3.25, "-3.2"},
      {kOut, kOutLabel, 0.04, "0.0"},
  };
  for (const auto& c : cases) {
    e.Set(c.param, Normalized(e, c.param, c.plain));
    EXPECT_EQ(e.LabelText(c.label), c.text) << "parameter " << c.param << " at " << c.plain;
  }
}

// Automation inside a block, several values of one parameter among them, reaches the editor on
// the tick after the call: each label, and each control bound to the parameter, shows the last
// value the block set.
TEST(EditorReactions, AutomationInABlockShowsItsLastValuesOnTheNextTick) {
  EditorInstance e;
  ASSERT_TRUE(e.clap->start_processing(e.clap));
  const struct {
    clap_id param;
    int label;
    double normalized;
    const char* text;
  } last[] = {
      {BandGain(5), BandLabel(5, 1), Normalized(e, BandGain(5), -6.0), "-6.0 dB"},
      {BandFreq(3), BandLabel(3, 0), Normalized(e, BandFreq(3), 1000.0), "1.00 k"},
      {BandQ(12), BandLabel(12, 2), Normalized(e, BandQ(12), 2.5), "2.50"},
  };
  InputEvents events(std::vector<clap_event_param_value>{
      ParamValueEvent(0, BandGain(5), Normalized(e, BandGain(5), 9.0)),
      ParamValueEvent(10, BandFreq(3), last[1].normalized),
      ParamValueEvent(20, BandGain(5), last[0].normalized),
      ParamValueEvent(63, BandQ(12), last[2].normalized)});
  AudioPort64 in(2, 64), out(2, 64);
  OutputEvents pushed;
  const clap_process process = MakeProcess(64, in, out, events, pushed);
  ASSERT_TRUE(Processed(e.clap->process(e.clap, &process)));
  for (const auto& c : last) {
    EXPECT_EQ(e.LabelText(c.label), c.text) << "parameter " << c.param;
    int bound = 0;
    for (int i = 0; i < e.graphics->GetNControls(); ++i) {
      const IControl* control = e.graphics->GetControl(i);
      if (control->GetParamIdx() != int(c.param))
        continue;
      ++bound;
      EXPECT_DOUBLE_EQ(control->GetValue(), c.normalized) << "control " << i;
    }
    EXPECT_GT(bound, 0) << "no control shows parameter " << c.param;
  }
  e.clap->stop_processing(e.clap);
}

TEST(EditorReactions, RateLabelFollowsActivation) {
  const struct {
    double rate;
    const char* text;
  } cases[] = {{44100.0, "Fs: 44.1 kHz"},
               {48000.0, "Fs: 48.0 kHz"},
               {88200.0, "Fs: 88.2 kHz"},
               {96000.0, "Fs: 96.0 kHz"},
               {22050.0, "Fs: 22.1 kHz"}};
  EditorInstance e;
  for (const auto& c : cases) {
    e.clap->deactivate(e.clap);
    ASSERT_TRUE(e.clap->activate(e.clap, c.rate, 1, 512));
    EXPECT_EQ(e.LabelText(kRateLabel), c.text);
  }
}

TEST(EditorReactions, SplashFollowsItsParameter) {
  EditorInstance e;
  IControl* splash = e.graphics->GetControl(kSplash);
  EXPECT_TRUE(splash->IsHidden()) << "a new instance shows its splash";
  e.Set(kSplashScreen, 1.0);
  EXPECT_FALSE(splash->IsHidden());
  e.Set(kSplashScreen, 0.0);
  EXPECT_TRUE(splash->IsHidden());
}

TEST(EditorReactions, GraphRedrawsAfterWhatItShows) {
  EditorInstance e;
  IControl* graph = e.graphics->GetControl(kGraph);
  // Band switch, view switch, types, a band value, target, bypass: each asks for a redraw; the
  // output gain does not change the graph.
  const struct {
    clap_id param;
    double value;
    bool redraws;
  } cases[] = {{BandOn(3), 0.0, true},   {kFrGraph, 0.0, true},    {kTypeBand1, 1.0, true},
               {kTypeBand12, 1.0, true}, {BandGain(3), 0.2, true}, {kTargetLevel, 0.5, true},
               {kBypass, 1.0, true},     {kOut, 0.7, false},       {kFreqResponse, 1.0, true},
               {kSeparator, 1.0, true}};
  for (const auto& c : cases) {
    e.Render(kScaleHalf);
    ASSERT_FALSE(graph->GetFlags() & kControlDirty);
    e.Set(c.param, c.value);
    EXPECT_EQ((graph->GetFlags() & kControlDirty) != 0, c.redraws) << "parameter " << c.param;
  }
}

TEST(EditorReactions, StatusLabelReportsAMissingFileAfterReadingIt) {
  EditorInstance e;
  EXPECT_EQ(e.LabelText(kStatusLabel), "") << "no path, no status";
  const std::string missing = "/nonexistent folder/headphones.csv";
  ASSERT_TRUE(e.LoadState(WithPath(e.SaveState(), missing)));
  EXPECT_EQ(e.LabelText(kStatusLabel), "FILE NOT FOUND: " + missing);

  e.Set(kUnloadResponse, 1.0); // unload: the path goes, the label stays until the next load
  EXPECT_EQ(e.LabelText(kStatusLabel), "FILE NOT FOUND: " + missing);
  e.Set(kFreqResponse, 0.0);
  EXPECT_EQ(e.LabelText(kStatusLabel), "");
}

} // namespace
