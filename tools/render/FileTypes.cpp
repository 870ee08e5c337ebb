/*
 * Translates between libsndfile's format codes and the names and extensions a user types, and
 * picks an output format from them. A format code joins a file type, a sample format and a byte
 * order, which the SF_FORMAT masks take apart again. Two constant tables hold the knowledge and
 * the lookups scan them from the top, so the order of entries matters. ChooseFormat combines the
 * lookups and lets libsndfile judge the result.
 */
#include "tools/render/FileTypes.h"

#include <cctype>
#include <cstring>
#include <sndfile.h>
#include <strings.h>

namespace {

struct FileType {
  const char* name;       // for --format
  const char* extensions; // space-separated, the first the usual one; empty: --format only
  // Not unique in the table: ogg and opus share SF_FORMAT_OGG and differ only in subtype.
  int major;
  int subtype;  // the type's usual sample format
  bool codec;   // the type is its codec: the input's sample format never carries over
  bool streams; // libsndfile writes it into a pipe
};

// Among entries of one major type the first is the fallback in TypeOf, so ogg has to stand before
// opus. An empty extension list, as for wavex and mat4, keeps a type from being picked by a file's
// name.
const FileType kTypes[] = {
    {"wav", "wav wave", SF_FORMAT_WAV, SF_FORMAT_PCM_24, false, false},
    {"wavex", "", SF_FORMAT_WAVEX, SF_FORMAT_PCM_24, false, false},
    {"w64", "w64", SF_FORMAT_W64, SF_FORMAT_PCM_24, false, false},
    {"rf64", "rf64", SF_FORMAT_RF64, SF_FORMAT_PCM_24, false, false},
    {"aiff", "aiff aif aifc", SF_FORMAT_AIFF, SF_FORMAT_PCM_24, false, false},
    {"caf", "caf", SF_FORMAT_CAF, SF_FORMAT_PCM_24, false, false},
    {"flac", "flac", SF_FORMAT_FLAC, SF_FORMAT_PCM_24, false, true},
    {"ogg", "ogg oga", SF_FORMAT_OGG, SF_FORMAT_VORBIS, true, true},
    {"opus", "opus", SF_FORMAT_OGG, SF_FORMAT_OPUS, true, true},
    {"mp3", "mp3", SF_FORMAT_MPEG, SF_FORMAT_MPEG_LAYER_III, true, true},
    {"au", "au snd", SF_FORMAT_AU, SF_FORMAT_PCM_24, false, true},
    {"raw", "raw pcm", SF_FORMAT_RAW, SF_FORMAT_PCM_24, false, true},
    {"nist", "nist sph", SF_FORMAT_NIST, SF_FORMAT_PCM_24, false, false},
    {"ircam", "sf ircam", SF_FORMAT_IRCAM, SF_FORMAT_PCM_16, false, false},
    {"paf", "paf", SF_FORMAT_PAF, SF_FORMAT_PCM_24, false, false},
    {"mat5", "mat", SF_FORMAT_MAT5, SF_FORMAT_PCM_16, false, false},
    {"mat4", "", SF_FORMAT_MAT4, SF_FORMAT_PCM_16, false, false},
    {"voc", "voc", SF_FORMAT_VOC, SF_FORMAT_PCM_16, false, false},
    {"pvf", "pvf", SF_FORMAT_PVF, SF_FORMAT_PCM_16, false, false},
    {"avr", "avr", SF_FORMAT_AVR, SF_FORMAT_PCM_16, false, false},
    {"mpc", "mpc", SF_FORMAT_MPC2K, SF_FORMAT_PCM_16, false, false},
    {"htk", "htk", SF_FORMAT_HTK, SF_FORMAT_PCM_16, false, false},
    {"iff", "iff svx 8svx", SF_FORMAT_SVX, SF_FORMAT_PCM_16, false, false},
    {"sds", "sds", SF_FORMAT_SDS, SF_FORMAT_PCM_24, false, false},
    {"xi", "xi", SF_FORMAT_XI, SF_FORMAT_DPCM_16, true, false},
    {"wve", "wve", SF_FORMAT_WVE, SF_FORMAT_ALAW, true, false},
};

struct SampleFormat {
  const char* name;
  int code;
  int bits; // integer PCM written by the tool itself, 0 for the rest
};

// Searched by name for --format's sample format and by code for messages, so a code missing here
// is described by its file type alone.
const SampleFormat kSampleFormats[] = {
    {"pcm8", SF_FORMAT_PCM_S8, 8},        {"pcmu8", SF_FORMAT_PCM_U8, 8},
    {"pcm16", SF_FORMAT_PCM_16, 16},      {"pcm24", SF_FORMAT_PCM_24, 24},
    {"pcm32", SF_FORMAT_PCM_32, 32},      {"float", SF_FORMAT_FLOAT, 0},
    {"double", SF_FORMAT_DOUBLE, 0},      {"ulaw", SF_FORMAT_ULAW, 0},
    {"alaw", SF_FORMAT_ALAW, 0},          {"ima-adpcm", SF_FORMAT_IMA_ADPCM, 0},
    {"ms-adpcm", SF_FORMAT_MS_ADPCM, 0},  {"gsm610", SF_FORMAT_GSM610, 0},
    {"dpcm8", SF_FORMAT_DPCM_8, 0},       {"dpcm16", SF_FORMAT_DPCM_16, 0},
    {"alac16", SF_FORMAT_ALAC_16, 0},     {"alac20", SF_FORMAT_ALAC_20, 0},
    {"alac24", SF_FORMAT_ALAC_24, 0},     {"alac32", SF_FORMAT_ALAC_32, 0},
    {"vorbis", SF_FORMAT_VORBIS, 0},      {"opus", SF_FORMAT_OPUS, 0},
    {"mp3", SF_FORMAT_MPEG_LAYER_III, 0},
};

// Lossy codecs: what they decoded to is written in the output type's usual format.
bool Lossy(int subtype) {
  return subtype == SF_FORMAT_VORBIS || subtype == SF_FORMAT_OPUS ||
         subtype == SF_FORMAT_MPEG_LAYER_I || subtype == SF_FORMAT_MPEG_LAYER_II ||
         subtype == SF_FORMAT_MPEG_LAYER_III || subtype == SF_FORMAT_GSM610;
}

std::string TypeNames() {
  std::string names;
  for (const FileType& type : kTypes)
    names += std::string(names.empty() ? "" : ", ") + type.name;
  return names;
}

std::string SampleFormatNames() {
  std::string names;
  for (const SampleFormat& format : kSampleFormats)
    names += std::string(names.empty() ? "" : ", ") + format.name;
  return names;
}

const FileType* TypeNamed(const std::string& name) {
  // Case is ignored, so "FLAC" finds flac.
  for (const FileType& type : kTypes)
    if (strcasecmp(type.name, name.c_str()) == 0)
      return &type;
  return nullptr;
}

// The type for a format read from a file: the entry of its major type that fits its codec.
const FileType* TypeOf(int format) {
  // The first entry of the major type is kept, and a later one replaces it only when it is a codec
  // type with exactly this subtype. Ogg with Opus thus meets ogg first and then moves on to opus,
  // while Ogg with Vorbis stays at ogg. Null when the table lacks the major type.
  const FileType* found = nullptr;
  for (const FileType& type : kTypes)
    if (type.major == (format & SF_FORMAT_TYPEMASK) &&
        (!found || (type.codec && type.subtype == (format & SF_FORMAT_SUBMASK))))
      found = &type;
  return found;
}

bool HasExtension(const FileType& type, const std::string& extension) {
  // Walks the space-separated list word by word. The lengths must agree before the letters are
  // compared, so "aif" passes over "aiff" and matches the second word of "aiff aif aifc". An empty
  // list ends the loop at once.
  for (const char* at = type.extensions; *at;) {
    const char* end = strchrnul(at, ' ');
    if (size_t(end - at) == extension.size() &&
        strncasecmp(at, extension.c_str(), extension.size()) == 0)
      return true;
    // Steps over the space, or stays on the closing NUL so that the loop ends.
    at = *end ? end + 1 : end;
  }
  return false;
}

const FileType* TypeForExtension(const std::string& extension) {
  for (const FileType& type : kTypes)
    if (!extension.empty() && HasExtension(type, extension))
      return &type;
  return nullptr;
}

// The extension of the destination's last path component, empty when it has none.
std::string Extension(const std::string& destination) {
  // The folder part goes first, so the dot in "v1.2/take" is not taken for the start of an
  // extension.
  const size_t slash = destination.rfind('/');
  const std::string name = destination.substr(slash == std::string::npos ? 0 : slash + 1);
  const size_t dot = name.rfind('.');
  // A leading dot marks a hidden file, so ".wav" has no extension; "take.old.wav" gives "wav".
  return dot == std::string::npos || dot == 0 ? std::string() : name.substr(dot + 1);
}

// libsndfile judges the format together with channel count and sample rate, so a format may pass
// for stereo and fail for more channels. No file is opened for it.
bool Writable(const AudioFormat& f) {
  SF_INFO info = {};
  info.format = f.format;
  info.channels = f.channels;
  info.samplerate = f.sampleRate;
  return sf_format_check(&info) != 0;
}

} // namespace

