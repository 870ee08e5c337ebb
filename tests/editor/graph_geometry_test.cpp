// The graph's pure geometry at the edges that a rendering hardly shows: which point a band's
// frequency belongs to at the ends of the grid, and what levels that are no number become.

#include "plugin/editor/GraphGeometry.h"
#include "response/FrequencyGrid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

TEST(GraphGeometry, HandlePointAtTheEndsOfTheGrid) {
  // f(0) .. f(801): the point past the last bounds the last interval.
  std::vector<double> grid;
  for (int i = 0; i <= kGraphPoints + 1; ++i)
    grid.push_back(GraphFrequency(i, kGraphPoints));
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    double frequency;
    int point;
  } cases[] = {
      {grid[0] * 0.99, -1},                    // below the grid
      {grid[0], -1},                           // on a point
      {std::nextafter(grid[0], 1e9), 0},       // just past the first point
      {std::sqrt(grid[399] * grid[400]), 399}, // between two points
      {grid[400], -1},                         // on a point
      {std::sqrt(grid[800] * grid[801]), 800}, // past the last point, the handle at x = 1600
      {grid[801], -1},                         // on the bound
      {grid[801] * 1.01, -1},                  // above the grid
      {nan, -1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(GraphHandlePoint(c.frequency, grid.data(), kGraphPoints), c.point)
        << "frequency " << c.frequency;
}

TEST(GraphGeometry, LevelsThatAreNoNumberLieBelowTheGraph) {
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(GraphCurveY(std::numeric_limits<double>::quiet_NaN(), 640), kGraphFarUnits);
  EXPECT_EQ(GraphCurveY(-inf, 640), kGraphFarUnits);
  EXPECT_EQ(GraphCurveY(inf, 640), -kGraphFarUnits);
  EXPECT_EQ(GraphCurveY(-1e300, 640), kGraphFarUnits);
  EXPECT_EQ(GraphCurveY(-12.0, 640), 479); // trunc(320 + 159.6)
  EXPECT_EQ(GraphCurveY(30.0, 640), -79);  // trunc(-79), toward zero
  EXPECT_EQ(GraphCurveY(24.1, 640), 0);    // trunc(-0.53) is 0, not -1
}

} // namespace
