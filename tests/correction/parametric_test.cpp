/*
 * Checks the path from an equaliser text file to the settings of a twelve-band equaliser. One
 * group of tests feeds short texts to ParseParametric and compares the filters, preamp sum,
 * graphic curves and fault messages that come back. The other passes parsed filters on to
 * PlanBands and checks which band a filter lands on and what is listed as a misfit. Parse and Plan
 * both expect a strict parse to succeed, so tests of refusals call ParseParametric themselves.
 * Line numbers in the results start at 1, indices into plan.bands at 0.
 */
#include "correction/BandPlan.h"
#include "correction/ParametricEq.h"
#include "tests/support/ReadText.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The 0 leaves the channel unchosen; 'L' or 'R' would pick one. The rate sets the upper bound on
// Fc and enters the conversion of a bandwidth to Q.
const ParametricSettings kAt48k{48000.0, 0};
// The plug-in's table: 20..20000 Hz, -24..24 dB, Q 0.3..12, out -12..12 dB.
const BandLimits kLimits{{20.0, 20000.0}, {-24.0, 24.0}, {0.3, 12.0}, {-12.0, 12.0}};

// EXPECT_TRUE records a refusal but lets the test run on, so eq is returned even then. Callers
// assert the size of a list before they index into it.
ParametricEq Parse(const std::string& text, const ParametricSettings& settings = kAt48k) {
  ParametricEq eq;
  Diagnostics diag;
  EXPECT_TRUE(ParseParametric(text, settings, eq, diag)) << "refused: " << diag.error;
  return eq;
}

// q is the value after conversion: a line that gives a bandwidth, a slope or no width at all still
// has one definite Q.
struct LineCase {
  const char* line;
  FilterKind kind;
  double frequency;
  double gain;
  double q;
};

