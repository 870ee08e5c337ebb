/*
 * Decodes audio files into interleaved doubles and encodes such doubles into an open descriptor,
 * both through libsndfile. A reader's Open settles format, length and tags before any sample is
 * read; Read then goes through the file in blocks, and Rewind allows another pass. A writer's Open
 * decides whether Write rounds to integers first. Close has to be called to learn whether the file
 * was finished, since the destructor ignores the result. Read and Write rely on an Open that
 * succeeded.
 */
#include "tools/render/AudioFile.h"

#include "tools/render/FileTypes.h"

#include <sndfile.h>

AudioReader::~AudioReader() {
  if (mFile)
    sf_close(mFile);
}

bool AudioReader::Open(const std::string& path, std::string& error) {
  SF_INFO info = {};
  mPath = path;
  mFile = sf_open(path.c_str(), SFM_READ, &info);
  if (!mFile) {
    // There is no handle to ask after a failed open, so null asks for the library's last error.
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
  // The ids are consecutive. A tag the file lacks comes back as null and is skipped.
  for (int id = SF_STR_FIRST; id <= SF_STR_LAST; ++id)
    if (const char* text = sf_get_string(mFile, id))
      mTags.emplace_back(id, text);
  return true;
}

bool AudioReader::Read(double* interleaved, int64_t frames, int64_t& read, std::string& error) {
  read = sf_readf_double(mFile, interleaved, frames);
  // Fewer frames than asked for is also how the end of the file looks, so only an error code makes
  // it a failure.
  if (read < frames && sf_error(mFile) != SF_ERR_NO_ERROR) {
    error = "cannot read " + mPath + ": " + sf_strerror(mFile);
    return false;
  }
  return true;
}

bool AudioReader::Seekable() const {
  // Moves nothing: a step of 0 from the current place only tests whether seeking works.
  return sf_seek(mFile, 0, SEEK_CUR) >= 0;
}

bool AudioReader::Rewind(std::string& error) {
  if (sf_seek(mFile, 0, SEEK_SET) != 0) {
    error = "cannot read " + mPath + " twice (it is not a seekable file)";
    return false;
  }
  return true;
}

AudioWriter::~AudioWriter() {
  if (mFile)
    sf_close(mFile);
}

bool AudioWriter::Open(int fd, const std::string& name, const AudioFormat& format,
                       const AudioTags& tags, bool dither, std::string& error) {
  SF_INFO info = {};
  info.format = format.format;
  info.channels = format.channels;
  info.samplerate = format.sampleRate;
  mName = name;
  mChannels = format.channels;
  mFormat = format.format;
  mFile = sf_open_fd(fd, SFM_WRITE, &info, SF_FALSE);
  if (!mFile) {
    error = "cannot write " + name + ": " + sf_strerror(nullptr);
    return false;
  }
  for (const auto& tag : tags)
    sf_set_string(mFile, tag.first, tag.second.c_str());
  int bits = 0;
  if (IntegerSamples(format.format, bits))
    mQuantizer.reset(new Quantizer(bits, dither));
  // Codecs that take doubles must clip overs, not wrap them around.
  sf_command(mFile, SFC_SET_CLIPPING, nullptr, SF_TRUE);
  return true;
}

bool AudioWriter::Write(const double* interleaved, int64_t frames, std::string& error) {
  sf_count_t written = 0;
  if (mQuantizer) {
    // Frames count once for all channels: 1024 stereo frames need 2048 integers.
    mIntegers.resize(size_t(frames * mChannels));
    mQuantizer->Convert(interleaved, mIntegers.data(), mIntegers.size());
    written = sf_writef_int(mFile, mIntegers.data(), frames);
  } else {
    written = sf_writef_double(mFile, interleaved, frames);
  }
  if (written != frames) {
    error = "cannot write " + mName + ": " + sf_strerror(mFile);
    return false;
  }
  mWritten = mWritten || frames > 0;
  return true;
}

bool AudioWriter::Close(std::string& error) {
  // An empty render still makes a whole file.
  if (!mWritten && HeaderComesWithSamples(mFormat))
    sf_command(mFile, SFC_UPDATE_HEADER_NOW, nullptr, 0);
  const int result = sf_close(mFile);
  // Cleared even on failure, as the handle is gone and the destructor would close it again.
  mFile = nullptr;
  if (result != 0) {
    error = "cannot finish " + mName + ": " + sf_error_number(result);
    return false;
  }
  return true;
}
