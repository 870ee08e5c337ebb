/*
 * Converts numbers to and from text for the parsers, the exports and the messages.
 */
#include "correction/Numbers.h"

#include <charconv>
#include <cmath>
#include <cstdio>

size_t ReadNumber(const std::string& text, double& value) {
  const char* start = text.c_str();
  const char* last = start + text.size();
  // from_chars takes no leading plus, so it is stepped over, but still counted in the result: "+2"
  // returns 2. "+-3" is refused.
  const char* begin = start + (text.compare(0, 1, "+") == 0);
  if (begin != start && begin < last && *begin == '-')
    return 0;
  double read = 0.0;
  const std::from_chars_result result = std::from_chars(begin, last, read);
  // from_chars also accepts "inf" and "nan", which are refused here; value stays untouched on
  // failure.
  if (result.ec != std::errc() || !std::isfinite(read))
    return 0;
  value = read;
  return static_cast<size_t>(result.ptr - start);
}

std::string ShortestNumber(double value) {
  // The shortest form of a double takes at most 24 characters.
  char text[32];
  const std::to_chars_result result = std::to_chars(text, text + sizeof(text), value);
  return std::string(text, result.ptr);
}

std::string FormatNumber(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof(text), format, value);
  return text;
}

std::string Trim(const std::string& text) {
  const size_t begin = text.find_first_not_of(" \t");
  if (begin == std::string::npos)
    return std::string();
  return text.substr(begin, text.find_last_not_of(" \t") - begin + 1);
}
