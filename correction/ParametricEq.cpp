/*
 * Reads parametric EQ text into a preamp, filters with a cookbook Q, and graphic curves. The text
 * is split into lines, and one Parser takes them in order, since a Channel line decides who the
 * following lines apply to. A filter line passes through three stages: its words are collected,
 * its width is turned into Q, and its frequency is checked against the sample rate. Faults go
 * through Diagnostics, which either stops the parse with an error or records a warning and lets it
 * go on without the line or filter.
 */
#include "correction/ParametricEq.h"

#include "correction/Numbers.h"
#include "dsp/BandFilter.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <strings.h>

namespace {

const double kLn2 = 0.6931471805599453;
// How much of a line an error quotes.
const size_t kQuotedBytes = 80;
// Equalizer APO's slope for a shelf that gives no width.
const double kDefaultShelfSlope = 0.9;

struct FilterType {
  const char* name;
  FilterKind kind;
  bool cornerWithSlope; // the frequency of "LS 12dB" is a corner, that of "LSC 12 dB" a centre
};

const FilterType kFilterTypes[] = {
    {"PK", FilterKind::Peaking, false},    {"PEQ", FilterKind::Peaking, false},
    {"Modal", FilterKind::Peaking, false}, {"LS", FilterKind::LowShelf, true},
    {"LSC", FilterKind::LowShelf, false},  {"HS", FilterKind::HighShelf, true},
    {"HSC", FilterKind::HighShelf, false},
};

// Equalizer APO commands that change the sound in ways twelve bands cannot take.
const char* const kUnmappableCommands[] = {
    "Convolution", "Delay",  "Copy", "Include", "Eval",
    "If",          "ElseIf", "Else", "EndIf",   "LoudnessCorrection"};

bool Same(const std::string& a, const char* b) {
  return strcasecmp(a.c_str(), b) == 0;
}

std::vector<std::string> Tokens(const std::string& s) {
  std::vector<std::string> tokens;
  size_t pos = 0;
  // After the last word pos is npos, from which the search finds nothing, so the loop ends.
  while ((pos = s.find_first_not_of(" \t", pos)) != std::string::npos) {
    size_t end = s.find_first_of(" \t", pos);
    tokens.push_back(s.substr(pos, end == std::string::npos ? std::string::npos : end - pos));
    pos = end;
  }
  return tokens;
}

// A number as parametric files write it, "6.4", "+6.4" or "6,4", optionally followed directly
// by unit ("105Hz").
bool ParseNumber(const std::string& token, const char* unit, double& value, bool& unitSeen) {
  // A comma becomes the decimal point only if the text has no point: "6,4" reads as 6.4, but
  // "1,000.5" stops after the 1 and is refused. value may already be changed when the text after
  // the number is not the unit.
  std::string text = token;
  if (text.find(',') != std::string::npos && text.find('.') == std::string::npos)
    text[text.find(',')] = '.';
  const size_t used = ReadNumber(text, value);
  if (used == 0)
    return false;
  unitSeen = used < text.size();
  return !unitSeen || (unit && strcasecmp(text.c_str() + used, unit) == 0);
}

// Walks the words after "Filter N:", with the unit words that may follow a number.
class FilterWords {
public:
  // Holds a reference, so the vector of words must outlive this object.
  explicit FilterWords(const std::vector<std::string>& words) : mWords(words) {}