bool TypeFromExtension(const std::string& destination, int& format) {
  const FileType* type = TypeForExtension(Extension(destination));
  // The sample format is the type's usual one; format stays as it was when nothing matches.
  if (type)
    format = type->major | type->subtype;
  return type != nullptr;
}

std::string ExtensionOf(int format) {
  const FileType* type = TypeOf(format);
  // The first word of the list is the usual extension: "aiff aif aifc" gives "aiff". A type
  // without extensions gives its name, such as "wavex", and an unknown type gives an empty string.
  const std::string list = type && type->extensions[0] ? type->extensions : "";
  return list.empty() ? (type ? type->name : "") : list.substr(0, list.find(' '));
}

bool HeaderComesWithSamples(int format) {
  const int major = format & SF_FORMAT_TYPEMASK;
  return major == SF_FORMAT_FLAC || major == SF_FORMAT_MPEG;
}

bool StreamsToPipe(int format) {
  const FileType* type = TypeOf(format);
  return type && type->streams;
}

bool IntegerSamples(int format, int& bits) {
  // Only entries with a bit count match, so float, the codecs and unlisted codes return false and
  // leave bits alone.
  for (const SampleFormat& sample : kSampleFormats)
    if (sample.code == (format & SF_FORMAT_SUBMASK) && sample.bits > 0) {
      bits = sample.bits;
      return true;
    }
  return false;
}

