#pragma once
// Parameters: plain values in their own units, normalized values in [0, 1] for the host and the
// editor, display text both ways, and their form in state chunks. A normalized value outside
// [0, 1] is a programming error here; the binding clamps what hosts send before it gets here.
//
// Threads: values are atomics that the audio and the main thread both read and write without a
// lock; everything else is set up at construction and read-only afterwards.

#include "framework/Containers.h"
#include "framework/RelaxedAtomic.h"

#include <cstdint>

class StateChunk;

enum ParamKind : uint8_t { kTypeNone = 0, kTypeBool = 1, kTypeInt = 3, kTypeDouble = 4 };

// The key of a normalized value in a DisplayTextTable: its top 32 mantissa bits, rounded, with
// 1.0 as 0xFFFFFFFF (-1).
int32_t ToIntKey(double normalizedValue);
// The normalized value of a key.
double FromIntKey(int32_t key);

// Fixed display texts for particular values, sorted by ascending (signed) key.
class DisplayTextTable {
public:
  DisplayTextTable() = default;
  ~DisplayTextTable();
  DisplayTextTable(const DisplayTextTable&) = delete;
  DisplayTextTable& operator=(const DisplayTextTable&) = delete;

  int GetSize() const { return mEntries.GetSize(); }
  int32_t GetKey(int i) const { return mEntries[i].mKey; }
  const char* GetText(int i) const { return mEntries[i].mText->Get(); }
  // Adds or replaces the text for key, keeping the entries sorted; false when it cannot grow.
  bool Set(int32_t key, const char* text);
  // Binary search; null when key has no text.
  const char* Find(int32_t key) const;

private:
  // Index of the first entry whose key is not below key.
  int LowerBound(int32_t key) const;

  struct Entry {
    int32_t mKey;
    FastString* mText;
  };
  GrowArray<Entry> mEntries;
};

class IParam {
public:
  explicit IParam(ParamKind kind, const char* name);
  virtual ~IParam() = default;
  IParam(const IParam&) = delete;
  IParam& operator=(const IParam&) = delete;

  virtual void SetNormalized(double normalizedValue) = 0;
  virtual double GetNormalized() = 0;
  // The value in the parameter's own units (0 or 1 for a switch), exactly as stored.
  virtual double GetPlain() = 0;
  virtual void SetPlain(double plainValue) = 0;
  virtual double ToNormalized(double plainValue) = 0;
  virtual double FromNormalized(double normalizedValue) = 0;
  // Both write at most bufSize - 1 characters and a terminator into buf (nothing when bufSize
  // is below 1) and return buf.
  virtual char* GetDisplayText(char* buf, int bufSize) = 0;
  virtual char* GetDisplayTextFor(char* buf, int bufSize, double normalizedValue) = 0;
  virtual const char* GetLabel() { return ""; }
  virtual int CountDisplayTexts() { return 0; }
  // True with the normalized value of text, ignoring case; normalizedValue untouched otherwise.
  virtual bool MatchDisplayText(const char* text, double* normalizedValue) {
    (void)text;
    (void)normalizedValue;
    return false;
  }
  virtual bool Serialize(StateChunk* chunk) = 0;
  // Returns the position after the value, or -1 (value unchanged) when it is not there or is
  // no number.
  int Unserialize(const StateChunk* chunk, int startPos);
  // The same value as Unserialize would set, into plain, setting nothing.
  virtual int ReadPlain(const StateChunk* chunk, int startPos, double* plain) = 0;
  virtual int SerializedSize() = 0;

  // The value the parameter was constructed with, normalized: what a host's reset restores.
  double GetDefaultNormalized() { return ToNormalized(mDefaultValue); }

