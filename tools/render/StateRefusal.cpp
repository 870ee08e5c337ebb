/*
 * Explains a refusal by comparing sizes with a state known to be good. The plug-in's own state
 * gives the size of the parameter block, and the refused one is then checked in turn for being too
 * short, for a path length that does not fit, and for bytes left over. What passes these checks
 * has the right shape, so the last message blames the contents.
 */
#include "tools/render/StateRefusal.h"

namespace {

const size_t kLengthBytes = 4;

// The caller must make sure that four bytes exist from at onward. Bytes 2C 01 00 00 give 300; FF
// FF FF FF gives -1, which the caller can refuse as negative.
int64_t LengthAt(const std::vector<uint8_t>& bytes, size_t at) {
  uint32_t length = 0;
  for (size_t i = 0; i < kLengthBytes; ++i)
    length |= uint32_t(bytes[at + i]) << (8 * i);
  return int32_t(length);
}

} // namespace

std::string StateRefusal(const std::vector<uint8_t>& refused, const std::vector<uint8_t>& own) {
  // With an empty path the last four bytes are a zero length. If they are not, own cannot serve as
  // a measure and only a general reason is given.
  if (own.size() < kLengthBytes || LengthAt(own, own.size() - kLengthBytes) != 0)
    return "it is not a state of this plug-in";
  const size_t values = own.size() - kLengthBytes;
  const size_t n = refused.size();
  const std::string bytes = std::to_string(n) + " bytes";
  // Must come before the length is read and before the subtraction below, which is unsigned and
  // would wrap around.
  if (n < values + kLengthBytes)
    return "too short: " + bytes + ", where a state holds at least " +
           std::to_string(values + kLengthBytes) + " (" + std::to_string(values) +
           " of parameter values and the response path's length)";
  const int64_t length = LengthAt(refused, values);
  // With an own state of 100 bytes, values is 96; a refused state of 120 bytes leaves room for 20.
  // A length of 25 does not fit, and a length of 15 leaves 5 bytes too many.
  const int64_t room = int64_t(n - values - kLengthBytes);
  if (length < 0 || length > room)
    return "its response path length " + std::to_string(length) + " does not fit the " +
           std::to_string(room) + " bytes that follow it";
  if (length < room)
    return "too long: " + std::to_string(room - length) + " bytes follow the end of its path";
  return "it holds a parameter value that is not a number, or a response path longer than the "
         "plug-in takes";
}
