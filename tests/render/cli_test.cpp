/*
 * Runs the quillmoor-render program and judges it from outside: by its exit status, its text on
 * stdout and stderr, and the files it leaves. A test that needs files makes its own ScratchDir,
 * fills it with audio from Signal or with plain text, runs the tool there and reads the results
 * back. WithPlugin names the plug-in under test ahead of a test's own arguments; calls of RunTool
 * without it cover what must work, or fail, when no plug-in is named. Listed picks one value out
 * of the --list text, so settings can be checked without rendering audio. The tests share
 * constants and helpers but no changing state, so their order does not matter.
 */
#include "product/ProductInfo.h"
#include "raster/RasterPNG.h"
#include "tests/render/RunTool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The path comes from the build and must hold a '/', because FindsThePluginInClapPath cuts the
// folder off at the last one.
const std::string kPlugin = QUILLMOOR_CLAP_PATH;
// Stands in out.wav before a run that must fail. It is text and not audio, so a single byte the
// tool writes there shows up in the comparison.
const std::string kUntouched = "an existing file that a failed run must leave alone";

// Two seconds of a two-tone signal, loud enough to show the bands' work.
Audio Signal(int format, int channels, int rate, int frames = 88200) {
  // The samples are interleaved, and frames counts one sample per channel: 88200 frames last 2 s
  // at 44100 Hz but 1.84 s at 48000 Hz.
  Audio audio{format, channels, rate, {}};
  // The phase steps are per frame, so the pitch follows the rate: at 48000 Hz, 0.01 rad is about
  // 76 Hz on channel 0 and 0.31 rad about 2370 Hz. The slow tone rises with the channel number,
  // which makes the channels differ. The two amplitudes add up to at most 0.5, so the signal
  // itself stays clear of full scale.
  for (int i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c)
      audio.samples.push_back(0.3 * std::sin(0.01 * i * (c + 1)) + 0.2 * std::sin(0.31 * i));
  return audio;
}

// Takes its own copy of the arguments and puts the plug-in first. A case with its own --plugin
// therefore has it later on the line, and "missing plug-in" relies on that later one being the one
// reported.
std::vector<std::string> WithPlugin(std::vector<std::string> args) {
  args.insert(args.begin(), {"--plugin", kPlugin});
  return args;
}

// One refused command line: the label for failure messages, the arguments, and text that the error
// must contain.
struct BadRun {
  const char* what;
  // Replaced at the start of an argument alone, so "@/in.wav" becomes a file in the folder and a
  // bare "@" the folder itself.
  std::vector<std::string> args; // "@" is replaced by the scratch folder
  // Matched anywhere in the error line. Its first "@" is replaced as well, wherever it stands.
  const char* says;
};

