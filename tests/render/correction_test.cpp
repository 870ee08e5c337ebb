// Corrections that need a fit, through quillmoor-render and the built plug-in: the rendered
// impulse response against the file's own curve, computed here from the cookbook formulas, must
// be as far off as the tool reports, and no further; fits from AutoEq's measurements must follow
// their "equalization" column more closely than AutoEq's own parametric result does.
#include "tests/render/DataFiles.h"
#include "tests/render/RunTool.h"
#include "tests/render/Spectrum.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstring>
#include <sstream>

namespace {

// Runs the tool on an impulse and compares the spectrum of what comes out with curves built here
// without the tool's help. FittedFile cases take a correction file: FileCurve sums its filters,
// preamp and graphic points, and the gap to the rendered spectrum over LogGrid is held against the
// figures read from the tool's messages. FittedMeasurement cases take a CSV: its columns are the
// reference, and the exported fit is loaded again so that two saved states can be compared. In
// both, the run must succeed before response.wav is read.
const std::string kPlugin = QUILLMOOR_CLAP_PATH;
// The impulse, the biquad formulas and the bin lookup share this rate. Bilinear filters change
// shape near half the rate, so a different rate in one place would show up as deviation.
const int kRate = 48000;

// The published cookbook biquads, |H| in dB at frequency.
double CookbookDb(const std::string& type, double f0, double gain, double q, double frequency) {
  // Dividing by 40 makes A the square root of the linear gain: 6 dB gives A = 1.41 and A * A =
  // 2.0. At f0 the bell below reduces to alpha * A over alpha / A, which is that A * A.
  const double A = std::pow(10.0, gain / 40.0);
  const double w0 = 2.0 * M_PI * f0 / kRate;
  const double alpha = std::sin(w0) / (2.0 * q);
  const double c = std::cos(w0);
  const double s = 2.0 * std::sqrt(A) * alpha;
  double b[3], a[3];
  if (type == "PK") {
    b[0] = 1 + alpha * A, b[1] = -2 * c, b[2] = 1 - alpha * A;
    a[0] = 1 + alpha / A, a[1] = -2 * c, a[2] = 1 - alpha / A;
  } else if (type == "LSC") {
    // At 0 Hz the coefficients sum to 4 * A * A * (1 - c) over 4 * (1 - c), the full gain; at half
    // the rate the ratio is 1, or 0 dB.
    b[0] = A * ((A + 1) - (A - 1) * c + s), b[1] = 2 * A * ((A - 1) - (A + 1) * c);
    b[2] = A * ((A + 1) - (A - 1) * c - s), a[0] = (A + 1) + (A - 1) * c + s;
    a[1] = -2 * ((A - 1) + (A + 1) * c), a[2] = (A + 1) + (A - 1) * c - s;
  } else {
    // Every type other than PK and LSC lands here and is computed as a high shelf, so a fixture
    // must not use further types.
    b[0] = A * ((A + 1) + (A - 1) * c + s), b[1] = -2 * A * ((A - 1) + (A + 1) * c);
    b[2] = A * ((A + 1) + (A - 1) * c - s), a[0] = (A + 1) - (A - 1) * c + s;
    a[1] = 2 * ((A - 1) - (A + 1) * c), a[2] = (A + 1) - (A - 1) * c - s;
  }
  // This is one sample of delay, z to the power -1, hence the negative angle. The coefficients
  // need no division by a[0], because it would cancel in the ratio.
  const std::complex<double> z = std::polar(1.0, -2.0 * M_PI * frequency / kRate);
  return 20.0 * std::log10(std::abs(b[0] + b[1] * z + b[2] * z * z) /
                           std::abs(a[0] + a[1] * z + a[2] * z * z));
}

// The curve a fixture describes: AutoEq-style filter lines, a preamp and GraphicEQ lines.
class FileCurve {
public:
  // Tries three forms on each line and ignores a line that matches none, such as a filter that is
  // not ON.
  explicit FileCurve(const std::string& text) {
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
      char type[8];
      Filter f;
      double preamp = 0.0;
      // The filter number is read but not stored, so a full match counts four values. "Filter 1:
      // ON PK Fc 100 Hz Gain -2 dB Q 0.7" yields PK, 100, -2 and 0.7; a line without Q stops at
      // three and is skipped. The width of 7 leaves room for the terminator in type[8].
      if (std::sscanf(line.c_str(), "Filter %*d: ON %7s Fc %lf Hz Gain %lf dB Q %lf", type,
                      &f.frequency, &f.gain, &f.q) == 4) {
        f.type = type;
        mFilters.push_back(f);
      } else if (std::sscanf(line.c_str(), "Preamp: %lf dB", &preamp) == 1) {
        mPreamp += preamp;
      } else if (line.rfind("GraphicEQ:", 0) == 0) {
        // Skips the ten characters of "GraphicEQ:". A piece without two numbers, such as an empty
        // one after a last semicolon, is dropped.
        std::istringstream points(line.substr(10));
        for (std::string point; std::getline(points, point, ';');) {
          double frequency = 0.0, gain = 0.0;
          if (std::sscanf(point.c_str(), "%lf %lf", &frequency, &gain) == 2)
            mGraphic.emplace_back(frequency, gain);
        }
      }
    }
  }

