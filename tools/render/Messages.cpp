/*
 * Makes any bytes fit for a one-line message and prints a limited number of warnings. Quoted and
 * Printable share Escaped, which copies valid UTF-8 sequences and writes other bytes as hex;
 * WarningLines passes its text through Printable and counts what it holds back.
 */
#include "tools/render/Messages.h"

namespace {

const size_t kQuotedBytes = 60;
const int kWarningLines = 5;

// Bytes of the UTF-8 sequence starting at text[at], 0 when none starts there.
size_t Utf8Length(const std::string& text, size_t at) {
  const unsigned char lead = static_cast<unsigned char>(text[at]);
  const size_t length = lead < 0x80         ? 1
                        : (lead >> 5) == 6  ? 2
                        : (lead >> 4) == 14 ? 3
                        : (lead >> 3) == 30 ? 4
                                            : 0;
  // Lead bytes 0xC0 and 0xC1 could only encode ASCII in two bytes, which UTF-8 forbids.
  if (length == 0 || at + length > text.size() || (length == 2 && lead < 0xC2))
    return 0;
  for (size_t i = 1; i < length; ++i)
    if ((static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80)
      return 0;
  return length;
}

std::string Escaped(const std::string& text, size_t limit) {
  std::string out;
  size_t at = 0;
  // The limit counts input bytes, and a sequence that starts before it is copied whole, so no
  // character is split.
  while (at < text.size() && at < limit) {
    const unsigned char byte = static_cast<unsigned char>(text[at]);
    const size_t length = Utf8Length(text, at);
    if (length == 0 || byte < 0x20 || byte == 0x7F) {
      // Backslash, x, two digits and the closing NUL.
      char escape[5];
      std::snprintf(escape, sizeof escape, "\\x%02X", byte);
      out += escape;
      ++at;
    } else {
      out.append(text, at, length);
      at += length;
    }
  }
  if (at < text.size())
    out += "...";
  return out;
}

} // namespace

std::string Quoted(const std::string& text) {
  return "\"" + Escaped(text, kQuotedBytes) + "\"";
}

std::string Printable(const std::string& text) {
  return Escaped(text, text.size());
}

WarningLines::WarningLines(FILE* err, std::string label)
    : mErr(err), mPrefix(label.empty() ? std::string() : label + ": ") {}

void WarningLines::Warn(const std::string& warning) {
  // Counts the unprinted ones too: after 8 warnings 5 were shown and Finish reports 3 more.
  if (++mCount <= kWarningLines)
    Report(warning);
}

void WarningLines::Report(const std::string& warning) {
  std::fprintf(mErr, "quillmoor-render: warning: %s\n", Printable(mPrefix + warning).c_str());
}

void WarningLines::Finish() {
  if (mCount > kWarningLines)
    std::fprintf(mErr, "quillmoor-render: warning: %s%d more warnings like these\n",
                 Printable(mPrefix).c_str(), mCount - kWarningLines);
  mCount = 0;
}
