// Audio buffer routing between the host's buffers and the pointer arrays handed to
// ProcessDoubleReplacing and ProcessFloatReplacing. Everything here but SetBlockSize and the
// connection setters runs on the audio thread with the lock held and allocates nothing: a channel
// the host gives no buffer for reads its zeroed scratch or writes into its scratch, so no pointer
// is ever null or short.

#include "framework/Assert.h"
#include "framework/Denormals.h"
#include "framework/IAudioPlugin.h"

#include <algorithm>
#include <cstring>

namespace {

// An empty scratch, as after a block size of 0, yields null whatever Get returns for it.
template <typename Sample> Sample* ScratchOrNull(GrowArray<Sample>& scratch) {
  return scratch.GetSize() > 0 ? scratch.Get() : nullptr;
}

template <typename Sample> void Silence(Sample* samples, int nFrames) {
  if (nFrames > 0)
    std::memset(samples, 0, sizeof(Sample) * size_t(nFrames));
}

// Sets the double and the float slot together, so neither keeps a host buffer from an earlier
// block.
template <typename Channel> void PointAtScratch(Channel* channel) {
  *channel->mSlot = ScratchOrNull(channel->mScratch);
  *channel->mSlot32 = ScratchOrNull(channel->mScratch32);
}

// The range is clipped to the channels there are: first -1 with n 3 touches channels 0 and 1.
// Disconnecting moves the slots to the scratch at once, as BindConnected will skip the channel
// from then on. Connecting leaves the slots as they are until the next attach.
template <typename Channel>
void SetConnections(OwnedPtrList<Channel>& channels, int first, int n, bool connected) {
  const int end = std::min(first + n, channels.GetSize());
  for (int i = std::max(first, 0); i < end; ++i) {
    Channel* channel = channels.Get(i);
    channel->mConnected = connected;
    if (!connected)
      PointAtScratch(channel);
  }
}

// False when a scratch could not be sized.
template <typename Channel> bool SizeScratch(OwnedPtrList<Channel>& channels, int blockSize) {
  bool sized = true;
  for (int i = 0; i < channels.GetSize(); ++i) {
    Channel* channel = channels.Get(i);
    // Resize stands left of the && so that it runs even after an earlier failure; swapped, the
    // first failure would skip the remaining channels.
    sized = channel->mScratch.Resize(blockSize) && sized;
    sized = channel->mScratch32.Resize(blockSize) && sized;
  }
  return sized;
}

template <typename Channel> void SilenceScratch(OwnedPtrList<Channel>& channels) {
  for (int i = 0; i < channels.GetSize(); ++i) {
    Channel* channel = channels.Get(i);
    Silence(channel->mScratch.Get(), channel->mScratch.GetSize());
    Silence(channel->mScratch32.Get(), channel->mScratch32.GetSize());
    // Resizing may have moved the storage, so a disconnected channel needs its slots set again
    // here. A connected one gets a fresh pointer from the next attach call.
    if (!channel->mConnected)
      PointAtScratch(channel);
  }
}

// Calls bind(channel, host buffer) for each connected channel from first up to first + n, in
// channel order. Each takes the host's next buffer; null when the host gave none for it.
template <typename Channel, typename Sample, typename Bind>
void BindConnected(OwnedPtrList<Channel>& channels, int first, int n, Sample* const* hostBuffers,
                   int nHostBuffers, Bind bind) {
  // Host buffers are counted from 0 at the first connected channel in the range, not by channel
  // number. With channels 0 to 2 and channel 1 disconnected, host buffer 0 goes to channel 0 and
  // host buffer 1 to channel 2.
  const int end = std::min(first + n, channels.GetSize());
  int next = 0;
  for (int i = std::max(first, 0); i < end; ++i) {
    Channel* channel = channels.Get(i);
    if (!channel->mConnected)
      continue;
    Sample* host = hostBuffers && next < nHostBuffers ? hostBuffers[next] : nullptr;
    // Advances even when the host's entry was null, so a missing buffer does not shift the later
    // channels onto the wrong ones.
    ++next;
    bind(channel, host);
  }
}

} // namespace

void IAudioPlugin::SetInputConnections(int first, int n, bool connected) {
  SetConnections(mInChannels, first, n, connected);
}

void IAudioPlugin::SetOutputConnections(int first, int n, bool connected) {
  SetConnections(mOutChannels, first, n, connected);
}

// Returns the block size in force, which is 0 when memory ran out, so callers must use the result
// and not the size they asked for.
int IAudioPlugin::SetBlockSize(int blockSize) {
  QM_ASSERT(blockSize >= 0, "blockSize >= 0");
  const bool inSized = SizeScratch(mInChannels, blockSize);
  const bool outSized = SizeScratch(mOutChannels, blockSize);
  if (!inSized || !outSized) {
    // Scratches of mixed lengths would break the rule that each holds mBlockSize samples. At 0,
    // the checks on nFrames admit only empty blocks.
    blockSize = 0;
    SizeScratch(mInChannels, 0);
    SizeScratch(mOutChannels, 0);
  }
  // Must follow the sizing, since it clears the scratches at their new length and takes their new
  // addresses.
  SilenceScratch(mInChannels);
  SilenceScratch(mOutChannels);
  mBlockSize = blockSize;
  return mBlockSize;
}

