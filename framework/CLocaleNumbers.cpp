/*
 * Parses through a locale object created once and kept for the process, with plain strtod as the
 * fallback.
 */
#include "framework/CLocaleNumbers.h"

#include <clocale>
#include <cstdlib>
#include <locale.h>

double StrToDoubleC(const char* text, char** end) {
  static const locale_t cLocale = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr));
  if (!cLocale)
    return std::strtod(text, end);
  return strtod_l(text, end, cLocale);
}
