/*
 * Passes a text between threads through a counter and an array of words. Store makes the counter
 * odd, writes the words and makes it even again; Load copies the words and starts over if the
 * counter was odd or has moved. Equals cuts its argument as Store does, so an overlong text still
 * matches its stored form.
 */
#include "graphics/SharedText.h"

#include <cstring>

namespace {

// Bytes of text that fit, not splitting a UTF-8 sequence.
size_t FittingLength(const char* text, size_t capacity) {
  size_t length = std::strlen(text);
  if (length < capacity)
    return length;
  length = capacity - 1;
  // Steps back while the first byte left out continues a character: with a two-byte character at
  // 1086 and 1087, the length becomes 1086.
  while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
    --length;
  return length;
}

} // namespace

void SharedText::Store(const char* text) {
  char bytes[kCapacity] = {};
  if (text)
    std::memcpy(bytes, text, FittingLength(text, kCapacity));

  uint32_t sequence = mSequence.load(std::memory_order_relaxed);
  while ((sequence & 1) ||
         !mSequence.compare_exchange_weak(sequence, sequence + 1, std::memory_order_relaxed))
    sequence = mSequence.load(std::memory_order_relaxed);
  // Keeps the odd count ahead of the words: a reader that picks up a new word then finds the
  // counter changed and retries.
  std::atomic_thread_fence(std::memory_order_release);
  for (int i = 0; i < kWords; ++i) {
    uint64_t word;
    std::memcpy(&word, bytes + i * 8, 8);
    mWords[i].store(word, std::memory_order_relaxed);
  }
  mSequence.store(sequence + 2, std::memory_order_release);
}

void SharedText::Load(char* out) const {
  for (;;) {
    const uint32_t before = mSequence.load(std::memory_order_acquire);
    if (before & 1)
      continue;
    for (int i = 0; i < kWords; ++i) {
      const uint64_t word = mWords[i].load(std::memory_order_relaxed);
      std::memcpy(out + i * 8, &word, 8);
    }
    std::atomic_thread_fence(std::memory_order_acquire);
    if (mSequence.load(std::memory_order_relaxed) == before)
      break;
  }
  out[kCapacity - 1] = '\0';
}

bool SharedText::Equals(const char* text) const {
  char stored[kCapacity];
  Load(stored);
  const char* other = text ? text : "";
  const size_t length = FittingLength(other, kCapacity);
  return std::strlen(stored) == length && std::memcmp(stored, other, length) == 0;
}