// Runs a table of faulty command lines against one set of fixtures. After each run the folder must
// look exactly as before, which is why the fixtures are made once and their names recorded before
// the loop.
TEST(RenderCli, EachBadInputIsOneErrorLineAndWritesNothing) {
  ScratchDir dir;
  ASSERT_TRUE(WriteAudio(dir.File("in.wav"), Signal(SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 48000)));
  // A hundred frames will do, since the channel count alone is what gets refused.
  ASSERT_TRUE(
      WriteAudio(dir.File("six.wav"), Signal(SF_FORMAT_WAV | SF_FORMAT_PCM_16, 6, 48000, 100)));
  dir.Write("noise.wav", "this is text, not a sound file\n");
  dir.Write("short.state", "abc");
  dir.Write("lowpass.txt", "Preamp: -3 dB\nFilter 1: ON LP Fc 100 Hz\n");
  // A valid filter in itself. It fails only beside 8k.wav, where half the rate is 4000 Hz and the
  // filter asks for 5000 Hz.
  dir.Write("treble.txt", "Filter 1: ON PK Fc 5000 Hz Gain 2 dB Q 1\n");
  // The third point goes back from 100 Hz to 90 Hz, hence "point 3" in the expected message.
  dir.Write("graphic.txt", "Preamp: -1 dB\nGraphicEQ: 20 0; 100 2; 90 1\n");
  std::string fourteen;
  for (int i = 0; i < 14; ++i)
    fourteen += "Filter: ON PK Fc " + std::to_string(100 + 1300 * i) + " Hz Gain 6 dB Q 8\n";
  dir.Write("fourteen.txt", fourteen);
  // Used with --max-deviation 0, where the smallest difference between the filter asked for and
  // the bands' response is already an error.
  dir.Write("q018.txt", "Filter: ON PK Fc 300 Hz Gain -3 dB Q 0.18\n");
  // Every band taken, and a resonant shelf that PipeWire's fixed-Q shelves cannot follow.
  std::string resonantShelf = "Filter: ON LSC Fc 200 Hz Gain -24 dB Q 12\n";
  // Eleven peaks besides the shelf make twelve filters, so no band is left over to correct the
  // shelf's shape.
  for (int hz : {50, 90, 160, 300, 550, 1000, 1800, 3300, 6000, 11000, 19000})
    resonantShelf += "Filter: ON PK Fc " + std::to_string(hz) + " Hz Gain 6 dB Q 8\n";
  dir.Write("resonant shelf.txt", resonantShelf);
  // Has the frequency column but not the equalization one. The "two sources of bands" case names
  // it as well, and there the clash of options must be reported instead of this fault.
  dir.Write("raw.csv", "frequency,raw\n20,-6.9\n21,-6.8\n");
  dir.Write("badrow.csv", "frequency,equalization\n20,6.0\n21,six\n");
  ASSERT_TRUE(
      WriteAudio(dir.File("8k.wav"), Signal(SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 8000, 800)));
  // Another name for the input: comparing path texts would not notice that writing to link.wav
  // overwrites in.wav.
  ASSERT_EQ(symlink(dir.File("in.wav").c_str(), dir.File("link.wav").c_str()), 0);
  // 44100 Hz is fine for the other types here but is not a rate that Opus takes, so this input
  // fails only with an .opus output.
  ASSERT_TRUE(
      WriteAudio(dir.File("44k.wav"), Signal(SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 44100, 441)));
  const std::string in = "@/in.wav", out = "@/out.wav";
  // Apart from the fault it is about, a row should be a valid command line, or another error may
  // be reported first. Where the same path stands twice or three times, the positions matter:
  // {"--save-state", in, in, out} gives the input's path to the option, then names INPUT and
  // OUTPUT. Rows that also ask for a state, picture or filter-chain check that these files are not
  // left behind when the run fails.
  const BadRun runs[] = {
      {"unknown option", {"--bogus", in, out}, "unknown option \"--bogus\""},
      {"missing output", {in}, "missing OUTPUT"},
      {"rate beside an input", {"--rate", "44100", in, out}, "--rate is for runs without INPUT"},
      {"preamp set twice", {"--auto-preamp", "--set", "out=-3", in, out}, "each set out"},
      {"option without value", {in, out, "--set"}, "--set needs a value"},
      {"unknown parameter", {"--set", "f13Gain=1", in, out}, "unknown parameter f13Gain"},
      {"value out of range", {"--set", "f3Gain=30", in, out}, "outside f3Gain's range -24..24 dB"},
      {"not a number", {"--set", "f3Gain=loud", in, out}, "f3Gain takes a number in dB"},
      {"unknown choice", {"--set", "TipoF1=Sideways", in, out}, "TipoF1 takes Peak, LowShelf"},
      {"missing input", {"@/missing.wav", out}, "cannot read @/missing.wav"},
      {"unsupported input", {"@/noise.wav", out}, "cannot read @/noise.wav"},
      {"too many channels", {"@/six.wav", out}, "has 6 channels"},
      {"state that does not load", {"--state", "@/short.state", in, out}, "refused this state"},
      {"missing state", {"--state", "@/none.state", in, out}, "cannot read @/none.state"},
      {"parametric fault", {"--parametric", "@/lowpass.txt", in, out}, "lowpass.txt line 2:"},
      {"filter past half the input's rate",
       {"--parametric", "@/treble.txt", "@/8k.wav", out},
       "line 1: \"Filter 1: ON PK Fc 5000 Hz Gain 2 dB Q 1\": Fc 5000 Hz is at or above half"},
      {"graphic curve out of order",
       {"--parametric", "@/graphic.txt", in, out},
       "graphic.txt line 2: GraphicEQ point 3 \"90 1\": frequencies must rise"},
      {"fit beyond the tolerance",
       {"--parametric", "@/fourteen.txt", in, out},
       "line 13: one filter more than the equaliser's 12 bands hold; line 14: one filter more"},
      {"fit beyond a tolerance given",
       {"--max-deviation", "0", "--parametric", "@/q018.txt", in, out},
       "not reproduced within 0 dB"},
      {"measurement without its columns",
       {"--fit", "@/raw.csv", in, out},
       "raw.csv line 1: the header names no \"frequency\" column and \"equalization\" column"},
      {"measurement with a bad row",
       {"--fit", "@/badrow.csv", in, out},
       "badrow.csv line 3: expected a number in each of the columns used"},
      {"bad tolerance", {"--max-deviation", "-1", in, out}, "--max-deviation takes a deviation"},
      {"two sources of bands",
       {"--fit", "@/raw.csv", "--parametric", "@/treble.txt", in, out},
       "--parametric and --fit both set the bands"},
      {"export over the input", {"--export-parametric", in, in, out}, "must not be overwritten"},
      {"unknown output type", {"--format", "mp4", in, out}, "unknown output type mp4"},
      {"impossible format", {"--format", "ogg", "--subtype", "pcm24", in, out}, "cannot write"},
      {"missing plug-in", {"--plugin", "@/none.clap", in, out}, "no plug-in file"},
      {"output is the input", {in, in}, "must not be overwritten"},
      {"output links to the input", {in, "@/link.wav"}, "must not be overwritten"},
      {"state over the input", {"--save-state", in, in, out}, "must not be overwritten"},
      {"output in a missing folder",
       {"--save-state", "@/new.state", in, "@/nowhere/out.wav"},
       "cannot write beside @/nowhere/out.wav"},
      {"scale without a picture", {"--scale", "half", in, out}, "--scale is for the picture"},
      {"response without a picture",
       {"--response", "@/in.wav", in, out},
       "--response is for the picture"},
      {"unknown scale", {"--editor-png", "@/e.png", "--scale", "big", "--list"}, "full or half"},
      {"missing measurement",
       {"--editor-png", "@/e.png", "--response", "@/none.csv", "--list"},
       "cannot read @/none.csv"},
      {"picture over the input", {"--editor-png", in, in, out}, "must not be overwritten"},
      {"extension of no type", {in, "@/out.xyz"}, "no output type has the extension .xyz"},
      {"Opus at a rate it lacks",
       {"@/44k.wav", "@/out.opus"},
       "Opus only supports sample rates of 8000"},
      {"a folder as OUTPUT", {in, "@"}, "is a folder"},
      {"a bad job count", {"-j", "0", "-o", "@", in}, "-j takes a number of files at once"},
      {"a level above full scale", {"--normalize=+3", in, out}, "at or below 0, not \"+3\""},
      {"a single-run option in a batch", {"--list", "-o", "@", in}, "are for single runs"},
      {"a filter-chain in a batch",
       {"--export-pipewire", "@/q.conf", "-o", "@", in},
       "are for single runs"},
      {"no PipeWire version",
       {"--export-pipewire", "@/q.conf", "--pipewire-version", "1.x", in, out},
       "--pipewire-version takes a version such as 1.4.2, not \"1.x\""},
      {"a PipeWire version without a filter-chain",
       {"--pipewire-version", "1.4", in, out},
       "--pipewire-version is for the filter-chain of --export-pipewire FILE"},
      {"a shelf that PipeWire's cannot follow",
       {"--parametric", "@/resonant shelf.txt", "--export-pipewire", "@/q.conf", in, out},
       "@/q.conf: PipeWire before 1.3.81 gives its shelves Q 0.707, not band 1's low shelf of "
       "Q 12; the closest fit of the twelve bands has a largest deviation "},
      {"several inputs without a folder", {in, in, out}, "several inputs take -o DIR"},
      {"a list into the audio", {"--list", in, "-"}, "which OUTPUT - takes for the audio"},
      {"state refused after the output opened",
       {"--state", "@/short.state", "--save-state", "@/new.state", in, out},
       "refused this state"},
  };
  // Read before the first run, so that it holds the fixture's own bytes.
  const std::string original = dir.Read("in.wav");
  // out.wav has to exist before the names are recorded; otherwise the listing after a run would
  // hold one name more than fixtures and the comparison would fail in each case.
  dir.Write("out.wav", kUntouched);
  const std::vector<std::string> fixtures = dir.Names();
  for (const BadRun& run : runs) {
    // Written afresh for each case, so that one run that damages the file does not make the later
    // cases fail too.
    dir.Write("out.wav", kUntouched);
    std::vector<std::string> args = WithPlugin(run.args);
    // Works on this run's copy; the table keeps its "@". An empty argument would be harmless here,
    // since arg[0] of an empty std::string is the null character.
    for (std::string& arg : args)
      if (arg[0] == '@')
        arg = dir.Path() + arg.substr(1);
    std::string says = run.says;
    if (says.find('@') != std::string::npos)
      says.replace(says.find('@'), 1, dir.Path());

    const ToolResult result = RunTool(args);
    EXPECT_NE(result.status, 0) << run.what;
    // One line exactly: neither usage text nor a second message may follow the error.
    EXPECT_EQ(LineCount(result.err), 1) << run.what << ":\n" << result.err;
    // rfind with position 0 can match at the start alone, so this asks whether the text begins
    // with the prefix.
    EXPECT_EQ(result.err.rfind("quillmoor-render: error: ", 0), 0u)
        << run.what << ": " << result.err;
    EXPECT_NE(result.err.find(says), std::string::npos) << run.what << ": " << result.err;
    EXPECT_EQ(dir.Read("out.wav"), kUntouched) << run.what << ": the output was changed";
    EXPECT_EQ(dir.Read("in.wav"), original) << run.what << ": the input was changed";
    // Compares names, which catches temporary files and half-finished extra outputs such as
    // new.state, q.conf or e.png. The contents of the two audio files are checked separately
    // above.
    EXPECT_EQ(dir.Names(), fixtures) << run.what << " left a file behind";
  }
}

