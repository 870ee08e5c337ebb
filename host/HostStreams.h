#pragma once
// The streams a host hands to state save and load, able to trickle or fail on request.

#include "clap/abi/clap.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Stream behaviour: at most maxPerCall bytes per call (0 makes no progress), and an error (-1)
// once failAfter bytes have passed (negative: never).
struct StreamLimits {
  uint64_t maxPerCall = UINT64_MAX;
  int64_t failAfter = -1;
};

class OutputStream {
public:
  explicit OutputStream(StreamLimits limits = StreamLimits());
  OutputStream(const OutputStream&) = delete;
  OutputStream& operator=(const OutputStream&) = delete;
  const clap_ostream* Get() const { return &mStream; }
  std::vector<uint8_t> bytes;
  int calls = 0;

private:
  static int64_t Write(const clap_ostream* stream, const void* buffer, uint64_t size);
  StreamLimits mLimits;
  clap_ostream mStream;
};

class InputStream {
public:
  explicit InputStream(std::vector<uint8_t> bytes, StreamLimits limits = StreamLimits());
  InputStream(const InputStream&) = delete;
  InputStream& operator=(const InputStream&) = delete;
  const clap_istream* Get() const { return &mStream; }
  int calls = 0;

private:
  static int64_t Read(const clap_istream* stream, void* buffer, uint64_t size);
  std::vector<uint8_t> mBytes;
  size_t mPosition = 0;
  StreamLimits mLimits;
  clap_istream mStream;
};
