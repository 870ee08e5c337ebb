/*
 * Reads comma-separated text row by row into rising points of frequency and correction gain. The
 * first row that is not blank is the header and fixes which columns the later rows are read from;
 * one bad row ends the reading with an error.
 */
#include "correction/Measurement.h"

#include "correction/Numbers.h"

#include <strings.h>

namespace {

std::vector<std::string> Cells(const std::string& line) {
  // Empty cells are kept, so positions match the header: "20,,3" gives three cells.
  std::vector<std::string> cells;
  size_t pos = 0;
  for (;;) {
    const size_t comma = line.find(',', pos);
    cells.push_back(Trim(line.substr(pos, comma == std::string::npos ? comma : comma - pos)));
    if (comma == std::string::npos)
      return cells;
    pos = comma + 1;
  }
}

int Column(const std::vector<std::string>& header, const char* name) {
  for (size_t i = 0; i < header.size(); ++i)
    if (strcasecmp(header[i].c_str(), name) == 0)
      return int(i);
  return -1;
}

bool Cell(const std::vector<std::string>& cells, int column, double& value) {
  // The caller must have ruled out a column of -1. A row too short for the column fails here, as
  // does a cell with anything after its number.
  return column < int(cells.size()) && !cells[column].empty() &&
         ReadNumber(cells[column], value) == cells[column].size();
}

} // namespace

bool ReadMeasurement(const std::string& text, std::vector<GraphicPoint>& correction,
                     std::string& error) {
  correction.clear();
  std::vector<std::string> header;
  int frequency = -1, equalization = -1, raw = -1, target = -1;
  // A UTF-8 byte order mark would otherwise become part of the first column's name, and that
  // column would not be found.
  size_t pos = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  // Blank lines are counted too, so the numbers in errors match the file.
  for (int line = 1; pos < text.size(); ++line) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos)
      end = text.size();
    std::string row = text.substr(pos, end - pos);
    pos = end + 1;
    if (!row.empty() && row.back() == '\r')
      row.pop_back();
    if (Trim(row).empty())
      continue;
    const std::vector<std::string> cells = Cells(row);
    const std::string where = "line " + std::to_string(line) + ": ";
    if (header.empty()) {
      header = cells;
      frequency = Column(header, "frequency");
      equalization = Column(header, "equalization");
      raw = Column(header, "raw");
      target = Column(header, "target");
      // An equalization column is enough by itself and wins over raw and target when all are
      // there.
      if (frequency < 0 || (equalization < 0 && (raw < 0 || target < 0))) {
        error = where + "the header names no \"frequency\" column and \"equalization\" column " +
                "(or \"raw\" and \"target\"); it is no AutoEq-style measurement";
        return false;
      }
      continue;
    }
    GraphicPoint point{0.0, 0.0};
    double rawLevel = 0.0, targetLevel = 0.0;
    const bool read =
        Cell(cells, frequency, point.frequency) &&
        (equalization >= 0 ? Cell(cells, equalization, point.gain)
                           : Cell(cells, raw, rawLevel) && Cell(cells, target, targetLevel));
    if (!read) {
      error = where + "expected a number in each of the columns used";
      return false;
    }
    // A raw level of 3 dB and a target of 1 dB ask for -2 dB.
    if (equalization < 0)
      point.gain = targetLevel - rawLevel;
    // GraphicLevelDb needs frequencies above zero that rise strictly.
    if (point.frequency <= 0.0 ||
        (!correction.empty() && point.frequency <= correction.back().frequency)) {
      error = where + "frequencies must be above 0 Hz and rise from line to line";
      return false;
    }
    correction.push_back(point);
  }
  // Text that is empty or has only a header ends here too, so there is no line to name.
  if (correction.size() < 2) {
    error = "holds fewer than two measured frequencies";
    return false;
  }
  return true;
}