  ParamKind Kind() const { return mKind; }
  int GetDisplayPrecision() const { return mDisplayPrecision; }
  const char* GetName() const { return mName.Get(); }
  // The group hosts show the parameter under; empty for none (also when it cannot be stored).
  const char* GetModule() const { return mModule.Get(); }
  void SetModule(const char* module) { (void)mModule.Set(module); }
  bool IsGlobal() const { return mGlobal; }
  void SetGlobal(bool global) { mGlobal = global; }

protected:
  ParamKind mKind;
  int8_t mDisplayPrecision = 0;
  // Values are read and written on the audio and the main thread alike.
  RelaxedAtomic<bool> mBoolValue{false};
  uint32_t mGlobal : 1;
  FastString mName;
  FastString mModule;
  double mDefaultValue = 0.0; // plain, as given to the constructor
};

class IBoolParam : public IParam {
public:
  IBoolParam(const char* name, bool defaultValue, const char* offText = nullptr,
             const char* onText = nullptr);

  void SetNormalized(double normalizedValue) override;
  double GetNormalized() override;
  double GetPlain() override { return mBoolValue.Get() ? 1.0 : 0.0; }
  void SetPlain(double plainValue) override { mBoolValue.Set(plainValue >= 0.5); }
  double ToNormalized(double plainValue) override;
  double FromNormalized(double normalizedValue) override;
  char* GetDisplayText(char* buf, int bufSize) override;
  char* GetDisplayTextFor(char* buf, int bufSize, double normalizedValue) override;
  int CountDisplayTexts() override { return 2; }
  bool MatchDisplayText(const char* text, double* normalizedValue) override;
  bool Serialize(StateChunk* chunk) override;
  int ReadPlain(const StateChunk* chunk, int startPos, double* plain) override;
  int SerializedSize() override { return 1; }

  bool Bool() const { return mBoolValue.Get(); }
  void Set(bool on) { mBoolValue.Set(on); }
  const char* GetOffText() const { return mOffText.Get(); }
  const char* GetOnText() const { return mOnText.Get(); }

private:
  FastString mOffText;
  FastString mOnText;
};

class IDoubleParam : public IParam {
public:
  IDoubleParam(const char* name, int displayPrecision, const char* label, double defaultValue,
               double minVal, double maxVal);

  void SetNormalized(double normalizedValue) override;
  double GetNormalized() override;
  double GetPlain() override { return mValue.Get(); }
  void SetPlain(double plainValue) override { mValue.Set(plainValue); }
  double ToNormalized(double plainValue) override;
  double FromNormalized(double normalizedValue) override;
  char* GetDisplayText(char* buf, int bufSize) override;
  char* GetDisplayTextFor(char* buf, int bufSize, double normalizedValue) override;
  const char* GetLabel() override { return mLabel.Get(); }
  int CountDisplayTexts() override { return mDisplayTexts.GetSize(); }
  bool MatchDisplayText(const char* text, double* normalizedValue) override;
  bool Serialize(StateChunk* chunk) override;
  int ReadPlain(const StateChunk* chunk, int startPos, double* plain) override;
  int SerializedSize() override { return 8; }

  double Value() const { return mValue.Get(); }
  // Plain value, not checked against the range.
  void Set(double value) { mValue.Set(value); }
  double GetMin() const { return mMinVal; }
  double GetMax() const { return mMaxVal; }
  DisplayTextTable* GetDisplayTexts() { return &mDisplayTexts; }

protected:
  // Formats plain value v; normalizedValue, when it is in [0, 1], selects a fixed display text.
  char* FormatDisplayText(char* buf, int bufSize, double v, double normalizedValue);

  RelaxedAtomic<double> mValue;
  double mMinVal;
  double mMaxVal;
  DisplayTextTable mDisplayTexts;
  FastString mLabel;
};

class IDoubleExpParam : public IDoubleParam {
public:
  IDoubleExpParam(const char* name, int displayPrecision, const char* label, double shape,
                  double defaultValue, double minVal, double maxVal);

  double ToNormalized(double plainValue) override;
  double FromNormalized(double normalizedValue) override;

  double GetShape() const { return mShape; }
  void SetShape(double shape);

private:
  double mShape = 1.0;
  double mExpShapeMinusOne = 0.0;
};