TEST(ParametricParse, ReadsEachFormatsFilterLines) {
  // From 1/Q = sqrt((A + 1/A)(1/S - 1) + 2) with A = 10^(gain/40). At +5 dB A is 1.3335, so S 0.5
  // gives sqrt(2.0834 + 2) = 2.0207. A 12 dB slope is S 1, where the gain drops out and Q is
  // 1/sqrt(2).
  const double shelfQ5dBHalf = 0.4948666717917826; // S 0.5 at +5 dB
  // Expected for a shelf with neither slope nor Q: at 0 dB A is 1, so 1/Q = sqrt(2 * 0.1111 + 2) =
  // 1.4907.
  const double shelfQDefault = 0.6708203932499369; // S 0.9 at 0 dB
  // Bandwidths follow Q = 1 / (2 sinh(ln 2 / 2 * BW * w / sin w)) with w = 2 pi Fc / rate, so one
  // octave at 1000 Hz gives 1.4100. The corner rows use the factor 10^(8/80) = 1.2589: 300 Hz
  // moves up to 377.68 Hz for the low shelf and down to 238.30 Hz for the high one.
  const LineCase cases[] = {
      // AutoEq
      {"Filter 1: ON LSC Fc 105 Hz Gain 6.4 dB Q 0.70", FilterKind::LowShelf, 105, 6.4, 0.70},
      {"Filter 6: ON HSC Fc 10000 Hz Gain -2.1 dB Q 0.70", FilterKind::HighShelf, 10000, -2.1, 0.7},
      // Equalizer APO
      {"Filter: ON PK Fc 1000 Hz Gain -3 dB Q 1.41", FilterKind::Peaking, 1000, -3, 1.41},
      {"Filter: ON PEQ Fc 50 Hz Gain +2 dB Q 4", FilterKind::Peaking, 50, 2, 4},
      {"Filter: ON PK Fc 1000 Hz Gain 3 dB BW Oct 1.0", FilterKind::Peaking, 1000, 3,
       1.4100178272576382},
      {"Filter: ON LSC 12 dB Fc 300 Hz Gain 5 dB", FilterKind::LowShelf, 300, 5, M_SQRT1_2},
      {"Filter: ON HSC 6dB Fc 300 Hz Gain 5 dB", FilterKind::HighShelf, 300, 5, shelfQ5dBHalf},
      {"Filter: ON LSC Fc 300 Hz Gain 0 dB", FilterKind::LowShelf, 300, 0, shelfQDefault},
      {"Filter: ON LS Fc 300 Hz Gain 0 dB", FilterKind::LowShelf, 300, 0, shelfQDefault},
      // A slope on LS and HS makes the frequency a corner, moved to the centre.
      {"Filter: ON LS 12dB Fc 300 Hz Gain 8 dB", FilterKind::LowShelf, 377.6776235382502, 8,
       M_SQRT1_2},
      {"Filter: ON HS 12 dB Fc 300 Hz Gain -8 dB", FilterKind::HighShelf, 238.29847041728445, -8,
       M_SQRT1_2},
      // REW, with its column padding
      {"Filter  1: ON  PK       Fc   63.0 Hz  Gain  -3.5 dB  Q  2.00", FilterKind::Peaking, 63,
       -3.5, 2},
      {"Filter  2: ON  Modal    Fc   45.0 Hz  Gain  -6.0 dB  Q  8.000", FilterKind::Peaking, 45, -6,
       8},
      {"Filter  3: ON  Modal    Fc   45.0 Hz  Gain  -6.0 dB  Q  8.000  T60 target  300 ms",
       FilterKind::Peaking, 45, -6, 8},
      // BW/60 12 is a fifth of an octave, converted as BW Oct is
      {"Filter  4: ON  PK       Fc   1000 Hz  Gain  -3.0 dB  BW/60  12", FilterKind::Peaking, 1000,
       -3, 7.1871031967171515},
      // Decimal commas, units written on the number, lower case
      {"Filter: ON PK Fc 1000,5 Hz Gain -3,5 dB Q 1,41", FilterKind::Peaking, 1000.5, -3.5, 1.41},
      {"filter 3: on pk fc 120Hz gain -1dB q 0.5", FilterKind::Peaking, 120, -1, 0.5},
  };
  for (const LineCase& c : cases) {
    const ParametricEq eq = Parse(c.line);
    ASSERT_EQ(eq.filters.size(), 1u) << c.line;
    const ParametricFilter& f = eq.filters[0];
    EXPECT_EQ(f.kind, c.kind) << c.line;
    // Relative, as the cases run from 45 Hz to 10 kHz; at 1000 Hz it allows 1e-6 Hz.
    EXPECT_NEAR(f.frequency, c.frequency, 1e-9 * c.frequency) << c.line;
    EXPECT_NEAR(f.gain, c.gain, 1e-12) << c.line;
    EXPECT_NEAR(f.q, c.q, 1e-12) << c.line;
    EXPECT_EQ(f.line, 1) << c.line;
  }
}

// The rate matters most near its upper end. Two octaves would be Q 0.667 without the w / sin w
// term; at 10 kHz that term is 1.440 for 44100 Hz, which gives 0.4265, and 1.355 for 48000 Hz,
// which would give 0.461.
TEST(ParametricParse, BandwidthBecomesQAtTheRenderRate) {
  const ParametricEq eq = Parse("Filter: ON PK Fc 10000 Hz Gain 3 dB BW Oct 2", {44100.0, 0});
  ASSERT_EQ(eq.filters.size(), 1u);
  EXPECT_NEAR(eq.filters[0].q, 0.4264703893565245, 1e-12);
}

