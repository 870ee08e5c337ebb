// "clap.state": the state the host keeps with its project is exactly what SerializeState writes
// (parameters in index order, then the plug-in's own data). Streams may take or give fewer bytes
// per call than asked; both directions loop until done and fail only on an error or a stream that
// stops making progress.
#include "clap/ClapExtensions.h"
#include "clap/IClapPlugin.h"
#include "framework/DebugLog.h"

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

bool IClapPlugin::ReadStateStream(const clap_istream* stream, StateChunk* chunk) {
  const int capacity = chunk->Size();
  uint8_t* bytes = chunk->GetData();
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
  // Positions are checked against the bytes delivered, never against stale bytes.
  chunk->Resize(delivered);
  chunk->SetCursor(delivered);
  return true;
}

bool IClapPlugin::StateLoad(const clap_istream* stream) {
  const bool mainThread = mChecks.OnMainThread();
  if (!mainThread)
    mChecks.Misbehaving("state.load", "called off the main thread");
  int capacity;
  {
    ScopedLock lock(GetMutex());
    if (mState.Size() == 0 && !AllocStateBuffer(-1))
      return false;
    capacity = mState.Size();
  }
  // Everything that allocates or waits on the host happens before the lock is taken: a stream
  // that is slow to deliver must not hold up the editor (the audio thread takes no lock at all).
  StateChunk incoming;
  StateChunk before;
  if (!incoming.Resize(capacity) || !before.Resize(capacity))
    return false;
  if (!ReadStateStream(stream, &incoming))
    return false;
  bool loaded;
  {
    ScopedLock lock(GetMutex());
    // A refused state must leave the instance as it was, not half loaded: what it holds now is
    // kept aside and put back when the new state turns out short or malformed.
    if (!SerializeState(&before))
      return false;
    before.Resize(before.GetCursor());
    // A state ends where its path ends; bytes after it mean it is not one this plug-in wrote.
    loaded = UnserializeState(&incoming, 0) == incoming.Size();
    if (!loaded)
      UnserializeState(&before, 0);
    // The plug-in is told about every parameter either way.
    mMainThreadWorkFollows = mainThread;
    OnAllParamsChanged();
    mMainThreadWorkFollows = false;
    if (loaded) {
      RefreshEditorParams();
    } else {
      mChecks.Misbehaving("state.load", "state of %d bytes is too short, malformed or too long",
                          incoming.Size());
    }
  }
  // No rescan: the host that loads a state reads its values again itself (CLAP asks for one
  // where the plug-in changes values on its own), and a rescan makes a host opening a project
  // mark it modified (Qtractor).
  // Files are read on the main thread only.
  if (mainThread) {
    OnHostCallback();
    DrainDebugLog();
  } else {
    RequestHostCallback();
  }
  return loaded;
}

// ---- clap_plugin_state ----

namespace {

// Main thread.
bool StateSave(const clap_plugin* plugin, const clap_ostream* stream) noexcept {
  IClapPlugin* self = IClapPlugin::FromClap(plugin);
  return self && self->Checks().NotNull("state.save", stream, "stream") &&
         self->Checks().NotNull("state.save", stream->write, "stream.write") &&
         self->StateSave(stream);
}

// Main thread.
bool StateLoad(const clap_plugin* plugin, const clap_istream* stream) noexcept {
  IClapPlugin* self = IClapPlugin::FromClap(plugin);
  return self && self->Checks().NotNull("state.load", stream, "stream") &&
         self->Checks().NotNull("state.load", stream->read, "stream.read") &&
         self->StateLoad(stream);
}

} // namespace

const clap_plugin_state kClapState = {StateSave, StateLoad};
