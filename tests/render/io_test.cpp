// Where quillmoor-render's audio comes from and goes: the output type from the extension for every
// type libsndfile writes here, tags carried over, empty inputs, standard output, devices and FIFOs,
// batches into a folder with a failing member, and the signals that must not leave a temporary
// file behind.
#include "tests/render/RunTool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <fcntl.h>
#include <set>
#include <sndfile.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// Runs the tool as a child process on inputs generated on the spot and judges it by exit status,
// messages, what its outputs decode to and which names remain in the folder. Tone makes the
// signal, WithPlugin completes the command line, and ReadAudio opens the results. Temporaries
// serves the FIFO and signal tests, which take a name with a leading dot for an unfinished output.
// The signal test has InterruptMidFile hold the run half way through its input, which needs
// whole.wav and the FIFO in.wav to exist beforehand.
const std::string kPlugin = QUILLMOOR_CLAP_PATH;

// Samples are interleaved, one frame after another. Each channel has its own pitch, 0.02 * (c + 1)
// radians a sample, which at 48 kHz is about 153 Hz for the first and 306 Hz for the second.
Audio Tone(int format, int channels, int rate, int frames) {
  Audio audio{format, channels, rate, {}};
  for (int i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c)
      audio.samples.push_back(0.4 * std::sin(0.02 * i * (c + 1)));
  return audio;
}

// Takes a copy and puts the common options in front, so the caller's file names keep their place
// at the end.
std::vector<std::string> WithPlugin(std::vector<std::string> args) {
  args.insert(args.begin(), {"--plugin", kPlugin, "-q"});
  return args;
}

// The names in a folder that are the tool's temporary files.
std::vector<std::string> Temporaries(const ScratchDir& dir) {
  std::vector<std::string> found;
  // Works because no test here gives a file of its own a name that starts with a dot.
  for (const std::string& name : dir.Names())
    if (name[0] == '.')
      found.push_back(name);
  return found;
}

struct TypeCase {
  const char* output;
  // Extra options for this row, placed before the input and output names.
  std::vector<std::string> ask;
  bool mono8k;  // the types that take only mono at low rates get a mono 8 kHz input
  int expected; // major type and sample format
  int rateBack; // the rate it reads back with, 0 for the input's
};

// One per type libsndfile writes, by extension where it has one, and the ways to override it.
const TypeCase kTypes[] = {
    {"out.wav", {}, false, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 0},
    {"out.WAVE", {}, false, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 0},
    {"x.wav", {"--format", "wavex"}, false, SF_FORMAT_WAVEX | SF_FORMAT_PCM_16, 0},
    {"out.w64", {}, false, SF_FORMAT_W64 | SF_FORMAT_PCM_16, 0},
    {"out.rf64", {}, false, SF_FORMAT_RF64 | SF_FORMAT_PCM_16, 0},
    {"out.aiff", {}, false, SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 0},
    {"out.aif", {}, false, SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 0},
    {"out.caf", {}, false, SF_FORMAT_CAF | SF_FORMAT_PCM_16, 0},
    {"out.flac", {}, false, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 0},
    {"out.ogg", {}, false, SF_FORMAT_OGG | SF_FORMAT_VORBIS, 0},
    {"out.oga", {}, false, SF_FORMAT_OGG | SF_FORMAT_VORBIS, 0},
    {"out.opus", {}, false, SF_FORMAT_OGG | SF_FORMAT_OPUS, 0},
    {"out.mp3", {}, false, SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 0},
    {"out.au", {}, false, SF_FORMAT_AU | SF_FORMAT_PCM_16, 0},
    {"out.raw", {}, false, SF_FORMAT_RAW | SF_FORMAT_PCM_16, 0},
    {"out.nist", {}, false, SF_FORMAT_NIST | SF_FORMAT_PCM_16, 0},
    {"out.sph", {}, false, SF_FORMAT_NIST | SF_FORMAT_PCM_16, 0},
    {"out.sf", {}, false, SF_FORMAT_IRCAM | SF_FORMAT_PCM_16, 0},
    {"out.paf", {}, false, SF_FORMAT_PAF | SF_FORMAT_PCM_16, 0},
    {"out.mat", {}, false, SF_FORMAT_MAT5 | SF_FORMAT_PCM_16, 0},
    {"four.mat", {"--format", "mat4"}, false, SF_FORMAT_MAT4 | SF_FORMAT_PCM_16, 0},
    {"out.voc", {}, false, SF_FORMAT_VOC | SF_FORMAT_PCM_16, 0},
    {"out.pvf", {}, false, SF_FORMAT_PVF | SF_FORMAT_PCM_16, 0},
    {"out.avr", {}, false, SF_FORMAT_AVR | SF_FORMAT_PCM_16, 0},
    {"out.mpc", {}, false, SF_FORMAT_MPC2K | SF_FORMAT_PCM_16, 0},
    {"out.htk", {}, true, SF_FORMAT_HTK | SF_FORMAT_PCM_16, 0},
    {"out.iff", {}, true, SF_FORMAT_SVX | SF_FORMAT_PCM_16, 0},
    {"out.sds", {}, true, SF_FORMAT_SDS | SF_FORMAT_PCM_16, 0},
    {"out.xi", {}, true, SF_FORMAT_XI | SF_FORMAT_DPCM_16, 44100}, // XI keeps no rate
    {"out.wve", {}, true, SF_FORMAT_WVE | SF_FORMAT_ALAW, 0},
    {"over.wav", {"--format", "flac"}, false, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 0},
    {"sub.flac", {"--subtype", "pcm24"}, false, SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 0},
    {"noext", {}, false, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 0},
};

