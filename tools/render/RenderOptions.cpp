/*
 * Turns the command line into a RenderOptions, or into one line of error text that says what to
 * change. ParseRenderOptions walks the arguments, looks each option up in kOptions to learn
 * whether it takes a value, and hands name and value to Apply, which checks that value alone and
 * stores it. File names are collected on the side and sorted into input, output or batch once the
 * walk is done. Only then are the rules that span several options tested, since options may come
 * in any order. The first failure ends parsing.
 */
#include "tools/render/RenderOptions.h"

#include "correction/FilterChain.h"
#include "correction/Numbers.h"
#include "tools/render/Messages.h"

#include <cstring>

// Written by hand, not built from kOptions, so a new option or a changed default has to be edited
// here too. The -0.1 given for --normalize, for one, repeats the number set in Apply.
const char kRenderUsage[] =
    "usage: quillmoor-render [options] INPUT OUTPUT\n"
    "       quillmoor-render [options] -o DIR INPUT...\n"
    "       quillmoor-render [options] --save-state FILE | --export-parametric FILE |\n"
    "                                  --export-pipewire FILE | --list\n"
    "       quillmoor-render [options] --editor-png FILE\n"
    "       quillmoor-render --test-signal FILE\n"
    "\n"
    "Runs audio files through Quillmoor.clap. Settings apply in this order, later ones\n"
    "winning: --state, then --parametric or --fit, then each --set, then --auto-preamp or\n"
    "--normalize. OUTPUT's extension names its format (out.flac, out.ogg, out.opus, out.mp3,\n"
    "...); \"-\" writes to standard output in the input's format or the one --format names.\n"
    "\n"
    "  --plugin PATH       the Quillmoor.clap to load (default: each $CLAP_PATH folder,\n"
    "                      ~/.clap, /usr/lib/clap)\n"
    "  --state FILE        load a state saved by --save-state or a host\n"
    "  --parametric FILE   apply a parametric EQ file (AutoEq ParametricEQ.txt or GraphicEQ,\n"
    "                      Equalizer APO filter lines, REW filter settings); what the bands\n"
    "                      cannot take exactly is fitted, and a fit further off than\n"
    "                      --max-deviation is an error\n"
    "  --max-deviation DB  how far a fit may stay from the file's curve (0.1 dB)\n"
    "  --fit CSV           fit all twelve bands to an AutoEq measurement's equalization (or\n"
    "                      target minus raw), out set so that no frequency is boosted\n"
    "  --channel L|R       the channel section of the parametric file to apply\n"
    "  --lenient           accept any fit, and drop lines that cannot be read, each with a\n"
    "                      warning, instead of failing\n"
    "  --set NAME=VALUE    set a parameter in its own units, by its name or its key\n"
    "                      (\"Band 3 Gain=-4.5\", f3Gain=-4.5, TipoF1=LowShelf)\n"
    "  --auto-preamp       set out to minus the peak of the EQ curve\n"
    "  --normalize[=DBFS]  render twice: measure the peak, then set out so that it stands at\n"
    "                      DBFS (default -0.1); nothing clips\n"
    "  --no-dither         round 16-bit and smaller outputs without TPDF dither\n"
    "  --save-state FILE   write the resulting state\n"
    "  --export-parametric FILE  write the resulting bands as a ParametricEQ.txt\n"
    "  --export-pipewire FILE    write them as a PipeWire filter-chain sink, a drop-in for\n"
    "                      ~/.config/pipewire/pipewire.conf.d/ (sink quillmoor_export)\n"
    "  --pipewire-version V  the PipeWire it is for (default: any); before 1.3.81 the\n"
    "                      shelves take no Q of their own and another one is fitted\n"
    "  --list              print every parameter: id, name, key, range and value\n"
    "  --editor-png FILE   draw the plug-in's editor with the resulting settings\n"
    "  --scale full|half   the picture at 1600 by 1054 (default) or 800 by 527\n"
    "  --response CSV      the headphone measurement the picture's graph shows\n"
    "  --format TYPE       output file type, over OUTPUT's extension: wav, flac, aiff, ogg,\n"
    "                      opus, mp3, caf, w64, rf64, au, ... (an unknown one lists them all)\n"
    "  --subtype FORMAT    output samples: pcm16, pcm24, pcm32, float, double, pcm8, ulaw, ...\n"
    "  -o DIR              render each INPUT into DIR under its own name\n"
    "  -j N                render N files of a batch at once (default: one per core)\n"
    "  --rate HZ           sample rate of the parametric conversions without INPUT (48000)\n"
    "  --test-signal FILE  write a 6-second stereo sweep at 48 kHz and stop\n"
    "  -q, --quiet         no progress bar\n"
    "  -h, --help          this text\n"
    "  --version           the version of quillmoor-render\n"
    "\n"
    "Examples:\n"
    "  quillmoor-render --parametric \"HD 650 ParametricEQ.txt\" --normalize song.wav out.flac\n"
    "  quillmoor-render --state hd650.state -o corrected/ -j 4 album/*.flac\n"
    "  sox song.mp3 -t wav - | quillmoor-render --state hd650.state /dev/stdin - | aplay\n"
    "\n"
    "Exit status: 0 done; 1 a run failed (in a batch: any file), and no output was left\n"
    "changed by it; 2 the command line was refused.\n";

