/*
 * Reads a list of frequency and gain pairs separated by semicolons, and interpolates the level
 * between them. The parser admits only lists that are not empty and whose frequencies are positive
 * and strictly rising, and the interpolation relies on exactly that without checking it again.
 */
#include "correction/GraphicEq.h"

#include "correction/Numbers.h"

#include <algorithm>
#include <cmath>

namespace {

// "20 -6.1" (a decimal comma is read too, as everywhere in these files).
bool ReadPoint(const std::string& item, GraphicPoint& point) {
  std::string text = item;
  for (char& c : text)
    if (c == ',')
      c = '.';
  const size_t used = ReadNumber(text, point.frequency);
  // A blank must follow the frequency, and the gain must fill the rest: "20-6.1" and "20 -6.1 dB"
  // are both refused.
  if (used == 0 || used >= text.size() || (text[used] != ' ' && text[used] != '\t'))
    return false;
  const std::string rest = Trim(text.substr(used));
  return !rest.empty() && ReadNumber(rest, point.gain) == rest.size();
}

} // namespace

bool ParseGraphicPoints(const std::string& body, std::vector<GraphicPoint>& points,
                        std::string& why) {
  points.clear();
  size_t pos = 0;
  for (int index = 1; pos <= body.size(); ++index) {
    size_t end = body.find(';', pos);
    if (end == std::string::npos)
      end = body.size();
    const std::string item = Trim(body.substr(pos, end - pos));
    pos = end + 1;
    // Only an empty item at the very end is allowed. "20 1;;30 2" fails at point 2, while an empty
    // body stops here and is reported as having no points.
    if (item.empty() && pos > body.size())
      break; // after a closing ";"
    const std::string which = "point " + std::to_string(index) + " \"" + item + "\"";
    GraphicPoint point{0.0, 0.0};
    if (!ReadPoint(item, point)) {
      why = which + ": expected a frequency in Hz and a gain in dB";
      return false;
    }
    if (point.frequency <= 0.0) {
      why = which + ": a frequency must be above 0 Hz";
      return false;
    }
    // Equal frequencies would make the interpolation divide by log(1), which is 0, and falling
    // ones would break its binary search.
    if (!points.empty() && point.frequency <= points.back().frequency) {
      why =
          which + (point.frequency == points.back().frequency
                       ? ": frequency " + FormatNumber("%g Hz", point.frequency) + " given twice"
                       : ": frequencies must rise, and " + FormatNumber("%g Hz", point.frequency) +
                             " follows " + FormatNumber("%g Hz", points.back().frequency));
      return false;
    }
    points.push_back(point);
  }
  if (points.empty()) {
    why = "no points";
    return false;
  }
  return true;
}

double GraphicLevelDb(const std::vector<GraphicPoint>& points, double frequency) {
  if (frequency <= points.front().frequency)
    return points.front().gain;
  if (frequency >= points.back().frequency)
    return points.back().gain;
  // The two checks before leave only frequencies strictly between the end points, so there is a
  // point on both sides.
  const auto above =
      std::upper_bound(points.begin(), points.end(), frequency,
                       [](double f, const GraphicPoint& point) { return f < point.frequency; });
  const GraphicPoint& high = *above;
  const GraphicPoint& low = *(above - 1);
  // With 0 dB at 100 Hz and 6 dB at 1000 Hz, 316 Hz lies halfway in the logarithm, so t is 0.5 and
  // the level 3 dB.
  const double t = std::log(frequency / low.frequency) / std::log(high.frequency / low.frequency);
  return low.gain + t * (high.gain - low.gain);
}