// Types libsndfile lists that it cannot write into a file descriptor, which every output is.
const int kNotWritableHere[] = {SF_FORMAT_SD2};

TEST(RenderIo, EveryTypeLibsndfileWritesComesFromItsExtension) {
  ScratchDir dir;
  const Audio stereo = Tone(SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 48000, 4800);
  const Audio mono = Tone(SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 8000, 800);
  ASSERT_TRUE(WriteAudio(dir.File("stereo.wav"), stereo));
  ASSERT_TRUE(WriteAudio(dir.File("mono.wav"), mono));
  // Collects the major types that were written and read back, for the comparison with libsndfile's
  // own list at the end.
  std::set<int> covered;
  for (const TypeCase& c : kTypes) {
    const Audio& in = c.mono8k ? mono : stereo;
    std::vector<std::string> args = WithPlugin(c.ask);
    args.insert(args.end(), {"--set", "f5Gain=-6", dir.File(c.mono8k ? "mono.wav" : "stereo.wav"),
                             dir.File(c.output)});
    const ToolResult result = RunTool(args);
    ASSERT_EQ(result.status, 0) << c.output << ": " << result.err;
    Audio out;
    // A raw file has no header, so the reader has to be told its format, channels and rate. The
    // other types get a null pointer and must describe themselves.
    const Audio raw{c.expected, in.channels, in.sampleRate, {}};
    ASSERT_TRUE(ReadAudio(dir.File(c.output), out,
                          (c.expected & SF_FORMAT_TYPEMASK) == SF_FORMAT_RAW ? &raw : nullptr))
        << c.output << " does not read back";
    // The masks keep the major type and sample format and drop the byte-order bits, which kTypes
    // does not list.
    EXPECT_EQ(out.format & (SF_FORMAT_TYPEMASK | SF_FORMAT_SUBMASK), c.expected)
        << c.output << " has format " << std::hex << out.format;
    EXPECT_EQ(out.channels, in.channels) << c.output;
    EXPECT_EQ(out.sampleRate, c.rateBack ? c.rateBack : in.sampleRate) << c.output;
    // The length must match exactly for lossy types as well, so padding added by an encoder must
    // not show up as extra frames.
    EXPECT_EQ(out.Frames(), in.Frames()) << c.output;
    covered.insert(c.expected & SF_FORMAT_TYPEMASK);
  }
  int count = 0;
  // A null handle asks about the library rather than an open file. A libsndfile with a further
  // major type fails this test until kTypes or kNotWritableHere has an entry for it.
  sf_command(nullptr, SFC_GET_FORMAT_MAJOR_COUNT, &count, sizeof(count));
  for (int i = 0; i < count; ++i) {
    SF_FORMAT_INFO info = {};
    // The field goes in as an index and comes back as the type's code, so it has to be set anew
    // for each query.
    info.format = i;
    sf_command(nullptr, SFC_GET_FORMAT_MAJOR, &info, sizeof(info));
    const bool excluded = std::find(std::begin(kNotWritableHere), std::end(kNotWritableHere),
                                    info.format) != std::end(kNotWritableHere);
    EXPECT_TRUE(excluded || covered.count(info.format)) << info.name << " is not covered";
  }
}

