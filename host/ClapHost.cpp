/*
 * Gives a plug-in the C side of a host: the functions here find their ClapHost again through
 * host_data, then count the call, record it or give a configured answer. The constructor puts the
 * request callbacks and GetExtension into the clap_host struct, and through GetExtension the
 * plug-in reaches the extension tables. Log messages come in through one of those tables and are
 * read back with Logs and Logged, under the same mutex.
 */
#include "host/ClapHost.h"

#include <algorithm>
#include <cstring>

namespace {

// Any thread, like a host's: each request is only counted.
void RequestRestart(const clap_host* host) {
  ++static_cast<ClapHost*>(host->host_data)->requestRestartCount;
}
void RequestProcess(const clap_host* host) {
  ++static_cast<ClapHost*>(host->host_data)->requestProcessCount;
}
void RequestCallback(const clap_host* host) {
  ++static_cast<ClapHost*>(host->host_data)->requestCallbackCount;
}

// Main thread, as CLAP demands: recorded with the thread it came on.
void Rescan(const clap_host* host, clap_param_rescan_flags flags) {
  ClapHost* self = static_cast<ClapHost*>(host->host_data);
  ++self->rescanCount;
  self->rescanFlags.push_back(flags);
  if (std::this_thread::get_id() != self->mainThread)
    ++self->rescansOffMainThread;
}

// Main thread (clear) or any thread (request_flush): counted only.
void Clear(const clap_host* host, clap_id, clap_param_clear_flags) {
  ++static_cast<ClapHost*>(host->host_data)->clearCount;
}
void RequestFlush(const clap_host* host) {
  ++static_cast<ClapHost*>(host->host_data)->requestFlushCount;
}
const clap_host_params kHostParams = {Rescan, Clear, RequestFlush};

// Audio thread, as CLAP demands: counted only.
void TailChanged(const clap_host* host) {
  ++static_cast<ClapHost*>(host->host_data)->tailChangedCount;
}
const clap_host_tail kHostTail = {TailChanged};

// Any thread: the answers the owner chose, whatever thread asks.
bool IsMainThread(const clap_host* host) {
  // Read from options at the moment of the call, so an owner that changes the flag changes the
  // next answer.
  return static_cast<ClapHost*>(host->host_data)->options.isMainThread;
}
bool IsAudioThread(const clap_host* host) {
  return static_cast<ClapHost*>(host->host_data)->options.isAudioThread;
}
const clap_host_thread_check kHostThreadCheck = {IsMainThread, IsAudioThread};

} // namespace

ClapHost::ClapHost(HostOptions hostOptions) : options(std::move(hostOptions)) {
  mHost.clap_version = options.clapVersion;
  mHost.host_data = this;
  // The struct borrows these strings: options must outlive it, and assigning a new name, vendor or
  // version later can leave the plug-in with a dangling pointer.
  mHost.name = options.name.c_str();
  mHost.vendor = options.vendor.c_str();
  mHost.url = nullptr;
  mHost.version = options.version.c_str();
  mHost.get_extension = GetExtension;
  mHost.request_restart = RequestRestart;
  mHost.request_process = RequestProcess;
  mHost.request_callback = RequestCallback;
}

ClapHost* ClapHost::From(const clap_host* host) {
  return static_cast<ClapHost*>(host->host_data);
}

// Any thread.
const void* ClapHost::GetExtension(const clap_host* host, const char* id) {
  // One table serves all instances, so the lambda captures nothing and takes its ClapHost from h.
  // Being written inside a member function is what lets it reach the private log members.
  static const clap_host_log hostLog = {
      // Any thread: kept under the log mutex.
      [](const clap_host* h, clap_log_severity severity, const char* message) {
        ClapHost* self = From(h);
        std::lock_guard<std::mutex> lock(self->mLogMutex);
        // A null message is kept as an empty text, since a std::string cannot be built from null.
        self->mLogs.push_back({severity, message ? message : ""});
      }};
  ClapHost* self = From(host);
  // Counted before the checks, so null and unknown ids count too.
  ++self->getExtensionCount;
  if (!id)
    return nullptr;
  // An answer from here replaces the built-in table of the same id, even one switched off in
  // options; null falls through to the built-in ones.
  if (self->moreExtensions)
    if (const void* extension = self->moreExtensions(id))
      return extension;
  if (self->options.offerParams && !std::strcmp(id, CLAP_EXT_PARAMS))
    return &kHostParams;
  if (self->options.offerLog && !std::strcmp(id, CLAP_EXT_LOG))
    return &hostLog;
  if (self->options.offerThreadCheck && !std::strcmp(id, CLAP_EXT_THREAD_CHECK))
    return &kHostThreadCheck;
  if (!std::strcmp(id, CLAP_EXT_TAIL))
    return &kHostTail;
  return nullptr;
}

std::vector<ClapHost::LogEntry> ClapHost::Logs() const {
  std::lock_guard<std::mutex> lock(mLogMutex);
  // The copy is made before the lock is released, so the caller's list is unaffected by later
  // messages.
  return mLogs;
}

bool ClapHost::Logged(clap_log_severity severity, const char* text) const {
  std::lock_guard<std::mutex> lock(mLogMutex);
  return std::any_of(mLogs.begin(), mLogs.end(), [&](const LogEntry& entry) {
    // A case-sensitive substring match: "gain" finds "no gain set", and an empty text finds any
    // entry of that severity.
    return entry.severity == severity && entry.message.find(text) != std::string::npos;
  });
}

void ClapHost::ClearLogs() {
  std::lock_guard<std::mutex> lock(mLogMutex);
  mLogs.clear();
}
