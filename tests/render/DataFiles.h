#pragma once
// The test data the render tests hold the tool against: text files and AutoEq's CSV columns.

#include "tests/support/ReadText.h"

#include <string>
#include <vector>

struct CurvePoint {
  double frequency;
  double db;
};

// The "frequency" column beside the column named, from an AutoEq CSV.
std::vector<CurvePoint> CsvColumn(const std::string& path, const std::string& name);