TEST(RenderIo, TagsComeAlongWhereTheOutputTypeHoldsThem) {
  const Tags all = {{SF_STR_TITLE, "Naïve Song"}, {SF_STR_ARTIST, "The Band"},
                    {SF_STR_COMMENT, "take 3"},   {SF_STR_DATE, "2024-05-01"},
                    {SF_STR_ALBUM, "Live"},       {SF_STR_TRACKNUMBER, "7"},
                    {SF_STR_GENRE, "Jazz"}};
  // Picks tags by position, as the line that shortens the date does with entry 3. Reordering the
  // list above changes what both of them mean.
  const Tags aiff = {all[0], all[1], all[2]}; // what libsndfile keeps in AIFF
  Tags id3 = all;                             // ID3 keeps the year of a date
  id3[3].second = "2024";
  const struct {
    const char* output;
    // A reference, so the three tag lists have to outlive the table, and the table shows their
    // final contents.
    const Tags& expected;
  } cases[] = {{"out.wav", all}, {"out.flac", all}, {"out.ogg", all},  {"out.opus", all},
               {"out.mp3", id3}, {"out.caf", all},  {"out.aiff", aiff}};
  ScratchDir dir;
  const Audio in = Tone(SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 2, 48000, 4800);
  ASSERT_TRUE(WriteAudio(dir.File("in.flac"), in, all));
  for (const auto& c : cases) {
    const ToolResult result = RunTool(WithPlugin({dir.File("in.flac"), dir.File(c.output)}));
    ASSERT_EQ(result.status, 0) << c.output << ": " << result.err;
    Audio out;
    Tags got;
    ASSERT_TRUE(ReadAudio(dir.File(c.output), out, nullptr, &got)) << c.output;
    // Both lists are sorted because the order of tags is not under test. A missing, changed or
    // additional tag still makes them differ.
    std::sort(got.begin(), got.end());
    Tags want = c.expected;
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want) << c.output;
  }
}

TEST(RenderIo, AnEmptyInputGivesAWholeEmptyFile) {
  ScratchDir dir;
  ASSERT_TRUE(
      WriteAudio(dir.File("empty.wav"), Audio{SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 48000, {}}));
  for (const char* output : {"e.wav", "e.flac", "e.ogg", "e.mp3", "e.aiff", "e.caf", "e.w64"}) {
    const ToolResult result = RunTool(WithPlugin({dir.File("empty.wav"), dir.File(output)}));
    ASSERT_EQ(result.status, 0) << output << ": " << result.err;
    // The size is checked apart from the decoding, so that a file that was merely created is told
    // from one with a damaged header.
    struct stat st;
    ASSERT_EQ(stat(dir.File(output).c_str(), &st), 0) << output;
    EXPECT_GT(st.st_size, 0) << output << " is a 0-byte file";
    Audio out;
    EXPECT_TRUE(ReadAudio(dir.File(output), out)) << output << " is no valid file";
    EXPECT_EQ(out.samples.size(), 0u) << output;
  }
}