TEST(ParametricParse, SkipsLinesThatHoldNoFilter) {
  // The byte order mark needs a literal of its own: a hex escape runs on over hex digits, so the F
  // of "Filter" would be drawn into \xBF.
  const std::string text = "\xEF\xBB\xBF"
                           "Filter Settings file\r\n"
                           "\r\n"
                           "Room EQ V5.20\r\n"
                           "Dated: 12-Dec-2021 10:00:00\r\n"
                           "Equaliser: Generic\r\n"
                           "# Preamp: -30 dB\r\n"
                           "Preamp: -3.5 dB\r\n"
                           "Filter  1: ON  None\r\n"
                           "Filter  5: None\r\n"
                           "Filter  2: OFF PK       Fc  100.0 Hz  Gain   2.0 dB  Q  1.00\r\n"
                           "Filter  3: ON  PK       Fc  200.0 Hz  Gain   2.0 dB  Q  1.00\r\n"
                           "Preamp: -1,5 dB\r\n"
                           "Filter  4: OFF LP Fc 100 Hz\r\n";
  const ParametricEq eq = Parse(text);
  ASSERT_EQ(eq.filters.size(), 1u);
  EXPECT_EQ(eq.filters[0].frequency, 200.0);
  // Blank, comment and header lines all count, so the number matches what an editor shows.
  EXPECT_EQ(eq.filters[0].line, 11);
  EXPECT_DOUBLE_EQ(eq.preamp, -5.0) << "preamp lines add up";
  // Of several preamp lines the last one is remembered, and a misfit of the total is later
  // reported there.
  EXPECT_EQ(eq.preampLine, 12);
}

// Lenient mode drops faulty lines, but it does not rescue a text with no line of a known kind. A
// text whose filters are all OFF does have such lines, so it parses to an empty list.
TEST(ParametricParse, RefusesAFileWithoutFilterOrPreampLines) {
  ParametricEq eq;
  Diagnostics lenient;
  lenient.lenient = true;
  EXPECT_FALSE(ParseParametric("frequency,raw\n20.00,-6.91\n20.20,-6.87\n", kAt48k, eq, lenient));
  EXPECT_NE(lenient.error.find("no Preamp, Filter or GraphicEQ line"), std::string::npos)
      << lenient.error;
  EXPECT_TRUE(Parse("Filter 1: OFF PK Fc 100 Hz Gain 1 dB Q 1\n").filters.empty())
      << "a file whose filters are all off is a flat correction";
}

struct FaultCase {
  const char* text;
  int line;
  const char* says;
};

