/*
 * Carries out one render from its options: it settles the plug-in's parameters, writes the files
 * asked for and, when there is an input, renders it through the plug-in. Go holds the order of the
 * whole run and each step returns false with its reason in mError, so that the chain stops there.
 * State, correction file, single settings and automatic preamp are applied one over the other, and
 * the exports then read the values back from the plug-in rather than from the options. RunRender
 * turns the outcome into an exit code and one error line.
 */
#include "tools/render/Render.h"

#include "correction/BandPlan.h"
#include "correction/Correction.h"
#include "correction/EqCurve.h"
#include "correction/FilterChain.h"
#include "correction/Numbers.h"
#include "dsp/BandFilter.h"
#include "dsp/BandTypes.h"
#include "tools/render/AudioFile.h"
#include "tools/render/EditorPicture.h"
#include "tools/render/FileTypes.h"
#include "tools/render/Messages.h"
#include "tools/render/OutputTarget.h"
#include "tools/render/PendingFile.h"
#include "tools/render/PluginHost.h"
#include "tools/render/Progress.h"
#include "tools/render/RenderPass.h"
#include "tools/render/StateRefusal.h"
#include "tools/render/TestSignal.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

const double kDefaultRate = 48000.0;
// Far more than any state or parametric file; a bound keeps a wrong path from filling memory.
const off_t kLargestSettingsFile = 16 << 20;

// Holds what the steps share: the plug-in, the reader, the open outputs, the sample rate, the
// levels measured and the first error. It is built for a single call of Go.
class Run {
public:
  Run(const RenderOptions& options, FILE* out, FILE* err)
      : mOptions(options), mOut(out), mErr(err), mWarnings(err, options.label) {}

  bool Go() {
    // A test signal needs neither input nor plug-in, so it returns before the checks that follow.
    if (!mOptions.testSignal.empty())
      return WriteTestSignal(mOptions.testSignal, mOptions.type, mOptions.subtype, mError);
    if (!CheckPaths())
      return false;
    const bool audio = !mOptions.input.empty();
    // The reader opens first because ChooseFormat may fall back on the input's own format.
    if (audio && (!mReader.Open(mOptions.input, mError) ||
                  !ChooseFormat(mReader.Format(), mOptions.type, mOptions.subtype, mOptions.output,
                                mFormat, mError)))
      return false;
    // Checked before the outputs are opened and the plug-in loaded, so that a pipe is turned down
    // before any work is done.
    if (audio && mOptions.normalize && !mReader.Seekable())
      return Fail("--normalize reads " + mOptions.input +
                  " twice, which a pipe cannot give; render it into a file first");
    // An input's own rate wins over the rate option, which counts only for runs without audio;
    // with neither it is 48000.
    mRate =
        audio ? mReader.Format().sampleRate : (mOptions.rate > 0.0 ? mOptions.rate : kDefaultRate);
    const std::string plugin = mOptions.plugin.empty() ? FindInstalledPlugin() : mOptions.plugin;
    if (plugin.empty())
      return Fail("no Quillmoor.clap in $CLAP_PATH, ~/.clap or /usr/lib/clap; give --plugin PATH");
    // The outputs are opened first and replace their destinations only once all went well.
    if ((!mOptions.saveState.empty() && !mStateFile.Create(mOptions.saveState, mError)) ||
        (!mOptions.editorPng.empty() && !mPictureFile.Create(mOptions.editorPng, mError)) ||
        (!mOptions.exportParametric.empty() &&
         !mExportFile.Create(mOptions.exportParametric, mError)) ||
        (!mOptions.exportPipeWire.empty() &&
         !mPipeWireFile.Create(mOptions.exportPipeWire, mError)) ||
        (audio && !mAudioFile.Create(mOptions.output, mFormat.format, mError)))
      return false;
    // The order is part of the result. A later setting overrides an earlier one, and the preamp
    // comes last because it is worked out from the final bands. The state and the exports are
    // written before RenderAudio, so they hold out as it was before --normalize moved it. Commits
    // wait until every step has worked; a failure before them leaves the pending files to be
    // dropped by their destructors.
    const bool done = mHost.Load(plugin, mError) && ApplyState() && ApplyCorrection() &&
                      ApplySets() && ApplyAutoPreamp() && List() && SaveState() && ExportBands() &&
                      ExportPipeWire() && DrawEditor() && (!audio || RenderAudio()) &&
                      (mOptions.saveState.empty() || mStateFile.Commit(mError)) &&
                      (mOptions.exportParametric.empty() || mExportFile.Commit(mError)) &&
                      (mOptions.exportPipeWire.empty() || mPipeWireFile.Commit(mError)) &&
                      (mOptions.editorPng.empty() || mPictureFile.Commit(mError)) &&
                      (!audio || mAudioFile.Commit(mError));
    // Called on failure too, so that the count of warnings held back is not lost. ReportLevels
    // comes after it because its lines are not subject to that limit.
    mWarnings.Finish();
    if (done && audio)
      ReportLevels();
    // A pipe or device written as the render goes cannot be taken back, so the message says that
    // part of the output is there. mRendering keeps this from being claimed before the writer has
    // opened.
    if (!done && audio && mAudioFile.Direct() && mRendering)
      mError += " (" + OutputName() + " holds what was written before)";
    return done;
  }

