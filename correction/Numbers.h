#pragma once
// Numbers in files and on the command line are read the same whatever the locale; the words
// around them are split at spaces and tabs.

#include <cstddef>
#include <string>

// Reads a finite decimal number ("-3.5", "+2", "1e3") at the start of text; returns how many
// characters it took, 0 when text does not start with one.
size_t ReadNumber(const std::string& text, double& value);

// The shortest text that reads back to exactly value ("0.7", "-3.1", "104.99999999999999").
std::string ShortestNumber(double value);

// printf-style text of one number.
std::string FormatNumber(const char* format, double value);

// text without the spaces and tabs at its ends.
std::string Trim(const std::string& text);