TEST(ParametricParse, FaultsNameTheLineOrAreDroppedWhenLenient) {
  const char* good = "Filter: ON PK Fc 1000 Hz Gain 1 dB Q 1\n";
  const FaultCase cases[] = {
      {"Filter 3: ON LP Fc 100 Hz", 2, "LP has no counterpart"},
      {"Filter: ON BP Fc 100 Hz Q 2", 2, "BP has no counterpart"},
      {"Filter: ON PK Fc 100 Hz Gain 3 dB", 2, "needs Q, BW Oct or BW/60"},
      {"Filter: ON PK Fc 100 Hz Gain 3 dB BW/60 6 BW Oct 1", 2, "more than one width"},
      {"Filter: ON Modal Fc 45 Hz Gain -6 dB T60 target 300 ms", 2,
       "a Modal filter needs its Q; have REW export the filter with its Q"},
      {"Filter: ON PK Fc 45 Hz Gain -6 dB Q 8 T60 target 300 ms", 2, "unexpected \"T60\""},
      {"Filter 6: None PK", 2, "expected ON or OFF, not None"},
      {"Filter: ON PK Fc 100 Hz Q 1", 2, "needs Fc and Gain"},
      {"Filter: ON PK Fc abc Hz Gain 3 dB Q 1", 2, "expected a number after Fc"},
      {"Filter: ON PK Fc 100 kHz Gain 3 dB Q 1", 2, "unexpected \"kHz\""},
      {"Filter: ON PK Fc 100 Hz Gain 3 dB Q 1 BW Oct 1", 2, "more than one width"},
      {"Filter: ON PK Fc 100 Hz Gain 3 dB Q 1 Q 2", 2, "Q given twice"},
      {"Filter: ON LSC Fc 100 Hz Gain 3 dB BW Oct 1", 2, "not BW Oct"},
      {"Filter: ON LSC 30 dB Fc 100 Hz Gain 20 dB", 2, "slope of 30 dB is impossible"},
      {"Filter: ON PK Fc 30000 Hz Gain 3 dB BW Oct 1", 2, "has no Q at the sample rate"},
      {"Filter: MAYBE PK Fc 100 Hz Gain 3 dB Q 1", 2, "expected ON or OFF"},
      {"Filter 5: ON", 2, "no filter type"},
      {"Preamp: loud", 2, "expected Preamp"},
      {"Convolution: room.wav", 2, "Convolution cannot be done"},
      {"Filter: ON PK Fc 0 Hz Gain 3 dB Q 1", 2, "Fc 0 Hz is no frequency"},
      {"Filter: ON PK Fc 24000 Hz Gain 3 dB Q 1", 2, "at or above half the sample rate 48000 Hz"},
      {"GraphicEQ: 20 0; 100 3; 50 1", 2, "point 3 \"50 1\": frequencies must rise"},
      {"GraphicEQ: 20 0; 100 3; 100 1", 2, "frequency 100 Hz given twice"},
      {"GraphicEQ: -20 0; 100 3", 2, "point 1 \"-20 0\": a frequency must be above 0 Hz"},
      {"GraphicEQ: 20 0; 100 loud", 2,
       "point 2 \"100 loud\": expected a frequency in Hz and a gain"},
      {"GraphicEQ: 20 0;; 100 3", 2, "point 2 \"\": expected a frequency"},
      {"GraphicEQ: 20 nan", 2, "expected a frequency in Hz and a gain"},
      {"GraphicEQ:", 2, "GraphicEQ no points"},
      {"Channel: L\nFilter: ON PK Fc 100 Hz Gain 3 dB Q 1\nChannel: all", 3, "--channel"},
  };
  for (const FaultCase& c : cases) {
    const std::string text = std::string(good) + c.text + "\n" + good;
    const std::string line = "line " + std::to_string(c.line) + ": ";
    ParametricEq eq;
    Diagnostics strict;
    EXPECT_FALSE(ParseParametric(text, kAt48k, eq, strict)) << c.text;
    // rfind with position 0 tests for a prefix: the message must begin with the line number.
    EXPECT_EQ(strict.error.rfind(line, 0), 0u) << c.text << " gave: " << strict.error;
    EXPECT_NE(strict.error.find(c.says), std::string::npos) << c.text << " gave: " << strict.error;

    // The same eq goes through both runs, so the count of two below also requires that nothing is
    // left over from the refused strict run.
    Diagnostics lenient;
    lenient.lenient = true;
    ASSERT_TRUE(ParseParametric(text, kAt48k, eq, lenient)) << c.text << ": " << lenient.error;
    ASSERT_EQ(lenient.warnings.size(), 1u) << c.text;
    EXPECT_EQ(lenient.warnings[0].rfind(line, 0), 0u) << lenient.warnings[0];
    EXPECT_NE(lenient.warnings[0].find("dropped"), std::string::npos) << lenient.warnings[0];
    EXPECT_EQ(eq.filters.size(), 2u) << c.text << ": only the two good lines stay";
  }
}

TEST(ParametricParse, ALongLineIsQuotedCutBetweenCharacters) {
  // The cut falls inside the two bytes of an e-acute: it must not split them.
  const std::string head = "Filter 7: ON LP Fc 100 Hz " + std::string(53, 'x');
  ParametricEq eq;
  Diagnostics diag;
  EXPECT_FALSE(ParseParametric(head + "\xC3\xA9" + std::string(500, 'y'), kAt48k, eq, diag));
  EXPECT_EQ(diag.error, "line 1: \"" + head +
                            "...\": filter type LP has no counterpart in this "
                            "equaliser (peaking, low shelf, high shelf)");
}

