/*
 * Turns the desktop's X resources and environment variables into an editor scale and a Qt size
 * ratio. The parsing functions work on plain strings, and ReadDesktopDensity feeds them the real
 * settings. An output parameter of XftDpiFromResources is written only on success, which lets
 * callers preset a default.
 */
#include "platform/linux/DesktopScale.h"

#include "framework/CLocaleNumbers.h"
#include "framework/IEditor.h"

#include <X11/Xlib.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

constexpr double kFullScaleDpi = 144.0; // 1.5 times the 96 of an ordinary screen
constexpr double kFullScaleFactor = 2.0;
constexpr double kQtBaseDpi = 96.0;
constexpr char kDpiResource[] = "Xft.dpi";

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

// A whole text that is one number, blanks around it allowed.
bool ReadWholeNumber(const char* text, const char* stop, double* value) {
  while (text < stop && IsBlank(*text))
    ++text;
  char* end = nullptr;
  const double number = StrToDoubleC(text, &end);
  if (end == text || !std::isfinite(number))
    return false;
  while (end < stop && IsBlank(*end))
    ++end;
  // Rejects trailing text such as "96dpi", and also a number that was read beyond stop, from a
  // following line.
  if (end != stop)
    return false;
  *value = number;
  return true;
}

// A variable's whole text as a number above 0.
bool ReadFactor(const char* text, double* value) {
  return text && ReadWholeNumber(text, text + std::strlen(text), value) && *value > 0.0;
}

// An unset, malformed or non-positive setting counts as not reaching the factor.
bool FactorAtLeast(const char* text, double factor) {
  double value;
  return ReadFactor(text, &value) && value >= factor;
}

} // namespace

bool XftDpiFromResources(const char* resources, double* dpi) {
  if (!resources)
    return false;
  const size_t nameLength = sizeof kDpiResource - 1;
  double found = 0.0;
  for (const char* line = resources; *line;) {
    const char* end = std::strchr(line, '\n');
    if (!end)
      end = line + std::strlen(line);
    const char* p = line;
    while (p < end && IsBlank(*p))
      ++p;
    // Strictly longer than the name, as a colon must follow; the check for ':' below turns away
    // longer names that merely begin with this one.
    if (size_t(end - p) > nameLength && std::strncmp(p, kDpiResource, nameLength) == 0) {
      p += nameLength;
      while (p < end && IsBlank(*p))
        ++p;
      double value;
      // The line's number as written; a later line of the same name overrides it, as xrdb's do.
      if (p < end && *p == ':' && ReadWholeNumber(p + 1, end, &value) && value > 0.0)
        found = value;
    }
    // Steps over the newline, or stays on the terminating null so that the loop ends.
    line = *end ? end + 1 : end;
  }
  if (found <= 0.0)
    return false;
  *dpi = found;
  return true;
}

int ScaleFromDesktopSettings(const char* resources, const char* gdkScale,
                             const char* qtScaleFactor) {
  double dpi = 0.0;
  // A usable Xft.dpi settles it alone: 120 gives half scale even when GDK_SCALE is 2.
  if (XftDpiFromResources(resources, &dpi))
    return dpi >= kFullScaleDpi ? kScaleFull : kScaleHalf;
  return FactorAtLeast(gdkScale, kFullScaleFactor) || FactorAtLeast(qtScaleFactor, kFullScaleFactor)
             ? kScaleFull
             : kScaleHalf;
}

double QtRatioFromDesktopSettings(const char* resources, const char* qtScaleFactor) {
  double dpi = kQtBaseDpi, factor;
  // The result can be ignored, since dpi keeps its preset 96 when nothing is found. For example,
  // 192 with a factor of 1.5 gives 2 * 1.5 = 3, while 72 counts as 1.
  XftDpiFromResources(resources, &dpi);
  if (!ReadFactor(qtScaleFactor, &factor))
    factor = 1.0;
  return std::fmax(dpi / kQtBaseDpi, 1.0) * factor;
}

DesktopDensity ReadDesktopDensity() {
  Display* display = XOpenDisplay(nullptr);
  const char* resources = display ? XResourceManagerString(display) : nullptr;
  const char* qtScaleFactor = std::getenv("QT_SCALE_FACTOR");
  const DesktopDensity density{
      ScaleFromDesktopSettings(resources, std::getenv("GDK_SCALE"), qtScaleFactor),
      QtRatioFromDesktopSettings(resources, qtScaleFactor)};
  // The resource string belongs to the display, so the connection is closed only after both values
  // are computed.
  if (display)
    XCloseDisplay(display);
  return density;
}