  const std::string& Error() const { return mError; }

private:
  bool Fail(const std::string& error) {
    mError = error;
    return false;
  }

  void Warn(const std::string& warning) { mWarnings.Warn(warning); }

  // Nothing written may replace a file that this run reads.
  bool CheckPaths() {
    const std::string* reads[] = {&mOptions.input, &mOptions.state, &mOptions.parametric,
                                  &mOptions.response, &mOptions.fit};
    const std::string* writes[] = {&mOptions.output, &mOptions.saveState, &mOptions.editorPng,
                                   &mOptions.exportParametric, &mOptions.exportPipeWire};
    // Options left empty are unused and never match. Equal text is tested first because two
    // outputs may share a name that does not exist yet, which SameFile cannot see.
    const auto same = [](const std::string* a, const std::string* b) {
      return !a->empty() && !b->empty() && (*a == *b || SameFile(*a, *b));
    };
    // Outputs written directly, such as /dev/null or a FIFO, replace no file and may therefore
    // also be an input. The check for two equal outputs below makes no such exception.
    for (const std::string* write : writes)
      for (const std::string* read : reads)
        if (!WritesDirectly(*write) && same(write, read))
          return Fail(*write + " is also read by this run; it must not be overwritten");
    // Comparing addresses takes each pair once and never a name with itself: five outputs give 10
    // comparisons instead of 25.
    for (const std::string* a : writes)
      for (const std::string* b : writes)
        if (a < b && same(a, b))
          return Fail(*a + " is named for two outputs");
    return true;
  }