TEST(ParametricParse, ReadsGraphicEqLinesAsCurves) {
  // The last point ends in a semicolon, which is accepted, whereas an empty point between two
  // others is a fault. The decimal comma does not split a point either.
  const ParametricEq eq = Parse("Preamp: -6.1 dB\nGraphicEQ: 20 -6.1; 100 0,5; 1000 +2 ;\n");
  ASSERT_EQ(eq.graphics.size(), 1u);
  const GraphicCurve& curve = eq.graphics[0];
  EXPECT_EQ(curve.line, 2);
  ASSERT_EQ(curve.points.size(), 3u);
  EXPECT_EQ(curve.points[1].frequency, 100.0);
  EXPECT_EQ(curve.points[1].gain, 0.5);
  EXPECT_EQ(GraphicLevelDb(curve.points, 10.0), -6.1) << "flat below the first point";
  EXPECT_EQ(GraphicLevelDb(curve.points, 20000.0), 2.0) << "flat above the last point";
  // sqrt(100 * 1000) = 316.2 Hz lies halfway between the two points in log frequency, so the level
  // is (0.5 + 2) / 2. On a linear axis it would be nearer to 0.5.
  EXPECT_NEAR(GraphicLevelDb(curve.points, std::sqrt(100.0 * 1000.0)), 1.25, 1e-12)
      << "straight on a logarithmic axis";
}

TEST(ParametricParse, ChannelPicksItsSection) {
  const std::string text = "Preamp: -2 dB\n"
                           "Channel: L\n"
                           "Preamp: -1 dB\n"
                           "Filter: ON PK Fc 100 Hz Gain 1 dB Q 1\n"
                           "Channel: 2\n"
                           "Filter: ON PK Fc 200 Hz Gain 1 dB Q 1\n"
                           "Channel: C SUB\n"
                           "Filter: ON PK Fc 300 Hz Gain 1 dB Q 1\n"
                           "Channel: all\n"
                           "Filter: ON PK Fc 400 Hz Gain 1 dB Q 1\n";
  // Lines before the first Channel line and after "Channel: all" count for both sides. Left
  // therefore gets -2 - 1 = -3 dB and the 100 and 400 Hz filters.
  const ParametricEq left = Parse(text, {48000.0, 'L'});
  ASSERT_EQ(left.filters.size(), 2u);
  EXPECT_EQ(left.filters[0].frequency, 100.0);
  EXPECT_EQ(left.filters[1].frequency, 400.0);
  EXPECT_EQ(left.preamp, -3.0);
  // "Channel: 2" is the right side, and the -1 dB of the left section must not reach it.
  const ParametricEq right = Parse(text, {48000.0, 'R'});
  ASSERT_EQ(right.filters.size(), 2u);
  EXPECT_EQ(right.filters[0].frequency, 200.0);
  EXPECT_EQ(right.preamp, -2.0);

  // Sections for both channels, or for neither, need no choice.
  const ParametricEq both =
      Parse("Channel: L R\nFilter: ON PK Fc 100 Hz Gain 1 dB Q 1\nChannel: C\n"
            "Filter: ON PK Fc 300 Hz Gain 1 dB Q 1\n");
  // With no channel chosen the L R section is taken and the C section passed over, without a
  // fault.
  ASSERT_EQ(both.filters.size(), 1u);
  EXPECT_EQ(both.filters[0].frequency, 100.0);
}

BandPlan Plan(const std::string& text) {
  BandPlan plan;
  PlanBands(Parse(text), kLimits, plan);
  return plan;
}

// Writes one peaking line per frequency, in the order given, so a test can hand the planner
// unsorted input and knows each filter's line number.
std::string Peaks(const std::vector<double>& frequencies) {
  std::string text;
  for (double f : frequencies)
    text += "Filter: ON PK Fc " + std::to_string(f) + " Hz Gain 1 dB Q 1\n";
  return text;
}

