#include "response/FreqResponseReader.h"

#include "framework/CLocaleNumbers.h"
#include "response/FrequencyGrid.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

struct ResponsePoint {
  double frequency;
  double level;
};

// Calls visit(line) for every line as the C library's text functions would see it: up to the
// line feed (a carriage return stays in the line) and up to any NUL byte within it.
template <typename Visit> void ForEachLine(const std::string& text, Visit visit) {
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos)
      end = text.size();
    const std::string line = text.substr(start, end - start);
    visit(line.c_str());
    start = end + 1;
  }
}

bool IsSkipped(const char* line, char separator) {
  if (*line == '\0')
    return true;
  const char* columnEnd = std::strchr(line, separator);
  const size_t columnLength = columnEnd ? static_cast<size_t>(columnEnd - line) : std::strlen(line);
  return columnLength == 9 && std::strncmp(line, "frequency", 9) == 0;
}

ResponsePoint ParsePoint(const char* line, char separator) {
  const char* second = std::strchr(line, separator);
  return {StrToDoubleC(line, nullptr), StrToDoubleC(second ? second + 1 : line, nullptr)};
}

std::vector<ResponsePoint> ReadPoints(const char* path, char separator) {
  std::vector<ResponsePoint> points;
  std::string text;
  if (!ReadRegularFile(path, &text))
    return points;
  size_t count = 0;
  ForEachLine(text, [&](const char* line) { count += IsSkipped(line, separator) ? 0 : 1; });
  points.reserve(count);
  ForEachLine(text, [&](const char* line) {
    if (!IsSkipped(line, separator))
      points.push_back(ParsePoint(line, separator));
  });
  return points;
}

// Mean level of the points that fall within the same whole hertz as f; false when there are none.
bool ExactMatch(const std::vector<ResponsePoint>& points, double f, double* value) {
  const double wanted = std::round(f);
  double sum = 0.0;
  int matches = 0;
  for (const ResponsePoint& point : points) {
    if (std::trunc(point.frequency) == wanted) {
      sum += point.level;
      ++matches;
    }
  }
  if (matches == 0)
    return false;
  *value = sum / matches;
  return true;
}

// Level of the nearer of the last point below f and the first point above it; a missing neighbour
// counts as (0 Hz, 0.0).
double NearestPoint(const std::vector<ResponsePoint>& points, double f) {
  ResponsePoint lower = {0.0, 0.0};
  ResponsePoint upper = {0.0, 0.0};
  for (const ResponsePoint& point : points) {
    if (point.frequency < f) {
      lower = point;
    } else if (point.frequency > f) {
      upper = point;
      break;
    }
  }
  return (f - lower.frequency) < (upper.frequency - f) ? lower.level : upper.level;
}

} // namespace

bool ReadRegularFile(const char* path, std::string* contents) {
  if (!path || !*path)
    return false;
  const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0)
    return false;
  struct stat status;
  bool ok = fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
  char buffer[65536];
  while (ok) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n > 0)
      contents->append(buffer, static_cast<size_t>(n));
    else if (n == 0)
      break;
    else if (errno != EINTR)
      ok = false;
  }
  close(fd);
  return ok;
}

void ReadFreqResponse(const char* path, bool tabSeparator, double* values, int nPoints) {
  std::vector<ResponsePoint> points;
  // A file too large for memory reads as no file; nothing may unwind into the host's callback.
  try {
    points = ReadPoints(path, tabSeparator ? '\t' : ',');
  } catch (const std::bad_alloc&) {
    points.clear();
  }
  for (int i = 0; i < nPoints; ++i) {
    const double f = GraphFrequency(i, nPoints);
    double value = 0.0;
    if (!points.empty() && !ExactMatch(points, f, &value))
      value = NearestPoint(points, f);
    values[i] = value;
  }
}
