#pragma once
// Why the plug-in refused a state: the state is held against the layout of one the plug-in saved
// itself (its parameter values, then the response path as a 32-bit little-endian length and its
// bytes), so that the tool can say more than the plug-in's yes or no.

#include <cstdint>
#include <string>
#include <vector>

// own is a state the plug-in saved with an empty path. The reason reads after "refused: ".
std::string StateRefusal(const std::vector<uint8_t>& refused, const std::vector<uint8_t>& own);