TEST(BandPlan, PlacesAutoEqShelvesOnTheOuterBandsAndPeaksByFrequency) {
  const BandPlan plan =
      Plan(ReadText(QUILLMOOR_TEST_DATA "/autoeq/Sennheiser HD 650 ParametricEQ.txt"));
  EXPECT_DOUBLE_EQ(plan.out, -6.1);
  EXPECT_EQ(plan.bands[0].kind, FilterKind::LowShelf);
  EXPECT_EQ(plan.bands[0].frequency, 105.0);
  EXPECT_EQ(plan.bands[11].kind, FilterKind::HighShelf) << "the HSC of line 6 takes band 12";
  EXPECT_EQ(plan.bands[11].frequency, 10000.0);
  const double peaks[] = {37, 118, 587, 1227, 2055, 3169, 5332, 8800};
  // Eight peaks fill indices 1 to 8, rising in frequency. With the two shelves at 0 and 11, that
  // leaves 9 and 10 free.
  for (int i = 0; i < 8; ++i) {
    EXPECT_TRUE(plan.bands[1 + i].on);
    EXPECT_EQ(plan.bands[1 + i].kind, FilterKind::Peaking);
    EXPECT_EQ(plan.bands[1 + i].frequency, peaks[i]) << "band " << 2 + i;
  }
  EXPECT_FALSE(plan.bands[9].on) << "unused bands are switched off";
  EXPECT_FALSE(plan.bands[10].on);
}

TEST(BandPlan, PeaksTakeTheShelfBandsOnlyWhenTheyNeedThem) {
  // The input is out of order on purpose: bands follow frequency, not file order, and filling
  // starts at index 1 while the inner bands suffice.
  const BandPlan three = Plan(Peaks({300, 100, 200}));
  EXPECT_FALSE(three.bands[0].on);
  EXPECT_EQ(three.bands[1].frequency, 100.0);
  EXPECT_EQ(three.bands[3].frequency, 300.0);
  EXPECT_FALSE(three.bands[11].on);

  // Twelve peaks need both outer bands, which must then change to the peaking kind.
  const BandPlan twelve =
      Plan(Peaks({1200, 1100, 1000, 900, 800, 700, 600, 500, 400, 300, 200, 100}));
  for (int band = 0; band < kBandCount; ++band) {
    EXPECT_TRUE(twelve.bands[band].on);
    EXPECT_EQ(twelve.bands[band].kind, FilterKind::Peaking);
    EXPECT_EQ(twelve.bands[band].frequency, 100.0 * (band + 1)) << "band " << band + 1;
  }

  // One shelf and eleven peaks: the low shelf keeps index 0, and the last peak takes the high
  // shelf's band.
  const BandPlan withLowShelf =
      Plan("Filter: ON LSC Fc 50 Hz Gain 2 dB Q 0.7\n" +
           Peaks({100, 200, 300, 400, 500, 600, 700, 800, 900, 1000, 1100}));
  EXPECT_EQ(withLowShelf.bands[0].kind, FilterKind::LowShelf);
  EXPECT_EQ(withLowShelf.bands[1].frequency, 100.0);
  EXPECT_EQ(withLowShelf.bands[11].kind, FilterKind::Peaking);
  EXPECT_EQ(withLowShelf.bands[11].frequency, 1100.0);
}

struct MisfitCase {
  const char* text;
  int line;
  const char* says;
  int band;           // where the start of the fit puts the line's filter, -1 for nowhere
  BandSetting placed; // the clamped filter there
};

