#pragma once
// A short text written by the plug-in's parameter reactions (any thread, audio included) and read
// by the editor's drawing: a sequence lock over atomic words, so the writer neither allocates nor
// waits for the reader, and the reader never sees a half-replaced text. Texts longer than
// kCapacity - 1 bytes are cut at a character boundary.

#include <atomic>
#include <cstdint>

class SharedText {
public:
  // Room for the status label's longest text: a 16-byte note and a 1024-byte path.
  static constexpr int kCapacity = 1088;

  SharedText() = default;
  explicit SharedText(const char* text) { Store(text); }

  // Any thread; concurrent writers wait for each other.
  void Store(const char* text);
  // Any thread: copies the whole text with its NUL into out (kCapacity bytes).
  void Load(char* out) const;
  // Any thread: whether the stored text equals text once cut to the capacity.
  bool Equals(const char* text) const;

  SharedText(const SharedText&) = delete;
  SharedText& operator=(const SharedText&) = delete;

private:
  static constexpr int kWords = kCapacity / 8;

  std::atomic<uint32_t> mSequence{0}; // odd while a write is in progress
  std::atomic<uint64_t> mWords[kWords] = {};
};