// Runs the same render three times: on a terminal, on a terminal with -q, and with stderr captured
// by RunTool. Only the first may show the bar.
TEST(RenderCli, ProgressBarShowsOnATerminalUnlessQuiet) {
  ScratchDir dir;
  ASSERT_TRUE(
      WriteAudio(dir.File("long.wav"), Signal(SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 8000, 80000)));
  const std::vector<std::string> files = {dir.File("long.wav"), dir.File("out.wav")};
  // The last argument asks for a terminal on stderr; the list before it holds extra environment
  // entries, none here.
  const ToolResult shown = ToolProcess(WithPlugin(files), {}, true).Wait();
  ASSERT_EQ(shown.status, 0) << shown.err;
  // A partly or fully drawn bar matches, as it needs just eight filled cells in a row; the 100%
  // below shows that the bar reached its end.
  EXPECT_NE(shown.err.find("[########"), std::string::npos) << shown.err;
  EXPECT_NE(shown.err.find("100%"), std::string::npos) << shown.err;

  std::vector<std::string> quiet = WithPlugin(files);
  quiet.insert(quiet.begin(), "-q");
  const ToolResult silenced = ToolProcess(quiet, {}, true).Wait();
  ASSERT_EQ(silenced.status, 0);
  EXPECT_EQ(silenced.err, "") << "-q must silence the bar";

  const ToolResult piped = RunTool(WithPlugin(files));
  ASSERT_EQ(piped.status, 0);
  EXPECT_EQ(piped.err, "") << "no bar when stderr is not a terminal";
}

