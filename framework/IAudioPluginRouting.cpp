// Audio buffer routing between the host's buffers and the pointer arrays handed to
// ProcessDoubleReplacing. Everything here but SetBlockSize and the connection setters runs on the
// audio thread with the lock held and allocates nothing: a channel the host gives no buffer for
// reads its zeroed scratch or writes into its scratch, so no pointer is ever null or short.

#include "framework/Assert.h"
#include "framework/Denormals.h"
#include "framework/IAudioPlugin.h"

#include <algorithm>
#include <cstring>

namespace {

double* ScratchOrNull(GrowArray<double>& scratch) {
  return scratch.GetSize() > 0 ? scratch.Get() : nullptr;
}

void Silence(double* samples, int nFrames) {
  if (nFrames > 0)
    std::memset(samples, 0, sizeof(double) * size_t(nFrames));
}

// The host's next buffer, or null when it gave none for this channel.
template <typename Sample>
Sample* NextHostBuffer(Sample* const* hostBuffers, int nHostBuffers, int* next) {
  const int i = (*next)++;
  return hostBuffers && i < nHostBuffers ? hostBuffers[i] : nullptr;
}

} // namespace

void IAudioPlugin::SetInputConnections(int first, int n, bool connected) {
  const int end = std::min(first + n, NInChannels());
  for (int i = std::max(first, 0); i < end; ++i) {
    InChannel* channel = mInChannels.Get(i);
    channel->mConnected = connected;
    if (!connected)
      *channel->mSlot = ScratchOrNull(channel->mScratch);
  }
}

void IAudioPlugin::SetOutputConnections(int first, int n, bool connected) {
  const int end = std::min(first + n, NOutChannels());
  for (int i = std::max(first, 0); i < end; ++i) {
    OutChannel* channel = mOutChannels.Get(i);
    channel->mConnected = connected;
    if (!connected)
      *channel->mSlot = ScratchOrNull(channel->mScratch);
  }
}

int IAudioPlugin::SetBlockSize(int blockSize) {
  QM_ASSERT(blockSize >= 0, "blockSize >= 0");
  bool sized = true;
  for (int i = 0; i < NInChannels(); ++i)
    sized = mInChannels.Get(i)->mScratch.Resize(blockSize) && sized;
  for (int i = 0; i < NOutChannels(); ++i)
    sized = mOutChannels.Get(i)->mScratch.Resize(blockSize) && sized;
  if (!sized)
    blockSize = 0;

  for (int i = 0; i < NInChannels(); ++i) {
    InChannel* channel = mInChannels.Get(i);
    channel->mScratch.Resize(blockSize);
    Silence(channel->mScratch.Get(), blockSize);
    if (!channel->mConnected)
      *channel->mSlot = ScratchOrNull(channel->mScratch);
  }
  for (int i = 0; i < NOutChannels(); ++i) {
    OutChannel* channel = mOutChannels.Get(i);
    channel->mScratch.Resize(blockSize);
    Silence(channel->mScratch.Get(), blockSize);
    if (!channel->mConnected)
      *channel->mSlot = ScratchOrNull(channel->mScratch);
  }
  mBlockSize = blockSize;
  return mBlockSize;
}

void IAudioPlugin::AttachInputBuffers(int first, int n, double* const* hostBuffers,
                                      int nHostBuffers, int nFrames) {
  QM_ASSERT(nFrames >= 0 && nFrames <= mBlockSize, "nFrames >= 0 && nFrames <= blockSize");
  const int end = std::min(first + n, NInChannels());
  int next = 0;
  for (int i = std::max(first, 0); i < end; ++i) {
    InChannel* channel = mInChannels.Get(i);
    if (!channel->mConnected)
      continue;
    if (double* host = NextHostBuffer(hostBuffers, nHostBuffers, &next)) {
      *channel->mSlot = host;
    } else {
      Silence(channel->mScratch.Get(), nFrames);
      *channel->mSlot = ScratchOrNull(channel->mScratch);
    }
  }
}

void IAudioPlugin::AttachInputBuffers(int first, int n, float* const* hostBuffers, int nHostBuffers,
                                      int nFrames) {
  QM_ASSERT(nFrames >= 0 && nFrames <= mBlockSize, "nFrames >= 0 && nFrames <= blockSize");
  const int end = std::min(first + n, NInChannels());
  int next = 0;
  for (int i = std::max(first, 0); i < end; ++i) {
    InChannel* channel = mInChannels.Get(i);
    if (!channel->mConnected)
      continue;
    double* scratch = channel->mScratch.Get();
    if (const float* host = NextHostBuffer(hostBuffers, nHostBuffers, &next)) {
      for (int s = 0; s < nFrames; ++s)
        scratch[s] = double(host[s]);
    } else {
      Silence(scratch, nFrames);
    }
    *channel->mSlot = ScratchOrNull(channel->mScratch);
  }
}

void IAudioPlugin::AttachOutputBuffers(int first, int n, double* const* hostBuffers,
                                       int nHostBuffers) {
  const int end = std::min(first + n, NOutChannels());
  int next = 0;
  for (int i = std::max(first, 0); i < end; ++i) {
    OutChannel* channel = mOutChannels.Get(i);
    if (!channel->mConnected)
      continue;
    double* host = NextHostBuffer(hostBuffers, nHostBuffers, &next);
    *channel->mSlot = host ? host : ScratchOrNull(channel->mScratch);
    channel->mHost32 = nullptr;
  }
}

void IAudioPlugin::AttachOutputBuffers(int first, int n, float* const* hostBuffers,
                                       int nHostBuffers) {
  const int end = std::min(first + n, NOutChannels());
  int next = 0;
  for (int i = std::max(first, 0); i < end; ++i) {
    OutChannel* channel = mOutChannels.Get(i);
    if (!channel->mConnected)
      continue;
    *channel->mSlot = ScratchOrNull(channel->mScratch);
    channel->mHost32 = NextHostBuffer(hostBuffers, nHostBuffers, &next);
  }
}

void IAudioPlugin::ProcessBuffersFloat(int nFrames) {
  QM_ASSERT(nFrames >= 0 && nFrames <= mBlockSize, "nFrames >= 0 && nFrames <= blockSize");
  ProcessDoubleReplacing(GetInputPointers(), GetOutputPointers(), nFrames);
  // No float the host reads may be subnormal, whatever the plug-in left in its doubles.
  ScopedDenormalFlush flush;
  for (int i = 0; i < NOutChannels(); ++i) {
    OutChannel* channel = mOutChannels.Get(i);
    if (!channel->mConnected || !channel->mHost32)
      continue;
    const double* result = *channel->mSlot;
    float* host = channel->mHost32;
    for (int s = 0; s < nFrames; ++s)
      host[s] = float(result[s]);
  }
}

void IAudioPlugin::ProcessDoubleReplacing(double** inputs, double** outputs, int nFrames) {
  QM_ASSERT(nFrames >= 0, "nFrames >= 0");
  const int nIn = NInChannels(), nOut = NOutChannels();
  const size_t bytes = sizeof(double) * size_t(nFrames);
  if (bytes == 0)
    return;
  for (int i = 0; i < nOut; ++i) {
    if (i >= nIn)
      std::memset(outputs[i], 0, bytes);
    else if (outputs[i] != inputs[i])
      std::memmove(outputs[i], inputs[i], bytes);
  }
}