  // Peek and Next do not check the end themselves; ask Done first.
  bool Done() const { return mPos >= mWords.size(); }
  const std::string& Peek() const { return mWords[mPos]; }
  const std::string& Next() { return mWords[mPos++]; }
  // Takes "105Hz" as one word or "105 Hz" as two, and a bare "105" as well. On failure the
  // position does not move, so the same word can still be read as a keyword.
  bool Number(const char* unit, double& value) {
    bool unitSeen = false;
    if (Done() || !ParseNumber(mWords[mPos], unit, value, unitSeen))
      return false;
    ++mPos;
    if (!unitSeen && unit && !Done() && Same(Peek(), unit))
      ++mPos;
    return true;
  }

private:
  const std::vector<std::string>& mWords;
  size_t mPos = 0;
};

struct FilterLine {
  const FilterType* type = nullptr;
  // NAN means not given. ReadNumber stores finite numbers only, so a value from the file cannot be
  // mistaken for a missing one.
  double frequency = NAN, gain = NAN, q = NAN, octaves = NAN, slope = NAN;
  double sixtieths = NAN; // REW's BW/60: the bandwidth in 60ths of an octave
  double t60 = NAN;       // REW's T60 target of a Modal filter, which its Q already holds
};

bool IsModal(const FilterLine& f) {
  return std::strcmp(f.type->name, "Modal") == 0;
}

// Reads the words of one enabled filter; false with the reason in why.
bool ReadFilterWords(FilterWords& words, FilterLine& f, std::string& why) {
  const std::string& typeName = words.Next();
  for (const FilterType& type : kFilterTypes)
    if (Same(typeName, type.name))
      f.type = &type;
  if (!f.type) {
    why = "filter type " + typeName +
          " has no counterpart in this equaliser (peaking, low shelf, high shelf)";
    return false;
  }
  // The slope is optional, so the result is ignored: in "LS 12dB Fc 100" it is taken, in "LSC Fc
  // 100" the word Fc stays for the loop.
  if (f.type->kind != FilterKind::Peaking)
    words.Number("dB", f.slope);
  while (!words.Done()) {
    const std::string key = words.Next();
    double* value = nullptr;
    const char* unit = nullptr;
    if (Same(key, "Fc")) {
      value = &f.frequency;
      unit = "Hz";
    } else if (Same(key, "Gain")) {
      value = &f.gain;
      unit = "dB";
    } else if (Same(key, "Q")) {
      // BW is accepted only with Oct after it; otherwise it falls through to the unexpected words.
      value = &f.q;
    } else if (Same(key, "BW") && !words.Done() && Same(words.Peek(), "Oct")) {
      words.Next();
      value = &f.octaves;
    } else if (Same(key, "BW/60")) {
      value = &f.sixtieths;
    } else if (Same(key, "T60") && IsModal(f)) {
      if (!words.Done() && Same(words.Peek(), "target"))
        words.Next();
      value = &f.t60;
      unit = "ms";
    } else {
      why = "unexpected \"" + key + "\"";
      return false;
    }
    // A value already there means that the word came before in this line; without this check the
    // later one would silently win.
    if (!std::isnan(*value)) {
      why = key + " given twice";
      return false;
    }
    if (!words.Number(unit, *value)) {
      why = "expected a number after " + key;
      return false;
    }
  }
  if (std::isnan(f.frequency) || std::isnan(f.gain)) {
    why = "a " + typeName + " filter needs Fc and Gain";
    return false;
  }
  // Both ways of giving a bandwidth end up in octaves, so the conversion handles one form: BW/60
  // 120 is 2 octaves.
  if (!std::isnan(f.sixtieths)) {
    if (!std::isnan(f.octaves)) {
      why = "more than one width given";
      return false;
    }
    f.octaves = f.sixtieths / 60.0;
  }
  return true;
}

// Turns the widths of a filter line into the cookbook Q and the design frequency.
bool ConvertWidth(const FilterLine& f, double sampleRate, ParametricFilter& out, std::string& why) {
  out.kind = f.type->kind;
  out.frequency = f.frequency;
  out.gain = f.gain;
  // Each comparison counts as 0 or 1. More than one width is refused, as nothing says which should
  // hold.
  const int widths = !std::isnan(f.q) + !std::isnan(f.octaves) + !std::isnan(f.slope);
  if (widths > 1) {
    why = "more than one width given";
    return false;
  }
  if (out.kind == FilterKind::Peaking) {
    if (widths == 0) {
      why = IsModal(f) ? "a Modal filter needs its Q; have REW export the filter with its Q, which "
                         "it sets from the T60 target"
                       : "a peaking filter needs Q, BW Oct or BW/60";
      return false;
    }
    if (!std::isnan(f.q)) {
      out.q = f.q;
    } else {
      // QFromOctaves divides by the sine of the frequency's angle, which is 0 at 0 Hz and at half
      // the sample rate and negative just above it.
      if (f.octaves <= 0.0 || f.frequency <= 0.0 || f.frequency >= sampleRate / 2.0) {
        why = "BW Oct " + FormatNumber("%g", f.octaves) + " at " +
              FormatNumber("%g Hz", f.frequency) + " has no Q at the sample rate " +
              FormatNumber("%g Hz", sampleRate);
        return false;
      }
      out.q = QFromOctaves(f.octaves, f.frequency, sampleRate);
    }
    return true;
  }
  if (!std::isnan(f.octaves)) {
    why = "a shelf takes Q or a slope in dB, not BW Oct";
    return false;
  }
  if (!std::isnan(f.q)) {
    out.q = f.q;
    return true;
  }
  // In the formula a slope of 1 stands for 12 dB, so "LS 6dB" becomes 0.5.
  const double slope = std::isnan(f.slope) ? kDefaultShelfSlope : f.slope / 12.0;
  // A slope too steep for the gain puts a negative number under the root and gives NAN, or zero
  // and gives infinity; isfinite catches both. 24 dB with a gain of 24 dB is such a case.
  out.q = slope > 0.0 ? QFromShelfSlope(slope, f.gain) : NAN;
  if (!std::isfinite(out.q)) {
    why = "a slope of " + FormatNumber("%g dB", slope * 12.0) + " is impossible with a gain of " +
          FormatNumber("%g dB", f.gain);
    return false;
  }
  // Without a slope in the file, the Fc of LS and HS is used as the centre directly.
  if (f.type->cornerWithSlope && !std::isnan(f.slope))
    out.frequency = CentreFromCorner(f.frequency, f.gain, slope, out.kind);
  return true;
}

// A filter at or above half the sample rate has no response at that rate; a Fc of 0 has none.
bool ConvertFilter(const FilterLine& f, double sampleRate, ParametricFilter& out,
                   std::string& why) {
  if (!(f.frequency > 0.0)) {
    why = "Fc " + FormatNumber("%g Hz", f.frequency) + " is no frequency";
    return false;
  }
  if (!ConvertWidth(f, sampleRate, out, why))
    return false;
  // Checked on the converted frequency, because a low shelf's centre lies above the corner given
  // and can cross the limit when the corner does not.
  if (out.frequency >= sampleRate / 2.0) {
    why = "Fc " + FormatNumber("%g Hz", out.frequency) + " is at or above half the sample rate " +
          FormatNumber("%g Hz", sampleRate);
    return false;
  }
  return true;
}

// Which of the stereo channels a "Channel:" section reaches.
struct Section {
  // Lines before the first Channel line reach both channels.
  bool left = true;
  bool right = true;
  int line = 0;
};

Section ReadSection(const std::string& body, int line) {
  // Starts with neither channel, and each name adds to it. "L R" reaches both; a section that
  // names only other channels reaches neither, and its lines are skipped.
  Section s{false, false, line};
  for (const std::string& name : Tokens(body)) {
    const bool all = Same(name, "all");
    s.left = s.left || all || Same(name, "L") || name == "1";
    s.right = s.right || all || Same(name, "R") || name == "2";
  }
  return s;
}

// Handles one line at a time and adds what it finds to eq. The current section carries over from
// line to line, so lines must come in file order. It keeps references to the settings, eq and
// diagnostics, which must outlive it.
class Parser {
public:
  Parser(const ParametricSettings& settings, ParametricEq& eq, Diagnostics& diag)
      : mSettings(settings), mEq(eq), mDiag(diag) {}