// Makes one valid state, damages copies of it in different places and expects the message to name
// the particular damage. The offsets count back from the end of the state, so a change to the
// layout there has to be followed here.
TEST(RenderCli, ARefusedStateSaysWhy) {
  ScratchDir dir;
  // Without INPUT and OUTPUT the tool still writes the state, here with the default values and no
  // response path.
  ASSERT_EQ(RunTool(WithPlugin({"--save-state", dir.File("good.state")})).status, 0);
  const std::string good = dir.Read("good.state");
  // The last four bytes are the length of the response path, which is zero here with no path after
  // it. Everything before this offset is the parameter values.
  const size_t values = good.size() - 4;
  std::string badValue = good;
  const double nan = std::nan("");
  // Stepping back over two one-byte switches and one 8-byte double gives values - 10, the first
  // byte of that double. memcpy is needed because the offset need not be aligned for a double.
  std::memcpy(&badValue[values - 8 * 1 - 2], &nan, sizeof(nan)); // "out", before two switches
  // The explicit lengths 6 and 4 matter: built from the bare literal, the string would end at its
  // first zero byte. "\x09\0\0\0ab" is the length 9 in little-endian order with two bytes after
  // it, so 9 does not fit 2; four 0xff bytes read as a signed 32-bit number are -1.
  const struct {
    const char* what;
    std::string state;
    const char* says;
  } cases[] = {
      {"too short", good.substr(0, 100), "too short: 100 bytes, where a state holds at least"},
      {"trailing bytes", good + "xyz", "too long: 3 bytes follow the end of its path"},
      {"a path length past the end", good.substr(0, values) + std::string("\x09\0\0\0ab", 6),
       "its response path length 9 does not fit the 2 bytes that follow it"},
      {"a negative path length", good.substr(0, values) + std::string("\xff\xff\xff\xff", 4),
       "its response path length -1 does not fit"},
      {"a value that is no number", badValue, "it holds a parameter value that is not a number"},
  };
  for (const auto& c : cases) {
    dir.Write("bad.state", c.state);
    const ToolResult result = RunTool(WithPlugin({"--state", dir.File("bad.state"), "--list"}));
    // Status 1, not 2: the command line was well formed, and it was the file that failed.
    EXPECT_EQ(result.status, 1) << c.what;
    EXPECT_EQ(LineCount(result.err), 1) << c.what << ":\n" << result.err;
    EXPECT_NE(result.err.find("the plug-in refused this state: " + std::string(c.says)),
              std::string::npos)
        << c.what << ": " << result.err;
  }
}

// Text from the command line is quoted back in the error. Control characters in it must not reach
// the terminal, and a long argument must not flood it.
TEST(RenderCli, QuotedInputIsCutAndEscaped) {
  // Holds an escape sequence that would clear a terminal, a newline that would split the message,
  // a byte that is not valid UTF-8, and enough filler to force the cut.
  const std::string junk = "L\x1b[2J\n\xff" + std::string(500, 'x');
  // No plug-in is named: a bad --channel must be refused with status 2 before one is needed.
  const ToolResult result = RunTool({"--channel", junk, "--list"});
  EXPECT_EQ(result.status, 2);
  // The raw newline in the argument would make this two lines if it were not escaped.
  EXPECT_EQ(LineCount(result.err), 1) << result.err;
  EXPECT_NE(result.err.find("\"L\\x1B[2J\\x0A\\xFFxxx"), std::string::npos) << result.err;
  // The limit covers the whole message, prefix and line end included, against an argument of more
  // than 500 bytes.
  EXPECT_LT(result.err.size(), 160u) << "the quote must be cut: " << result.err;
}

