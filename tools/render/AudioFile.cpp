#include "tools/render/AudioFile.h"

#include <sndfile.h>
#include <strings.h>

namespace {

struct FormatName {
  const char* name;
  int code;
};

const FormatName kTypes[] = {{"wav", SF_FORMAT_WAV},
                             {"flac", SF_FORMAT_FLAC},
                             {"aiff", SF_FORMAT_AIFF},
                             {"ogg", SF_FORMAT_OGG}};
const FormatName kSubtypes[] = {{"pcm16", SF_FORMAT_PCM_16},  {"pcm24", SF_FORMAT_PCM_24},
                                {"pcm32", SF_FORMAT_PCM_32},  {"float", SF_FORMAT_FLOAT},
                                {"double", SF_FORMAT_DOUBLE}, {"vorbis", SF_FORMAT_VORBIS},
                                {"opus", SF_FORMAT_OPUS}};

bool Lookup(const FormatName* names, size_t count, const std::string& name, int& code) {
  for (size_t i = 0; i < count; ++i)
    if (strcasecmp(names[i].name, name.c_str()) == 0) {
      code = names[i].code;
      return true;
    }
  return false;
}

bool Writable(const AudioFormat& f) {
  SF_INFO info = {};
  info.format = f.format;
  info.channels = f.channels;
  info.samplerate = f.sampleRate;
  return sf_format_check(&info) != 0;
}

} // namespace

bool ChooseFormat(const AudioFormat& input, const std::string& type, const std::string& subtype,
                  AudioFormat& output, std::string& error) {
  output = input;
  int major = input.format & SF_FORMAT_TYPEMASK;
  int sub = input.format & SF_FORMAT_SUBMASK;
  if (!type.empty() && !Lookup(kTypes, sizeof(kTypes) / sizeof(kTypes[0]), type, major)) {
    error = "unknown output type " + type + " (wav, flac, aiff, ogg)";
    return false;
  }
  if (!subtype.empty() &&
      !Lookup(kSubtypes, sizeof(kSubtypes) / sizeof(kSubtypes[0]), subtype, sub)) {
    error =
        "unknown sample format " + subtype + " (pcm16, pcm24, pcm32, float, double, vorbis, opus)";
    return false;
  }
  const int endian =
      major == (input.format & SF_FORMAT_TYPEMASK) ? input.format & SF_FORMAT_ENDMASK : 0;
  output.format = major | sub | endian;
  if (!Writable(output) && subtype.empty()) {
    // A new file type that cannot hold the input's sample format gets its usual one.
    output.format = major | (major == SF_FORMAT_OGG ? SF_FORMAT_VORBIS : SF_FORMAT_PCM_24);
  }
  if (!Writable(output)) {
    error = "libsndfile cannot write that output format with " + std::to_string(output.channels) +
            " channel(s) at " + std::to_string(output.sampleRate) + " Hz";
    return false;
  }
  return true;
}

AudioReader::~AudioReader() {
  if (mFile)
    sf_close(mFile);
}

bool AudioReader::Open(const std::string& path, std::string& error) {
  SF_INFO info = {};
  mPath = path;
  mFile = sf_open(path.c_str(), SFM_READ, &info);
  if (!mFile) {
    error = "cannot read " + path + ": " + sf_strerror(nullptr);
    return false;
  }
  mFormat = AudioFormat{info.format, info.channels, info.samplerate};
  mFrames = info.frames;
  if (info.channels < 1 || info.channels > 2) {
    error = path + " has " + std::to_string(info.channels) +
            " channels; the equaliser takes mono or stereo";
    return false;
  }
  if (info.samplerate <= 0) {
    error = path + " has no valid sample rate";
    return false;
  }
  return true;
}

bool AudioReader::Read(double* interleaved, int64_t frames, int64_t& read, std::string& error) {
  read = sf_readf_double(mFile, interleaved, frames);
  if (read < frames && sf_error(mFile) != SF_ERR_NO_ERROR) {
    error = "cannot read " + mPath + ": " + sf_strerror(mFile);
    return false;
  }
  return true;
}

AudioWriter::~AudioWriter() {
  if (mFile)
    sf_close(mFile);
}

bool AudioWriter::Open(int fd, const std::string& name, const AudioFormat& format,
                       std::string& error) {
  SF_INFO info = {};
  info.format = format.format;
  info.channels = format.channels;
  info.samplerate = format.sampleRate;
  mName = name;
  mFile = sf_open_fd(fd, SFM_WRITE, &info, SF_FALSE);
  if (!mFile) {
    error = "cannot write " + name + ": " + sf_strerror(nullptr);
    return false;
  }
  // Peaks past full scale must clip, not wrap around, in integer formats.
  sf_command(mFile, SFC_SET_CLIPPING, nullptr, SF_TRUE);
  return true;
}

bool AudioWriter::Write(const double* interleaved, int64_t frames, std::string& error) {
  if (sf_writef_double(mFile, interleaved, frames) != frames) {
    error = "cannot write " + mName + ": " + sf_strerror(mFile);
    return false;
  }
  return true;
}

bool AudioWriter::Close(std::string& error) {
  const int result = sf_close(mFile);
  mFile = nullptr;
  if (result != 0) {
    error = "cannot finish " + mName + ": " + sf_error_number(result);
    return false;
  }
  return true;
}
