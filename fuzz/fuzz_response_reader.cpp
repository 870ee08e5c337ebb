// Arbitrary bytes as a measurement file, read with both separators. The reader takes a path, so
// the bytes go to an anonymous in-memory file reached through /proc.
#include "response/FreqResponseReader.h"
#include "response/FrequencyGrid.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sys/mman.h>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const int fd = memfd_create("response", MFD_CLOEXEC);
  if (fd < 0)
    std::abort();
  size_t written = 0;
  while (written < size) {
    const ssize_t n = write(fd, data + written, size - written);
    if (n <= 0)
      std::abort();
    written += static_cast<size_t>(n);
  }
  char path[64];
  std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
  double values[kGraphPoints];
  ReadFreqResponse(path, false, values, kGraphPoints);
  ReadFreqResponse(path, true, values, kGraphPoints);
  close(fd);
  return 0;
}
