// "clap.state": the state the host keeps with its project is exactly what SerializeState writes
// (parameters in index order, then the plug-in's own data). Streams may take or give fewer bytes
// per call than asked; both directions loop until done and fail only on an error or a stream that
// stops making progress.
#include "clap/ClapExtensions.h"
#include "clap/IClapPlugin.h"

bool IClapPlugin::StateSave(const clap_ostream* stream) {
  ScopedLock lock(GetMutex());
  if (mState.Size() == 0 && !AllocStateBuffer(-1))
    return false;
  mState.SetCursor(0);
  if (!SerializeState(&mState))
    return false;
  const uint8_t* bytes = mState.GetData();
  const uint64_t total = uint64_t(mState.GetCursor());
  for (uint64_t written = 0; written < total;) {
    const uint64_t asked = total - written;
    const int64_t n = stream->write(stream, bytes + written, asked);
    if (!mChecks.StreamResult("state.save", n, asked))
      return false;
    if (n == 0) {
      mChecks.Misbehaving("state.save", "stream takes nothing, %llu bytes left",
                          static_cast<unsigned long long>(asked));
      return false;
    }
    written += uint64_t(n);
  }
  return true;
}

bool IClapPlugin::StateLoad(const clap_istream* stream) {
  bool loaded;
  {
    ScopedLock lock(GetMutex());
    if (mState.Size() == 0 && !AllocStateBuffer(-1))
      return false;
    const int capacity = mState.Size();
    uint8_t* bytes = mState.GetData();
    int delivered = 0;
    for (;;) {
      if (delivered == capacity) {
        // Full: the stream must end here, or the state is not one this plug-in wrote.
        uint8_t extra;
        const int64_t n = stream->read(stream, &extra, 1);
        if (!mChecks.StreamResult("state.load", n, 1))
          return false;
        if (n > 0) {
          mChecks.Misbehaving("state.load", "state longer than %d bytes refused", capacity);
          return false;
        }
        break;
      }
      const uint64_t asked = uint64_t(capacity - delivered);
      const int64_t n = stream->read(stream, bytes + delivered, asked);
      if (!mChecks.StreamResult("state.load", n, asked))
        return false;
      if (n == 0)
        break;
      delivered += int(n);
    }
    // Positions are checked against the bytes delivered, never against what an earlier state
    // left in the buffer; the capacity comes back afterwards without allocating.
    // A refused state must leave the instance as it was, not half loaded: what it holds now is
    // kept aside and put back when the new state turns out short or malformed.
    StateChunk before;
    if (!before.Resize(capacity) || !SerializeState(&before))
      return false;
    before.Resize(before.GetCursor());
    mState.Resize(delivered);
    mState.SetCursor(delivered);
    loaded = UnserializeState(&mState, 0) >= 0;
    if (!loaded)
      UnserializeState(&before, 0);
    mState.Resize(capacity);
    // The plug-in is told about every parameter either way.
    OnAllParamsChanged();
    if (loaded)
      RefreshEditorParams();
    else
      mChecks.Misbehaving("state.load", "state of %d bytes is too short or malformed", delivered);
  }
  OnHostCallback();
  return loaded;
}

// ---- clap_plugin_state ----

namespace {

// Main thread.
bool StateSave(const clap_plugin* plugin, const clap_ostream* stream) {
  IClapPlugin* self = IClapPlugin::FromClap(plugin);
  return self && self->Checks().NotNull("state.save", stream, "stream") &&
         self->Checks().NotNull("state.save", stream->write, "stream.write") &&
         self->StateSave(stream);
}

// Main thread.
bool StateLoad(const clap_plugin* plugin, const clap_istream* stream) {
  IClapPlugin* self = IClapPlugin::FromClap(plugin);
  return self && self->Checks().NotNull("state.load", stream, "stream") &&
         self->Checks().NotNull("state.load", stream->read, "stream.read") &&
         self->StateLoad(stream);
}

} // namespace

const clap_plugin_state kClapState = {StateSave, StateLoad};