  // Filters in series multiply their responses, so their levels in dB add up with the preamp.
  double operator()(double frequency) const {
    double level = mPreamp;
    for (const Filter& f : mFilters)
      level += CookbookDb(f.type, f.frequency, f.gain, f.q, frequency);
    if (!mGraphic.empty()) {
      // Finds the first point at or above the frequency. Outside the listed range the curve stays
      // flat at the nearest end point.
      auto high = std::find_if(mGraphic.begin(), mGraphic.end(),
                               [&](const auto& point) { return point.first >= frequency; });
      if (high == mGraphic.begin())
        level += high->second;
      else if (high == mGraphic.end())
        level += mGraphic.back().second;
      else {
        const auto low = high - 1;
        // Interpolates the dB value linearly over log frequency: between 100 Hz at 0 dB and 400 Hz
        // at 6 dB, 200 Hz gives t = 0.5 and 3 dB.
        const double t = std::log(frequency / low->first) / std::log(high->first / low->first);
        level += low->second + t * (high->second - low->second);
      }
    }
    return level;
  }

private:
  struct Filter {
    std::string type;
    double frequency, gain, q;
  };
  std::vector<Filter> mFilters;
  // Points must be in rising order of frequency, because the lookup stops at the first one high
  // enough and nothing sorts them.
  std::vector<std::pair<double, double>> mGraphic;
  double mPreamp = 0.0;
};

// 20 Hz to 20 kHz, 96 points an octave.
std::vector<double> LogGrid() {
  std::vector<double> grid;
  for (double f = 20.0; f <= 20000.0; f *= std::pow(2.0, 1.0 / 96.0))
    grid.push_back(f);
  return grid;
}

// A deviation cannot be negative, so -1 marks a figure that was not found in the message.
struct Reported {
  double maxDb = -1.0;
  double rmsDb = -1.0;
};

// "largest deviation 0.095 dB at 26 Hz, RMS 0.021 dB" in what the tool said.
Reported ReportedDeviation(const std::string& said) {
  Reported r;
  const size_t at = said.find("largest deviation ");
  if (at != std::string::npos)
    std::sscanf(said.c_str() + at, "largest deviation %lf dB at %*f Hz, RMS %lf dB", &r.maxDb,
                &r.rmsDb);
  return r;
}

struct FitCase {
  const char* file;
  bool withinTolerance; // applies without an option
  int line;             // a line that the error names when it does not
};

class FittedFile : public ::testing::TestWithParam<FitCase> {};

