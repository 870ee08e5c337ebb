#include "correction/BandFit.h"

#include "correction/EqCurve.h"
#include "dsp/BandFilter.h"
#include "dsp/BandMagnitude.h"

#include <algorithm>
#include <cmath>
#include <unsupported/Eigen/LevenbergMarquardt>
#include <vector>

namespace {

const double kLowestHz = 20.0;
const double kHighestHz = 20000.0;
const int kFitPointsPerOctave = 24;
const int kReportPointsPerOctave = 192;
const int kParamsPerBand = 3;
const int kRoughEvaluations = 40;
const int kFinalEvaluations = 60;
// Step of the numerical derivatives, in the solver's variables (radians of the bound mapping).
const double kStep = 1e-7;
// Starting widths of bands switched on by the fit: AutoEq's shelves, and the fallback bell.
const double kShelfQ = 0.7;
const double kLowShelfHz = 105.0;
const double kHighShelfHz = 10000.0;
const double kDefaultQ = 1.41;

std::vector<double> LogGrid(double sampleRate, int pointsPerOctave) {
  const double high = std::min(kHighestHz, kNyquistDesignRatio * 0.5 * sampleRate);
  const int points = std::max(2, int(std::ceil(std::log2(high / kLowestHz) * pointsPerOctave)) + 1);
  std::vector<double> grid(points);
  for (int i = 0; i < points; ++i)
    grid[i] = kLowestHz * std::pow(high / kLowestHz, double(i) / (points - 1));
  return grid;
}

// A parameter inside [low, high] as the solver sees it: value = low + (high - low)(1 + sin u) / 2,
// so that no step of the solver can leave the range.
struct Bound {
  double low;
  double high;

  double Value(double u) const { return low + (high - low) * 0.5 * (1.0 + std::sin(u)); }
  // A value on the bound itself would have no slope; start a hair inside.
  double Variable(double value) const {
    const double t = std::clamp((value - low) / (high - low), 1e-6, 1.0 - 1e-6);
    return std::asin(2.0 * t - 1.0);
  }
};

// The bands' magnitudes on the grid, through the cookbook's form with its phase terms computed
// once.
class GridCurve {
public:
  GridCurve(const std::vector<double>& grid, double sampleRate) : mSampleRate(sampleRate) {
    for (double f : grid)
      mPhi.push_back(BandPhi(sampleRate, f));
  }

  size_t Points() const { return mPhi.size(); }

  // Adds the band's level in dB at every point to levels.
  void AddBand(const BandSetting& band, double* levels) const {
    const BandFilter filter = DesignBand(band, mSampleRate);
    for (size_t i = 0; i < mPhi.size(); ++i)
      levels[i] += 10.0 * std::log10(BandPowerAtPhi(filter, mPhi[i]));
  }

private:
  double mSampleRate;
  std::vector<double> mPhi;
};

// The solver's variables of a band: frequency, gain and Q, or without Q a shelf whose Q is fixed.
int BandVariables(const BandSetting& band, const FitFreedom& freedom) {
  return freedom.shelfQ > 0.0 && band.kind != FilterKind::Peaking ? kParamsPerBand - 1
                                                                  : kParamsPerBand;
}

int VariableCount(const BandPlan& start, const std::vector<int>& active,
                  const FitFreedom& freedom) {
  int count = freedom.out;
  for (int b : active)
    count += BandVariables(start.bands[b], freedom);
  return count;
}

// The bands that are on, and out when asked, as the solver's variables.
class FitProblem : public Eigen::DenseFunctor<double> {
public:
  FitProblem(const GridCurve& curve, const std::vector<double>& target, const BandLimits& limits,
             const BandPlan& start, const std::vector<int>& active, const FitFreedom& freedom)
      : DenseFunctor(VariableCount(start, active, freedom), int(curve.Points())), mCurve(curve),
        mTarget(target), mStart(start), mActive(active),
        mFreedom(freedom), mFrequency{std::log(limits.frequency.min),
                                      std::log(limits.frequency.max)},
        mGain{limits.gain.min, limits.gain.max}, mQ{std::log(limits.q.min), std::log(limits.q.max)},
        mOut{limits.out.min, limits.out.max} {
    int next = 0;
    for (int b : active) {
      mFirst.push_back(next);
      mCount.push_back(BandVariables(start.bands[b], freedom));
      next += mCount.back();
    }
    mOutIndex = next;
  }

  InputType Variables() const {
    InputType x(inputs());
    for (size_t k = 0; k < mActive.size(); ++k) {
      const BandSetting& band = mStart.bands[mActive[k]];
      x[mFirst[k]] = mFrequency.Variable(std::log(band.frequency));
      x[mFirst[k] + 1] = mGain.Variable(band.gain);
      if (mCount[k] == kParamsPerBand)
        x[mFirst[k] + 2] = mQ.Variable(std::log(band.q));
    }
    if (mFreedom.out)
      x[mOutIndex] = mOut.Variable(mStart.out);
    return x;
  }