namespace {

// Nothing refuses an attached value, as in --list=1. Value insists on one, attached or as the next
// argument. Optional leaves the next argument alone, so in "--normalize -3" the -3 is read as an
// option of its own and refused; the level has to be written --normalize=-3.
enum class Takes { Nothing, Value, Optional }; // Optional: only as --name=value

struct OptionSpec {
  const char* name;
  Takes takes;
};

// Decides which options exist and how their values are read; what they do is in Apply. An option
// needs an entry here and a branch there: without the entry it is refused as unknown, without the
// branch it is accepted and does nothing. Short and long spellings are separate entries, and both
// names must then be tested in Apply.
const OptionSpec kOptions[] = {
    {"--plugin", Takes::Value},
    {"--state", Takes::Value},
    {"--parametric", Takes::Value},
    {"--fit", Takes::Value},
    {"--max-deviation", Takes::Value},
    {"--export-parametric", Takes::Value},
    {"--export-pipewire", Takes::Value},
    {"--pipewire-version", Takes::Value},
    {"--channel", Takes::Value},
    {"--lenient", Takes::Nothing},
    {"--set", Takes::Value},
    {"--auto-preamp", Takes::Nothing},
    {"--save-state", Takes::Value},
    {"--list", Takes::Nothing},
    {"--editor-png", Takes::Value},
    {"--scale", Takes::Value},
    {"--response", Takes::Value},
    {"--format", Takes::Value},
    {"--subtype", Takes::Value},
    {"--rate", Takes::Value},
    {"--test-signal", Takes::Value},
    {"--quiet", Takes::Nothing},
    {"-q", Takes::Nothing},
    {"--help", Takes::Nothing},
    {"-h", Takes::Nothing},
    {"--version", Takes::Nothing},
    {"--normalize", Takes::Optional},
    {"--no-dither", Takes::Nothing},
    {"-o", Takes::Value},
    {"-j", Takes::Value},
};

// The sample rate, job count or level in a value, whole or refused.
bool Number(const std::string& value, double& number) {
  // The number has to span the whole text, so "48000Hz" is refused. The test for empty text is
  // needed because there a length of 0 would equal a size of 0 and pass.
  return !value.empty() && ReadNumber(value, number) == value.size();
}

// Stores one option that the parser has already found in kOptions; value is empty for those that
// take none. A repeated option overwrites its earlier value, except --set, which adds up. Returns
// false with error filled when the value is refused; how options fit together is not looked at
// here.
bool Apply(const std::string& name, const std::string& value, RenderOptions& o,
           std::string& error) {
  if (name == "--plugin")
    o.plugin = value;
  else if (name == "--state")
    o.state = value;
  else if (name == "--parametric")
    o.parametric = value;
  else if (name == "--fit")
    o.fit = value;
  else if (name == "--export-parametric")
    o.exportParametric = value;
  else if (name == "--export-pipewire")
    o.exportPipeWire = value;
  else if (name == "--save-state")
    o.saveState = value;
  else if (name == "--test-signal")
    o.testSignal = value;
  else if (name == "--editor-png")
    o.editorPng = value;
  else if (name == "--response")
    o.response = value;
  else if (name == "--format")
    o.type = value;
  else if (name == "--subtype")
    o.subtype = value;
  else if (name == "--lenient")
    o.lenient = true;
  else if (name == "--auto-preamp")
    o.autoPreamp = true;
  else if (name == "--list")
    o.list = true;
  else if (name == "--quiet" || name == "-q")
    o.quiet = true;
  else if (name == "--help" || name == "-h")
    o.help = true;
  else if (name == "--version")
    o.version = true;
  else if (name == "--no-dither")
    o.dither = false;
  else if (name == "-o")
    o.outputFolder = value;
  else if (name == "-j") {
    double jobs = 0.0;
    // The range is tested before the cast, so a value such as 1e12 is refused without being
    // converted to int, where it would not fit. The last comparison drops fractions: 2.5 becomes
    // 2, which differs from 2.5.
    if (!Number(value, jobs) || jobs < 1.0 || jobs > 1024.0 || jobs != double(int(jobs))) {
      error = "-j takes a number of files at once, 1 to 1024, not " + Quoted(value);
      return false;
    }
    o.jobs = int(jobs);
  } else if (name == "--normalize") {
    o.normalize = true;
    // Set again on each --normalize, so a bare one after --normalize=-3 brings the level back to
    // -0.1. "--normalize=" with nothing behind it also means the default.
    o.normalizeDbfs = -0.1;
    if (!value.empty() && (!Number(value, o.normalizeDbfs) || o.normalizeDbfs > 0.0)) {
      error = "--normalize takes a level in dBFS at or below 0, not " + Quoted(value);
      return false;
    }
  } else if (name == "--channel") {
    if (value != "L" && value != "R" && value != "l" && value != "r") {
      error = "--channel takes L or R, not " + Quoted(value);
      return false;
    }
    // Clearing bit 0x20 makes an ASCII letter upper case: 'l' is 0x6C and becomes 0x4C, 'L'. Later
    // code thus has only 'L' and 'R' to tell apart. The check above guarantees that value[0]
    // exists.
    o.channel = static_cast<char>(value[0] & ~0x20);
  } else if (name == "--scale") {
    if (value != "full" && value != "half") {
      error = "--scale takes full or half, not " + Quoted(value);
      return false;
    }
    o.editorScale = value == "half" ? 1 : 0;
    // Kept apart from editorScale because an explicit "--scale full" stores the same 0 as the
    // default would mean, and the parser must still be able to refuse it when no picture is asked
    // for.
    o.scaleGiven = true;
  } else if (name == "--max-deviation") {
    if (ReadNumber(value, o.maxDeviation) != value.size() || o.maxDeviation < 0.0) {
      error = "--max-deviation takes a deviation in dB, not " + Quoted(value);
      return false;
    }
  } else if (name == "--pipewire-version") {
    // Parsed only to refuse a bad version early; the options keep the text, so whoever uses it has
    // to read it again.
    PipeWireVersion version;
    if (!ReadPipeWireVersion(value, version)) {
      error = "--pipewire-version takes a version such as 1.4.2, not " + Quoted(value);
      return false;
    }
    o.pipewireVersion = value;
  } else if (name == "--rate") {
    if (!Number(value, o.rate) || o.rate <= 0.0) {
      error = "--rate takes a sample rate in Hz, not " + Quoted(value);
      return false;
    }
  } else if (name == "--set") {
    const size_t equals = value.find('=');
    // A leading '=' would leave the name empty and is refused. An empty value, as in "out=",
    // passes here; names and values are not checked against the plug-in's parameters at this
    // point.
    if (equals == std::string::npos || equals == 0) {
      error = "--set takes NAME=VALUE, not " + Quoted(value);
      return false;
    }
    // Split at the first '=', so any further ones belong to the value. The pairs stay in
    // command-line order, duplicates included, which lets a later one win when they are applied in
    // turn.
    o.sets.emplace_back(value.substr(0, equals), value.substr(equals + 1));
  }
  return true;
}

// The options that choose "out", of which one run takes one.
int OutSetters(const RenderOptions& o) {
  // Each bool adds 0 or 1, so a result above 1 means that two different ways of setting out
  // compete.
  int setters = int(o.autoPreamp) + int(o.normalize);
  for (const auto& set : o.sets)
    if (set.first == "out") {
      // Counted once however often it occurs: "--set out=-3 --set out=-5" is one setter, with the
      // later value winning, and not a conflict.
      ++setters;
      break;
    }
  return setters;
}

} // namespace

