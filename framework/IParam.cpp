/*
 * Converts parameter values between four forms: the plain value, the normalised value from 0 to 1,
 * display text and bytes in a state chunk. Restoring has two steps, so that a bad read changes
 * nothing: ReadPlain decodes and checks the bytes, and only then does Unserialize store the result
 * with SetPlain. Fixed display texts sit in a table sorted by an integer key made from the
 * normalised value, which spares comparing doubles. IDoubleParam maps its range linearly, and
 * IDoubleExpParam replaces that mapping with an exponential curve.
 */
#include "framework/IParam.h"

#include "framework/Assert.h"
#include "framework/IStructs.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <strings.h>

namespace {

// NaN fails both comparisons and so counts as out of range.
bool InUnitRange(double n) {
  return n >= 0.0 && n <= 1.0;
}
const char* const kNormalizedInRange = "normalizedValue >= 0.0 && normalizedValue <= 1.0";

// Cuts the text to bufSize - 1 characters and terminates it. With a bufSize below 1 nothing is
// written, not even a terminator.
char* CopyText(char* buf, int bufSize, const char* text) {
  if (bufSize < 1)
    return buf;
  std::snprintf(buf, size_t(bufSize), "%s", text);
  return buf;
}

// "+0.00" and "-0" lose their sign: a rounded zero has none.
const char* DropZeroSign(const char* text) {
  // Returns a pointer into text, not a copy. "-0.00" becomes "0.00", while "-0.05" keeps its sign
  // because a non-zero digit follows.
  if ((text[0] != '+' && text[0] != '-') || text[1] != '0')
    return text;
  if (text[2] == '\0')
    return text + 1;
  if (text[2] != '.')
    return text;
  for (const char* p = text + 3; *p; ++p)
    if (*p != '0')
      return text;
  return text + 1;
}

} // namespace

int32_t ToIntKey(double normalizedValue) {
  QM_ASSERT(InUnitRange(normalizedValue), kNormalizedInRange);
  const double shifted = normalizedValue + 1.0;
  uint64_t bits;
  std::memcpy(&bits, &shifted, sizeof bits);
  // Bit 62 is clear for doubles from 1 up to 2 and set for 2.0 itself, so this catches the input
  // 1.0, whose key is -1.
  if (bits >> 62)
    return -1;
  const uint32_t truncated = uint32_t(bits >> 20);
  // Bit 19 is the highest bit that the shift by 20 drops, which makes it the rounding bit.
  const uint32_t roundUp = uint32_t((bits >> 19) & 1);
  // Rounding up past the last key reaches 1.0, not 0.
  if (truncated == 0xFFFFFFFFu && roundUp)
    return -1;
  return int32_t(truncated + roundUp);
}

// Puts the key back as the top 32 mantissa bits of a double between 1 and 2, then takes the 1 off:
// 0x40000000 gives 1.25 and so 0.25.
double FromIntKey(int32_t key) {
  // Without this case the all-ones key would give 1 - 2^-32, just short of the top.
  if (key == -1)
    return 1.0;
  const uint64_t bits = 0x3FF0000000000000ull | (uint64_t(uint32_t(key)) << 20);
  double shifted;
  std::memcpy(&shifted, &bits, sizeof shifted);
  return shifted - 1.0;
}

// DisplayTextTable

DisplayTextTable::~DisplayTextTable() {
  for (int i = 0; i < mEntries.GetSize(); ++i)
    delete mEntries[i].mText;
}

