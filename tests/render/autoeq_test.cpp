// The rendered equaliser against AutoEq's own curve: an impulse goes through quillmoor-render
// with a headphone's ParametricEQ.txt, and the magnitude of its spectrum must follow the
// "parametric_eq" column of that headphone's CSV, shifted by the file's preamp.
#include "plugin/correction/BandPlan.h"
#include "plugin/correction/EqCurve.h"
#include "tests/render/RunTool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <fstream>
#include <sndfile.h>
#include <sstream>

namespace {

const std::string kPlugin = QUILLMOOR_CLAP_PATH;
// AutoEq computes its parametric_eq column at 44.1 kHz; at 48 kHz the top octave differs by a
// quarter of a dB.
const int kAutoEqRate = 44100;
const int kImpulseFrames = 1 << 17;
// The file rounds AutoEq's optimised filters (whole Hz, 0.1 dB, Q to 0.01) and the CSV rounds to
// 0.01 dB: that, not the rendering, sets these bounds.
const double kMaxErrorDb = 0.12;
const double kRmsErrorDb = 0.04;
// Against the cookbook curve of the file's own values, only the FFT's interpolation is left.
const double kExactErrorDb = 0.002;
const BandLimits kLimits{{20.0, 20000.0}, {-24.0, 24.0}, {0.3, 12.0}, {-12.0, 12.0}};

void Fft(std::vector<std::complex<double>>& x) {
  const size_t n = x.size();
  for (size_t i = 1, j = 0; i < n; ++i) {
    size_t bit = n >> 1;
    for (; j & bit; bit >>= 1)
      j ^= bit;
    j ^= bit;
    if (i < j)
      std::swap(x[i], x[j]);
  }
  for (size_t len = 2; len <= n; len <<= 1) {
    const std::complex<double> step = std::polar(1.0, -2.0 * M_PI / double(len));
    for (size_t start = 0; start < n; start += len) {
      std::complex<double> w = 1.0;
      for (size_t k = 0; k < len / 2; ++k, w *= step) {
        const std::complex<double> even = x[start + k];
        const std::complex<double> odd = x[start + k + len / 2] * w;
        x[start + k] = even + odd;
        x[start + k + len / 2] = even - odd;
      }
    }
  }
}

// Magnitude in dB of the rendered impulse response, per FFT bin.
std::vector<double> MagnitudeDb(const Audio& impulse, int channel) {
  std::vector<std::complex<double>> x(impulse.Frames());
  for (int i = 0; i < impulse.Frames(); ++i)
    x[i] = impulse.samples[i * impulse.channels + channel];
  Fft(x);
  std::vector<double> db(x.size() / 2 + 1);
  for (size_t k = 0; k < db.size(); ++k)
    db[k] = 20.0 * std::log10(std::abs(x[k]));
  return db;
}

double AtFrequency(const std::vector<double>& db, double frequency, int rate) {
  const double bin = frequency * 2.0 * double(db.size() - 1) / rate;
  const size_t k = static_cast<size_t>(bin);
  const double t = bin - double(k);
  return db[k] * (1.0 - t) + db[k + 1] * t;
}

struct CurvePoint {
  double frequency;
  double db;
};

// frequency and parametric_eq of an AutoEq CSV.
std::vector<CurvePoint> ParametricColumn(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  std::vector<std::string> header;
  std::stringstream names(line);
  for (std::string name; std::getline(names, name, ',');)
    header.push_back(name);
  const size_t column = std::find(header.begin(), header.end(), "parametric_eq") - header.begin();
  std::vector<CurvePoint> points;
  while (std::getline(in, line)) {
    std::stringstream cells(line);
    std::vector<double> values;
    for (std::string cell; std::getline(cells, cell, ',');)
      values.push_back(std::stod(cell));
    if (column < values.size())
      points.push_back(CurvePoint{values[0], values[column]});
  }
  return points;
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The file's filters as exact cookbook bands, with the preamp.
BandPlan ExactPlan(const std::string& path) {
  ParametricEq eq;
  Diagnostics diag;
  BandPlan plan;
  EXPECT_TRUE(ParseParametric(ReadText(path), ParametricSettings{kAutoEqRate, 0}, eq, diag) &&
              PlanBands(eq, kLimits, plan, diag))
      << diag.error;
  return plan;
}

Audio Impulse(int channels) {
  Audio impulse{SF_FORMAT_WAV | SF_FORMAT_DOUBLE, channels, kAutoEqRate,
                std::vector<double>(static_cast<size_t>(kImpulseFrames) * channels, 0.0)};
  for (int c = 0; c < channels; ++c)
    impulse.samples[c] = 1.0;
  return impulse;
}

class AutoEqHeadphone : public ::testing::TestWithParam<const char*> {};

TEST_P(AutoEqHeadphone, RenderedResponseFollowsAutoEqsParametricCurve) {
  const std::string base = std::string(QUILLMOOR_TEST_DATA "/autoeq/") + GetParam();
  const std::vector<CurvePoint> expected = ParametricColumn(base + ".csv");
  ASSERT_GT(expected.size(), 600u) << "cannot read " << base << ".csv";
  const double preamp = -6.1; // both files' "Preamp:" line

  const std::string file = base + " ParametricEQ.txt";
  const BandPlan plan = ExactPlan(file);

  ScratchDir dir;
  ASSERT_TRUE(WriteAudio(dir.File("impulse.wav"), Impulse(2)));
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
  ASSERT_TRUE(WriteAudio(dir.File("impulse.wav"), Impulse(1)));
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