  bool SawEqLine() const { return mSawEqLine; }

  // False means that parsing must stop; a line that is ignored, skipped or dropped with a warning
  // returns true. Comments, text without a colon and unknown commands are passed over without a
  // word.
  bool Line(const std::string& raw, int line) {
    const std::string text = Trim(raw);
    const size_t colon = text.find(':');
    if (text.empty() || text[0] == '#' || colon == std::string::npos)
      return true;
    const std::string command = Trim(text.substr(0, colon));
    const std::string body = text.substr(colon + 1);
    if (Same(command, "Channel")) {
      mSection = ReadSection(body, line);
      return true;
    }
    const bool preamp = Same(command, "Preamp");
    const bool graphic = Same(command, "GraphicEQ");
    if (preamp || graphic || IsFilterCommand(command)) {
      // Set before the channel and the values are checked, so a file whose lines are all skipped
      // or dropped still counts as an EQ file.
      mSawEqLine = true;
      const Reach reach = Reached(line, text);
      if (reach != Reach::Applies)
        return reach == Reach::Skipped;
      if (graphic)
        return Graphic(body, line);
      return preamp ? Preamp(body, line, text) : Filter(body, line, text);
    }
    for (const char* name : kUnmappableCommands)
      if (Same(command, name))
        return mDiag.Fault(line, Quote(text) + ": " + command + " cannot be done by the bands",
                           "the line");
    return true;
  }

private:
  static bool IsFilterCommand(const std::string& command) {
    if (command.size() < 6 || strncasecmp(command.c_str(), "Filter", 6) != 0)
      return false;
    // The number may be missing or joined on: "Filter", "Filter 3" and "Filter3" match, "Filters"
    // does not.
    const std::string number = Trim(command.substr(6));
    return number.find_first_not_of("0123456789") == std::string::npos;
  }