void IAudioPlugin::AttachInputBuffers(int first, int n, double* const* hostBuffers,
                                      int nHostBuffers, int nFrames) {
  // The scratch holds mBlockSize samples, so a larger nFrames would clear past its end.
  QM_ASSERT(nFrames >= 0 && nFrames <= mBlockSize, "nFrames >= 0 && nFrames <= blockSize");
  BindConnected(mInChannels, first, n, hostBuffers, nHostBuffers,
                [nFrames](InChannel* channel, double* host) {
                  if (!host) {
                    // Cleared at each attach, because the scratch may hold samples from an earlier
                    // block, such as those ProcessFloatReplacing converts into it.
                    Silence(channel->mScratch.Get(), nFrames);
                    host = ScratchOrNull(channel->mScratch);
                  }
                  *channel->mSlot = host;
                });
}

void IAudioPlugin::AttachInputBuffers(int first, int n, float* const* hostBuffers, int nHostBuffers,
                                      int nFrames) {
  // The same bound as for doubles, here guarding the float scratch.
  QM_ASSERT(nFrames >= 0 && nFrames <= mBlockSize, "nFrames >= 0 && nFrames <= blockSize");
  BindConnected(mInChannels, first, n, hostBuffers, nHostBuffers,
                [nFrames](InChannel* channel, float* host) {
                  if (!host) {
                    Silence(channel->mScratch32.Get(), nFrames);
                    host = ScratchOrNull(channel->mScratch32);
                  }
                  *channel->mSlot32 = host;
                });
}

void IAudioPlugin::AttachOutputBuffers(int first, int n, double* const* hostBuffers,
                                       int nHostBuffers) {
  // An output scratch is not cleared, as it only takes what the plug-in writes; hence no nFrames
  // here.
  BindConnected(mOutChannels, first, n, hostBuffers, nHostBuffers,
                [](OutChannel* channel, double* host) {
                  *channel->mSlot = host ? host : ScratchOrNull(channel->mScratch);
                });
}

void IAudioPlugin::AttachOutputBuffers(int first, int n, float* const* hostBuffers,
                                       int nHostBuffers) {
  BindConnected(mOutChannels, first, n, hostBuffers, nHostBuffers,
                [](OutChannel* channel, float* host) {
                  *channel->mSlot32 = host ? host : ScratchOrNull(channel->mScratch32);
                });
}

// Works on the pointers left by the float attach calls, which therefore have to come first for the
// block.
void IAudioPlugin::ProcessBuffersFloat(int nFrames) {
  QM_ASSERT(nFrames >= 0 && nFrames <= mBlockSize, "nFrames >= 0 && nFrames <= blockSize");
  ProcessFloatReplacing(GetInputPointers32(), GetOutputPointers32(), nFrames);
}

// Runs a float block through the double path: inputs are widened into the double scratches,
// ProcessDoubleReplacing works on those, and the results are narrowed into the float outputs. The
// double slots are redirected on the way, so pointers set by the double attach calls do not
// outlast this call.
void IAudioPlugin::ProcessFloatReplacing(float** inputs, float** outputs, int nFrames) {
  QM_ASSERT(nFrames >= 0 && nFrames <= mBlockSize, "nFrames >= 0 && nFrames <= blockSize");
  // Covers disconnected channels too, since ProcessDoubleReplacing is handed every channel's
  // pointer.
  for (int i = 0; i < NInChannels(); ++i) {
    InChannel* channel = mInChannels.Get(i);
    double* scratch = channel->mScratch.Get();
    for (int s = 0; s < nFrames; ++s)
      scratch[s] = double(inputs[i][s]);
    *channel->mSlot = ScratchOrNull(channel->mScratch);
  }
  // The output slots must be redirected before the call below, or the results would go to whatever
  // double buffers were attached last.
  for (int i = 0; i < NOutChannels(); ++i) {
    OutChannel* channel = mOutChannels.Get(i);
    *channel->mSlot = ScratchOrNull(channel->mScratch);
  }
  ProcessDoubleReplacing(GetInputPointers(), GetOutputPointers(), nFrames);
  // No float the host reads may be subnormal, whatever the plug-in left in its doubles.
  ScopedDenormalFlush flush;
  for (int i = 0; i < NOutChannels(); ++i) {
    const double* result = *mOutChannels.Get(i)->mSlot;
    // Narrowing can create a subnormal from an ordinary double: 1e-40 is normal as a double but
    // lies below the smallest normal float, about 1.18e-38. The flush therefore has to be in force
    // during this loop.
    for (int s = 0; s < nFrames; ++s)
      outputs[i][s] = float(result[s]);
  }
}

// Passes input i to output i and silences outputs that have no input. With one input and two
// outputs, output 0 gets the copy and output 1 gets zeros; surplus inputs are ignored.
void IAudioPlugin::ProcessDoubleReplacing(double** inputs, double** outputs, int nFrames) {
  QM_ASSERT(nFrames >= 0, "nFrames >= 0");
  const int nIn = NInChannels(), nOut = NOutChannels();
  const size_t bytes = sizeof(double) * size_t(nFrames);
  // Leaves before any pointer is used, as the pointers may be null when the scratches are empty.
  if (bytes == 0)
    return;
  for (int i = 0; i < nOut; ++i) {
    // Equal pointers mean the host processes in place and the samples are already there. memmove
    // also copes with an output that partly overlaps its input.
    if (i >= nIn)
      std::memset(outputs[i], 0, bytes);
    else if (outputs[i] != inputs[i])
      std::memmove(outputs[i], inputs[i], bytes);
  }
}
