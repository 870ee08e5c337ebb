#pragma once
// The host side of the clap_host struct: its identity, the requests a plug-in makes (counted), and
// the extensions chosen in HostOptions. What to do about a request is the owner's business; a
// host that runs on one thread, for example, calls on_main_thread once requestCallbackCount grew.

#include "clap/abi/clap.h"

#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct HostOptions {
  std::string name = "Quillmoor test host";
  std::string vendor = "Quillmoor tests";
  std::string version = "1.0";
  clap_version clapVersion = CLAP_VERSION;
  bool offerParams = true;       // "clap.params": counts request_flush, rescan and clear
  bool offerLog = true;          // "clap.log": keeps every message
  bool offerThreadCheck = false; // "clap.thread-check": answers the two flags below
  bool isMainThread = true;
  bool isAudioThread = false;
};

class ClapHost {
public:
  explicit ClapHost(HostOptions options = HostOptions());
  ClapHost(const ClapHost&) = delete;
  ClapHost& operator=(const ClapHost&) = delete;

  const clap_host* Get() const { return &mHost; }

  // Consulted first by get_extension: further host extensions a caller offers (the tests'
  // EditorHost offers the editor's).
  std::function<const void*(const char* id)> moreExtensions;

  struct LogEntry {
    clap_log_severity severity;
    std::string message;
  };
  // Any thread may log; read these from the host's thread once the plug-in is quiet.
  std::vector<LogEntry> Logs() const;
  // Whether a message of that severity containing text was logged.
  bool Logged(clap_log_severity severity, const char* text) const;
  void ClearLogs();

  HostOptions options;
  int requestFlushCount = 0;
  int requestCallbackCount = 0;
  int requestProcessCount = 0;
  int requestRestartCount = 0;
  int tailChangedCount = 0; // "clap.tail", always offered
  int rescanCount = 0;
  // The flags of every rescan, and how many came on another thread than the one that made this
  // host (its main thread).
  std::vector<uint32_t> rescanFlags;
  int rescansOffMainThread = 0;
  const std::thread::id mainThread = std::this_thread::get_id();
  int clearCount = 0;
  int getExtensionCount = 0;

private:
  static const void* GetExtension(const clap_host* host, const char* id);
  static ClapHost* From(const clap_host* host);

  clap_host mHost;
  mutable std::mutex mLogMutex;
  std::vector<LogEntry> mLogs;
};