TEST(BandPlan, ListsWhatTheBandsCannotHoldAndStartsAsNearAsTheyAllow) {
  // In each row just one value breaks kLimits, so one misfit is expected and the other values must
  // come through unchanged. 21000 Hz is below half the sample rate, so the parser accepts it and
  // only the planner objects.
  const MisfitCase cases[] = {
      {"Filter: ON LSC Fc 50 Hz Gain 2 dB Q 0.7\nFilter: ON LS Fc 60 Hz Gain 2 dB",
       2,
       "a second low shelf (the equaliser has one, taken by line 1)",
       -1,
       {}},
      {"Filter: ON HSC Fc 5000 Hz Gain 2 dB Q 0.7\nFilter: ON HSC Fc 6000 Hz Gain 2 dB Q 0.7",
       2,
       "a second high shelf",
       -1,
       {}},
      {"Filter: ON PK Fc 21000 Hz Gain 2 dB Q 1",
       1,
       "frequency 21000 Hz is outside",
       1,
       {true, FilterKind::Peaking, 20000, 2, 1}},
      {"Filter: ON PK Fc 10 Hz Gain 2 dB Q 1",
       1,
       "frequency 10 Hz is outside",
       1,
       {true, FilterKind::Peaking, 20, 2, 1}},
      {"Filter: ON PK Fc 100 Hz Gain 30 dB Q 1",
       1,
       "gain 30 dB is outside",
       1,
       {true, FilterKind::Peaking, 100, 24, 1}},
      {"Filter: ON PK Fc 100 Hz Gain 2 dB Q 20",
       1,
       "Q 20 is outside",
       1,
       {true, FilterKind::Peaking, 100, 2, 12}},
      {"Filter: ON PK Fc 100 Hz Gain -3 dB Q 0.18",
       1,
       "Q 0.18 is outside the equaliser's 0.3..12",
       1,
       {true, FilterKind::Peaking, 100, -3, 0.3}},
      {"Filter: ON LSC Fc 100 Hz Gain -30 dB Q 0.7",
       1,
       "gain -30 dB is outside",
       0,
       {true, FilterKind::LowShelf, 100, -24, 0.7}},
  };
  for (const MisfitCase& c : cases) {
    const BandPlan plan = Plan(c.text);
    ASSERT_EQ(plan.misfits.size(), 1u) << c.text;
    EXPECT_EQ(plan.misfits[0].line, c.line) << c.text;
    EXPECT_NE(plan.misfits[0].what.find(c.says), std::string::npos) << plan.misfits[0].what;
    // A second shelf has no band of its own to inspect; being listed is all that is checked.
    if (c.band < 0)
      continue;
    const BandSetting& band = plan.bands[c.band];
    EXPECT_TRUE(band.on) << c.text;
    EXPECT_EQ(band.kind, c.placed.kind) << c.text;
    EXPECT_EQ(band.frequency, c.placed.frequency) << c.text;
    EXPECT_EQ(band.gain, c.placed.gain) << c.text;
    EXPECT_NEAR(band.q, c.placed.q, 1e-12) << c.text;
  }
  EXPECT_TRUE(Plan(ReadText(QUILLMOOR_TEST_DATA "/autoeq/Sony WH-1000XM4 ParametricEQ.txt"))
                  .misfits.empty())
      << "an AutoEq file within the ranges maps exactly";
}

TEST(BandPlan, AThirteenthFilterIsListedAndTakesNoBand) {
  const std::string text = "Filter: ON LSC Fc 50 Hz Gain 2 dB Q 0.7\n" +
                           Peaks({100, 200, 300, 400, 500, 600, 700, 800, 900, 1000}) +
                           "Filter: ON HSC Fc 9000 Hz Gain 2 dB Q 0.7\n" + Peaks({50});
  const BandPlan plan = Plan(text);
  ASSERT_EQ(plan.misfits.size(), 1u);
  EXPECT_EQ(plan.misfits[0].line, 13);
  EXPECT_EQ(plan.misfits[0].what, "one filter more than the equaliser's 12 bands hold");
  EXPECT_EQ(plan.bands[1].frequency, 100.0) << "the 50 Hz filter takes no band";
  EXPECT_EQ(plan.bands[11].kind, FilterKind::HighShelf);
}

TEST(BandPlan, PreampBeyondTheOutputRangeIsLimitedAndListed) {
  // -8 - 6 = -14 dB, though each line alone is within -12..12. The total is what is limited, and
  // it is listed at the last preamp line.
  const BandPlan plan = Plan("Preamp: -8 dB\nPreamp: -6 dB\n" + Peaks({100}));
  EXPECT_EQ(plan.out, -12.0);
  ASSERT_EQ(plan.misfits.size(), 1u);
  EXPECT_EQ(plan.misfits[0].line, 2);
  EXPECT_EQ(plan.misfits[0].what.rfind("preamp total -14 dB is outside", 0), 0u)
      << plan.misfits[0].what;
}

} // namespace