TEST(RenderCli, LenientPrintsAFewWarningsThenHowManyMore) {
  ScratchDir dir;
  std::string eq;
  // Nine filters of a type that is dropped, so nine warnings are due.
  for (int i = 1; i <= 9; ++i)
    eq += "Filter " + std::to_string(i) + ": ON LP Fc " + std::to_string(100 * i) + " Hz\n";
  dir.Write("eq.txt", eq);
  const ToolResult result =
      RunTool(WithPlugin({"--lenient", "--parametric", dir.File("eq.txt"), "--list"}));
  ASSERT_EQ(result.status, 0) << result.err;
  // Five warnings in full and one line for the other 9 - 5 = 4.
  EXPECT_EQ(LineCount(result.err), 6) << result.err;
  EXPECT_NE(result.err.find("warning: 4 more warnings like these"), std::string::npos)
      << result.err;
}

TEST(RenderCli, HelpEndsWithExamplesAndExitCodes) {
  const ToolResult result = RunTool({"--help"});
  ASSERT_EQ(result.status, 0);
  const size_t examples = result.out.find("\nExamples:\n");
  ASSERT_NE(examples, std::string::npos) << result.out;
  // Starts at the newline before the heading, so the count below includes it.
  const std::string tail = result.out.substr(examples);
  // Two of the eight newlines belong to the heading, which leaves six lines for the examples and
  // exit codes. A line added to the help there means a new count here.
  EXPECT_EQ(std::count(tail.begin(), tail.end(), '\n'), 8) << tail;
  EXPECT_NE(tail.find("Exit status: 0 done; 1 "), std::string::npos) << tail;
  EXPECT_NE(tail.find("2 the command line was refused"), std::string::npos) << tail;
}

TEST(RenderCli, VersionIsTheProducts) {
  const ToolResult result = RunTool({"--version"});
  EXPECT_EQ(result.status, 0) << result.err;
  // Compares the whole output, so an extra line or a missing final newline fails too.
  EXPECT_EQ(result.out, std::string("quillmoor-render ") + kProductVersion + "\n");
}

TEST(RenderCli, NoPluginFoundIsAnError) {
  // With a plug-in installed there, the search could succeed whatever CLAP_PATH and HOME say, and
  // the test would fail for no fault of the tool.
  if (access("/usr/lib/clap/Quillmoor.clap", F_OK) == 0)
    GTEST_SKIP() << "a system-wide Quillmoor.clap is installed";
  ScratchDir dir;
  // Both variables point to an empty folder, so a plug-in installed in the user's home is not
  // found either.
  const ToolResult result = RunTool({"--list"}, {"CLAP_PATH=" + dir.Path(), "HOME=" + dir.Path()});
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.err.find("give --plugin PATH"), std::string::npos) << result.err;
}

TEST(RenderCli, FindsThePluginInClapPath) {
  const std::string folder = kPlugin.substr(0, kPlugin.rfind('/'));
  // The folder that does not exist comes first, so the search has to go on past it to the second
  // entry.
  const ToolResult result = RunTool({"--list"}, {"CLAP_PATH=/nonexistent:" + folder});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_NE(result.out.find("f1Freq"), std::string::npos) << result.out;
}

// Renders a mono file and a stereo file with the same samples on both channels, using the same
// settings, then compares the two outputs sample by sample.
TEST(RenderCli, MonoInIsRenderedOnBothChannelsAndWrittenMono) {
  ScratchDir dir;
  const Audio mono = Signal(SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1, 48000);
  // Frame i of the mono file becomes samples 2 * i and 2 * i + 1 here.
  Audio stereo{mono.format, 2, mono.sampleRate, {}};
  for (double s : mono.samples)
    stereo.samples.insert(stereo.samples.end(), {s, s});
  ASSERT_TRUE(WriteAudio(dir.File("mono.wav"), mono));
  ASSERT_TRUE(WriteAudio(dir.File("stereo.wav"), stereo));
  const std::vector<std::string> eq = {"--set", "f4Gain=9", "--set", "f4Freq=300", "-q"};
  std::vector<std::string> args = WithPlugin(eq);
  args.insert(args.end(), {dir.File("mono.wav"), dir.File("mono-out.wav")});
  ToolResult result = RunTool(args);
  ASSERT_EQ(result.status, 0) << result.err;
  args = WithPlugin(eq);
  args.insert(args.end(), {dir.File("stereo.wav"), dir.File("stereo-out.wav")});
  result = RunTool(args);
  ASSERT_EQ(result.status, 0) << result.err;

  Audio monoOut, stereoOut;
  ASSERT_TRUE(ReadAudio(dir.File("mono-out.wav"), monoOut));
  ASSERT_TRUE(ReadAudio(dir.File("stereo-out.wav"), stereoOut));
  ASSERT_EQ(monoOut.channels, 1);
  ASSERT_EQ(monoOut.Frames(), mono.Frames());
  double change = 0.0;
  for (int i = 0; i < monoOut.Frames(); ++i) {
    // Equal to the bit, not just close: both runs put the same values through the same processing
    // and write the same float format.
    ASSERT_EQ(monoOut.samples[i], stereoOut.samples[2 * i]) << "frame " << i;
    ASSERT_EQ(stereoOut.samples[2 * i + 1], stereoOut.samples[2 * i]) << "frame " << i;
    change = std::max(change, std::fabs(monoOut.samples[i] - mono.samples[i]));
  }
  // Without this, a tool that merely copied its input would pass the comparisons above.
  EXPECT_GT(change, 0.01) << "the 9 dB band did not act";
}