std::string DescribeFormat(int format) {
  const FileType* type = TypeOf(format);
  std::string name = type ? type->name : "?";
  for (char& c : name)
    c = char(std::toupper(static_cast<unsigned char>(c)));
  const int sub = format & SF_FORMAT_SUBMASK;
  // For a codec type in its usual sample format the name says it all: "OPUS", not "opus OPUS".
  if (!type || (type->codec && sub == type->subtype))
    return name;
  for (const SampleFormat& sample : kSampleFormats)
    if (sample.code == sub) {
      // The cases that the bit count alone would not tell come first; the last one falls back to
      // the table's name, as in "ulaw WAV".
      const std::string label = sub == SF_FORMAT_PCM_U8   ? "unsigned 8-bit"
                                : sub == SF_FORMAT_FLOAT  ? "32-bit float"
                                : sub == SF_FORMAT_DOUBLE ? "64-bit float"
                                : sample.bits > 0         ? std::to_string(sample.bits) + "-bit"
                                                          : sample.name;
      return label + " " + name;
    }
  return name;
}

bool ChooseFormat(const AudioFormat& input, const std::string& type, const std::string& subtype,
                  const std::string& destination, AudioFormat& output, std::string& error) {
  // Channels and sample rate carry over from the input; only the format is worked out below.
  output = input;
  const FileType* chosen = TypeOf(input.format);
  if (!type.empty()) {
    chosen = TypeNamed(type);
    if (!chosen) {
      error = "unknown output type " + type + " (" + TypeNames() + ")";
      return false;
    }
  } else if (!Extension(destination).empty()) {
    // An extension that is present but unknown is an error, not a reason to keep the input's type.
    // A destination without one, such as "-", keeps it.
    chosen = TypeForExtension(Extension(destination));
    if (!chosen) {
      error = "no output type has the extension ." + Extension(destination) + " of " + destination +
              "; give --format (" + TypeNames() + ")";
      return false;
    }
  }
  const int inputSub = input.format & SF_FORMAT_SUBMASK;
  // Both pointers lead into kTypes, so comparing them tells Ogg Vorbis from Opus although their
  // major types are equal.
  const bool sameType = chosen && chosen == TypeOf(input.format);
  int sub = inputSub;
  if (!subtype.empty()) {
    const SampleFormat* named = nullptr;
    for (const SampleFormat& format : kSampleFormats)
      if (strcasecmp(format.name, subtype.c_str()) == 0)
        named = &format;
    if (!named) {
      error = "unknown sample format " + subtype + " (" + SampleFormatNames() + ")";
      return false;
    }
    sub = named->code;
  } else if (chosen && !sameType && (chosen->codec || Lossy(inputSub))) {
    // An MP3 input going to WAV becomes 24-bit PCM here, since its own subtype names a codec and
    // not a sample width. A 16-bit WAV going to AIFF skips this and stays 16-bit.
    sub = chosen->subtype;
  }
  const int major = chosen ? chosen->major : input.format & SF_FORMAT_TYPEMASK;
  // The byte order is kept only within one file type; 0 leaves it to the new type's default.
  const int endian = sameType ? input.format & SF_FORMAT_ENDMASK : 0;
  output.format = major | sub | endian;
  // Second try with the type's usual sample format and default byte order: a float WAV going to
  // FLAC ends up as 24-bit, as FLAC holds no float. A sample format the user named is not swapped;
  // it fails below instead.
  if (!Writable(output) && subtype.empty() && chosen)
    output.format = major | chosen->subtype;
  if (!Writable(output)) {
    error = "libsndfile cannot write " + DescribeFormat(output.format) + " with " +
            std::to_string(output.channels) + " channel(s) at " +
            std::to_string(output.sampleRate) + " Hz";
    return false;
  }
  return true;
}