  // Active band k at x.
  BandSetting Band(const InputType& x, size_t k) const {
    BandSetting band = mStart.bands[mActive[k]];
    band.frequency = std::exp(mFrequency.Value(x[mFirst[k]]));
    band.gain = mGain.Value(x[mFirst[k] + 1]);
    band.q = mCount[k] == kParamsPerBand ? std::exp(mQ.Value(x[mFirst[k] + 2])) : mFreedom.shelfQ;
    return band;
  }

  BandPlan Plan(const InputType& x) const {
    BandPlan plan = mStart;
    for (size_t k = 0; k < mActive.size(); ++k)
      plan.bands[mActive[k]] = Band(x, k);
    if (mFreedom.out)
      plan.out = mOut.Value(x[mOutIndex]);
    return plan;
  }

  // Solver callback: the errors at x.
  int operator()(const InputType& x, ValueType& errors) const {
    const double out = mFreedom.out ? mOut.Value(x[mOutIndex]) : mStart.out;
    for (Eigen::Index i = 0; i < values(); ++i)
      errors[i] = out - mTarget[i];
    for (size_t k = 0; k < mActive.size(); ++k)
      mCurve.AddBand(Band(x, k), errors.data());
    return 0;
  }

  // Solver callback: the errors' derivatives at x. Each band's level depends on its own three
  // variables only, so each column costs one band, not all twelve.
  int df(const InputType& x, JacobianType& jacobian) const {
    jacobian.setZero(values(), inputs());
    std::vector<double> base(values()), moved(values());
    for (size_t k = 0; k < mActive.size(); ++k) {
      std::fill(base.begin(), base.end(), 0.0);
      mCurve.AddBand(Band(x, k), base.data());
      for (int p = mFirst[k]; p < mFirst[k] + mCount[k]; ++p) {
        InputType step = x;
        step[p] += kStep;
        std::fill(moved.begin(), moved.end(), 0.0);
        mCurve.AddBand(Band(step, k), moved.data());
        for (Eigen::Index i = 0; i < values(); ++i)
          jacobian(i, p) = (moved[i] - base[i]) / kStep;
      }
    }
    if (mFreedom.out) {
      const double u = x[mOutIndex];
      jacobian.col(mOutIndex).setConstant((mOut.Value(u + kStep) - mOut.Value(u)) / kStep);
    }
    return 0;
  }

private:
  const GridCurve& mCurve;
  const std::vector<double>& mTarget;
  const BandPlan& mStart;
  const std::vector<int>& mActive;
  FitFreedom mFreedom;
  std::vector<int> mFirst; // of each active band's variables
  std::vector<int> mCount; // three, or two when its Q stays
  int mOutIndex;
  Bound mFrequency; // of the natural logarithm of Hz
  Bound mGain;
  Bound mQ; // of the natural logarithm of Q
  Bound mOut;
};

// Q of a bell as wide as the error's hump around peak: where it falls to half on each side.
double HumpQ(const std::vector<double>& grid, const std::vector<double>& error, size_t peak) {
  const double half = error[peak] / 2.0;
  size_t low = peak, high = peak;
  while (low > 0 && std::fabs(error[low - 1]) > std::fabs(half) && error[low - 1] * half > 0.0)
    --low;
  while (high + 1 < grid.size() && std::fabs(error[high + 1]) > std::fabs(half) &&
         error[high + 1] * half > 0.0)
    ++high;
  const double octaves = std::log2(grid[high] / grid[low]);
  if (octaves <= 0.0)
    return kDefaultQ;
  const double ratio = std::pow(2.0, octaves);
  return std::sqrt(ratio) / (ratio - 1.0);
}

// Switches band on where the error that the bands already on leave is largest: a shelf at its end
// of the grid, a bell on the largest hump.
void SeedBand(const GridCurve& curve, const std::vector<double>& grid,
              const std::vector<double>& target, const BandLimits& limits, const BandPlan& plan,
              BandSetting& band) {
  std::vector<double> error(grid.size(), plan.out);
  for (size_t i = 0; i < grid.size(); ++i)
    error[i] -= target[i];
  for (const BandSetting& on : plan.bands)
    if (on.on)
      curve.AddBand(on, error.data());
  const auto clampGain = [&](double gain) {
    return std::clamp(gain, limits.gain.min, limits.gain.max);
  };
  const auto clampHz = [&](double hz) {
    return std::clamp(hz, limits.frequency.min, limits.frequency.max);
  };
  if (band.kind == FilterKind::LowShelf) {
    band = BandSetting{true, band.kind, clampHz(kLowShelfHz), clampGain(-error.front()), kShelfQ};
  } else if (band.kind == FilterKind::HighShelf) {
    band = BandSetting{true, band.kind, clampHz(kHighShelfHz), clampGain(-error.back()), kShelfQ};
  } else {
    size_t peak = 0;
    for (size_t i = 1; i < grid.size(); ++i)
      if (std::fabs(error[i]) > std::fabs(error[peak]))
        peak = i;
    const double q = std::clamp(HumpQ(grid, error, peak), limits.q.min, limits.q.max);
    band = BandSetting{true, FilterKind::Peaking, clampHz(grid[peak]), clampGain(-error[peak]), q};
  }
}

// How hard a solver run tries: the runs before the last band is in need only come near.
struct SolverEffort {
  int evaluations;
  double tolerance; // relative change of the error and of the variables that ends a run
};
const SolverEffort kRough{kRoughEvaluations, 1e-3};
const SolverEffort kFinal{kFinalEvaluations, 1e-8};

// One solver run over the bands that are on.
void Solve(const GridCurve& curve, const std::vector<double>& target, const BandLimits& limits,
           const FitFreedom& freedom, const SolverEffort& effort, BandPlan& plan) {
  std::vector<int> active;
  for (int b = 0; b < kBandCount; ++b)
    if (plan.bands[b].on)
      active.push_back(b);
  const BandPlan start = plan;
  FitProblem problem(curve, target, limits, start, active, freedom);
  FitProblem::InputType x = problem.Variables();
  Eigen::LevenbergMarquardt<FitProblem> solver(problem);
  solver.setMaxfev(effort.evaluations);
  solver.setFtol(effort.tolerance);
  solver.setXtol(effort.tolerance);
  solver.minimize(x);
  plan = problem.Plan(x);
}

// Bells in order of frequency over the bands that hold bells, as the file reader places them.
void SortPeaks(BandPlan& plan) {
  std::vector<int> slots;
  std::vector<BandSetting> peaks;
  for (int b = 0; b < kBandCount; ++b)
    if (plan.bands[b].kind == FilterKind::Peaking) {
      slots.push_back(b);
      peaks.push_back(plan.bands[b]);
    }
  std::stable_sort(peaks.begin(), peaks.end(), [](const BandSetting& a, const BandSetting& b) {
    return a.frequency < b.frequency;
  });
  for (size_t i = 0; i < slots.size(); ++i)
    plan.bands[slots[i]] = peaks[i];
}

} // namespace

