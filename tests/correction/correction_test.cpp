/*
 * Follows text into band settings and back out again. Correction files and measurements are turned
 * into a Correction, whose plan holds the bands and the output gain and whose fitted flag tells an
 * approximation from an exact transfer. Refusals leave their reason in the error string, while
 * lenient settings turn a fit beyond the tolerance into a warning. Short inputs are written inline
 * and longer ones are read from the test data directory.
 */
#include "correction/Correction.h"
#include "correction/EqCurve.h"
#include "correction/Measurement.h"
#include "tests/support/ReadText.h"

#include <gtest/gtest.h>

namespace {

// The third range is the Q range, 0.3 to 12, which the error text checked further down quotes.
const BandLimits kLimits{{20.0, 20000.0}, {-24.0, 24.0}, {0.3, 12.0}, {-12.0, 12.0}};
const CorrectionSettings kAt48k{48000.0};

// Compares without a tolerance and includes bands that are off, so it proves identical numbers
// rather than a similar curve.
bool SameBands(const BandPlan& a, const BandPlan& b) {
  for (int i = 0; i < kBandCount; ++i) {
    const BandSetting& x = a.bands[i];
    const BandSetting& y = b.bands[i];
    if (x.on != y.on || x.kind != y.kind || x.frequency != y.frequency || x.gain != y.gain ||
        x.q != y.q)
      return false;
  }
  return a.out == b.out;
}

TEST(Correction, AFitIsTheSameEveryTime) {
  const std::string text = ReadText(QUILLMOOR_TEST_DATA "/corrections/Q 0.18 bells.txt");
  Correction first, second;
  ASSERT_TRUE(CorrectionFromFile(text, kAt48k, kLimits, first)) << first.error;
  ASSERT_TRUE(CorrectionFromFile(text, kAt48k, kLimits, second)) << second.error;
  EXPECT_TRUE(first.fitted);
  EXPECT_TRUE(SameBands(first.plan, second.plan));
  EXPECT_LE(first.deviation.maxDb, kDefaultMaxDeviationDb);
  // The file asks for Q 0.18, below the minimum of 0.3, so the fit has to approximate it with all
  // bands while each stays within the limits.
  for (const BandSetting& band : first.plan.bands) {
    EXPECT_TRUE(band.on) << "a fit uses every band";
    EXPECT_GE(band.q, kLimits.q.min);
    EXPECT_LE(band.q, kLimits.q.max);
  }
}

TEST(Correction, ExactFilesStayExact) {
  for (const char* name : {"Sennheiser HD 650", "Sony WH-1000XM4"}) {
    Correction c;
    ASSERT_TRUE(CorrectionFromFile(
        ReadText(std::string(QUILLMOOR_TEST_DATA "/autoeq/") + name + " ParametricEQ.txt"), kAt48k,
        kLimits, c))
        << c.error;
    EXPECT_FALSE(c.fitted) << name;
    EXPECT_EQ(c.Summary(), "applied exactly");
  }
}

TEST(Correction, ExportReadsBackToTheSameBands) {
  Correction fitted;
  ASSERT_TRUE(CorrectionFromFile(ReadText(QUILLMOOR_TEST_DATA "/corrections/thirteen filters.txt"),
                                 kAt48k, kLimits, fitted));
  // The bands come from a fit and so have arbitrary fractions. Reading back as exact needs the
  // export to print enough digits to restore each double.
  const std::string exported = ExportParametric(fitted.plan.bands, fitted.plan.out);
  Correction back;
  ASSERT_TRUE(CorrectionFromFile(exported, kAt48k, kLimits, back)) << back.error;
  EXPECT_FALSE(back.fitted) << exported;
  EXPECT_TRUE(SameBands(back.plan, fitted.plan)) << exported;
}

TEST(Correction, FitsBeyondTheToleranceNameTheirLinesOrWarnWhenLenient) {
  // Q 0.18 forces a fit, and a tolerance of 0 dB then refuses even the closest one.
  const std::string text = "Preamp: -3 dB\nFilter 1: ON PK Fc 300 Hz Gain -3 dB Q 0.18\n";
  CorrectionSettings strict = kAt48k;
  strict.maxDeviationDb = 0.0;
  Correction c;
  EXPECT_FALSE(CorrectionFromFile(text, strict, kLimits, c));
  // Searching backwards from position 0 tests for a prefix. The deviation's own figure follows the
  // prefix and is left unchecked.
  EXPECT_EQ(c.error.rfind("line 2: Q 0.18 is outside the equaliser's 0.3..12: not reproduced "
                          "within 0 dB; the closest fit of the twelve bands has a largest "
                          "deviation ",
                          0),
            0u)
      << c.error;
  strict.lenient = true;
  ASSERT_TRUE(CorrectionFromFile(text, strict, kLimits, c));
  ASSERT_EQ(c.warnings.size(), 1u);
  EXPECT_NE(c.warnings[0].find("; accepted"), std::string::npos) << c.warnings[0];
}

TEST(Correction, RecognisesCorrectionFilesByContent) {
  EXPECT_TRUE(HoldsCorrectionLines("GraphicEQ: 20 -1; 100 2\n"));
  EXPECT_TRUE(HoldsCorrectionLines("Preamp: -3 dB\nFilter 1: ON PK Fc 100 Hz Gain 1 dB Q 1\n"));
  EXPECT_FALSE(HoldsCorrectionLines("20,-6.9\n21,-6.8\n")) << "a response file";
  EXPECT_FALSE(HoldsCorrectionLines(ReadText(QUILLMOOR_TEST_DATA "/autoeq/Sony WH-1000XM4.csv")));
}

struct MeasurementCase {
  const char* text;
  const char* says; // nullptr: read
  double gainAt20;
};

TEST(Measurement, TakesTheEqualizationOrTargetMinusRaw) {
  // The first case has both columns, and the equalization's 6.5 must win over anything derived
  // from raw. The second has none, so the gain is target minus raw, 3 - (-6) = 9; it also mixes
  // capitals, column order, spaces and CRLF line ends.
  const MeasurementCase cases[] = {
      {"frequency,raw,equalization\n20,-6,6.5\n30,-5,6\n", nullptr, 6.5},
      {"Frequency, Target, Raw\r\n20, 3, -6\r\n30, 3, -5\r\n", nullptr, 9.0},
      {"frequency,raw\n20,-6\n30,-5\n", "line 1: the header names no \"frequency\" column", 0},
      {"level,equalization\n20,1\n30,2\n", "line 1: the header names no", 0},
      {"frequency,equalization\n20,1\n30,\n", "line 3: expected a number", 0},
      {"frequency,equalization\n20,1\n20,2\n", "line 3: frequencies must be above 0 Hz and rise",
       0},
      {"frequency,equalization\n-20,1\n30,2\n", "line 2: frequencies must be above 0 Hz", 0},
      {"frequency,equalization\n20,1\n", "holds fewer than two measured frequencies", 0},
  };
  for (const MeasurementCase& c : cases) {
    std::vector<GraphicPoint> points;
    std::string error;
    const bool read = ReadMeasurement(c.text, points, error);
    if (!c.says) {
      ASSERT_TRUE(read) << c.text << ": " << error;
      EXPECT_EQ(points.front().gain, c.gainAt20) << c.text;
      continue;
    }
    EXPECT_FALSE(read) << c.text;
    EXPECT_EQ(error.find(c.says), 0u) << c.text << " gave: " << error;
  }
}

TEST(Measurement, FitLeavesNoFrequencyBoosted) {
  Correction c;
  ASSERT_TRUE(CorrectionFromMeasurement(
      ReadText(QUILLMOOR_TEST_DATA "/autoeq/Sennheiser HD 650.csv"), kAt48k, kLimits, c))
      << c.error;
  EXPECT_TRUE(c.fitted);
  // The output gain must cancel the curve's highest point: a peak of +6 dB calls for -6 dB, and
  // the sum is 0.
  EXPECT_NEAR(CurvePeakDb(c.plan.bands, 48000.0) + c.plan.out, 0.0, 1e-9);
}

} // namespace
