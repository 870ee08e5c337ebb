#pragma once
// The correction that a headphone measurement asks for, from an AutoEq-style CSV: a header line
// naming the columns, then one frequency per line. The correction is the "equalization" column,
// or without one the "target" column minus the "raw" one.

#include "correction/GraphicEq.h"

#include <string>
#include <vector>

// False with a one-line reason (naming the line where there is one).
bool ReadMeasurement(const std::string& text, std::vector<GraphicPoint>& correction,
                     std::string& error);
