/*
 * Checks the levels ReadFreqResponse puts at the graph's points for small files, odd paths and one
 * real measurement. A fixture gives each of its tests a temporary folder, reads files into a
 * prefilled buffer and cleans up afterwards. The expected levels follow from GraphFrequency, which
 * places the points: file rows within one hertz of a point are averaged, otherwise the nearest row
 * counts, and points above the file's last frequency are zero.
 */
#include "response/FreqResponseReader.h"
#include "response/FrequencyGrid.h"

#include <gtest/gtest.h>

#include <chrono>
#include <clocale>
#include <cstdio>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

class ResponseFile : public ::testing::Test {
protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X's, so this must be a writable array.
    char pattern[] = "/tmp/quillmoor-response-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    mDir = pattern;
  }
  void TearDown() override {
    // rmdir removes only an empty folder, so whatever a test creates in it must be listed in
    // mMade.
    for (const std::string& path : mMade)
      ::remove(path.c_str());
    ::rmdir(mDir.c_str());
  }
  std::string Write(const std::string& name, const std::string& contents) {
    const std::string path = mDir + "/" + name;
    // The temporary stream closes at the end of this statement, so the contents are on file before
    // a test reads them.
    std::ofstream(path, std::ios::binary) << contents;
    mMade.push_back(path);
    return path;
  }
  std::vector<double> Read(const std::string& path, bool tab) {
    // No test expects -1, so a point the reader leaves unwritten shows up as a wrong level.
    std::vector<double> values(kGraphPoints, -1.0);
    ReadFreqResponse(path.c_str(), tab, values.data(), kGraphPoints);
    return values;
  }

  std::string mDir;
  std::vector<std::string> mMade;
};

const char* const kFourLines = "frequency,level\n20,80\n1000,85\n20000,70\n";

// The steps are not of one ratio: point 1 lies 13.8% above point 0, point 391 only 0.74% above
// point 390.
TEST(FrequencyGrid, PointsLieWhereTheAxisPutsThem) {
  const struct {
    int point;
    double hertz;
  } cases[] = {
      {0, 19.952623}, {1, 22.707079}, {390, 993.041440}, {391, 1000.405880}, {799, 19805.475475}};
  for (const auto& c : cases)
    EXPECT_NEAR(GraphFrequency(c.point, kGraphPoints), c.hertz, 1e-5) << "point " << c.point;
}

TEST_F(ResponseFile, CommaFileTakesExactMatchesAndNearestPoints) {
  const std::vector<double> values = Read(Write("four.csv", kFourLines), false);
  const struct {
    int point;
    // Point 391 is 0.41 Hz from the 1000 Hz row, an exact match; point 390 is 6.96 Hz away and
    // takes the same row as its nearest.
    double level;
  } cases[] = {{0, 80.0}, {1, 80.0}, {390, 85.0}, {391, 85.0}, {799, 70.0}};
  for (const auto& c : cases)
    EXPECT_EQ(values[c.point], c.level) << "point " << c.point;
}

TEST_F(ResponseFile, TabSeparatorMakesEachLineOneColumn) {
  // No line holds a tab: the header becomes (0, 0) and each number is frequency and level at once.
  const std::vector<double> values = Read(Write("four.csv", kFourLines), true);
  // Reading "20,80" as a number stops at the comma, which leaves 20 as the level too.
  EXPECT_EQ(values[0], 20.0);
  EXPECT_EQ(values[391], 1000.0);
  EXPECT_EQ(values[799], 20000.0);
}

TEST_F(ResponseFile, PointsAboveTheLastFrequencyAreZero) {
  const std::vector<double> values = Read(Write("short.csv", "20,3\n10000,5\n"), false);
  for (int i = 0; i < kGraphPoints; ++i) {
    const double f = GraphFrequency(i, kGraphPoints);
    if (f > 10000.5) {
      ASSERT_EQ(values[i], 0.0) << "point " << i << " at " << f << " Hz";
    }
  }
  // Shows that the file was read at all; an all-zero result would pass the loop above.
  EXPECT_EQ(values[0], 3.0);
}

TEST_F(ResponseFile, PointsWithinOneHertzAreAveraged) {
  const std::vector<double> values = Read(Write("dense.csv", "1000.2,80\n1000.7,82\n"), false);
  // Point 391 lies at 1000.41 Hz, within one hertz of both rows: (80 + 82) / 2 = 81.
  EXPECT_EQ(values[391], 81.0);
}