TEST_P(FittedFile, RendersAsFarFromTheFilesCurveAsReported) {
  const FitCase& c = GetParam();
  const std::string file = std::string(QUILLMOOR_TEST_DATA "/corrections/") + c.file;
  ScratchDir dir;
  ASSERT_TRUE(WriteAudio(dir.File("impulse.wav"), Impulse(1, kRate)));
  // The list stays modifiable because a file out of tolerance is run a second time with one more
  // option in front.
  std::vector<std::string> args{
      "--plugin", kPlugin, "--parametric", file, dir.File("impulse.wav"), dir.File("response.wav")};
  ToolResult result = RunTool(args);
  if (c.withinTolerance) {
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(LineCount(result.err), 1) << result.err;
    EXPECT_NE(result.err.find(file + " fitted: largest deviation"), std::string::npos)
        << result.err;
  } else {
    EXPECT_NE(result.status, 0);
    EXPECT_EQ(LineCount(result.err), 1) << result.err;
    EXPECT_NE(result.err.find("line " + std::to_string(c.line) + ": "), std::string::npos)
        << result.err;
    EXPECT_NE(result.err.find("not reproduced within 0.1 dB"), std::string::npos) << result.err;
    args.insert(args.begin(), "--lenient");
    // Replaces the refused run's result, so the deviation parsed below and response.wav both
    // belong to the lenient run.
    result = RunTool(args);
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.err.find("warning: "), std::string::npos) << result.err;
  }
  const Reported reported = ReportedDeviation(result.err);
  ASSERT_GE(reported.maxDb, 0.0) << "no deviation in: " << result.err;

  Audio response;
  ASSERT_TRUE(ReadAudio(dir.File("response.wav"), response));
  const std::vector<double> db = MagnitudeDb(response, 0);
  const FileCurve exact(ReadText(file));
  double worst = 0.0, worstAt = 0.0, squares = 0.0;
  const std::vector<double> grid = LogGrid();
  for (double f : grid) {
    // No constant offset is taken out here, so a wrong preamp counts as error as well.
    const double error = std::fabs(AtFrequency(db, f, kRate) - exact(f));
    squares += error * error;
    if (error > worst) {
      worst = error;
      worstAt = f;
    }
  }
  const double rms = std::sqrt(squares / grid.size());
  // The tool measures on a finer grid than this one, and the FFT's bins lie between both.
  const double slack = 0.005 + 0.03 * reported.maxDb;
  // For a reported 0.095 dB the slack is 0.00785 dB, so the worst error must lie between 0.08715
  // and 0.10285 dB. The lower bound makes an overstated report fail too.
  EXPECT_LT(worst, reported.maxDb + slack)
      << "the rendered response is " << worst << " dB off at " << worstAt << " Hz";
  EXPECT_GT(worst, reported.maxDb - slack) << "the reported deviation is not reached";
  EXPECT_NEAR(rms, reported.rmsDb, 0.005 + 0.1 * reported.rmsDb);
}

INSTANTIATE_TEST_SUITE_P(RenderCorrection, FittedFile,
                         ::testing::Values(FitCase{"Q 0.18 bells.txt", true, 0},
                                           FitCase{"thirteen filters.txt", true, 0},
                                           FitCase{"two low shelves.txt", true, 0},
                                           FitCase{"gains beyond 24 dB.txt", true, 0},
                                           FitCase{"HD 650 GraphicEQ.txt", false, 1}));

// The "equalization" and "parametric_eq" columns from 20 Hz to 20 kHz.
struct Columns {
  std::vector<double> frequency, equalization, parametric;
};

Columns ReadColumns(const std::string& path) {
  const std::vector<CurvePoint> equalization = CsvColumn(path, "equalization");
  const std::vector<CurvePoint> parametric = CsvColumn(path, "parametric_eq");
  Columns c;
  // Rows are paired by index and the frequency comes from the first column alone, so both columns
  // must list the same rows in the same order.
  for (size_t i = 0; i < equalization.size() && i < parametric.size(); ++i)
    if (equalization[i].frequency >= 20.0 && equalization[i].frequency <= 20000.0) {
      c.frequency.push_back(equalization[i].frequency);
      c.equalization.push_back(equalization[i].db);
      c.parametric.push_back(parametric[i].db);
    }
  return c;
}

// RMS of curve - wanted once the best constant (a preamp) is taken out.
double RmsPreampAside(const std::vector<double>& curve, const std::vector<double>& wanted) {
  double mean = 0.0;
  // The mean difference is the constant that minimises the RMS: differences of 1 and 3 have a mean
  // of 2, leaving -1 and 1, an RMS of 1. The curve must not be empty, since its size is the
  // divisor.
  for (size_t i = 0; i < curve.size(); ++i)
    mean += (curve[i] - wanted[i]) / curve.size();
  double squares = 0.0;
  for (size_t i = 0; i < curve.size(); ++i)
    squares += std::pow(curve[i] - wanted[i] - mean, 2);
  return std::sqrt(squares / curve.size());
}

