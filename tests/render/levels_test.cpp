// What quillmoor-render does to levels: overs counted and reported against an independent run of
// the band's formula, --normalize, rounding and dither of integer outputs measured for bias and
// noise floor, and input samples that are no number or infinite.
#include "dsp/BandFilter.h"
#include "framework/Denormals.h"
#include "tests/render/RunTool.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sndfile.h>

namespace {

const std::string kPlugin = QUILLMOOR_CLAP_PATH;
const int kRate = 48000;
// One step of a 16-bit file with full scale at 1.0. Dividing it by 256 gives the 24-bit step.
const double kLsb16 = 1.0 / 32768.0;

// Band 1 alone, at the ends of its frequency and Q ranges and a whole-dB gain, so that the
// plug-in's values are exactly the ones the reference below designs.
std::vector<std::string> OneBand(double gainDb) {
  // -q hides the progress bar but not the warnings, which the tests below still expect on stderr.
  std::vector<std::string> args = {"--plugin", kPlugin, "-q"};
  // Switched off explicitly, so that the result does not depend on the other bands' defaults.
  for (int band = 2; band <= 12; ++band)
    args.insert(args.end(), {"--set", "f" + std::to_string(band) + "_btn=OFF"});
  // int() drops any fraction: a gain of 6.5 would set the plug-in to 6 while Reference still used
  // 6.5, and the two would no longer match.
  args.insert(args.end(), {"--set", "f1Freq=20000", "--set", "f1Q=0.3", "--set",
                           "f1Gain=" + std::to_string(int(gainDb))});
  return args;
}

// The band's formula run on its own over interleaved stereo, with denormals flushed as the
// plug-in flushes them.
std::vector<double> Reference(const Audio& in, double gainDb) {
  // Has to stay in scope for the whole loop, since tiny values turn up while the filter rings out.
  ScopedDenormalFlush flush;
  BandFilter band;
  band.sampleRate = in.sampleRate;
  band.frequency = 20000.0;
  band.gain = gainDb;
  band.Q = 0.3;
  // Must follow the assignments above, from which it works out the coefficients.
  UpdateCoefficients(band);
  std::vector<double> out(in.samples.size());
  // i % 2 is the channel, so the input has to be stereo. The samples go through in order, because
  // a filter's output depends on the ones before.
  for (size_t i = 0; i < in.samples.size(); ++i)
    out[i] = ProcessSample(band, int(i % 2), in.samples[i]);
  return out;
}

// What the tool is expected to report about a signal, taken over both channels together.
struct Levels {
  long overs = 0;
  double peak = 0.0;
};

Levels Measure(const std::vector<double>& samples) {
  Levels levels;
  for (double s : samples) {
    // Adds 1 for a sample exactly at full scale too, matching the words "reached or passed" in the
    // tool's message.
    levels.overs += std::fabs(s) >= 1.0;
    levels.peak = std::fmax(levels.peak, std::fabs(s));
  }
  return levels;
}

// Must format exactly as the tool does, sign and two decimals included, because the text is
// searched for in its message: a peak of 2.0 gives "+6.02 dBFS".
std::string Dbfs(double peak) {
  char text[32];
  std::snprintf(text, sizeof text, "%+.2f dBFS", 20.0 * std::log10(peak));
  return text;
}

// One second of a 50 Hz square wave: i / 480 changes every 10 ms and its parity picks the sign,
// beginning with -1. Both channels get the same value.
Audio FullScaleSquare() {
  Audio audio{SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, kRate, {}};
  for (int i = 0; i < kRate; ++i)
    audio.samples.insert(audio.samples.end(), 2, (i / 480) % 2 ? 1.0 : -1.0);
  return audio;
}

// A quarter second of silence, a quarter of noise, then half a second of silence in which the
// filter's tail can die away. The fixed seed repeats the same noise on each run; its exact values
// do not matter, as the expected levels are worked out from the same samples.
Audio NoiseBurst() {
  Audio audio{SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, kRate, {}};
  std::mt19937 random(3);
  std::uniform_real_distribution<float> noise(-0.9f, 0.9f);
  for (int i = 0; i < kRate; ++i)
    for (int c = 0; c < 2; ++c)
      audio.samples.push_back(i > kRate / 4 && i < kRate / 2 ? noise(random) : 0.0);
  return audio;
}

TEST(RenderLevels, OversAreCountedAndReportedWithThePeak) {
  const struct {
    const char* what;
    Audio in;
  } signals[] = {{"full-scale square", FullScaleSquare()}, {"loud noise burst", NoiseBurst()}};
  const double kGain = 6.0;
  for (const auto& signal : signals) {
    ScratchDir dir;
    ASSERT_TRUE(WriteAudio(dir.File("in.wav"), signal.in));
    // Computed from the input, not written down as constants, so the expected count and peak
    // follow the fixture.
    const Levels want = Measure(Reference(signal.in, kGain));
    ASSERT_GT(want.overs, 0) << signal.what << ": the fixture must clip";
    for (const char* subtype : {"float", "pcm16"}) {
      std::vector<std::string> args = OneBand(kGain);
      args.insert(args.end(), {"--subtype", subtype, dir.File("in.wav"), dir.File("out.wav")});
      const ToolResult result = RunTool(args);
      ASSERT_EQ(result.status, 0) << signal.what << ": " << result.err;
      const std::string what = std::string(signal.what) + " to " + subtype;
      EXPECT_EQ(LineCount(result.err), 1) << what << ":\n" << result.err;
      // The same figures are due for both subtypes: overs are counted before the output format
      // clips them.
      EXPECT_NE(result.err.find(std::to_string(want.overs) +
                                " samples reached or passed full scale (peak " + Dbfs(want.peak)),
                std::string::npos)
          << what << ": " << result.err;
      const bool clipped = std::string(subtype) == "pcm16";
      EXPECT_NE(result.err.find(clipped ? "clipped in the" : "kept unclipped in the"),
                std::string::npos)
          << what << ": " << result.err;
      Audio out;
      ASSERT_TRUE(ReadAudio(dir.File("out.wav"), out));
      const Levels written = Measure(out.samples);
      // A float file keeps values above 1.0, so its peak must agree with the reference up to float
      // rounding; in a 16-bit file they cannot exist.
      if (clipped)
        EXPECT_LE(written.peak, 1.0) << what;
      else
        EXPECT_NEAR(written.peak, want.peak, 1e-6) << what << ": the float output lost its overs";
    }
  }
}

TEST(RenderLevels, NormalizePutsThePeakWhereAskedAndNothingClips) {
  const double kGain = 6.0;
  const Audio loud = NoiseBurst();
  EXPECT_GT(Measure(Reference(loud, kGain)).peak, 1.0) << "the fixture must clip as it is";
  Audio quiet = loud;
  for (double& s : quiet.samples)
    s *= 0.001; // needs +54 dB, far past out's +12
  ScratchDir dir;
  ASSERT_TRUE(WriteAudio(dir.File("loud.wav"), loud));
  ASSERT_TRUE(WriteAudio(dir.File("quiet.wav"), quiet));
  // Covers the default level of -0.1 dBFS, a level given with "=", a 16-bit output, where dither
  // comes on top of the peak, and an input that must be raised instead of lowered.
  const struct {
    const char* input;
    const char* option;
    double level;
    const char* subtype;
  } cases[] = {{"loud.wav", "--normalize", -0.1, "float"},
               {"loud.wav", "--normalize=-3", -3.0, "float"},
               {"loud.wav", "--normalize", -0.1, "pcm16"},
               {"quiet.wav", "--normalize=-1", -1.0, "float"}};
  for (const auto& c : cases) {
    const std::string what = std::string(c.input) + " " + c.option + " " + c.subtype;
    std::vector<std::string> args = OneBand(kGain);
    args.insert(args.end(),
                {c.option, "--subtype", c.subtype, dir.File(c.input), dir.File("out.wav")});
    const ToolResult result = RunTool(args);
    ASSERT_EQ(result.status, 0) << what << ": " << result.err;
    EXPECT_EQ(result.err, "") << what << ": nothing clipped, nothing to report";
    Audio out;
    ASSERT_TRUE(ReadAudio(dir.File("out.wav"), out));
    // Measured on the file as written, so rounding and dither are included.
    const Levels written = Measure(out.samples);
    EXPECT_EQ(written.overs, 0) << what;
    // The float file rounds to 24 bits of mantissa, the 16-bit one to a step plus dither.
    const double tolerance = std::string(c.subtype) == "float" ? 1e-5 : 0.001;
    // A level of -3 dBFS means a peak of about 0.708.
    EXPECT_NEAR(20.0 * std::log10(written.peak), c.level, tolerance) << what;
  }
}

// How far an output strays from its input, over both channels together.
struct Error {
  double mean = 0.0; // in steps of the output
  double rms = 0.0;
  double largest = 0.0;
};

// Expects both signals to have the same length, at least one sample; the caller checks this first.
// rms holds the sum of squares until the end, where it becomes the root of their mean.
Error Quantisation(const Audio& in, const Audio& out, double step) {
  Error e;
  for (size_t i = 0; i < in.samples.size(); ++i) {
    const double d = (out.samples[i] - in.samples[i]) / step;
    e.mean += d;
    e.rms += d * d;
    e.largest = std::fmax(e.largest, std::fabs(d));
  }
  e.mean /= double(in.samples.size());
  e.rms = std::sqrt(e.rms / double(in.samples.size()));
  return e;
}

// Bypassed, the plug-in passes the input through exactly: what is left is the output's rounding.
TEST(RenderLevels, IntegerOutputsRoundWithoutBiasAndDitherAtSixteenBits) {
  // One second in stereo, 96000 samples. The mean of that many errors scatters by about 0.289 /
  // sqrt(96000) = 0.001 steps when undithered and 0.0016 when dithered, so the limit of 0.01
  // catches a real bias without failing by chance.
  Audio noise{SF_FORMAT_WAV | SF_FORMAT_DOUBLE, 2, kRate, {}};
  std::mt19937 random(9);
  std::uniform_real_distribution<double> uniform(-0.5, 0.5);
  for (int i = 0; i < 2 * kRate; ++i)
    noise.samples.push_back(uniform(random));
  Audio dc = noise;
  for (double& s : dc.samples)
    s = 0.3 * kLsb16; // a third of a step: undithered, it would vanish
  // These values are whole steps, which 16 bits can hold exactly. Dither would only add noise to
  // them, so the last case expects an error of exactly zero.
  Audio grid = noise;
  for (double& s : grid.samples)
    s = std::round(s / kLsb16) * kLsb16;
  const struct {
    const char* what;
    // A reference to one of the signals above, which must outlive the table.
    const Audio& in;
    std::vector<std::string> options;
    double step;
    double meanWithin; // |mean error| in steps
    double rmsLow, rmsHigh;
    double largest;
  } cases[] = {
      // Plain rounding: error uniform in half a step either side, RMS 1/sqrt(12) = 0.289.
      {"16-bit undithered",
       noise,
       {"--subtype", "pcm16", "--no-dither"},
       kLsb16,
       0.01,
       0.28,
       0.30,
       0.5},
      {"24-bit", noise, {"--subtype", "pcm24"}, kLsb16 / 256, 0.01, 0.28, 0.30, 0.5},
      // TPDF of one step either side on top: RMS sqrt(1/12 + 1/6) = 0.5, within 1.5 steps.
      {"16-bit dithered", noise, {"--subtype", "pcm16"}, kLsb16, 0.01, 0.48, 0.52, 1.5},
      {"16-bit dithered DC", dc, {"--subtype", "pcm16"}, kLsb16, 0.01, 0.45, 0.55, 1.5},
      {"16-bit on the grid", grid, {"--subtype", "pcm16"}, kLsb16, 0.0, 0.0, 0.0, 0.0},
  };
  ScratchDir dir;
  for (const auto& c : cases) {
    ASSERT_TRUE(WriteAudio(dir.File("in.wav"), c.in));
    // No filter runs, so a difference between the files can come from the output stage alone.
    std::vector<std::string> args = {"--plugin", kPlugin, "--set", "bypassEQ=ON"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.insert(args.end(), {dir.File("in.wav"), dir.File("out.wav")});
    const ToolResult result = RunTool(args);
    ASSERT_EQ(result.status, 0) << c.what << ": " << result.err;
    Audio out;
    ASSERT_TRUE(ReadAudio(dir.File("out.wav"), out));
    ASSERT_EQ(out.samples.size(), c.in.samples.size()) << c.what;
    const Error e = Quantisation(c.in, out, c.step);
    EXPECT_LE(std::fabs(e.mean), c.meanWithin) << c.what << ": biased by " << e.mean << " steps";
    EXPECT_GE(e.rms, c.rmsLow) << c.what << ": noise floor";
    EXPECT_LE(e.rms, c.rmsHigh) << c.what << ": noise floor";
    // The small allowance is for floating-point error where a value falls right on the limit, such
    // as half a step.
    EXPECT_LE(e.largest, c.largest + 1e-9) << c.what;
  }
}

// Renders the spoilt signal and a copy with zeros in the same places. With equal outputs, the bad
// samples had no effect on their neighbours, on the filter's state or on the gain that --normalize
// chose.
TEST(RenderLevels, NonFiniteInputIsSilencedCountedAndSpoilsNothingElse) {
  const double kGain = 9.0;
  Audio clean = NoiseBurst();
  Audio spoilt = clean;
  // Frame times 2, plus 1 for the right channel. Frame 13000 is bad on both channels and 20000 on
  // the right, both within the burst; 30000 lies in the silence after it.
  const size_t bad[] = {2 * 13000, 2 * 13000 + 1, 2 * 20000 + 1, 2 * 30000};
  spoilt.samples[bad[0]] = std::nan("");
  spoilt.samples[bad[1]] = HUGE_VAL;
  spoilt.samples[bad[2]] = -HUGE_VAL;
  spoilt.samples[bad[3]] = std::nan("");
  for (size_t i : bad)
    clean.samples[i] = 0.0;
  ScratchDir dir;
  // The output keeps the input's format, so doubles here allow comparison to the bit.
  clean.format = spoilt.format = SF_FORMAT_WAV | SF_FORMAT_DOUBLE;
  ASSERT_TRUE(WriteAudio(dir.File("clean.wav"), clean));
  ASSERT_TRUE(WriteAudio(dir.File("spoilt.wav"), spoilt));
  std::vector<Audio> outs(2);
  const char* names[] = {"clean", "spoilt"};
  // k is also the number of warning lines expected: none for the clean file, one for the spoilt
  // one.
  for (int k = 0; k < 2; ++k) {
    std::vector<std::string> args = OneBand(kGain);
    args.insert(args.end(), {"--normalize", dir.File(std::string(names[k]) + ".wav"),
                             dir.File(std::string(names[k]) + "-out.wav")});
    const ToolResult result = RunTool(args);
    ASSERT_EQ(result.status, 0) << names[k] << ": " << result.err;
    EXPECT_EQ(result.err.find("4 input samples were not numbers or infinite") != std::string::npos,
              k == 1)
        << names[k] << ": " << result.err;
    EXPECT_EQ(LineCount(result.err), k) << names[k] << ":\n" << result.err;
    ASSERT_TRUE(ReadAudio(dir.File(std::string(names[k]) + "-out.wav"), outs[k]));
  }
  // Checked first because a NaN is unequal even to itself and would fail the comparison below
  // without saying why.
  for (double s : outs[1].samples)
    ASSERT_TRUE(std::isfinite(s)) << "a non-finite value reached the output";
  EXPECT_EQ(outs[1].samples, outs[0].samples) << "the bad samples must render as silence";

  // The clean file at the plain out gain: the band's formula to the bit, but for the end of the
  // tail, which the plug-in drops once it lies below 1e-15 in the silence after the burst.
  std::vector<std::string> args = OneBand(kGain);
  // No --normalize this time, as its gain would have to be worked out in Reference too.
  args.insert(args.end(), {dir.File("clean.wav"), dir.File("plain.wav")});
  const ToolResult plain = RunTool(args);
  ASSERT_EQ(plain.status, 0) << plain.err;
  Audio out;
  ASSERT_TRUE(ReadAudio(dir.File("plain.wav"), out));
  const std::vector<double> want = Reference(clean, kGain);
  ASSERT_EQ(out.samples.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    if (std::fabs(want[i]) >= 1e-15)
      ASSERT_EQ(out.samples[i], want[i]) << "sample " << i;
    else
      ASSERT_NEAR(out.samples[i], want[i], 1e-15) << "sample " << i;
  }
}

} // namespace
