#pragma once
// The virtual sink: a capture stream that the desktop's programs play into ("quillmoor", an
// Audio/Sink) and a playback stream that feeds the output device; the input's cycle
// triggers the output's, so that the plug-in processes each graph cycle's input into the same
// cycle's output (no latency beyond the quantum). 32-bit float planar buffers go straight into the
// plug-in's 32-bit path.
//
// The plug-in is shared between the audio thread and the main thread by one atomic owner word:
// the audio thread takes it for a process call without ever waiting (a cycle it cannot take is
// silent), the main thread waits its turn for activation and flushes.

#include "clap/abi/clap.h"
#include "tools/desktop/DesktopPlugin.h"
#include "tools/desktop/MainLoop.h"

#include <pipewire/pipewire.h>
#include <spa/node/io.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CorrectionSink {
public:
  struct Events {
    std::function<void()> paramsChanged;            // the plug-in reported parameter changes
    std::function<void(const std::string&)> failed; // a stream failed; the sink is unusable
    std::function<void()> stateChanged;             // streaming started or stopped
  };
  CorrectionSink(MainLoop& loop, pw_core* core, DesktopPlugin& plugin, Events events);
  ~CorrectionSink();
  CorrectionSink(const CorrectionSink&) = delete;
  CorrectionSink& operator=(const CorrectionSink&) = delete;

  // Main thread, all of them.
  bool Connect(std::string& error);
  // The graph's largest quantum, the plug-in's maximum block; re-activates when it grows.
  void SetMaxQuantum(uint32_t frames);
  // Parameter events the editor queued reach the plug-in's flush here while no cycle runs;
  // while streaming, the next process call takes them.
  void FlushWhenIdle();
  void Deactivate();
  uint32_t CaptureNodeId() const;
  uint32_t PlaybackNodeId() const;
  bool Streaming() const { return mStreaming; }
  double ActiveRate() const { return mActiveRate; }
  uint32_t ActiveMaxFrames() const { return mActiveMaxFrames; }
  uint32_t LastQuantum() const { return mLastQuantum.load(std::memory_order_relaxed); }
  uint64_t Cycles() const { return mCycles.load(std::memory_order_relaxed); }
  // The plug-in's process calls: their count, total and longest time.
  uint64_t ProcessCalls() const { return mProcessCalls.load(std::memory_order_relaxed); }
  uint64_t ProcessNanoseconds() const { return mProcessNs.load(std::memory_order_relaxed); }
  uint64_t WorstProcessNanoseconds() const { return mWorstNs.load(std::memory_order_relaxed); }

private:
  enum Owner : int { kFree, kAudio, kMain };
  static const pw_stream_events kCaptureEvents;
  static const pw_stream_events kPlaybackEvents;

  void OnPlaybackProcess();
  void OnCaptureProcess();
  void OnFormat(const spa_pod* param);
  void OnStreamState(pw_stream_state state, const char* error);
  void OnCaptureState(pw_stream_state state);
  void ServeAudioRequests();
  void TakeFromAudio();
  void Reactivate(double rate, uint32_t maxFrames);
  void StopPlugin();
  void Silence(float* const out[2], uint32_t frames);
  static bool PushEvent(const clap_output_events* list, const clap_event_header* event);

  MainLoop& mLoop;
  pw_core* mCore;
  DesktopPlugin& mPlugin;
  Events mEvents;
  pw_stream* mCapture = nullptr;
  pw_stream* mPlayback = nullptr;
  spa_hook mCaptureListener;
  spa_hook mPlaybackListener;
  MainLoop::Waker mWaker;
  clap_output_events mOutEvents;
  pw_buffer* mInput = nullptr; // the input's latest buffer, audio thread only, within its cycle

  std::atomic<int> mOwner{kFree};
  // Written by the main thread while it owns the plug-in, read by the audio thread while it does.
  bool mActive = false;
  bool mProcessing = false;
  double mActiveRate = 0.0;
  uint32_t mActiveMaxFrames = 0;
  int64_t mSteadyTime = 0;
  std::vector<float> mSilentInput;

  double mFormatRate = 0.0;
  uint32_t mMaxQuantum = 0;
  bool mStreaming = false;
  std::atomic<spa_io_position*> mPosition{nullptr};
  std::atomic<bool> mParamsChanged{false};
  std::atomic<uint32_t> mWantedRate{0};
  std::atomic<uint32_t> mWantedFrames{0};
  std::atomic<uint32_t> mLastQuantum{0};
  std::atomic<uint64_t> mCycles{0};
  std::atomic<uint64_t> mProcessCalls{0};
  std::atomic<uint64_t> mProcessNs{0};
  std::atomic<uint64_t> mWorstNs{0};
};