Deviation MeasureDeviation(const BandPlan& plan, double sampleRate, const LevelAt& target) {
  const std::vector<double> grid = LogGrid(sampleRate, kReportPointsPerOctave);
  const GridCurve curve(grid, sampleRate);
  std::vector<double> error(grid.size(), plan.out);
  for (const BandSetting& band : plan.bands)
    if (band.on)
      curve.AddBand(band, error.data());
  Deviation deviation;
  double squares = 0.0;
  for (size_t i = 0; i < grid.size(); ++i) {
    const double e = std::fabs(error[i] - target(grid[i]));
    squares += e * e;
    if (e > deviation.maxDb) {
      deviation.maxDb = e;
      deviation.atHz = grid[i];
    }
  }
  deviation.rmsDb = std::sqrt(squares / double(grid.size()));
  return deviation;
}

void FitBands(const LevelAt& target, const BandLimits& limits, double sampleRate,
              const FitFreedom& freedom, BandPlan& plan) {
  const std::vector<double> grid = LogGrid(sampleRate, kFitPointsPerOctave);
  std::vector<double> levels(grid.size());
  for (size_t i = 0; i < grid.size(); ++i)
    levels[i] = target(grid[i]);
  const GridCurve curve(grid, sampleRate);
  // The bands there are first, then each band that is off is added where the error is largest
  // and all are fitted again: far fewer runs end in a poor local minimum than seeding all at once.
  // Shelves go first, so that the bells are not spent on what a shelf does.
  int order[kBandCount];
  int count = 0;
  order[count++] = 0;
  order[count++] = kBandCount - 1;
  for (int b = 1; b < kBandCount - 1; ++b)
    order[count++] = b;
  bool anyOn = false;
  for (const BandSetting& band : plan.bands)
    anyOn = anyOn || band.on;
  if (anyOn || freedom.out)
    Solve(curve, levels, limits, freedom, kRough, plan);
  for (int b : order) {
    if (plan.bands[b].on)
      continue;
    SeedBand(curve, grid, levels, limits, plan, plan.bands[b]);
    Solve(curve, levels, limits, freedom, kRough, plan);
  }
  Solve(curve, levels, limits, freedom, kFinal, plan);
  SortPeaks(plan);
}