// Starts from default options, so nothing carries over from an earlier call. On false, error holds
// the message and options may be partly filled, so it should not be used. On true, error is left
// as it was.
bool ParseRenderOptions(int argc, const char* const* argv, RenderOptions& options,
                        std::string& error) {
  options = RenderOptions();
  std::vector<std::string> files;
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // A lone "-" is shorter than two characters and so counts as a file, which is how standard
    // output is named. An empty argument is taken as a file as well.
    if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
      files.push_back(arg);
      continue;
    }
    // Everything after "--" is a file, which allows names that begin with a dash. A "--" that
    // follows an option still waiting for its value is consumed as that value and does not get
    // here.
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    // The first '=' ends a long name, so "--set=out=-3" gives the name "--set" and the value
    // "out=-3", which Apply splits again. Without one, equals is npos and substr takes the whole
    // argument.
    const size_t equals = arg.find('=');
    const bool longName = arg.compare(0, 2, "--") == 0;
    // A short option's value may follow it directly: -j8, -oout.
    const std::string name = longName ? arg.substr(0, equals) : arg.substr(0, 2);
    const OptionSpec* spec = nullptr;
    for (const OptionSpec& candidate : kOptions)
      if (name == candidate.name)
        spec = &candidate;
    // Text after a short option is accepted only as its value, so flags cannot be bundled: "-qh"
    // is refused whole, though -q and -h both exist.
    if (!spec || (!longName && arg.size() > 2 && spec->takes != Takes::Value)) {
      error = "unknown option " + Quoted(longName ? name : arg);
      return false;
    }
    std::string value;
    if (spec->takes == Takes::Optional) {
      if (equals != std::string::npos)
        value = arg.substr(equals + 1);
    } else if (spec->takes == Takes::Value) {
      if (!longName && arg.size() > 2) {
        value = arg.substr(2);
      } else if (equals != std::string::npos && name.size() == equals) {
        value = arg.substr(equals + 1);
      } else if (i + 1 < argc) {
        // Takes the next argument whatever it looks like, so values may begin with a dash, and
        // steps i past it so that the loop does not read it again as an option or file.
        value = argv[++i];
      } else {
        error = name + " needs a value";
        return false;
      }
    } else if (name.size() != arg.size()) {
      error = name + " takes no value";
      return false;
    }
    if (!Apply(name, value, options, error))
      return false;
  }
  // Help and version skip the checks on combinations, so they work beside an otherwise incomplete
  // command line. A bad option anywhere on the line has already failed in the loop.
  if (options.help || options.version)
    return true;
  // With a folder given, every file is an input, even when there are exactly two. input and output
  // stay empty in a batch, so later tests must look at batch too.
  if (!options.outputFolder.empty()) {
    if (files.empty()) {
      error = "-o " + Quoted(options.outputFolder) + " needs one or more INPUT files";
      return false;
    }
    if (!options.saveState.empty() || !options.exportParametric.empty() ||
        !options.exportPipeWire.empty() || options.list || !options.editorPng.empty() ||
        !options.testSignal.empty()) {
      error = "--save-state, --export-parametric, --export-pipewire, --list, --editor-png and "
              "--test-signal are for single runs, not -o batches";
      return false;
    }
    options.batch = files;
  } else if (files.size() == 2) {
    options.input = files[0];
    options.output = files[1];
  } else if (!files.empty()) {
    // Zero and two files are handled above, so anything but one means at least three, and files[2]
    // exists.
    error = files.size() == 1
                ? "missing OUTPUT after " + Quoted(files[0])
                : "too many files: " + Quoted(files[2]) + " (several inputs take -o DIR)";
    return false;
  }
  // True for single runs and batches alike; the checks below use it to ask whether there is any
  // INPUT.
  const bool audio = !options.input.empty() || !options.batch.empty();
  if (!options.testSignal.empty()) {
    if (audio || !options.state.empty() || !options.parametric.empty() || !options.fit.empty() ||
        !options.sets.empty() || !options.saveState.empty() || !options.exportParametric.empty() ||
        !options.exportPipeWire.empty() || options.list || options.autoPreamp ||
        options.normalize || !options.editorPng.empty()) {
      error = "--test-signal only writes the test signal";
      return false;
    }
    // A test signal run ends here, before the "nothing to do" check below, which does not count it
    // as an output.
    return true;
  }
  // At least one result must be asked for. Settings alone, such as --state with --normalize, stop
  // here; the later test of --normalize is for runs that do have another output, such as --list.
  if (!audio && options.saveState.empty() && options.exportParametric.empty() &&
      options.exportPipeWire.empty() && !options.list && options.editorPng.empty()) {
    error = "nothing to do: give INPUT OUTPUT, --save-state FILE, --export-parametric FILE, "
            "--export-pipewire FILE, --list or --editor-png FILE";
    return false;
  }
  if (!options.pipewireVersion.empty() && options.exportPipeWire.empty()) {
    error = "--pipewire-version is for the filter-chain of --export-pipewire FILE";
    return false;
  }
  if (!options.parametric.empty() && !options.fit.empty()) {
    error = "--parametric and --fit both set the bands; give one";
    return false;
  }
  if (options.editorPng.empty() && (options.scaleGiven || !options.response.empty())) {
    error = std::string(options.scaleGiven ? "--scale" : "--response") +
            " is for the picture of --editor-png FILE";
    return false;
  }
  // A rate above 0 is what marks --rate as given, so its default must not be positive, or every
  // run with INPUT would be refused.
  if (audio && options.rate > 0.0) {
    error = "--rate is for runs without INPUT; the input's own rate is used";
    return false;
  }
  if (OutSetters(options) > 1) {
    error = "--auto-preamp, --normalize and --set out=... each set out; give one";
    return false;
  }
  // Both would write to the same stream, and the list's text would end up inside the audio data.
  if (options.list && options.output == "-") {
    error = "--list prints to standard output, which OUTPUT - takes for the audio";
    return false;
  }
  if (options.normalize && !audio) {
    error = "--normalize measures a rendered INPUT; give INPUT OUTPUT";
    return false;
  }
  // A channel of 0 means that none was chosen; Apply stores only 'L' or 'R'.
  if (options.channel && options.parametric.empty()) {
    error = "--channel picks a section of a --parametric file";
    return false;
  }
  return true;
}