TEST(RenderIo, StandardOutputTakesWhatTheInputOrFormatSays) {
  ScratchDir dir;
  const Audio in = Tone(SF_FORMAT_WAV | SF_FORMAT_PCM_24, 2, 44100, 44100);
  ASSERT_TRUE(WriteAudio(dir.File("in.wav"), in));
  // A lone "-" has no extension to choose a type by. The first case therefore expects the input's
  // WAV and 24 bits, the second changes only the type and keeps the 24 bits, and the third sets
  // both. The test signal needs neither an input nor a plug-in and lasts six seconds, 288000
  // frames at 48 kHz.
  const struct {
    const char* what;
    std::vector<std::string> args;
    int expected;
    int frames;
  } cases[] = {
      {"the input's WAV", WithPlugin({dir.File("in.wav"), "-"}), SF_FORMAT_WAV | SF_FORMAT_PCM_24,
       44100},
      {"FLAC as it renders", WithPlugin({"--format", "flac", dir.File("in.wav"), "-"}),
       SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 44100},
      {"AIFF 16-bit",
       WithPlugin({"--format", "aiff", "--subtype", "pcm16", dir.File("in.wav"), "-"}),
       SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 44100},
      {"the test signal", {"--test-signal", "-"}, SF_FORMAT_WAV | SF_FORMAT_PCM_24, 6 * 48000},
  };
  for (const auto& c : cases) {
    const ToolResult result = RunToolPiped(c.args);
    ASSERT_EQ(result.status, 0) << c.what << ": " << result.err;
    // The captured bytes go into a file because ReadAudio takes a path. Each case reuses the same
    // name, which is why one "piped" is expected at the end.
    dir.Write("piped", result.out);
    Audio out;
    ASSERT_TRUE(ReadAudio(dir.File("piped"), out)) << c.what << " is no valid file";
    EXPECT_EQ(out.format & (SF_FORMAT_TYPEMASK | SF_FORMAT_SUBMASK), c.expected) << c.what;
    EXPECT_EQ(out.Frames(), c.frames) << c.what;
  }
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"in.wav", "piped"}))
      << "nothing may be left beside the input";
}

TEST(RenderIo, DevicesAndFifosAreWrittenDirectly) {
  ScratchDir dir;
  const Audio in = Tone(SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 48000, 48000);
  ASSERT_TRUE(WriteAudio(dir.File("in.wav"), in));
  const ToolResult null = RunTool(WithPlugin({dir.File("in.wav"), "/dev/null"}));
  EXPECT_EQ(null.status, 0) << null.err;
  struct stat st;
  ASSERT_EQ(stat("/dev/null", &st), 0);
  // Output that is finished by renaming a temporary file over its target would turn the device
  // into a regular file. The exit status alone would not show that.
  EXPECT_TRUE(S_ISCHR(st.st_mode)) << "/dev/null was replaced";

  for (const char* format : {"wav", "flac"}) {
    // Made anew for each format and unlinked at the end of the pass, since mkfifo fails when the
    // name exists.
    ASSERT_EQ(mkfifo(dir.File("fifo").c_str(), 0600), 0);
    std::string received;
    // Opening a FIFO blocks until its other end is opened too, so the reader needs a thread of its
    // own while this one waits for the tool.
    std::thread reader([&] {
      const int fd = open(dir.File("fifo").c_str(), O_RDONLY);
      char buffer[1 << 16];
      ssize_t n = 0;
      // Ends when read returns 0, once the writing end is closed. If the open failed, received
      // stays empty and the decoding below fails.
      while (fd >= 0 && (n = read(fd, buffer, sizeof(buffer))) > 0)
        received.append(buffer, static_cast<size_t>(n));
      if (fd >= 0)
        close(fd);
    });
    const ToolResult result =
        RunTool(WithPlugin({"--format", format, dir.File("in.wav"), dir.File("fifo")}));
    // Must come before received is used: the thread appends to it without a lock, and only the
    // join makes its contents complete and visible here.
    reader.join();
    EXPECT_EQ(result.status, 0) << format << ": " << result.err;
    EXPECT_TRUE(Temporaries(dir).empty()) << format << ": a temporary file beside the FIFO";
    unlink(dir.File("fifo").c_str());
    dir.Write("received", received);
    Audio out;
    ASSERT_TRUE(ReadAudio(dir.File("received"), out)) << format << " through the FIFO";
    EXPECT_EQ(out.Frames(), in.Frames()) << format;
  }
}