  // The line in quotes, cut (between characters) where it grows past a readable length.
  static std::string Quote(const std::string& text) {
    if (text.size() <= kQuotedBytes)
      return "\"" + text + "\"";
    size_t cut = kQuotedBytes;
    // Bytes of the form 10xxxxxx continue a UTF-8 character. Moving back to a byte that starts one
    // keeps the cut from splitting it.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
      --cut;
    return "\"" + text.substr(0, cut) + "...\"";
  }

  enum class Reach { Applies, Skipped, Failed };

  // Whether a filter or preamp line applies to the channel being rendered.
  Reach Reached(int line, const std::string& text) {
    const Section& s = mSection;
    // When no channel is chosen, this value is used only if left and right agree, so left stands
    // for both.
    bool applies = s.left;
    if (mSettings.channel == 'L' || mSettings.channel == 'R') {
      applies = mSettings.channel == 'L' ? s.left : s.right;
    } else if (s.left != s.right) {
      const bool tolerated =
          mDiag.Fault(line,
                      Quote(text) + " applies to one channel only (section of line " +
                          std::to_string(s.line) + "); choose one with --channel L or R",
                      "the line");
      return tolerated ? Reach::Skipped : Reach::Failed;
    }
    return applies ? Reach::Applies : Reach::Skipped;
  }

  bool Preamp(const std::string& body, int line, const std::string& text) {
    const std::vector<std::string> tokens = Tokens(body);
    FilterWords words(tokens);
    double gain = 0.0;
    if (!words.Number("dB", gain) || !words.Done())
      return mDiag.Fault(line, Quote(text) + ": expected Preamp: <gain> dB", "the line");
    // Preamps add up, as gains in series do: -6 and -1.5 dB make -7.5 dB. The line kept is that of
    // the last one.
    mEq.preamp += gain;
    mEq.preampLine = line;
    return true;
  }

  bool Graphic(const std::string& body, int line) {
    GraphicCurve curve{{}, line};
    std::string why;
    if (!ParseGraphicPoints(body, curve.points, why))
      return mDiag.Fault(line, "GraphicEQ " + why, "the line");
    mEq.graphics.push_back(curve);
    return true;
  }

