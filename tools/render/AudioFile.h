#pragma once
// Audio files through libsndfile: whatever it reads (WAV, FLAC, AIFF, Ogg and more) comes in as
// doubles; the output is written in the input's format unless another one is asked for.

#include <cstdint>
#include <string>

typedef struct sf_private_tag SNDFILE;

struct AudioFormat {
  int format; // libsndfile's major type, sample format and byte order
  int channels;
  int sampleRate;
};

// The output's format: the input's, with the file type and the sample format replaced when
// named ("wav", "flac", "aiff", "ogg"; "pcm16", "pcm24", "pcm32", "float", "double", "vorbis",
// "opus"). False with the reason when libsndfile cannot write the result.
bool ChooseFormat(const AudioFormat& input, const std::string& type, const std::string& subtype,
                  AudioFormat& output, std::string& error);

class AudioReader {
public:
  AudioReader() = default;
  ~AudioReader();
  AudioReader(const AudioReader&) = delete;
  AudioReader& operator=(const AudioReader&) = delete;

  bool Open(const std::string& path, std::string& error);
  const AudioFormat& Format() const { return mFormat; }
  int64_t Frames() const { return mFrames; }
  // Reads up to frames interleaved frames; false on a read error, with the reason.
  bool Read(double* interleaved, int64_t frames, int64_t& read, std::string& error);

private:
  SNDFILE* mFile = nullptr;
  AudioFormat mFormat{0, 0, 0};
  int64_t mFrames = 0;
  std::string mPath;
};

class AudioWriter {
public:
  AudioWriter() = default;
  ~AudioWriter();
  AudioWriter(const AudioWriter&) = delete;
  AudioWriter& operator=(const AudioWriter&) = delete;

  // Writes into fd, which stays open; name is for messages.
  bool Open(int fd, const std::string& name, const AudioFormat& format, std::string& error);
  bool Write(const double* interleaved, int64_t frames, std::string& error);
  bool Close(std::string& error);

private:
  SNDFILE* mFile = nullptr;
  std::string mName;
};