TEST(RenderIo, ABatchRendersEveryGoodFileAndNamesTheBadOne) {
  ScratchDir dir;
  const Audio in = Tone(SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 48000, 9600);
  Audio flac = in;
  flac.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
  ASSERT_TRUE(WriteAudio(dir.File("a.wav"), in));
  ASSERT_TRUE(WriteAudio(dir.File("b.flac"), flac));
  ASSERT_TRUE(WriteAudio(dir.File("d.wav"), in));
  // A text file under an audio name can be opened but not decoded. As the third of four inputs it
  // also shows that the batch goes on, because d.wav must still be rendered.
  dir.Write("c.wav", "no sound in here\n");
  const std::vector<std::string> inputs = {dir.File("a.wav"), dir.File("b.flac"), dir.File("c.wav"),
                                           dir.File("d.wav")};
  // The names in made are in alphabetical order, as Names is expected to return them, and have no
  // entry for c. A --format option changes the extension as well, so a.wav becomes a.flac.
  const struct {
    const char* what;
    std::vector<std::string> options;
    std::vector<std::string> made;
  } cases[] = {
      {"two at once", {"-j", "2"}, {"a.wav", "b.flac", "d.wav"}},
      {"one per core, as FLAC", {"--format", "flac"}, {"a.flac", "b.flac", "d.flac"}},
      {"one at a time", {"-j1"}, {"a.wav", "b.flac", "d.wav"}},
  };
  for (const auto& c : cases) {
    // A new folder for each case, so the listing holds nothing from the case before.
    ScratchDir out;
    std::vector<std::string> args = WithPlugin(c.options);
    args.insert(args.end(), {"-o", out.Path()});
    args.insert(args.end(), inputs.begin(), inputs.end());
    const ToolResult result = RunTool(args);
    EXPECT_EQ(result.status, 1) << c.what << ": a failed member must fail the batch";
    EXPECT_EQ(LineCount(result.err), 1) << c.what << ":\n" << result.err;
    // Searching backwards from position 0 can match only at the start, so this is a prefix test:
    // the single line must begin with the program's name and the full path of the bad file.
    EXPECT_EQ(result.err.rfind("quillmoor-render: error: " + dir.File("c.wav") + ": ", 0), 0u)
        << c.what << ": " << result.err;
    EXPECT_EQ(out.Names(), c.made) << c.what;
    for (const std::string& name : out.Names()) {
      Audio rendered;
      ASSERT_TRUE(ReadAudio(out.File(name), rendered)) << c.what << ": " << name;
      EXPECT_EQ(rendered.Frames(), in.Frames()) << c.what << ": " << name;
    }
  }

  // On a terminal one line counts the files; the failed one's error stands above it.
  ScratchDir shown;
  // Built without WithPlugin, because its -q is not wanted where the progress line is what the
  // test looks for.
  std::vector<std::string> args = {"--plugin", kPlugin, "-o", shown.Path()};
  args.insert(args.end(), inputs.begin(), inputs.end());
  const ToolResult bar = ToolProcess(args, {}, true).Wait();
  EXPECT_EQ(bar.status, 1) << bar.err;
  // The failed file is part of the count, which therefore reaches 4/4 although only three files
  // were made.
  EXPECT_NE(bar.err.find("4/4 files, 1 failed"), std::string::npos) << bar.err;

  ScratchDir out;
  // The first and last inputs are the same a.wav, so both map to a.flac in the output folder. The
  // two inputs between them do not clash.
  const ToolResult clash =
      RunTool(WithPlugin({"--format", "flac", "-o", out.Path(), dir.File("a.wav"),
                          dir.File("b.flac"), dir.File("d.wav"), dir.File("a.wav")}));
  EXPECT_EQ(clash.status, 1);
  EXPECT_NE(clash.err.find("would both render to " + out.File("a.flac")), std::string::npos)
      << clash.err;
  EXPECT_TRUE(out.Names().empty()) << "a clash is found before any file renders";
}