// Index of the first entry whose key is not below key, or the entry count if there is none. Keys
// compare as signed, so entries for values from 0.5 up sort before those for lower values.
int DisplayTextTable::LowerBound(int32_t key) const {
  int lo = 0, hi = mEntries.GetSize();
  while (lo < hi) {
    const int mid = lo + (hi - lo) / 2;
    if (mEntries[mid].mKey < key)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo;
}

// Replaces the text of a key already present, so keys stay unique. A new text belongs to the
// table, which deletes it in its destructor.
bool DisplayTextTable::Set(int32_t key, const char* text) {
  const int at = LowerBound(key);
  if (at < mEntries.GetSize() && mEntries[at].mKey == key)
    return mEntries[at].mText->Set(text);
  FastString* owned = new FastString(text);
  const int n = mEntries.GetSize();
  // The array grows before anything moves, so a failure leaves the table as it was and only the
  // new text has to be freed.
  if (!mEntries.Resize(n + 1)) {
    delete owned;
    return false;
  }
  // Entries are shifted as raw bytes, so Entry must stay trivially copyable. Appending at the end
  // moves zero bytes.
  std::memmove(&mEntries[at + 1], &mEntries[at], sizeof(Entry) * size_t(n - at));
  mEntries[at] = Entry{key, owned};
  return true;
}

const char* DisplayTextTable::Find(int32_t key) const {
  const int at = LowerBound(key);
  return at < mEntries.GetSize() && mEntries[at].mKey == key ? mEntries[at].mText->Get() : nullptr;
}

// IParam

IParam::IParam(ParamKind kind, const char* name) : mKind(kind), mGlobal(0), mName(name) {}

// IBoolParam

IBoolParam::IBoolParam(const char* name, bool defaultValue, const char* offText, const char* onText)
    : IParam(kTypeBool, name), mOffText(offText ? offText : "Off"),
      mOnText(onText ? onText : "On") {
  mBoolValue.Set(defaultValue);
  mDefaultValue = defaultValue ? 1.0 : 0.0;
}

void IBoolParam::SetNormalized(double normalizedValue) {
  mBoolValue.Set(normalizedValue >= 0.5);
}

double IBoolParam::GetNormalized() {
  return mBoolValue.Get() ? 1.0 : 0.0;
}

double IBoolParam::ToNormalized(double plainValue) {
  return plainValue >= 0.5 ? 1.0 : 0.0;
}

double IBoolParam::FromNormalized(double normalizedValue) {
  return normalizedValue >= 0.5 ? 1.0 : 0.0;
}

char* IBoolParam::GetDisplayText(char* buf, int bufSize) {
  return CopyText(buf, bufSize, mBoolValue.Get() ? mOnText.Get() : mOffText.Get());
}

char* IBoolParam::GetDisplayTextFor(char* buf, int bufSize, double normalizedValue) {
  return CopyText(buf, bufSize, normalizedValue >= 0.5 ? mOnText.Get() : mOffText.Get());
}

// Needs the whole text to match, ignoring case. The off text is tried first and wins if both are
// the same; without a match *normalizedValue is left alone.
bool IBoolParam::MatchDisplayText(const char* text, double* normalizedValue) {
  if (!text)
    return false;
  if (strcasecmp(text, mOffText.Get()) == 0) {
    *normalizedValue = 0.0;
    return true;
  }
  if (strcasecmp(text, mOnText.Get()) == 0) {
    *normalizedValue = 1.0;
    return true;
  }
  return false;
}

bool IBoolParam::Serialize(StateChunk* chunk) {
  const uint8_t byte = mBoolValue.Get() ? 1 : 0;
  chunk->Put(&byte);
  return true;
}

// Returns the position after the value, or a negative one, in which case the parameter keeps its
// value.
int IParam::Unserialize(const StateChunk* chunk, int startPos) {
  double plain = 0.0;
  const int pos = ReadPlain(chunk, startPos, &plain);
  if (pos >= 0)
    SetPlain(plain);
  return pos;
}

int IBoolParam::ReadPlain(const StateChunk* chunk, int startPos, double* plain) {
  uint8_t byte = 0;
  const int pos = chunk->Get(&byte, startPos);
  // Serialize writes 0 or 1, but any non-zero byte reads as on.
  if (pos >= 0)
    *plain = byte != 0 ? 1.0 : 0.0;
  return pos;
}

// IDoubleParam

static void AssertValue(double value, double minVal, double maxVal) {
  // The ends may be given in either order. Comparing as floats forgives rounding noise in a
  // double: 1.0 + 1e-12 passes against a maximum of 1.0.
  const float lo = float(std::fmin(minVal, maxVal));
  const float hi = float(std::fmax(minVal, maxVal));
  QM_ASSERT(float(value) >= lo && float(value) <= hi, "value >= minVal && value <= maxVal");
}

IDoubleParam::IDoubleParam(const char* name, int displayPrecision, const char* label,
                           double defaultValue, double minVal, double maxVal)
    : IParam(kTypeDouble, name), mValue(defaultValue), mMinVal(minVal), mMaxVal(maxVal),
      mLabel(label) {
  // Equal ends would make ToNormalized divide by zero.
  QM_ASSERT(minVal != maxVal, "minVal != maxVal");
  AssertValue(defaultValue, minVal, maxVal);
  QM_ASSERT(displayPrecision >= 0, "displayPrecision >= 0");
  mDisplayPrecision = int8_t(displayPrecision);
  mDefaultValue = defaultValue;
}

void IDoubleParam::SetNormalized(double normalizedValue) {
  mValue.Set(FromNormalized(normalizedValue));
}

double IDoubleParam::GetNormalized() {
  return ToNormalized(mValue.Get());
}

double IDoubleParam::ToNormalized(double plainValue) {
  // Also holds for a reversed range: from 10 down to 0, the plain value 7.5 gives -2.5 / -10 =
  // 0.25.
  const double x = (plainValue - mMinVal) / (mMaxVal - mMinVal);
  // Written as a negated test so that NaN becomes 0 as well.
  if (!(x >= 0.0))
    return 0.0;
  return x > 1.0 ? 1.0 : x;
}

double IDoubleParam::FromNormalized(double normalizedValue) {
  QM_ASSERT(InUnitRange(normalizedValue), kNormalizedInRange);
  return mMinVal + normalizedValue * (mMaxVal - mMinVal);
}

char* IDoubleParam::GetDisplayText(char* buf, int bufSize) {
  return FormatDisplayText(buf, bufSize, mValue.Get(), GetNormalized());
}

char* IDoubleParam::GetDisplayTextFor(char* buf, int bufSize, double normalizedValue) {
  QM_ASSERT(InUnitRange(normalizedValue), kNormalizedInRange);
  return FormatDisplayText(buf, bufSize, FromNormalized(normalizedValue), normalizedValue);
}

// A fixed text set for this position wins over the number. The lookup goes by key, so normalised
// values that round to the same multiple of 2^-32 share a text.
char* IDoubleParam::FormatDisplayText(char* buf, int bufSize, double v, double normalizedValue) {
  if (mDisplayTexts.GetSize() > 0) {
    if (const char* fixed = mDisplayTexts.Find(ToIntKey(normalizedValue)))
      return CopyText(buf, bufSize, fixed);
  }
  const char* format = "%.*f";
  // A range with ends on both sides of zero, such as -12 to 12, shows a plus on positive values; 0
  // to 100 does not.
  if (v != 0.0 && (mMinVal >= 0.0) != (mMaxVal >= 0.0))
    format = "%+.*f";
  // Holds 15 characters and the terminator; snprintf cuts a longer number.
  char text[16];
  std::snprintf(text, sizeof text, format, int(mDisplayPrecision), v);
  // The sign can only be judged after rounding: -0.001 with two decimals prints as "-0.00" and is
  // shown as "0.00".
  return CopyText(buf, bufSize, DropZeroSign(text));
}

bool IDoubleParam::MatchDisplayText(const char* text, double* normalizedValue) {
  if (!text)
    return false;
  // Only the fixed texts are matched; a typed number is not parsed and gives false. If two entries
  // share a text, the first in key order wins.
  for (int i = 0; i < mDisplayTexts.GetSize(); ++i) {
    if (strcasecmp(text, mDisplayTexts.GetText(i)) == 0) {
      *normalizedValue = FromIntKey(mDisplayTexts.GetKey(i));
      return true;
    }
  }
  return false;
}

bool IDoubleParam::Serialize(StateChunk* chunk) {
  const double value = mValue.Get();
  chunk->Put(&value);
  return true;
}

// A damaged or foreign state must not put a value into the audio path that no control could set:
// a non-finite one refuses the read, a finite one is brought into the range.
int IDoubleParam::ReadPlain(const StateChunk* chunk, int startPos, double* plain) {
  double value = 0.0;
  const int pos = chunk->Get(&value, startPos);
  // Must come before the clamp, which would let NaN through and turn an infinity into an end of
  // the range.
  if (pos < 0 || !std::isfinite(value))
    return -1;
  *plain = std::clamp(value, std::min(mMinVal, mMaxVal), std::max(mMinVal, mMaxVal));
  return pos;
}

// IDoubleExpParam

IDoubleExpParam::IDoubleExpParam(const char* name, int displayPrecision, const char* label,
                                 double shape, double defaultValue, double minVal, double maxVal)
    : IDoubleParam(name, displayPrecision, label, defaultValue, minVal, maxVal) {
  SetShape(shape);
}

// Both fields have to change together, as the two conversions invert each other only when they
// agree. A shape of 0 would make the divisor in FromNormalized zero.
void IDoubleExpParam::SetShape(double shape) {
  QM_ASSERT(shape != 0.0, "shape != 0.0");
  mShape = shape;
  mExpShapeMinusOne = std::exp(shape) - 1.0;
}

// The inverse of FromNormalized: it finds the linear fraction of the range, then undoes the
// exponential with a logarithm.
double IDoubleExpParam::ToNormalized(double plainValue) {
  double x = (plainValue - mMinVal) / (mMaxVal - mMinVal);
  // Takes in NaN as well as values beyond the minimum end.
  if (!(x >= 0.0))
    x = 0.0;
  const double normalized = std::log(x * mExpShapeMinusOne + 1.0) / mShape;
  return normalized > 1.0 ? 1.0 : normalized;
}

// The curve keeps both ends: 0 gives the fraction 0 and 1 gives 1. In between, a shape of 2 turns
// 0.5 into (e - 1) / (e^2 - 1), about 0.269, or 26.9 on a range of 0 to 100. A positive shape thus
// gives more travel to the minimum end, a negative one to the maximum end.
double IDoubleExpParam::FromNormalized(double normalizedValue) {
  const double fraction = (std::exp(normalizedValue * mShape) - 1.0) / mExpShapeMinusOne;
  QM_ASSERT(InUnitRange(fraction), kNormalizedInRange);
  return mMinVal + (mMaxVal - mMinVal) * fraction;
}
