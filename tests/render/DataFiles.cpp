/*
 * Reads one named column of a comma-separated file into points, pairing it with the first cell of
 * the same row.
 */
#include "tests/render/DataFiles.h"

#include <algorithm>
#include <fstream>
#include <sstream>

std::vector<CurvePoint> CsvColumn(const std::string& path, const std::string& name) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  std::vector<std::string> header;
  std::stringstream names(line);
  for (std::string cell; std::getline(names, cell, ',');)
    header.push_back(cell);
  // A name the header lacks gives header.size(), an index past the end of equally long rows, so no
  // points come back.
  const size_t column = std::find(header.begin(), header.end(), name) - header.begin();
  std::vector<CurvePoint> points;
  while (std::getline(in, line)) {
    std::stringstream cells(line);
    std::vector<double> values;
    for (std::string cell; std::getline(cells, cell, ',');)
      values.push_back(std::stod(cell));
    if (column < values.size())
      points.push_back(CurvePoint{values[0], values[column]});
  }
  return points;
}