// The input arrives through a FIFO that stops half way, so the run is caught mid-file.
ToolResult InterruptMidFile(ScratchDir& dir, const std::vector<std::string>& args, int signal) {
  const std::string wav = dir.Read("whole.wav");
  // Has to start before the FIFO is opened below, because opening it for writing waits until the
  // tool opens it for reading.
  ToolProcess tool(WithPlugin(args));
  const int pipe = open(dir.File("in.wav").c_str(), O_WRONLY);
  // Half of the file is about 192 kB, more than a Linux pipe holds by default, so the write
  // returns only after the tool has read a good part of it.
  if (pipe < 0 || write(pipe, wav.data(), wav.size() / 2) != static_cast<ssize_t>(wav.size() / 2))
    return ToolResult{-1, "", "the input did not go through"};
  // Waits up to 20 seconds, in steps of 10 ms, for the output's temporary file to appear.
  for (int wait = 0; wait < 2000 && Temporaries(dir).empty(); ++wait)
    usleep(10000);
  // Recorded before the signal, since afterwards the file should be gone whether or not it ever
  // existed.
  const bool pending = !Temporaries(dir).empty();
  tool.Signal(signal);
  ToolResult result = tool.Wait();
  // Closed only after the tool has ended. Closing it earlier would signal the end of the input,
  // and the run could finish by itself instead of by the signal.
  close(pipe);
  // Put in front of the tool's own messages, so that it appears when the caller prints err for a
  // failed check.
  if (!pending)
    result.err = "the run never started its output\n" + result.err;
  return result;
}

TEST(RenderIo, EverySignalThatEndsARunRemovesItsTemporaryFile) {
  // SIGQUIT and SIGXCPU dump core by default; the test wants only the exit.
  const rlimit noCore = {0, 0};
  // Child processes inherit the limit, which is how it reaches the tool. It also stays in force
  // for the rest of this test process.
  setrlimit(RLIMIT_CORE, &noCore);
  const std::string kept = "an existing file that an interrupted run must leave alone";
  // Nine signals, each against a single render and a batch, make 18 runs, each in a new folder.
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGXCPU})
    for (bool batch : {false, true}) {
      ScratchDir dir;
      ASSERT_TRUE(WriteAudio(dir.File("whole.wav"),
                             Tone(SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 48000, 96000)));
      ASSERT_EQ(mkfifo(dir.File("in.wav").c_str(), 0600), 0);
      // In both modes the output lies in the scratch folder itself, which is the one searched for
      // temporary files. The batch derives in.flac from the input's name, so the existing file
      // must carry that name to be in its way.
      const std::string out = dir.File(batch ? "in.flac" : "out.wav");
      dir.Write(batch ? "in.flac" : "out.wav", kept);
      const std::vector<std::string> args =
          batch ? std::vector<std::string>{"--format", "flac", "-o", dir.Path(), dir.File("in.wav")}
                : std::vector<std::string>{dir.File("in.wav"), out};
      const ToolResult result = InterruptMidFile(dir, args, signal);
      const std::string what = std::string(strsignal(signal)) + (batch ? " to a batch" : "");
      // The expected status follows the shell's convention: SIGINT is 2 and gives 130, SIGTERM is
      // 15 and gives 143.
      EXPECT_EQ(result.status, 128 + signal) << what << ": " << result.err;
      // The target must still hold its old text, so the tool may not open or truncate it before
      // the render is complete.
      EXPECT_EQ(dir.Read(batch ? "in.flac" : "out.wav"), kept) << what;
      // A batch's render ends after the batch itself: give it a moment.
      for (int wait = 0; wait < 200 && !Temporaries(dir).empty(); ++wait)
        usleep(10000);
      // The message, with its index into the list, is evaluated only when the check fails, so an
      // empty list is not indexed on success.
      EXPECT_TRUE(Temporaries(dir).empty()) << what << " left " << Temporaries(dir)[0];
    }
}

} // namespace
