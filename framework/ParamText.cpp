/*
 * Turns text into a normalized value in two attempts: the trimmed text is first offered to the
 * parameter's MatchDisplayText, then read as a number with optional k and unit. A fixed text
 * therefore wins over a number that looks the same.
 */
#include "framework/ParamText.h"

#include "framework/CLocaleNumbers.h"
#include "framework/IParam.h"

#include <cmath>
#include <cstring>
#include <strings.h>

namespace {

// Longer texts hold no value of any parameter.
constexpr size_t kMaxText = 64;

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

const char* SkipBlanks(const char* p) {
  while (IsBlank(*p))
    ++p;
  return p;
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// The decimal number at p: sign, digits with at most one point, an exponent. strtod alone would
// also take hexadecimal, "inf" and "nan". The end is null when there is none.
double ReadDecimal(const char* p, const char** end) {
  *end = nullptr;
  const char* q = p;
  if (*q == '+' || *q == '-')
    ++q;
  const char* digits = q;
  while (IsDigit(*q))
    ++q;
  bool any = q > digits;
  if (*q == '.') {
    const char* fraction = ++q;
    while (IsDigit(*q))
      ++q;
    any |= q > fraction;
  }
  if (!any)
    return 0.0;
  if (*q == 'e' || *q == 'E') {
    const char* exponent = q + 1;
    if (*exponent == '+' || *exponent == '-')
      ++exponent;
    // An e without digits stays unread: "2e" ends after the 2.
    if (IsDigit(*exponent)) {
      q = exponent;
      while (IsDigit(*q))
        ++q;
    }
  }
  char* parsed = nullptr;
  const double number = StrToDoubleC(p, &parsed);
  // For "0x10" the scan stops after the 0 while strtod would read on, so the ends differ and the
  // text is refused.
  if (parsed != q)
    return 0.0;
  *end = q;
  return number;
}

} // namespace

bool ReadParamText(IParam* param, const char* text, double* normalizedValue) {
  const char* p = SkipBlanks(text);
  size_t length = strnlen(p, kMaxText);
  // strnlen stops at kMaxText, so any shorter length leaves room in trimmed for the terminator.
  if (length == kMaxText)
    return false;
  while (length > 0 && IsBlank(p[length - 1]))
    --length;
  char trimmed[kMaxText];
  std::memcpy(trimmed, p, length);
  trimmed[length] = '\0';

  double matched;
  if (param->MatchDisplayText(trimmed, &matched)) {
    *normalizedValue = matched;
    return true;
  }
  const char* end;
  double number = ReadDecimal(trimmed, &end);
  if (!end)
    return false;
  end = SkipBlanks(end);
  // With the unit "Hz", "1.35 kHz" becomes 1350 here and leaves "Hz" for the unit check.
  if (*end == 'k' || *end == 'K') {
    number *= 1000.0;
    ++end;
  }
  const char* unit = param->GetLabel();
  const size_t unitLength = std::strlen(unit);
  if (unitLength > 0 && strncasecmp(end, unit, unitLength) == 0)
    end += unitLength;
  if (*SkipBlanks(end) != '\0' || !std::isfinite(number))
    return false;
  const double normalized = param->ToNormalized(number);
  // fmax returns its other argument for a NaN, so without this test a NaN would come out as 0.0.
  if (std::isnan(normalized))
    return false;
  *normalizedValue = std::fmin(std::fmax(normalized, 0.0), 1.0);
  return true;
}