TEST_F(ResponseFile, BlankLinesAndHeadersAnywhereAreSkippedButCarriageReturnsAreNot) {
  const std::vector<double> skipped =
      Read(Write("blank.csv", "\nfrequency,a\n\n20,80\nfrequency\n1000,85\n\n20000,70\n"), false);
  EXPECT_EQ(skipped[0], 80.0);
  EXPECT_EQ(skipped[1], 80.0);
  EXPECT_EQ(skipped[391], 85.0);

  // A CR-only line is the point (0 Hz, 0.0), which wins the nearest-point step just above 20 Hz.
  const std::vector<double> crlf = Read(Write("crlf.csv", "20,80\r\n\r\n1000,85\r\n"), false);
  EXPECT_EQ(crlf[0], 80.0);
  EXPECT_EQ(crlf[391], 85.0);
  // Zero because the last row is at 1000 Hz, far below this point.
  EXPECT_EQ(crlf[799], 0.0);
}

TEST_F(ResponseFile, LinesWithoutNumbersCountAsZeroPoints) {
  const std::vector<double> values = Read(Write("junk.csv", "abc,def\n1000,85\n"), false);
  EXPECT_EQ(values[391], 85.0);
  EXPECT_EQ(values[799], 0.0);
}

TEST_F(ResponseFile, AnythingButARegularFileGivesTheFlatResponsePromptly) {
  const std::string fifo = mDir + "/fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // Listed by hand because Write did not make it; TearDown could not remove the folder otherwise.
  mMade.push_back(fifo);
  const std::string paths[] = {"",   mDir + "/missing.csv", mDir,
                               fifo, "/dev/zero",           Write("empty.csv", "")};
  // Opening a fifo without a writer normally blocks, and /dev/zero never ends, hence the time
  // limit. The zeros must come from the reader, since Read fills the buffer with -1.
  for (const std::string& path : paths) {
    const auto start = std::chrono::steady_clock::now();
    const std::vector<double> values = Read(path, false);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_LT(took, std::chrono::seconds(5)) << "reading '" << path << "' waited";
    for (double v : values)
      ASSERT_EQ(v, 0.0) << "'" << path << "' did not give the flat response";
  }
}

TEST_F(ResponseFile, NumbersReadTheSameUnderAnyHostLocale) {
  const std::string path = Write("four.csv", "20.5,80.25\n1000.5,85.5\n");
  const char* previous = std::setlocale(LC_NUMERIC, nullptr);
  // Copied because a later setlocale call may overwrite the string it returned.
  const std::string saved = previous ? previous : "C";
  if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "fr_FR.UTF-8"))
    GTEST_SKIP() << "no locale with a decimal comma is installed";
  // With a decimal comma in force, a locale-dependent parser would stop at the point and read
  // 80.25 as 80.
  const std::vector<double> values = Read(path, false);
  // Restored before the checks, as the locale is shared by the whole process and later tests would
  // inherit it.
  std::setlocale(LC_NUMERIC, saved.c_str());
  EXPECT_EQ(values[0], 80.25);
  EXPECT_EQ(values[391], 85.5);
}

// The measurement files users load: the level is the second column ("raw"), the other columns are
// ignored.
TEST(ResponseFileOfAMeasurement, ResamplesTheRawColumn) {
  const std::string path = std::string(QUILLMOOR_TEST_DATA) + "/autoeq/Sennheiser HD 650.csv";
  std::vector<double> values(kGraphPoints, 99.0);
  ReadFreqResponse(path.c_str(), false, values.data(), kGraphPoints);
  // A mean can carry rounding error, so this allows a tolerance; the two levels below are single
  // rows and must be exact.
  EXPECT_NEAR(values[0], -6.788, 1e-12); // mean of 20.00 .. 20.81 Hz
  EXPECT_EQ(values[391], -0.01);         // 998.46 Hz is nearer than 1008.44 Hz
  EXPECT_EQ(values[799], -12.44);        // 19757.96 Hz is nearer than 19955.54 Hz
  for (int i = 0; i < kGraphPoints; ++i)
    ASSERT_TRUE(values[i] > -20.0 && values[i] < 15.0) << "point " << i << " = " << values[i];

  std::vector<double> asTab(kGraphPoints);
  ReadFreqResponse(path.c_str(), true, asTab.data(), kGraphPoints);
  EXPECT_NE(asTab, values) << "the separator must change how the file is read";
}

} // namespace