  bool Filter(const std::string& body, int line, const std::string& text) {
    const std::vector<std::string> tokens = Tokens(body);
    FilterWords words(tokens);
    if (words.Done())
      return mDiag.Fault(line, Quote(text) + ": expected ON or OFF", "the line");
    // The words after OFF are not read, so a disabled filter cannot cause a fault, whatever its
    // type or values.
    const std::string state = words.Next();
    // REW writes an unused slot as "None", with or without ON before it.
    if (Same(state, "OFF") || (Same(state, "None") && words.Done()))
      return true;
    if (!Same(state, "ON"))
      return mDiag.Fault(line, Quote(text) + ": expected ON or OFF, not " + state, "the line");
    if (words.Done())
      return mDiag.Fault(line, Quote(text) + ": no filter type", "the line");
    if (Same(words.Peek(), "None"))
      return true;
    FilterLine f;
    ParametricFilter filter{FilterKind::Peaking, 0.0, 0.0, 0.0, line};
    std::string why;
    // The filter is added only after both stages succeed, so a dropped line leaves nothing half
    // read in eq.
    if (!ReadFilterWords(words, f, why) || !ConvertFilter(f, mSettings.sampleRate, filter, why))
      return mDiag.Fault(line, Quote(text) + ": " + why, "the filter");
    mEq.filters.push_back(filter);
    return true;
  }

  const ParametricSettings& mSettings;
  ParametricEq& mEq;
  Diagnostics& mDiag;
  Section mSection;
  bool mSawEqLine = false;
};

} // namespace

bool Diagnostics::Fault(int line, const std::string& what, const std::string& dropped) {
  const std::string where = line > 0 ? "line " + std::to_string(line) + ": " : std::string();
  if (!lenient) {
    error = where + what;
    return false;
  }
  warnings.push_back(where + what + "; " + dropped + " dropped");
  return true;
}

bool ParseParametric(const std::string& text, const ParametricSettings& settings, ParametricEq& eq,
                     Diagnostics& diag) {
  // Starts from empty; after a failure eq may still hold what was read up to the faulty line.
  eq = ParametricEq();
  Parser parser(settings, eq, diag);
  size_t pos = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  for (int line = 1; pos <= text.size(); ++line) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos)
      end = text.size();
    std::string raw = text.substr(pos, end - pos);
    if (!raw.empty() && raw.back() == '\r')
      raw.pop_back();
    if (!parser.Line(raw, line))
      return false;
    pos = end + 1;
  }
  // Some other file given by mistake would otherwise switch every band off without a word.
  if (!parser.SawEqLine()) {
    // Set directly and not through Fault, so even a lenient parse fails here. HoldsCorrectionLines
    // depends on that to tell such text apart.
    diag.error = "holds no Preamp, Filter or GraphicEQ line; it is no parametric EQ file";
    return false;
  }
  return true;
}

double QFromShelfSlope(double slope, double gain) {
  // A slope of 1 cancels the gain's term and gives 0.707 at any gain; a slope of 0.9 at 6 dB gives
  // about 0.669.
  const double A = std::pow(10.0, gain / 40.0);
  return 1.0 / std::sqrt((A + 1.0 / A) * (1.0 / slope - 1.0) + 2.0);
}

double QFromOctaves(double octaves, double frequency, double sampleRate) {
  // The factor w0 / sin(w0) makes up for the bilinear transform's narrowing towards half the
  // sample rate. One octave gives Q 1.41 at low frequencies, but about 0.875 at 12 kHz and a rate
  // of 48 kHz.
  const double w0 = kTwoPi * frequency / sampleRate;
  return 1.0 / (2.0 * std::sinh(kLn2 / 2.0 * octaves * w0 / std::sin(w0)));
}

double CentreFromCorner(double corner, double gain, double slope, FilterKind kind) {
  // The size of the gain counts, not its sign, so a boost and a cut move alike. At 12 dB and slope
  // 1 the factor is about 1.41: a low shelf's corner of 100 Hz has its centre near 141 Hz, a high
  // shelf's of 10 kHz near 7.08 kHz.
  const double factor = std::pow(10.0, std::fabs(gain) / 80.0 / slope);
  return kind == FilterKind::LowShelf ? corner * factor : corner / factor;
}
