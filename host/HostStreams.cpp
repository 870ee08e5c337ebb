/*
 * Backs the CLAP state streams with byte vectors: each C callback recovers its object from ctx,
 * asks Passing how much may go through and moves that many bytes. The struct returned by Get
 * points back at its object, which must outlive every use of it.
 */
#include "host/HostStreams.h"

#include <algorithm>
#include <cstring>

namespace {

// How many of `size` bytes pass in one call, or -1 for an error.
int64_t Passing(const StreamLimits& limits, uint64_t passed, uint64_t size) {
  if (limits.failAfter >= 0 && passed >= uint64_t(limits.failAfter))
    return -1;
  uint64_t n = std::min(size, limits.maxPerCall);
  // Cuts the last call short at the limit: with failAfter 10 and maxPerCall 8, a 20-byte write
  // passes 8, then 2, then gets -1.
  if (limits.failAfter >= 0)
    n = std::min(n, uint64_t(limits.failAfter) - passed);
  return int64_t(n);
}

} // namespace

OutputStream::OutputStream(StreamLimits limits) : mLimits(limits) {
  mStream.ctx = this;
  mStream.write = Write;
}

// Main thread, during state save.
int64_t OutputStream::Write(const clap_ostream* stream, const void* buffer, uint64_t size) {
  auto* self = static_cast<OutputStream*>(stream->ctx);
  ++self->calls;
  const int64_t n = Passing(self->mLimits, self->bytes.size(), size);
  if (n > 0) {
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    self->bytes.insert(self->bytes.end(), bytes, bytes + n);
  }
  return n;
}

InputStream::InputStream(std::vector<uint8_t> bytes, StreamLimits limits)
    : mBytes(std::move(bytes)), mLimits(limits) {
  mStream.ctx = this;
  mStream.read = Read;
}

// Main thread, during state load.
int64_t InputStream::Read(const clap_istream* stream, void* buffer, uint64_t size) {
  auto* self = static_cast<InputStream*>(stream->ctx);
  ++self->calls;
  const uint64_t left = self->mBytes.size() - self->mPosition;
  // At the end left is 0, so the result is 0, unless failAfter is already reached, which gives -1.
  const int64_t n = Passing(self->mLimits, self->mPosition, std::min(size, left));
  if (n > 0) {
    std::memcpy(buffer, self->mBytes.data() + self->mPosition, size_t(n));
    self->mPosition += size_t(n);
  }
  return n;
}