// Two states of the plug-in: the same switches, and values that differ by no more than the
// plug-in's own round trip through its normalised values (a few units in the last place).
void ExpectSameParameters(const std::string& a, const std::string& b) {
  ASSERT_EQ(a.size(), b.size());
  // These 21 switches take one byte each and the other 40 parameters eight, so the path starts at
  // byte 341 and a state must be at least that long.
  const auto isSwitch = [](int id) { return id < 18 || id == 55 || id == 59 || id == 60; };
  size_t at = 0;
  for (int id = 0; id < 61; ++id) {
    if (isSwitch(id)) {
      EXPECT_EQ(a[at], b[at]) << "parameter " << id;
      at += 1;
      continue;
    }
    double x = 0.0, y = 0.0;
    // Copied byte by byte because the doubles are not aligned; the first one starts at offset 18.
    std::memcpy(&x, a.data() + at, sizeof(x));
    std::memcpy(&y, b.data() + at, sizeof(y));
    // The tolerance is relative, so a zero in b requires an exact zero in a.
    EXPECT_NEAR(x, y, 1e-13 * std::fabs(y)) << "parameter " << id;
    at += sizeof(double);
  }
  EXPECT_EQ(a.substr(at), b.substr(at)) << "the response-file path";
}

class FittedMeasurement : public ::testing::TestWithParam<const char*> {};

TEST_P(FittedMeasurement, FollowsTheEqualizationTwiceAsCloselyAsAutoEqsParametricResult) {
  const std::string csv = std::string(QUILLMOOR_TEST_DATA "/autoeq/") + GetParam() + ".csv";
  const Columns column = ReadColumns(csv);
  // Also catches a file that gave no rows, before anything divides by the number of them.
  ASSERT_GT(column.frequency.size(), 600u) << "cannot read " << csv;
  ScratchDir dir;
  ASSERT_TRUE(WriteAudio(dir.File("impulse.wav"), Impulse(1, kRate)));
  // One run writes the export, the state and the response, so the checks below all concern the
  // same fit.
  const ToolResult result = RunTool({"--plugin", kPlugin, "--fit", csv, "--export-parametric",
                                     dir.File("fit.txt"), "--save-state", dir.File("fit.state"),
                                     dir.File("impulse.wav"), dir.File("response.wav")});
  ASSERT_EQ(result.status, 0) << result.err;
  Audio response;
  ASSERT_TRUE(ReadAudio(dir.File("response.wav"), response));
  const std::vector<double> db = MagnitudeDb(response, 0);
  std::vector<double> rendered;
  // Sampled at the CSV's own frequencies, so that entry i of each curve belongs to the same row.
  for (double f : column.frequency)
    rendered.push_back(AtFrequency(db, f, kRate));
  const double ours = RmsPreampAside(rendered, column.equalization);
  const double autoEq = RmsPreampAside(column.parametric, column.equalization);
  EXPECT_LT(ours * 2.0, autoEq) << "the fit is " << ours << " dB RMS from the equalization, "
                                << "AutoEq's parametric result " << autoEq << " dB";
  const double peak = *std::max_element(db.begin(), db.end());
  EXPECT_LE(peak, 0.001) << "out leaves no frequency boosted";
  EXPECT_GT(peak, -0.1) << "and takes no more than that";

  // The exported file reads back to the very same bands.
  const std::string exported = dir.Read("fit.txt");
  EXPECT_EQ(exported.rfind("Preamp: -", 0), 0u) << exported;
  EXPECT_EQ(LineCount(exported), 13) << exported;
  // Runs without audio files and without -q, so a fitting report or a warning would show up in
  // err.
  const ToolResult back = RunTool({"--plugin", kPlugin, "--parametric", dir.File("fit.txt"),
                                   "--save-state", dir.File("back.state")});
  ASSERT_EQ(back.status, 0) << back.err;
  EXPECT_EQ(back.err, "") << "an exported file maps exactly";
  ExpectSameParameters(dir.Read("back.state"), dir.Read("fit.state"));
}

INSTANTIATE_TEST_SUITE_P(RenderCorrection, FittedMeasurement,
                         ::testing::Values("Sennheiser HD 650", "Sony WH-1000XM4"));

} // namespace