// The name serves twice: for the input, and with "out-" in front for the output. The output's
// extension is therefore the same as the input's.
struct FormatCase {
  const char* name;
  int input;
  std::vector<std::string> ask;
  int expected;
};

TEST(RenderCli, KeepsTheInputsFormatUnlessAnotherIsAsked) {
  // The first four rows ask for nothing and must get their own format back. "to.flac" really holds
  // WAV data and "to.wav" FLAC data, since the name is chosen for the output. Float samples cannot
  // be stored in FLAC, so that row expects 24-bit PCM. The last row also covers the --option=value
  // spelling.
  const FormatCase cases[] = {
      {"in.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, {}, SF_FORMAT_WAV | SF_FORMAT_PCM_16},
      {"in.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, {}, SF_FORMAT_FLAC | SF_FORMAT_PCM_24},
      {"in.aiff", SF_FORMAT_AIFF | SF_FORMAT_FLOAT, {}, SF_FORMAT_AIFF | SF_FORMAT_FLOAT},
      {"in.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, {}, SF_FORMAT_OGG | SF_FORMAT_VORBIS},
      {"to.flac",
       SF_FORMAT_WAV | SF_FORMAT_FLOAT,
       {"--format", "flac"},
       SF_FORMAT_FLAC | SF_FORMAT_PCM_24},
      {"to.wav",
       SF_FORMAT_FLAC | SF_FORMAT_PCM_16,
       {"--format", "wav", "--subtype", "double"},
       SF_FORMAT_WAV | SF_FORMAT_DOUBLE},
      {"sub.wav",
       SF_FORMAT_WAV | SF_FORMAT_PCM_16,
       {"--subtype=pcm32"},
       SF_FORMAT_WAV | SF_FORMAT_PCM_32},
  };
  ScratchDir dir;
  for (const FormatCase& c : cases) {
    ASSERT_TRUE(WriteAudio(dir.File(c.name), Signal(c.input, 2, 44100, 4410))) << c.name;
    std::vector<std::string> args = WithPlugin(c.ask);
    args.insert(args.end(), {dir.File(c.name), dir.File(std::string("out-") + c.name)});
    const ToolResult result = RunTool(args);
    ASSERT_EQ(result.status, 0) << c.name << ": " << result.err;
    Audio out;
    ASSERT_TRUE(ReadAudio(dir.File(std::string("out-") + c.name), out)) << c.name;
    // The masks keep the container and the sample encoding and drop the byte-order bits, which may
    // differ without harm.
    EXPECT_EQ(out.format & (SF_FORMAT_TYPEMASK | SF_FORMAT_SUBMASK), c.expected) << c.name;
    EXPECT_EQ(out.sampleRate, 44100) << c.name;
    EXPECT_EQ(out.channels, 2) << c.name;
    // Holds for Vorbis as well: padding added by the codec must not lengthen the file.
    EXPECT_EQ(out.Frames(), 4410) << c.name;
  }
}

TEST(RenderCli, FlatSettingsPassTheAudioThroughUnchanged) {
  ScratchDir dir;
  // Doubles keep the rounding of a sample format out of the comparison.
  const Audio in = Signal(SF_FORMAT_WAV | SF_FORMAT_DOUBLE, 2, 48000);
  ASSERT_TRUE(WriteAudio(dir.File("in.wav"), in));
  const ToolResult result = RunTool(WithPlugin({dir.File("in.wav"), dir.File("out.wav")}));
  ASSERT_EQ(result.status, 0) << result.err;
  Audio out;
  ASSERT_TRUE(ReadAudio(dir.File("out.wav"), out));
  ASSERT_EQ(out.samples.size(), in.samples.size());
  for (size_t i = 0; i < in.samples.size(); ++i)
    ASSERT_NEAR(out.samples[i], in.samples[i], 1e-9) << "sample " << i;
}

// The value text that --list shows for a parameter.
std::string Listed(const std::string& list, const std::string& name) {
  // The spaces on both sides demand a whole word: "out" must not be found inside another name.
  const size_t at = list.find(" " + name + " ");
  if (at == std::string::npos)
    return "(not listed)";
  // On a last line without a newline, end is npos and the length below is simply cut off at the
  // end of the text.
  const size_t end = list.find('\n', at);
  const std::string line = list.substr(at, end - at);
  // The columns are at least two spaces apart, while a value such as "-4.5 dB" has one inside. The
  // last double space is therefore the gap before the value, and the unit stays with its number.
  const size_t gap = line.rfind("  ");
  return line.substr(line.find_first_not_of(' ', gap));
}

// First a state is saved, loaded and saved again, which must change nothing; then the three
// sources of settings are combined to see which one wins.
TEST(RenderCli, SetStateAndSaveStateRoundTrip) {
  ScratchDir dir;
  // Covers a plain number, a choice by its text, a number with its unit, and a switch given as 0.
  ToolResult made = RunTool(
      WithPlugin({"--set", "f3Gain=-4.5", "--set", "TipoF1=LowShelf", "--set", "f7Freq=1234.5 Hz",
                  "--set", "f2_btn=0", "--save-state", dir.File("a.state"), "--list"}));
  ASSERT_EQ(made.status, 0) << made.err;
  EXPECT_EQ(Listed(made.out, "f3Gain"), "-4.5 dB") << made.out;
  EXPECT_EQ(Listed(made.out, "TipoF1"), "LowShelf");
  EXPECT_EQ(Listed(made.out, "f7Freq"), "1234.50 Hz");
  EXPECT_EQ(Listed(made.out, "f2_btn"), "OFF");

  const ToolResult loaded = RunTool(
      WithPlugin({"--state", dir.File("a.state"), "--save-state", dir.File("b.state"), "--list"}));
  ASSERT_EQ(loaded.status, 0) << loaded.err;
  // The whole list is compared, so parameters left at their defaults are covered too.
  EXPECT_EQ(loaded.out, made.out) << "the state did not restore every parameter";
  EXPECT_EQ(dir.Read("b.state"), dir.Read("a.state"));

  // State first, then the parametric file, then --set: later wins.
  dir.Write("eq.txt", "Preamp: -2 dB\nFilter 1: ON PK Fc 500 Hz Gain 3 dB Q 2\n");
  // The options stand in the reverse of the order in which they take effect, so the result cannot
  // come from their position on the command line.
  const ToolResult ordered =
      RunTool(WithPlugin({"--set", "f2Gain=5", "--parametric", dir.File("eq.txt"), "--state",
                          dir.File("a.state"), "--list"}));
  ASSERT_EQ(ordered.status, 0) << ordered.err;
  // The file gives the same band 3 dB, so 5 shows that --set replaced it.
  EXPECT_EQ(Listed(ordered.out, "f2Gain"), "+5.0 dB") << "--set comes last";
  EXPECT_EQ(Listed(ordered.out, "f2Freq"), "500.00 Hz") << "the file's peak takes band 2";
  // The state had switched this band off.
  EXPECT_EQ(Listed(ordered.out, "f2_btn"), "ON") << "the file switches its band on";
  EXPECT_EQ(Listed(ordered.out, "f3_btn"), "OFF") << "the file switches unused bands off";
  EXPECT_EQ(Listed(ordered.out, "out"), "-2.0 dB");
  EXPECT_EQ(Listed(ordered.out, "TipoF1"), "LowShelf") << "the state's setting stays";
}

// Hosts show the names; command lines written for earlier versions use the keys. Both set the
// same parameter, and the list shows both beside each other.
TEST(RenderCli, SetTakesTheNameHostsShowAndTheEarlierKey) {
  const ToolResult result =
      RunTool(WithPlugin({"--set", "Band 3 Gain=-4.5", "--set", "f4Gain=2", "--set",
                          "Band 12 Type=Peak", "--set", "Output=+1.5 dB", "--list"}));
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(Listed(result.out, "f3Gain"), "-4.5 dB") << result.out;
  EXPECT_EQ(Listed(result.out, "f4Gain"), "+2.0 dB");
  EXPECT_EQ(Listed(result.out, "TipoF12"), "Peak");
  EXPECT_EQ(Listed(result.out, "out"), "+1.5 dB");
  // Pins the column layout: "Band 3 Gain" has 11 characters and 9 spaces follow, "Output" has 6
  // and 14 follow, so in both rows the key starts 20 characters after the name.
  EXPECT_NE(result.out.find(" 25  Band 3 Gain" + std::string(9, ' ') + "f3Gain "),
            std::string::npos)
      << result.out;
  EXPECT_NE(result.out.find(" 58  Output" + std::string(14, ' ') + "out "), std::string::npos)
      << result.out;

  // One past the last band. The name is well formed but the plug-in has no such parameter, which
  // counts as status 1.
  const ToolResult unknown = RunTool(WithPlugin({"--set", "Band 13 Gain=1", "--list"}));
  EXPECT_EQ(unknown.status, 1) << unknown.err;
  EXPECT_NE(unknown.err.find("unknown parameter Band 13 Gain"), std::string::npos) << unknown.err;
}

TEST(RenderCli, BandTwelveTypeIsSetByTheTextItShows) {
  // Saved projects hold 0 for band 12's high shelf and 1 for its peaking filter.
  const struct {
    const char* text;
    // The expected byte in the state. Swapping the two numbers would load existing projects with
    // the other filter type.
    char stored;
  } cases[] = {{"HighShelf", 0}, {"Peak", 1}};
  for (const auto& c : cases) {
    ScratchDir dir;
    const ToolResult result = RunTool(WithPlugin({"--set", std::string("TipoF12=") + c.text,
                                                  "--save-state", dir.File("a.state"), "--list"}));
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(Listed(result.out, "TipoF12"), c.text);
    const std::string state = dir.Read("a.state");
    // Checked first because the next assertion reads byte 17.
    ASSERT_GT(state.size(), 17u);
    EXPECT_EQ(state[17], c.stored) << "TipoF12=" << c.text;
  }
}

TEST(RenderCli, EditorPictureShowsTheSettingsAtEitherScale) {
  const std::string measurement = QUILLMOOR_TEST_DATA "/autoeq/Sennheiser HD 650.csv";
  // No --scale must give the same size as "full", and "half" exactly half of it: 1600 x 1054
  // becomes 800 x 527.
  const struct {
    std::vector<std::string> scale;
    int width, height;
  } cases[] = {
      {{}, 1600, 1054}, {{"--scale", "full"}, 1600, 1054}, {{"--scale", "half"}, 800, 527}};
  for (const auto& c : cases) {
    ScratchDir dir;
    std::vector<std::string> args = {"--set",     "f3Gain=-6",    "--response",
                                     measurement, "--editor-png", dir.File("editor.png")};
    args.insert(args.end(), c.scale.begin(), c.scale.end());
    const ToolResult result = RunTool(WithPlugin(args));
    ASSERT_EQ(result.status, 0) << result.err;
    const std::string png = dir.Read("editor.png");
    // The pointer takes ownership of the loaded bitmap; null means that the bytes could not be
    // read as a PNG.
    const std::unique_ptr<RasterMemBitmap> picture(RasterLoadPNG(png.data(), png.size()));
    ASSERT_TRUE(picture) << "no PNG written";
    EXPECT_EQ(picture->GetWidth(), c.width);
    EXPECT_EQ(picture->GetHeight(), c.height);

    // The same settings without the measurement draw another picture.
    const ToolResult flat =
        RunTool(WithPlugin({"--set", "f3Gain=-6", "--editor-png", dir.File("flat.png"), "--scale",
                            c.width == 800 ? "half" : "full"}));
    ASSERT_EQ(flat.status, 0) << flat.err;
    // Compares the files' bytes. Both pictures are drawn at the same scale, otherwise they would
    // differ in size alone and this would prove nothing about the measurement.
    EXPECT_NE(dir.Read("flat.png"), png) << "the measurement is not in the picture";
  }
}

TEST(RenderCli, LenientRunsWarnAboutWhatTheyDrop) {
  ScratchDir dir;
  dir.Write("eq.txt", "Filter 1: ON LP Fc 100 Hz\nFilter 2: ON PK Fc 500 Hz Gain 3 dB Q 2\n");
  const ToolResult result =
      RunTool(WithPlugin({"--lenient", "--parametric", dir.File("eq.txt"), "--list"}));
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(LineCount(result.err), 1) << result.err;
  EXPECT_NE(result.err.find("warning: " + dir.File("eq.txt") + " line 1:"), std::string::npos)
      << result.err;
  EXPECT_NE(result.err.find("the filter dropped"), std::string::npos) << result.err;
  EXPECT_EQ(Listed(result.out, "f2Freq"), "500.00 Hz");
}

TEST(RenderCli, TestSignalIsAShortStereoSweep) {
  ScratchDir dir;
  // Needs neither an input nor a plug-in.
  const ToolResult result = RunTool({"--test-signal", dir.File("sweep.wav")});
  ASSERT_EQ(result.status, 0) << result.err;
  Audio sweep;
  ASSERT_TRUE(ReadAudio(dir.File("sweep.wav"), sweep));
  EXPECT_EQ(sweep.channels, 2);
  EXPECT_EQ(sweep.sampleRate, 48000);
  EXPECT_EQ(sweep.Frames(), 6 * 48000);
  double peak = 0.0;
  for (double s : sweep.samples)
    peak = std::max(peak, std::fabs(s));
  // 20 * log10(0.25) is -12.04 dB.
  EXPECT_NEAR(peak, 0.25, 0.001) << "the sweep should stand at -12 dBFS";

  // Its type, too, comes from the extension.
  for (const auto& c : {std::make_pair("sweep.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24),
                        std::make_pair("sweep.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS)}) {
    const ToolResult typed = RunTool({"--test-signal", dir.File(c.first)});
    ASSERT_EQ(typed.status, 0) << c.first << ": " << typed.err;
    Audio out;
    ASSERT_TRUE(ReadAudio(dir.File(c.first), out)) << c.first;
    EXPECT_EQ(out.format & (SF_FORMAT_TYPEMASK | SF_FORMAT_SUBMASK), c.second) << c.first;
    // The sweep must keep its 288000 frames in a lossless and in a lossy type; its peak is not
    // measured again here, as Vorbis does not keep sample values exactly.
    EXPECT_EQ(out.Frames(), 6 * 48000) << c.first;
  }
}

} // namespace
