/*
 * Fetches the settings manager's property from the X server and picks one integer out of it.
 * DesktopDoubleClickTime finds the selection's owner, reads the property and hands the bytes to
 * FindXSettingsInteger, which walks the records in order through a SettingsReader. The reader
 * holds the position and byte order, and refuses a step that would pass the end, so truncated data
 * ends the search with false.
 */
#include "platform/linux/XSettings.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstring>

namespace {

// Reads the protocol's numbers in the byte order its header names.
class SettingsReader {
public:
  SettingsReader(const uint8_t* data, size_t size) : mData(data), mSize(size) {}

  bool Card8(uint32_t* out) { return Bytes(1, out); }
  bool Card16(uint32_t* out) { return Bytes(2, out); }
  bool Card32(uint32_t* out) { return Bytes(4, out); }
  // Compares n with what is left instead of adding it to mPos, so a huge length from the data
  // cannot wrap; mPos never exceeds mSize.
  bool Skip(size_t n) {
    if (mSize - mPos < n)
      return false;
    mPos += n;
    return true;
  }
  // Skips to the next multiple of four from the start.
  bool Align() { return Skip((4 - mPos % 4) % 4); }
  const uint8_t* Here() const { return mData + mPos; }
  void SetBigEndian(bool big) { mBigEndian = big; }

private:
  bool Bytes(size_t n, uint32_t* out) {
    if (mSize - mPos < n)
      return false;
    uint32_t v = 0;
    // Takes the most significant byte first: little-endian 34 12 is read from its end, 0x12 and
    // then 0x1234.
    for (size_t i = 0; i < n; ++i) {
      const uint32_t byte = mData[mPos + (mBigEndian ? i : n - 1 - i)];
      v = (v << 8) | byte;
    }
    mPos += n;
    *out = v;
    return true;
  }

  const uint8_t* mData;
  size_t mSize;
  size_t mPos = 0;
  bool mBigEndian = false;
};

constexpr uint32_t kTypeInteger = 0;
constexpr uint32_t kTypeString = 1;
constexpr uint32_t kTypeColor = 2;

} // namespace

bool FindXSettingsInteger(const uint8_t* data, size_t size, const char* name, int32_t* value) {
  if (!data)
    return false;
  SettingsReader reader(data, size);
  uint32_t order, serial, count;
  if (!reader.Card8(&order) || order > 1)
    return false;
  // Must precede the first multi-byte read; the order byte itself reads the same either way.
  reader.SetBigEndian(order == 1);
  if (!reader.Skip(3) || !reader.Card32(&serial) || !reader.Card32(&count))
    return false;
  const size_t nameLength = std::strlen(name);
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t type, length;
    if (!reader.Card8(&type) || !reader.Skip(1) || !reader.Card16(&length))
      return false;
    // Only a pointer so far: the name is compared after Skip has shown that all its bytes lie
    // inside the data.
    const uint8_t* settingName = reader.Here();
    if (!reader.Skip(length) || !reader.Align() || !reader.Skip(4))
      return false;
    // The stored name has no terminator, so the lengths must match before the bytes are compared.
    const bool wanted = length == nameLength && std::memcmp(settingName, name, length) == 0;
    uint32_t v;
    // Unwanted values are stepped over too, as the next record starts right behind them; an
    // unknown type has no known size, so the walk ends there.
    switch (type) {
    case kTypeInteger:
      if (!reader.Card32(&v))
        return false;
      if (wanted) {
        *value = int32_t(v);
        return true;
      }
      break;
    case kTypeString:
      if (!reader.Card32(&v) || !reader.Skip(v) || !reader.Align())
        return false;
      break;
    case kTypeColor:
      if (!reader.Skip(8))
        return false;
      break;
    default:
      return false;
    }
    if (wanted)
      return false;
  }
  return false;
}

unsigned long DesktopDoubleClickTime(Display* display, unsigned long fallbackMs) {
  char selectionName[32];
  std::snprintf(selectionName, sizeof selectionName, "_XSETTINGS_S%d", DefaultScreen(display));
  const Atom selection = XInternAtom(display, selectionName, False);
  const Window owner = XGetSelectionOwner(display, selection);
  if (owner == None)
    return fallbackMs;
  const Atom property = XInternAtom(display, "_XSETTINGS_SETTINGS", False);
  Atom type = None;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  // The owner may vanish between the two calls; the caller traps the error that gives.
  if (XGetWindowProperty(display, owner, property, 0, 1 << 16, False, property, &type, &format,
                         &items, &after, &data) != Success)
    return fallbackMs;
  int32_t ms = 0;
  // With format 8, items counts bytes, which is the size the parser expects.
  const bool found = type == property && format == 8 &&
                     FindXSettingsInteger(data, items, "Net/DoubleClickTime", &ms);
  if (data)
    XFree(data);
  // A desktop that says 0 or minutes means something is broken; the usual range is 100..1000.
  return found && ms >= 50 && ms <= 5000 ? (unsigned long)(ms) : fallbackMs;
}
