#pragma once
// Audio files through libsndfile: whatever it reads (WAV, FLAC, AIFF, Ogg, MP3 and more) comes in
// as doubles with its text tags; the output is written in the format asked for (FileTypes.h),
// integer PCM through the tool's own rounding and dither (Quantizer.h).

#include "tools/render/Quantizer.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

typedef struct sf_private_tag SNDFILE;

struct AudioFormat {
  int format; // libsndfile's major type, sample format and byte order
  int channels;
  int sampleRate;
};

// libsndfile's text metadata (title, artist, album, date, comment, ...): its string id and text.
using AudioTags = std::vector<std::pair<int, std::string>>;

class AudioReader {
public:
  AudioReader() = default;
  ~AudioReader();
  AudioReader(const AudioReader&) = delete;
  AudioReader& operator=(const AudioReader&) = delete;

  bool Open(const std::string& path, std::string& error);
  const AudioFormat& Format() const { return mFormat; }
  int64_t Frames() const { return mFrames; }
  const AudioTags& Tags() const { return mTags; }
  // Reads up to frames interleaved frames; false on a read error, with the reason.
  bool Read(double* interleaved, int64_t frames, int64_t& read, std::string& error);
  // Whether Rewind can work: a file, not a pipe.
  bool Seekable() const;
  // Back to the first frame, for a second pass; false when the input cannot seek.
  bool Rewind(std::string& error);

private:
  SNDFILE* mFile = nullptr;
  AudioFormat mFormat{0, 0, 0};
  int64_t mFrames = 0;
  AudioTags mTags;
  std::string mPath;
};

class AudioWriter {
public:
  AudioWriter() = default;
  ~AudioWriter();
  AudioWriter(const AudioWriter&) = delete;
  AudioWriter& operator=(const AudioWriter&) = delete;

  // Writes into fd, which stays open; name is for messages. Tags the format cannot hold are left
  // out. dither is for integer outputs of 16 bits or fewer.
  bool Open(int fd, const std::string& name, const AudioFormat& format, const AudioTags& tags,
            bool dither, std::string& error);
  bool Write(const double* interleaved, int64_t frames, std::string& error);
  bool Close(std::string& error);
  // Whether overs are clipped (integer samples) rather than kept.
  bool Clips() const { return mQuantizer != nullptr; }

private:
  SNDFILE* mFile = nullptr;
  int mChannels = 0;
  int mFormat = 0;
  bool mWritten = false;
  std::unique_ptr<Quantizer> mQuantizer;
  std::vector<int32_t> mIntegers;
  std::string mName;
};
