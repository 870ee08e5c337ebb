#pragma once
// The tool's message lines: each one line of readable text whatever the paths, values and file
// contents it quotes hold.

#include <cstdio>
#include <string>

// text in double quotes, cut to a readable length, with control and non-UTF-8 bytes escaped.
std::string Quoted(const std::string& text);

// text with line breaks, other control bytes and bytes that are not UTF-8 escaped as \xNN.
std::string Printable(const std::string& text);

// Prints "quillmoor-render: warning: ..." lines, at most a few, then once how many more there
// were (Finish).
class WarningLines {
public:
  explicit WarningLines(FILE* err, std::string label = std::string());
  void Warn(const std::string& warning);
  // Printed however many warnings came before: a result the user must always see.
  void Report(const std::string& warning);
  void Finish();

private:
  FILE* mErr;
  std::string mPrefix;
  int mCount = 0;
};
