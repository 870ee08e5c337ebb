// The rendered equaliser against AutoEq's own curve: an impulse goes through quillmoor-render
// with a headphone's ParametricEQ.txt, and the magnitude of its spectrum must follow the
// "parametric_eq" column of that headphone's CSV, shifted by the file's preamp.
#include "correction/BandPlan.h"
#include "correction/EqCurve.h"
#include "tests/render/DataFiles.h"
#include "tests/render/RunTool.h"
#include "tests/render/Spectrum.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sndfile.h>

namespace {

const std::string kPlugin = QUILLMOOR_CLAP_PATH;
// AutoEq computes its parametric_eq column at 44.1 kHz; at 48 kHz the top octave differs by a
// quarter of a dB.
const int kAutoEqRate = 44100;
// The file rounds AutoEq's optimised filters (whole Hz, 0.1 dB, Q to 0.01) and the CSV rounds to
// 0.01 dB: that, not the rendering, sets these bounds.
const double kMaxErrorDb = 0.12;
const double kRmsErrorDb = 0.04;
// Against the cookbook curve of the file's own values, only the FFT's interpolation is left.
const double kExactErrorDb = 0.002;
const BandLimits kLimits{{20.0, 20000.0}, {-24.0, 24.0}, {0.3, 12.0}, {-12.0, 12.0}};

// The file's filters as exact cookbook bands, with the preamp.
BandPlan ExactPlan(const std::string& path) {
  ParametricEq eq;
  Diagnostics diag;
  BandPlan plan;
  EXPECT_TRUE(ParseParametric(ReadText(path), ParametricSettings{kAutoEqRate, 0}, eq, diag))
      << diag.error;
  PlanBands(eq, kLimits, plan);
  EXPECT_TRUE(plan.misfits.empty()) << path << " maps exactly";
  return plan;
}

class AutoEqHeadphone : public ::testing::TestWithParam<const char*> {};

TEST_P(AutoEqHeadphone, RenderedResponseFollowsAutoEqsParametricCurve) {
  const std::string base = std::string(QUILLMOOR_TEST_DATA "/autoeq/") + GetParam();
  const std::vector<CurvePoint> expected = CsvColumn(base + ".csv", "parametric_eq");
  ASSERT_GT(expected.size(), 600u) << "cannot read " << base << ".csv";
  const double preamp = -6.1; // both files' "Preamp:" line

  const std::string file = base + " ParametricEQ.txt";
  const BandPlan plan = ExactPlan(file);

  ScratchDir dir;
  ASSERT_TRUE(WriteAudio(dir.File("impulse.wav"), Impulse(2, kAutoEqRate)));
  const ToolResult result = RunTool({"--plugin", kPlugin, "--parametric", file,
                                     dir.File("impulse.wav"), dir.File("response.wav")});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "") << "an AutoEq file maps without warnings";
  Audio response;
  ASSERT_TRUE(ReadAudio(dir.File("response.wav"), response));
  for (int channel = 0; channel < 2; ++channel) {
    const std::vector<double> db = MagnitudeDb(response, channel);
    double worst = 0.0, worstAt = 0.0, squares = 0.0, worstExact = 0.0;
    for (const CurvePoint& p : expected) {
      const double rendered = AtFrequency(db, p.frequency, kAutoEqRate);
      const double exact = CurveDb(plan.bands, kAutoEqRate, p.frequency) + plan.out;
      worstExact = std::max(worstExact, std::fabs(rendered - exact));
      const double error = rendered - (p.db + preamp);
      squares += error * error;
      if (std::fabs(error) > worst) {
        worst = std::fabs(error);
        worstAt = p.frequency;
      }
    }
    const double rms = std::sqrt(squares / expected.size());
    EXPECT_LT(worst, kMaxErrorDb) << "channel " << channel << " is off by " << worst << " dB at "
                                  << worstAt << " Hz";
    EXPECT_LT(rms, kRmsErrorDb) << "channel " << channel;
    EXPECT_LT(worstExact, kExactErrorDb)
        << "channel " << channel << " strays from the cookbook curve of the file's values";
  }
}

INSTANTIATE_TEST_SUITE_P(RenderAutoEq, AutoEqHeadphone,
                         ::testing::Values("Sennheiser HD 650", "Sony WH-1000XM4"));

TEST(RenderAutoEq, AutoPreampPutsTheCurvesPeakAtFullScale) {
  const std::string file = QUILLMOOR_TEST_DATA "/autoeq/Sennheiser HD 650 ParametricEQ.txt";
  ScratchDir dir;
  ASSERT_TRUE(WriteAudio(dir.File("impulse.wav"), Impulse(1, kAutoEqRate)));
  const ToolResult result =
      RunTool({"--plugin", kPlugin, "--parametric", file, "--auto-preamp", "--set", "f5Gain=2",
               dir.File("impulse.wav"), dir.File("response.wav")});
  ASSERT_EQ(result.status, 0) << result.err;
  Audio response;
  ASSERT_TRUE(ReadAudio(dir.File("response.wav"), response));
  const std::vector<double> db = MagnitudeDb(response, 0);
  const double peak = *std::max_element(db.begin(), db.end());
  EXPECT_NEAR(peak, 0.0, 0.01) << "the preamp follows the curve that --set changed";
}

} // namespace