  // Reads a whole state, parametric or measurement file into contents. The size is taken once from
  // the open descriptor, so the check and the reading concern the same file even if the path is
  // replaced meanwhile.
  bool ReadSettingsFile(const std::string& path, std::string& contents) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0) {
      // Copied before close, which may change errno.
      const std::string reason = std::strerror(errno);
      if (fd >= 0)
        close(fd);
      return Fail("cannot read " + path + ": " + reason);
    }
    if (!S_ISREG(st.st_mode) || st.st_size > kLargestSettingsFile) {
      close(fd);
      return Fail(path + " is not a regular file of at most 16 MiB");
    }
    contents.resize(static_cast<size_t>(st.st_size));
    size_t done = 0;
    // read may return less than asked, so it goes on from where it stopped. If the file shrank,
    // read returns 0, the loop ends and done falls short of the size, which is reported below.
    while (done < contents.size()) {
      const ssize_t n = read(fd, &contents[done], contents.size() - done);
      if (n <= 0)
        break;
      done += static_cast<size_t>(n);
    }
    close(fd);
    if (done != contents.size())
      return Fail("cannot read " + path + ": it changed while being read");
    return true;
  }

  // Sets mError itself when the name is unknown, so callers can return false without a message of
  // their own.
  const PluginParam* Param(const std::string& name) {
    const PluginParam* param = mHost.FindParam(name);
    if (!param)
      Fail("the plug-in has no parameter " + name);
    return param;
  }

  // The host value of a plain value in the plug-in's units.
  bool Plain(const std::string& name, double plain, std::vector<ParamValue>& values) {
    const PluginParam* param = Param(name);
    double value = 0.0;
    // A message that Param has already set is kept, since it names the missing parameter; the
    // general one is for a conversion that failed.
    if (!param || !mHost.TextToValue(param->id, FormatNumber("%.17g", plain), value))
      return Fail(mError.empty() ? "the plug-in cannot take " + name : mError);
    values.push_back(ParamValue{param->id, value});
    return true;
  }

  // Adds a host value as it is, with no conversion through text, which suits the two-step switches
  // set to 0.0 or 1.0.
  bool Switch(const std::string& name, double value, std::vector<ParamValue>& values) {
    const PluginParam* param = Param(name);
    if (param)
      values.push_back(ParamValue{param->id, value});
    return param != nullptr;
  }

  bool ApplyState() {
    if (mOptions.state.empty())
      return true;
    std::string contents;
    if (!ReadSettingsFile(mOptions.state, contents))
      return false;
    // The plug-in's own state is saved before the load, so that StateRefusal has one that this
    // plug-in wrote to hold against the refused bytes.
    std::vector<uint8_t> own;
    if (!mHost.SaveState(own))
      return Fail("the plug-in could not save its state");
    const std::vector<uint8_t> bytes(contents.begin(), contents.end());
    if (!mHost.LoadState(bytes))
      return Fail(mOptions.state + ": the plug-in refused this state: " + StateRefusal(bytes, own));
    return true;
  }

  bool Range(const char* name, ParamRange& range) {
    const PluginParam* param = Param(name);
    std::string unit;
    if (!param || !mHost.PlainRange(*param, range.min, range.max, unit))
      return Fail(mError.empty() ? std::string("the plug-in gives no range for ") + name : mError);
    return true;
  }

  // The bands' ranges as the plug-in reports them. Above the design limit the plug-in designs its
  // bands lower than set, so a file's curve would change there.
  bool Limits(BandLimits& limits) {
    // The first band's ranges stand for those of all bands.
    if (!Range("f1Freq", limits.frequency) || !Range("f1Gain", limits.gain) ||
        !Range("f1Q", limits.q) || !Range("out", limits.out))
      return false;
    // Half the sample rate is the Nyquist frequency, 24000 Hz at 48000, and kNyquistDesignRatio is
    // the share of it allowed here. The lower of that and the plug-in's own maximum counts, so the
    // limit moves with the input's rate.
    limits.frequency.max = std::min(limits.frequency.max, kNyquistDesignRatio * 0.5 * mRate);
    return true;
  }

  // --parametric FILE or --fit MEASUREMENT.csv, through the correction module.
  bool ApplyCorrection() {
    const bool measurement = !mOptions.fit.empty();
    const std::string& path = measurement ? mOptions.fit : mOptions.parametric;
    if (path.empty())
      return true;
    std::string text;
    BandLimits limits;
    if (!ReadSettingsFile(path, text) || !Limits(limits))
      return false;
    CorrectionSettings settings{mRate, mOptions.channel, mOptions.maxDeviation, mOptions.lenient};
    Correction correction;
    const bool applied = measurement ? CorrectionFromMeasurement(text, settings, limits, correction)
                                     : CorrectionFromFile(text, settings, limits, correction);
    // Printed before the outcome is looked at, so that the warnings also appear when the
    // correction is then turned down.
    for (const std::string& warning : correction.warnings)
      Warn(path + " " + warning);
    if (!applied)
      return Fail(
          path + " " + correction.error +
          (correction.fitted ? " (--lenient accepts it, --max-deviation DB allows more)" : ""));
    if (correction.fitted && correction.warnings.empty())
      std::fprintf(mErr, "quillmoor-render: %s %s\n", path.c_str(), correction.Summary().c_str());
    return ApplyPlan(correction.plan);
  }

  // Collects the whole plan and sends it in one SetValues, so a missing parameter or a failed
  // conversion leaves the plug-in as it was. A band that is off only has its switch cleared; its
  // frequency, gain and Q stay as they were.
  bool ApplyPlan(const BandPlan& plan) {
    std::vector<ParamValue> values;
    for (int i = 0; i < kBandCount; ++i) {
      const BandSetting& band = plan.bands[i];
      const std::string n = std::to_string(i + 1);
      if (!Switch("f" + n + "_btn", band.on ? 1.0 : 0.0, values))
        return false;
      if (!band.on)
        continue;
      if (!Plain("f" + n + "Freq", band.frequency, values) ||
          !Plain("f" + n + "Gain", band.gain, values) || !Plain("f" + n + "Q", band.q, values))
        return false;
      const BandType type = FilterType(band.kind);
      // Only the first and the last band have a type switch, hence the tests on i.
      if ((i == 0 && !Switch("TipoF1", Band1SwitchFor(type) ? 1.0 : 0.0, values)) ||
          (i == kBandCount - 1 && !Switch("TipoF12", Band12SwitchFor(type) ? 1.0 : 0.0, values)))
        return false;
    }
    if (!Plain("out", plan.out, values))
      return false;
    mHost.SetValues(values);
    return true;
  }

  // --set NAME=TEXT: the plug-in's text_to_value, after checking the text against the
  // parameter's steps or range, since the plug-in reads any text as some value.
  bool ResolveSet(const std::string& name, const std::string& text, ParamValue& result) {
    // Asks the host directly instead of through Param, so that the message can point to --list.
    const PluginParam* param = mHost.FindParam(name);
    if (!param)
      return Fail("unknown parameter " + name + " (--list shows them)");
    const std::string setting = name + "=" + text;
    // -1 means that no step has matched; real steps start at 0.
    double expected = -1.0;
    if (param->stepped) {
      std::string choices;
      for (int step = 0; step <= static_cast<int>(param->maxValue); ++step) {
        std::string stepText;
        mHost.ValueToText(param->id, step, stepText);
        choices += (step ? ", " : "") + stepText;
        double number = 0.0;
        // A step is named by its text or by its number, and the number must fill the whole text:
        // "1" selects step 1, while "1x" uses one character of two and matches nothing.
        if (stepText == text || (ReadNumber(text, number) == text.size() && number == step))
          expected = step;
      }
      if (expected < 0.0)
        return Fail(setting + ": " + name + " takes " + choices + " or a step number 0.." +
                    std::to_string(static_cast<int>(param->maxValue)));
    } else {
      double min = 0.0, max = 0.0, number = 0.0;
      std::string unit;
      if (!mHost.PlainRange(*param, min, max, unit))
        return Fail("the plug-in gives no range for " + name);
      const size_t used = ReadNumber(text, number);
      // With unit "dB", "3 dB" reads 3 from one character and finds "dB" at position 2, which
      // matches. "3" alone is taken in the plug-in's unit, and "3 Hz" is refused.
      const size_t rest = text.find_first_not_of(' ', used);
      if (used == 0 || (rest != std::string::npos && (unit.empty() || text.substr(rest) != unit)))
        return Fail(setting + ": " + name + " takes a number" +
                    (unit.empty() ? "" : " in " + unit));
      if (number < min || number > max)
        return Fail(setting + " is outside " + name + "'s range " + FormatNumber("%g", min) + ".." +
                    FormatNumber("%g", max) + (unit.empty() ? "" : " " + unit));
    }
    double value = 0.0;
    // The plug-in's answer must lie in the host range and, for a stepped parameter, be the step
    // found above. The range test is negated as a whole so that NaN, for which both comparisons
    // are false, is refused too.
    if (!mHost.TextToValue(param->id, text, value) || !(value >= 0.0 && value <= param->maxValue) ||
        (param->stepped && value != expected))
      return Fail(setting + ": the plug-in does not read this value");
    result = ParamValue{param->id, value};
    return true;
  }

  // Resolves all settings before sending any, so one bad setting leaves the plug-in unchanged.
  // They go out in the order given.
  bool ApplySets() {
    std::vector<ParamValue> values;
    for (const auto& set : mOptions.sets) {
      ParamValue value;
      if (!ResolveSet(set.first, set.second, value))
        return false;
      values.push_back(value);
    }
    if (!values.empty())
      mHost.SetValues(values);
    return true;
  }

  // The bands as the plug-in holds them now, whatever state, file and --set made them.
  bool ReadBands(BandSetting (&bands)[kBandCount]) {
    const PluginParam* bypass = Param("bypassEQ");
    if (!bypass)
      return false;
    const bool bypassed = mHost.Value(bypass->id) >= 0.5;
    for (int i = 0; i < kBandCount; ++i) {
      const std::string n = std::to_string(i + 1);
      const PluginParam* on = Param("f" + n + "_btn");
      const PluginParam* freq = Param("f" + n + "Freq");
      const PluginParam* gain = Param("f" + n + "Gain");
      const PluginParam* q = Param("f" + n + "Q");
      if (!on || !freq || !gain || !q)
        return false;
      BandSetting& band = bands[i];
      // With the EQ bypassed every band counts as off, so the preamp and the exports see the curve
      // that is in force rather than the one stored. Host values from 0.5 up count as on.
      band.on = !bypassed && mHost.Value(on->id) >= 0.5;
      band.frequency = mHost.PlainValue(*freq);
      band.gain = mHost.PlainValue(*gain);
      band.q = mHost.PlainValue(*q);
      // Peaking holds for the bands in between; the two end bands get their kind from their
      // switches after the loop.
      band.kind = FilterKind::Peaking;
    }
    const PluginParam* lowType = Param("TipoF1");
    const PluginParam* highType = Param("TipoF12");
    if (!lowType || !highType)
      return false;
    bands[0].kind = KindOf(Band1Type(mHost.Value(lowType->id) >= 0.5));
    bands[kBandCount - 1].kind = KindOf(Band12Type(mHost.Value(highType->id) >= 0.5));
    return true;
  }

  bool ApplyAutoPreamp() {
    if (!mOptions.autoPreamp)
      return true;
    BandSetting bands[kBandCount];
    ParamRange out;
    if (!ReadBands(bands) || !Range("out", out))
      return false;
    const double peak = CurvePeakDb(bands, mRate);
    // The out gain is the peak's negative: a curve that peaks at 6.2 dB gets -6.2 dB, which brings
    // its highest point to 0 dB.
    return SetOut(-peak, out,
                  "--auto-preamp: the EQ curve peaks at " + FormatNumber("%.2f", peak) + " dB");
  }

  // Sets out to gain; beyond its range an error, or with --lenient its nearest end and a warning.
  bool SetOut(double gain, const ParamRange& out, const std::string& why) {
    if (gain < out.min || gain > out.max) {
      const std::string what = why + ", beyond out's range " + FormatNumber("%g", out.min) + ".." +
                               FormatNumber("%g", out.max) + " dB";
      if (!mOptions.lenient)
        return Fail(what);
      // If out reached down to -12 dB, say, a gain of -15 would become -12 and the missing 3 dB
      // would only be mentioned in the warning.
      gain = std::min(std::max(gain, out.min), out.max);
      Warn(what + "; out set to " + FormatNumber("%g", gain) + " dB, the rest dropped");
    }
    std::vector<ParamValue> values;
    if (!Plain("out", gain, values))
      return false;
    mHost.SetValues(values);
    return true;
  }

  // Runs once all settings are applied, so the last column shows the values this run ends up with,
  // not the plug-in's defaults.
  bool List() {
    if (!mOptions.list)
      return true;
    for (const PluginParam& param : mHost.Params()) {
      std::string range, value;
      // The loop runs only for stepped parameters and joins their texts, as in "a | b"; the others
      // get the texts of their two ends below.
      for (int step = 0; param.stepped && step <= static_cast<int>(param.maxValue); ++step) {
        std::string text;
        mHost.ValueToText(param.id, step, text);
        range += (step ? " | " : "") + text;
      }
      if (!param.stepped) {
        std::string low, high;
        mHost.ValueToText(param.id, 0.0, low);
        mHost.ValueToText(param.id, param.maxValue, high);
        range = low + " .. " + high;
      }
      mHost.ValueToText(param.id, mHost.Value(param.id), value);
      std::fprintf(mOut, "%3u  %-18s  %-15s  %-28s  %s\n", param.id, param.name.c_str(),
                   param.key.c_str(), range.c_str(), value.c_str());
    }
    return true;
  }

  // --export-parametric FILE: the bands in force, whatever made them.
  bool ExportBands() {
    // This early return lets Go call the step unconditionally; the other optional steps do the
    // same.
    if (mOptions.exportParametric.empty())
      return true;
    BandSetting bands[kBandCount];
    const PluginParam* out = Param("out");
    if (!out || !ReadBands(bands))
      return false;
    // The value of out goes into the file with the bands, since the correction is both together.
    const std::string text = ExportParametric(bands, mHost.PlainValue(*out));
    return WriteAll(mExportFile, mOptions.exportParametric,
                    std::vector<uint8_t>(text.begin(), text.end()));
  }

  // --export-pipewire FILE: the bands in force as PipeWire's builtin biquads can take them.
  bool ExportPipeWire() {
    if (mOptions.exportPipeWire.empty())
      return true;
    BandSetting bands[kBandCount];
    BandLimits limits;
    const PluginParam* out = Param("out");
    if (!out || !ReadBands(bands) || !Limits(limits))
      return false;
    PipeWireVersion version;
    // A version that cannot be read counts as one whose shelves do not take a Q, so the export
    // then falls to the form for older versions.
    const bool shelvesTakeQ =
        ReadPipeWireVersion(mOptions.pipewireVersion, version) && ShelvesTakeQ(version);
    const CorrectionSettings settings{mRate, 0, mOptions.maxDeviation, mOptions.lenient};
    // The result may differ from the plug-in's bands: what is written below is correction.plan,
    // not bands.
    Correction correction;
    const bool done = CorrectionForFilterChain(bands, mHost.PlainValue(*out), settings, limits,
                                               shelvesTakeQ, correction);
    const std::string& path = mOptions.exportPipeWire;
    for (const std::string& warning : correction.warnings)
      Warn(path + ": " + warning);
    if (!done)
      return Fail(path + ": " + correction.error + " (--pipewire-version " + kShelfQSinceText +
                  " or later keeps the shelves' Q; --lenient accepts the fit, --max-deviation DB "
                  "allows more)");
    // Says that the shelves were fitted and how well, unless a warning has already spoken about
    // the fit.
    if (correction.fitted && correction.warnings.empty())
      std::fprintf(mErr, "quillmoor-render: %s: shelves of Q 0.707 for PipeWire before %s, %s\n",
                   path.c_str(), kShelfQSinceText, correction.Summary().c_str());
    const std::string text = FilterChainConfig(correction.plan);
    return WriteAll(mPipeWireFile, path, std::vector<uint8_t>(text.begin(), text.end()));
  }

  bool SaveState() {
    if (mOptions.saveState.empty())
      return true;
    std::vector<uint8_t> bytes;
    // The bytes come from the plug-in itself after all settings, so loading them again brings back
    // the settings made here.
    if (!mHost.SaveState(bytes))
      return Fail("the plug-in could not save its state");
    return WriteAll(mStateFile, mOptions.saveState, bytes);
  }

  bool DrawEditor() {
    if (mOptions.editorPng.empty())
      return true;
    EditorPicture picture;
    // The editor belongs to a separate instance, and the saved state is what carries the settings
    // over to it.
    if (!mHost.SaveState(picture.state))
      return Fail("the plug-in could not save its state");
    // Tested here because access leaves the system's reason in errno for the message.
    if (!mOptions.response.empty() && access(mOptions.response.c_str(), R_OK) != 0)
      return Fail("cannot read " + mOptions.response + ": " + std::strerror(errno));
    picture.sampleRate = mRate;
    picture.scale = mOptions.editorScale;
    picture.responsePath = mOptions.response;
    std::vector<uint8_t> png;
    std::string error;
    if (!DrawEditorPicture(picture, png, error))
      return Fail(error);
    return WriteAll(mPictureFile, mOptions.editorPng, png);
  }

  // Only fills the open file; the destination changes at Commit in Go. write may take fewer bytes
  // than offered: if 4096 of 10000 go out, the next call starts at byte 4096. A call broken off by
  // a signal is repeated.
  bool WriteAll(const PendingFile& file, const std::string& name,
                const std::vector<uint8_t>& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = write(file.Fd(), bytes.data() + done, bytes.size() - done);
      if (n < 0 && errno == EINTR)
        continue;
      if (n < 0)
        return Fail("cannot write " + name + ": " + std::strerror(errno));
      done += static_cast<size_t>(n);
    }
    return true;
  }

  // With --normalize the input runs through twice, first to measure and then to write; otherwise
  // there is just the writing pass. The plug-in stays active throughout, since out is changed
  // between the passes without a new Activate.
  bool RenderAudio() {
    if (!mHost.Activate(mRate, kPassBlockFrames))
      return Fail("the plug-in refused to start at " + FormatNumber("%g", mRate) + " Hz");
    const bool bar = !mOptions.quiet && LongEnoughForProgress(mReader.Frames(), int(mRate));
    if (mOptions.normalize) {
      // Lives only in this block, so the first bar is cleared before the second pass draws its
      // own.
      Progress progress(bar, mReader.Frames());
      // A null writer makes this pass measure only. Its peak in mReport is what Normalize works
      // from.
      if (!RunPass(mHost, mReader, nullptr, 1.0, progress, mReport, mError) || !Normalize())
        return false;
      // Without this the second pass would start with the filter histories left by the end of the
      // first.
      mHost.Reset();
      if (!mReader.Rewind(mError))
        return false;
    }
    AudioWriter writer;
    if (!writer.Open(mAudioFile.Fd(), OutputName(), mFormat, mReader.Tags(), mOptions.dither,
                     mError))
      return false;
    mRendering = true;
    Progress progress(bar, mReader.Frames());
    // Asked after Open, when the writer knows its format; ReportLevels needs it once the writer is
    // gone.
    mClips = writer.Clips();
    // Close belongs to the result, because an error may show only when the last data is written
    // out.
    return RunPass(mHost, mReader, &writer, mAfterGain, progress, mReport, mError) &&
           writer.Close(mError);
  }

  // Sets out so that the peak measured at the present out lands at the asked level; what lies
  // beyond out's range the tool applies to the plug-in's output itself.
  bool Normalize() {
    // Silence has no level to raise: log10(0) is minus infinity, which would ask for an endless
    // gain.
    if (mReport.peak <= 0.0) {
      Warn(mOptions.input + " is silent; --normalize leaves out as it is");
      return true;
    }
    const PluginParam* param = Param("out");
    ParamRange out;
    if (!param || !Range("out", out))
      return false;
    // With out at 0 dB, a peak of 0.5 (-6.02 dBFS) and -1 dBFS asked, gain is 0 - 1 + 6.02 = 5.02
    // dB.
    const double gain =
        mHost.PlainValue(*param) + mOptions.normalizeDbfs - 20.0 * std::log10(mReport.peak);
    std::vector<ParamValue> values;
    if (!Plain("out", std::min(std::max(gain, out.min), out.max), values))
      return false;
    mHost.SetValues(values);
    // out is read back after it was set, so the factor covers what the plug-in really took. If out
    // ended at 3 dB in the example above, 2.02 dB would remain, a factor of about 1.26; within the
    // range it is about 1.
    mAfterGain = std::pow(10.0, 0.05 * (gain - mHost.PlainValue(*param)));
    return true;
  }

  // What every render says when it happened: input it had to silence, output past full scale.
  void ReportLevels() {
    if (mReport.nonFinite > 0)
      mWarnings.Report(mOptions.input + ": " + std::to_string(mReport.nonFinite) +
                       " input samples were not numbers or infinite; rendered as silence");
    // Without overs there is nothing more to say; the silenced samples above are reported either
    // way.
    if (mReport.overs == 0)
      return;
    mWarnings.Report(
        OutputName() + ": " + std::to_string(mReport.overs) +
        " samples reached or passed full scale (peak " + PeakText(mReport.peak) + "); " +
        (mClips ? "clipped in the " + DescribeFormat(mFormat.format) + " output"
                : "kept unclipped in the " + DescribeFormat(mFormat.format) + " output") +
        "; --normalize renders without clipping");
  }

  std::string OutputName() const {
    return IsStandardOutput(mOptions.output) ? "standard output" : mOptions.output;
  }

  // A reference, so the options must outlive this object.
  const RenderOptions& mOptions;
  FILE* mOut;
  FILE* mErr;
  std::string mError;
  PluginHost mHost;
  AudioReader mReader;
  AudioFormat mFormat{0, 0, 0};
  // The destructors of these targets remove temporary files that were not committed, which cleans
  // up after a Go that stopped early.
  PendingFile mStateFile;
  PendingFile mExportFile;
  PendingFile mPipeWireFile;
  OutputTarget mAudioFile;
  PendingFile mPictureFile;
  double mRate = kDefaultRate;
  WarningLines mWarnings;
  PassReport mReport;
  // True from the moment the writer is open; Go uses it to word the error of a broken render.
  bool mRendering = false;
  bool mClips = false;
  double mAfterGain = 1.0; // --normalize's gain beyond out's range
};

} // namespace

int RunRender(const RenderOptions& options, FILE* out, FILE* err) {
  Run run(options, out, err);
  if (run.Go())
    return kExitDone;
  // The label names the file where several are rendered. Printable runs over label and message
  // together, because both may quote paths with line breaks or other control bytes and the error
  // must stay on one line.
  const std::string label = options.label.empty() ? std::string() : options.label + ": ";
  std::fprintf(err, "quillmoor-render: error: %s\n", Printable(label + run.Error()).c_str());
  return kExitFailed;
}
